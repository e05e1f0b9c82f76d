// Draws the lobby's pictures: the small world map "graphics/map.bmp" (land
// light on a dark sea, over the same extent as the territory masks it lies
// under) and the slot arrow "gui/arrow.bmp" (white on black, drawn
// additively, so black leaves nothing).
// Usage: korvex_lobby_pictures <sailable.bmp> <data folder>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb
{
    uint8_t r, g, b;
};

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;   // bottom row first, as in the file
    Rgb &At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
};

uint32_t Read32(const std::vector<uint8_t> &data, size_t at)
{
    return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

// The sea mask as one bit per pixel: uncompressed bottom-up BMP of 4, 8 or
// 24 bits, sea where the brightest channel is above 20.
bool ReadSea(const char *path, int &width, int &height, std::vector<bool> &sea)
{
    FILE *file = fopen(path, "rb");
    if (!file) return false;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) data.insert(data.end(), buffer, buffer + got);
    fclose(file);
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelOffset = Read32(data, 10);
    const uint32_t headerSize = Read32(data, 14);
    width = static_cast<int>(Read32(data, 18));
    height = static_cast<int>(Read32(data, 22));
    const int bits = data[28] | data[29] << 8;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || Read32(data, 30) != 0) return false;
    if (bits != 4 && bits != 8 && bits != 24) return false;

    std::vector<int> palette;
    if (bits <= 8) {
        uint32_t colours = Read32(data, 46);
        if (colours == 0) colours = 1u << bits;
        const size_t at = 14 + headerSize;
        if (colours > 256 || at + colours * 4 > data.size()) return false;
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t *c = &data[at + i * 4];
            int level = c[0] > c[1] ? c[0] : c[1];
            if (c[2] > level) level = c[2];
            palette.push_back(level);
        }
    }
    const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (pixelOffset + rowBytes * height > data.size()) return false;
    sea.assign(static_cast<size_t>(width * height), false);
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = &data[pixelOffset + rowBytes * y];
        for (int x = 0; x < width; ++x) {
            int level;
            if (bits == 24) {
                level = row[x * 3] > row[x * 3 + 1] ? row[x * 3] : row[x * 3 + 1];
                if (row[x * 3 + 2] > level) level = row[x * 3 + 2];
            } else {
                const int index = bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
                level = index < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(index)] : 0;
            }
            sea[static_cast<size_t>(y * width + x)] = level > 20;
        }
    }
    return true;
}

bool WriteBmp(const std::string &path, const Picture &picture)
{
    const int rowBytes = (picture.width * 3 + 3) & ~3;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * picture.height);
    uint8_t header[54] = { 'B', 'M' };
    auto put32 = [&header](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(2, 54 + pixelBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(picture.width));
    put32(22, static_cast<uint32_t>(picture.height));
    header[26] = 1;
    header[28] = 24;
    put32(34, pixelBytes);
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(header, 1, sizeof(header), file) == sizeof(header);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int y = 0; y < picture.height && ok; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb &p = picture.pixels[static_cast<size_t>(y * picture.width + x)];
            row[static_cast<size_t>(x * 3)] = p.b;
            row[static_cast<size_t>(x * 3 + 1)] = p.g;
            row[static_cast<size_t>(x * 3 + 2)] = p.r;
        }
        ok = fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    return fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s <sailable.bmp> <data folder>\n", argv[0]);
        return 2;
    }
    int width = 0, height = 0;
    std::vector<bool> sea;
    if (!ReadSea(argv[1], width, height, sea)) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string folder = argv[2];

    // The mask spans latitude -100..100; beyond +-90 is no world, drawn as
    // sea.
    Picture map;
    map.width = width;
    map.height = height;
    map.pixels.assign(static_cast<size_t>(width * height), Rgb{ 10, 20, 40 });
    for (int y = 0; y < height; ++y) {
        const int latitudeTimes2 = (2 * y + 1) * 200 / height - 200;
        const bool world = latitudeTimes2 > -180 && latitudeTimes2 < 180;
        for (int x = 0; x < width; ++x) {
            if (world && !sea[static_cast<size_t>(y * width + x)]) map.At(x, y) = Rgb{ 70, 90, 110 };
        }
    }

    // A downward arrow: the slot's options open below and beside it.
    Picture arrow;
    arrow.width = 25;
    arrow.height = 15;
    arrow.pixels.assign(25 * 15, Rgb{ 0, 0, 0 });
    for (int y = 3; y <= 11; ++y) {
        // Bottom-up rows: row 3 is the tip.
        const int half = y - 3;
        for (int x = 12 - half; x <= 12 + half; ++x) arrow.At(x, y) = Rgb{ 255, 255, 255 };
    }

    if (!WriteBmp(folder + "/graphics/map.bmp", map) || !WriteBmp(folder + "/gui/arrow.bmp", arrow)) {
        fprintf(stderr, "cannot write the lobby pictures under %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
