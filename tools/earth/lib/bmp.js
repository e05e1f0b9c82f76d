'use strict';

// Uncompressed BMP files with a palette: 4 bits per pixel for up to 16
// colours, else 8. Rows are stored bottom up, so row 0 of the grid is the
// bottom row of the picture, as the game reads it.

// grid: Uint8Array of width * height palette indices, row 0 first.
// palette: array of [r, g, b].
function encodeBmp(width, height, grid, palette) {
  const bits = palette.length <= 16 ? 4 : 8;
  const colours = bits === 4 ? 16 : 256;
  const rowBytes = (((width * bits + 7) >> 3) + 3) & ~3;
  const dataOffset = 14 + 40 + colours * 4;
  const size = dataOffset + rowBytes * height;
  const out = Buffer.alloc(size);

  out.write('BM', 0, 'latin1');
  out.writeUInt32LE(size, 2);
  out.writeUInt32LE(dataOffset, 10);
  out.writeUInt32LE(40, 14);
  out.writeInt32LE(width, 18);
  out.writeInt32LE(height, 22);
  out.writeUInt16LE(1, 26);
  out.writeUInt16LE(bits, 28);
  out.writeUInt32LE(0, 30);                 // no compression
  out.writeUInt32LE(rowBytes * height, 34);
  out.writeInt32LE(2835, 38);               // 72 dpi
  out.writeInt32LE(2835, 42);
  out.writeUInt32LE(colours, 46);
  out.writeUInt32LE(0, 50);
  for (let i = 0; i < palette.length; ++i) {
    const [r, g, b] = palette[i];
    out[54 + i * 4] = b;
    out[54 + i * 4 + 1] = g;
    out[54 + i * 4 + 2] = r;
  }
  for (let y = 0; y < height; ++y) {
    const row = dataOffset + y * rowBytes;
    for (let x = 0; x < width; ++x) {
      const index = grid[y * width + x];
      if (index >= palette.length) throw new Error(`palette index ${index} out of range`);
      if (bits === 8) {
        out[row + x] = index;
      } else if (x & 1) {
        out[row + (x >> 1)] |= index;
      } else {
        out[row + (x >> 1)] |= index << 4;
      }
    }
  }
  return out;
}

module.exports = { encodeBmp };
