'use strict';

// Grids over the map rectangle: longitude -180..180 left to right, latitude
// -100..100 bottom to top, row 0 at the bottom. A pixel (x, y) covers
// longitudes [x, x + 1) * 360 / width - 180 and latitudes
// [y, y + 1) * 200 / height - 100, which is the pixel the game picks for a
// point (it truncates the same products).

class MapGrid {
  constructor(width, height, fill = 0) {
    this.width = width;
    this.height = height;
    this.cells = new Uint8Array(width * height).fill(fill);
  }

  index(x, y) { return y * this.width + x; }
  get(x, y) { return this.cells[y * this.width + x]; }
  set(x, y, value) { this.cells[y * this.width + x] = value; }

  // Columns wrap round the date line; rows do not.
  wrapX(x) { return ((x % this.width) + this.width) % this.width; }

  centreLon(x) { return (x + 0.5) * 360 / this.width - 180; }
  centreLat(y) { return (y + 0.5) * 200 / this.height - 100; }
  pixelX(lon) { return Math.floor((lon + 180) * this.width / 360); }
  pixelY(lat) { return Math.floor((lat + 100) * this.height / 200); }

  clone() {
    const copy = new MapGrid(this.width, this.height);
    copy.cells.set(this.cells);
    return copy;
  }
}

// A ring with continuous longitudes: a step of more than 180 degrees is
// taken the short way round the date line. The ring is then shifted by a
// whole turn so that its westmost point lies in [-180, 180).
function unwrapRing(ring) {
  const out = [[ring[0][0], ring[0][1]]];
  for (let i = 1; i < ring.length; ++i) {
    let step = ring[i][0] - ring[i - 1][0];
    if (step > 180) step -= 360;
    else if (step < -180) step += 360;
    out.push([out[i - 1][0] + step, ring[i][1]]);
  }
  let west = Infinity;
  for (const [lon] of out) if (lon < west) west = lon;
  const shift = -360 * Math.floor((west + 180) / 360);
  for (const point of out) point[0] += shift;
  return out;
}

// A ring that goes once round the globe (Antarctica's coast) encloses a
// pole; on the flat map it is closed along that pole's edge. A ring that
// lies wholly on a pole encloses nothing there and is dropped. Other rings
// are returned unwrapped.
function planarRing(ring) {
  const unwrapped = unwrapRing(ring);
  const first = unwrapped[0];
  const last = unwrapped[unwrapped.length - 1];
  const turn = last[0] - first[0];
  if (Math.abs(turn) < 180) return unwrapped;
  let sumLat = 0;
  for (const [, lat] of unwrapped) sumLat += lat;
  const poleLat = sumLat < 0 ? -90 : 90;
  if (unwrapped.every(([, lat]) => Math.abs(lat - poleLat) < 0.01)) return null;
  return unwrapped.concat([[last[0], poleLat], [first[0], poleLat], [first[0], first[1]]]);
}

// Fills with value every pixel whose centre lies inside the polygon's rings
// (even-odd rule, so holes stay open). Polygons may cross the date line or
// enclose a pole.
function fillRings(grid, rawRings, value) {
  const rings = rawRings.map(planarRing).filter((ring) => ring !== null);
  let minLat = Infinity;
  let maxLat = -Infinity;
  for (const ring of rings) {
    for (const [, lat] of ring) {
      if (lat < minLat) minLat = lat;
      if (lat > maxLat) maxLat = lat;
    }
  }
  const y0 = Math.max(0, grid.pixelY(minLat) - 1);
  const y1 = Math.min(grid.height - 1, grid.pixelY(maxLat) + 1);
  for (let y = y0; y <= y1; ++y) {
    const lat = grid.centreLat(y);
    const crossings = [];
    for (const ring of rings) {
      for (let i = 0; i + 1 < ring.length; ++i) {
        const [ax, ay] = ring[i];
        const [bx, by] = ring[i + 1];
        if ((ay <= lat) !== (by <= lat)) {
          crossings.push(ax + (lat - ay) * (bx - ax) / (by - ay));
        }
      }
    }
    crossings.sort((a, b) => a - b);
    for (let i = 0; i + 1 < crossings.length; i += 2) {
      // Pixels whose centre lies in [from, to), columns wrapping round.
      const from = Math.ceil((crossings[i] + 180) * grid.width / 360 - 0.5);
      const to = Math.ceil((crossings[i + 1] + 180) * grid.width / 360 - 0.5) - 1;
      for (let x = from; x <= to; ++x) grid.set(grid.wrapX(x), y, value);
    }
  }
}

// Offsets (dx, dy) within radius pixels, nearest first; ties in a fixed
// order so that every run picks the same neighbour.
function offsetsByDistance(radius) {
  const offsets = [];
  for (let dy = -radius; dy <= radius; ++dy) {
    for (let dx = -radius; dx <= radius; ++dx) {
      const d2 = dx * dx + dy * dy;
      if (d2 <= radius * radius) offsets.push([dx, dy, d2]);
    }
  }
  offsets.sort((a, b) => a[2] - b[2] || a[1] - b[1] || a[0] - b[0]);
  return offsets;
}

module.exports = { MapGrid, fillRings, offsetsByDistance };
