'use strict';

const fs = require('fs');

const TERRITORIES = ['northamerica', 'southamerica', 'europe', 'russia', 'southasia', 'africa'];
const NO_TERRITORY = 6;

// The area in which each territory's land lies, as longitude/latitude
// boxes [west, south, east, north]. A polygon of a country counts for the
// country's territory only when its centre lies in one of the boxes, so
// that overseas parts (the Canary Islands, French Guiana, the western
// Aleutians) belong to no territory.
const TERRITORY_AREAS = [
  [[-170, 5, -10, 85]],
  [[-95, -60, -25, 15]],
  [[-32, 34, 45, 82]],
  [[19, 35, 180, 82], [-180, 60, -165, 75]],
  [[44, -12, 155, 55]],
  [[-26, -40, 65, 40]],
];

function inTerritoryArea(territory, lon, lat) {
  if (territory >= TERRITORIES.length) return false;
  return TERRITORY_AREAS[territory].some(([w, s, e, n]) => lon >= w && lon <= e && lat >= s && lat <= n);
}

// Reads countries.tsv: rows of alpha-2 code, numeric code, territory, name.
function readCountryTable(path) {
  const rows = [];
  const lines = fs.readFileSync(path, 'utf8').split('\n');
  lines.forEach((line, number) => {
    if (line === '' || line.startsWith('#')) return;
    const fields = line.split('\t');
    if (fields.length !== 4) throw new Error(`${path}:${number + 1}: expected four columns`);
    const [alpha2, numeric, territoryName, name] = fields;
    const territory = territoryName === 'none' ? NO_TERRITORY : TERRITORIES.indexOf(territoryName);
    if (territory < 0) throw new Error(`${path}:${number + 1}: unknown territory ${territoryName}`);
    if (!/^[ -~]{1,40}$/.test(name)) throw new Error(`${path}:${number + 1}: name must be ASCII, 1 to 40 characters`);
    rows.push({ alpha2, numeric, territory, name });
  });

  const byAlpha2 = new Map();
  const byNumeric = new Map();
  const byName = new Map();
  for (const row of rows) {
    if (row.alpha2 !== '-') {
      if (byAlpha2.has(row.alpha2)) throw new Error(`${path}: ${row.alpha2} listed twice`);
      byAlpha2.set(row.alpha2, row);
    }
    if (row.numeric !== '-') byNumeric.set(row.numeric, row);
    byName.set(row.name, row);
  }
  return {
    rows,
    // The row of an outline country: by its numeric code, else by its name.
    forOutline(geometry) {
      const row = geometry.id !== undefined ? byNumeric.get(geometry.id) : byName.get(geometry.properties.name);
      if (!row) throw new Error(`country table: no row for ${geometry.id} ${geometry.properties.name}`);
      return row;
    },
    forCity(alpha2) { return byAlpha2.get(alpha2); },
  };
}

module.exports = { TERRITORIES, NO_TERRITORY, inTerritoryArea, readCountryTable };
