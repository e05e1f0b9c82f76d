/*
 * Writes and reads BMP files that share a bottom-up row order. WriteBmp24 fills a 54-byte header,
 * then asks the callback for each pixel one file row at a time, bottom row first, and writes each
 * row padded to whole 4-byte words. ReadBmpLevels loads the whole file into memory and checks its
 * header. For 4- and 8-bit pictures it reduces the palette to one brightest-channel level per
 * entry, then turns every pixel into that level. Its bottom-first levels use the same indexing as
 * WriteBmp24's row argument, so a picture read and written back keeps its orientation.
 */
#ifndef _included_bmp_file_h
#define _included_bmp_file_h

// The picture generators' files: they all write uncompressed 24-bit BMP,
// and the map's pictures start from the sea mask, read here too.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct BmpPixel
{
    uint8_t r, g, b;
};

// pixel(x, row) is the colour of column x in file row `row`, counted from
// the bottom as the format stores rows.
inline bool WriteBmp24(const std::string &path, int width, int height,
                       const std::function<BmpPixel(int x, int row)> &pixel)
{
    // Each row is rounded up to a multiple of 4 bytes; for example, width 25 gives 75 bytes,
    // stored as 76, and the zeroed tail is never overwritten.
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
    // Every header byte not set below stays zero, so compression is none and the colour counts are
    // zero.
    uint8_t header[54] = { 'B', 'M' };
    auto put32 = [&header](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(2, 54 + pixelBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    header[26] = 1;
    header[28] = 24;
    put32(34, pixelBytes);
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(header, 1, sizeof(header), file) == sizeof(header);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    // Stops at the first short write, but the file is still closed, and the result stays false.
    for (int y = 0; y < height && ok; ++y) {
        for (int x = 0; x < width; ++x) {
            const BmpPixel c = pixel(x, y);
            // The format stores each pixel as blue, green, red.
            row[static_cast<size_t>(x * 3)] = c.b;
            row[static_cast<size_t>(x * 3 + 1)] = c.g;
            row[static_cast<size_t>(x * 3 + 2)] = c.r;
        }
        ok = fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    return fclose(file) == 0 && ok;
}

// Reads an uncompressed bottom-up BMP of 4, 8 or 24 bits into the grey
// level of each pixel (its brightest channel), bottom row first. False for
// anything else.
inline bool ReadBmpLevels(const char *path, int &width, int &height, std::vector<int> &levels)
{
    FILE *file = fopen(path, "rb");
    if (!file) return false;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) data.insert(data.end(), buffer, buffer + got);
    fclose(file);
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return false;
    auto read32 = [&data](size_t at) {
        return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
               static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
    };
    const uint32_t pixelOffset = read32(10);
    const uint32_t headerSize = read32(14);
    const int w = static_cast<int>(read32(18));
    const int h = static_cast<int>(read32(22));
    const int bits = data[28] | data[29] << 8;
    // The word at offset 30 is the compression field, so only uncompressed files pass. A top-down
    // file stores a negative height, which fails the h <= 0 test.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || read32(30) != 0) return false;
    if (bits != 4 && bits != 8 && bits != 24) return false;

    std::vector<int> palette;
    if (bits <= 8) {
        uint32_t colours = read32(46);
        // A zero colour count means the full 2^bits palette: 16 or 256 entries.
        if (colours == 0) colours = 1u << bits;
        // The palette starts after the 14-byte file header and the info header, whose length is
        // read from the file.
        const size_t at = 14 + headerSize;
        if (colours > 256 || at + colours * 4 > data.size()) return false;
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t *c = &data[at + i * 4];
            int level = c[0] > c[1] ? c[0] : c[1];
            if (c[2] > level) level = c[2];
            palette.push_back(level);
        }
    }
    // Row length in bits is rounded up to 32; for example, 25 pixels at 4 bits is 100 bits, which
    // becomes 16 bytes.
    const size_t rowBytes = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
    if (pixelOffset + rowBytes * h > data.size()) return false;
    width = w;
    height = h;
    levels.assign(static_cast<size_t>(w * h), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = &data[pixelOffset + rowBytes * y];
        for (int x = 0; x < w; ++x) {
            int level;
            if (bits == 24) {
                level = row[x * 3] > row[x * 3 + 1] ? row[x * 3] : row[x * 3 + 1];
                if (row[x * 3 + 2] > level) level = row[x * 3 + 2];
            } else {
                // At 4 bits the even pixel is the high nibble.
                const int index = bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
                // An index beyond a short palette reads as level 0.
                level = index < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(index)] : 0;
            }
            levels[static_cast<size_t>(y * w + x)] = level;
        }
    }
    return true;
}

#endif
