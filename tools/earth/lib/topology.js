'use strict';

// A small TopoJSON reader: just what the generator needs of the quantized,
// delta-encoded arcs of the world-atlas files.

// Every arc as an array of [longitude, latitude] points.
function decodeArcs(topology) {
  const [sx, sy] = topology.transform.scale;
  const [tx, ty] = topology.transform.translate;
  return topology.arcs.map((arc) => {
    let x = 0;
    let y = 0;
    return arc.map(([dx, dy]) => {
      x += dx;
      y += dy;
      return [x * sx + tx, y * sy + ty];
    });
  });
}

// The points of one ring, given as arc indices (~i runs arc i backwards).
// Consecutive arcs share their joining point, which is kept once.
function ringPoints(arcs, ring) {
  const points = [];
  for (const index of ring) {
    const arc = index < 0 ? arcs[~index].slice().reverse() : arcs[index];
    const start = points.length === 0 ? 0 : 1;
    for (let i = start; i < arc.length; ++i) points.push(arc[i]);
  }
  return points;
}

// The polygons of a geometry, each an array of rings (outer ring first).
function polygonsOf(arcs, geometry) {
  if (geometry.type === 'Polygon') {
    return [geometry.arcs.map((ring) => ringPoints(arcs, ring))];
  }
  if (geometry.type === 'MultiPolygon') {
    return geometry.arcs.map((polygon) => polygon.map((ring) => ringPoints(arcs, ring)));
  }
  return [];
}

// The arc indices (never negative) that a geometry's rings use.
function arcIndicesOf(geometry) {
  const rings = geometry.type === 'Polygon' ? geometry.arcs
    : geometry.type === 'MultiPolygon' ? [].concat(...geometry.arcs) : [];
  const indices = [];
  for (const ring of rings) {
    for (const index of ring) indices.push(index < 0 ? ~index : index);
  }
  return indices;
}

module.exports = { decodeArcs, ringPoints, polygonsOf, arcIndicesOf };
