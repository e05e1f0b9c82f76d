'use strict';

// The outline files: polylines of "longitude latitude" lines, each begun by
// a "b" line, and one more "b" line at the end, because the game's loaders
// store a polyline only when the next "b" line starts.

const EDGE = 1e-6;

function onDateLine(point) {
  return Math.abs(Math.abs(point[0]) - 180) < EDGE;
}

function onSouthEdge(point) {
  return point[1] < -89.99;
}

// A segment that only exists because the map is cut at the date line or
// ends at the south pole: it runs along the date line, along the map's
// south edge, or jumps from one side of the map to the other.
function isCutSegment(a, b) {
  if (onDateLine(a) && onDateLine(b)) return true;
  if (onSouthEdge(a) && onSouthEdge(b)) return true;
  return Math.abs(a[0] - b[0]) > 180;
}

// A closed ring (its first point repeated at the end) as polylines: the
// whole ring when nothing cuts it, else the open pieces between cuts.
function cutRing(ring) {
  const n = ring.length - 1;   // distinct points
  let firstCut = -1;
  for (let i = 0; i < n; ++i) {
    if (isCutSegment(ring[i], ring[i + 1])) {
      firstCut = i;
      break;
    }
  }
  if (firstCut < 0) return [ring];

  // Walk once round the ring from the end of the first cut segment.
  const pieces = [];
  let current = [ring[(firstCut + 1) % n]];
  for (let step = 1; step <= n; ++step) {
    const i = (firstCut + step) % n;
    const a = ring[i];
    const b = ring[(i + 1) % n];
    if (isCutSegment(a, b)) {
      if (current.length >= 2) pieces.push(current);
      current = [b];
    } else {
      current.push(b);
    }
  }
  if (current.length >= 2) pieces.push(current);
  return pieces;
}

function formatNumber(value, decimals) {
  const text = value.toFixed(decimals);
  // -0.000 and 0.000 are the same number; write it one way.
  return Number(text) === 0 ? (0).toFixed(decimals) : text;
}

// Polylines as the text of an outline file. Points that round to the same
// text as the previous one are written once; a polyline left with fewer
// than two points is dropped.
function formatOutlines(polylines, decimals) {
  const lines = [];
  let count = 0;
  for (const polyline of polylines) {
    const texts = [];
    for (const [lon, lat] of polyline) {
      const text = `${formatNumber(lon, decimals)} ${formatNumber(lat, decimals)}`;
      if (texts.length === 0 || texts[texts.length - 1] !== text) texts.push(text);
    }
    if (texts.length < 2) continue;
    lines.push('b');
    lines.push(...texts);
    ++count;
  }
  lines.push('b');
  return { text: lines.join('\n') + '\n', count };
}

module.exports = { cutRing, isCutSegment, formatOutlines, formatNumber };
