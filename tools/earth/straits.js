'use strict';

// The straits that are opened although the half-degree pictures close
// them (ships need a passage at least two pixels wide): each is painted as
// water two pixels wide along its path of [longitude, latitude] points.
// The paths keep clear of the pixels of the cities nearby where they can;
// a city whose pixel a path takes is left out of the city file (Gibraltar
// leaves no room: Tangier, Tetouan and Algeciras go).
//
// Closed on purpose, too narrow for the pictures: the Turkish straits (the
// Black Sea and the Sea of Azov), the Gulf of Finland, the Bohai Strait, the
// Kvarken, the canals of Suez and Panama (not in the outlines). The Caspian
// Sea has no outlet. See README.md.
const STRAITS = [
  { name: 'Gibraltar', path: [[-7.0, 36.0], [-4.0, 36.0]] },
  { name: 'Danish straits', path: [[11.5, 56.5], [11.5, 55.0], [13.0, 55.0]] },
  { name: 'Bab-el-Mandeb', path: [[42.0, 14.5], [42.0, 14.0], [42.5, 14.0], [43.5, 12.5], [44.0, 12.0]] },
  { name: 'Hormuz', path: [[54.5, 26.5], [56.75, 26.5]] },
  { name: 'Korea strait', path: [[129.0, 34.0], [129.5, 34.5]] },
  { name: 'White Sea', path: [[40.5, 65.5], [40.5, 66.5], [41.5, 66.5]] },
  { name: 'Hudson strait', path: [[-79.0, 63.0], [-76.0, 63.0]] },
  { name: 'Singapore strait', path: [[101.0, 2.5], [101.0, 2.0], [101.5, 2.0], [101.5, 1.5], [102.5, 1.5], [102.5, 0.5], [103.0, 0.5], [103.0, 0.0], [104.5, 0.0]] },
];

module.exports = { STRAITS };
