'use strict';

// Straight lines over a grid, tested cell by cell.

const CORNER = 1e-6;

// Calls visit(x, y) for every cell that the segment from (x0, y0) to
// (x1, y1) (in cell units) touches, including both cells beside a corner
// that the segment passes within CORNER of, and stops early when visit
// returns false. Returns false when stopped.
function walkCells(x0, y0, x1, y1, visit) {
  let x = Math.floor(x0);
  let y = Math.floor(y0);
  const endX = Math.floor(x1);
  const endY = Math.floor(y1);
  const dx = x1 - x0;
  const dy = y1 - y0;
  const stepX = dx > 0 ? 1 : -1;
  const stepY = dy > 0 ? 1 : -1;
  const tDeltaX = dx !== 0 ? Math.abs(1 / dx) : Infinity;
  const tDeltaY = dy !== 0 ? Math.abs(1 / dy) : Infinity;
  let tMaxX = dx > 0 ? (x + 1 - x0) * tDeltaX : dx < 0 ? (x0 - x) * tDeltaX : Infinity;
  let tMaxY = dy > 0 ? (y + 1 - y0) * tDeltaY : dy < 0 ? (y0 - y) * tDeltaY : Infinity;
  if (!visit(x, y)) return false;
  let guard = Math.abs(endX - x) + Math.abs(endY - y) + 2;
  while ((x !== endX || y !== endY) && guard-- > 0) {
    const t = Math.min(tMaxX, tMaxY);
    if (t > 1) break;
    if (Math.abs(tMaxX - tMaxY) < CORNER) {
      // Through a corner: both side cells count.
      if (!visit(x + stepX, y) || !visit(x, y + stepY)) return false;
      x += stepX;
      y += stepY;
      tMaxX += tDeltaX;
      tMaxY += tDeltaY;
    } else if (tMaxX < tMaxY) {
      x += stepX;
      tMaxX += tDeltaX;
    } else {
      y += stepY;
      tMaxY += tDeltaY;
    }
    if (!visit(x, y)) return false;
  }
  return true;
}

module.exports = { walkCells };
