// Draws the map's background pictures from the sea mask of the earth data:
// the land glow "blur.bmp", the sea "water.bmp", the sea shaded by its
// distance from the coast "water_shaded.bmp", and the radar sweep
// "radar.bmp". All are grey pictures on black that the map tints with its
// style colours and adds to the screen, so no pixel is magenta.
// Usage: korvex_map_pictures <sailable.bmp> <output folder>
//
// The same input gives the same bytes: integer arithmetic and a fixed order
// of every pass.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A grey picture, row 0 at the bottom (the map's latitude -100), as BMP
// files store rows.
struct Grey
{
    int width = 0;
    int height = 0;
    std::vector<int> pixels;

    int &At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
    int At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

uint32_t Read32(const std::vector<uint8_t> &data, size_t at)
{
    return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

uint16_t Read16(const std::vector<uint8_t> &data, size_t at)
{
    return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

// Reads an uncompressed bottom-up BMP of 4, 8 or 24 bits into the grey
// level of each pixel (the brightest channel). False for anything else.
bool ReadBmp(const char *path, Grey &out)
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
    const int width = static_cast<int>(Read32(data, 18));
    const int height = static_cast<int>(Read32(data, 22));
    const int bits = Read16(data, 28);
    const uint32_t compression = Read32(data, 30);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || compression != 0) return false;
    if (bits != 4 && bits != 8 && bits != 24) return false;

    std::vector<int> palette;
    if (bits <= 8) {
        uint32_t colours = Read32(data, 46);
        if (colours == 0) colours = 1u << bits;
        const size_t at = 14 + headerSize;
        if (colours > 256 || at + colours * 4 > data.size()) return false;
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t *c = &data[at + i * 4];
            int level = c[0];
            if (c[1] > level) level = c[1];
            if (c[2] > level) level = c[2];
            palette.push_back(level);
        }
    }

    const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (pixelOffset + rowBytes * height > data.size()) return false;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width * height), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = &data[pixelOffset + rowBytes * y];
        for (int x = 0; x < width; ++x) {
            int level = 0;
            if (bits == 24) {
                level = row[x * 3];
                if (row[x * 3 + 1] > level) level = row[x * 3 + 1];
                if (row[x * 3 + 2] > level) level = row[x * 3 + 2];
            } else {
                int index = bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
                level = index < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(index)] : 0;
            }
            out.At(x, y) = level;
        }
    }
    return true;
}

bool WriteBmp(const std::string &path, const Grey &picture)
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
            int v = picture.At(x, y);
            if (v < 0) v = 0;
            if (v > 255) v = 255;
            // Pure magenta never occurs in grey, so nothing is masked out.
            row[static_cast<size_t>(x * 3)] = static_cast<uint8_t>(v);
            row[static_cast<size_t>(x * 3 + 1)] = static_cast<uint8_t>(v);
            row[static_cast<size_t>(x * 3 + 2)] = static_cast<uint8_t>(v);
        }
        ok = fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    return fclose(file) == 0 && ok;
}

// Box blur of the given radius, run twice (close to a Gaussian); edges
// repeat their outermost pixel.
Grey Blur(const Grey &in, int radius)
{
    Grey a = in;
    for (int pass = 0; pass < 2; ++pass) {
        Grey b = a;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                int sum = 0;
                for (int d = -radius; d <= radius; ++d) {
                    int xx = x + d;
                    xx = xx < 0 ? 0 : xx >= a.width ? a.width - 1 : xx;
                    sum += a.At(xx, y);
                }
                b.At(x, y) = sum / (2 * radius + 1);
            }
        }
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                int sum = 0;
                for (int d = -radius; d <= radius; ++d) {
                    int yy = y + d;
                    yy = yy < 0 ? 0 : yy >= a.height ? a.height - 1 : yy;
                    sum += b.At(x, yy);
                }
                a.At(x, y) = sum / (2 * radius + 1);
            }
        }
    }
    return a;
}

// Steps (4-neighbour) from each sea pixel to the nearest land pixel, at
// most limit.
Grey CoastDistance(const Grey &land, int limit)
{
    Grey distance = land;
    std::vector<int> queue;
    for (int y = 0; y < land.height; ++y) {
        for (int x = 0; x < land.width; ++x) {
            if (land.At(x, y)) {
                distance.At(x, y) = 0;
                queue.push_back(y * land.width + x);
            } else {
                distance.At(x, y) = limit;
            }
        }
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const int x = queue[head] % land.width;
        const int y = queue[head] / land.width;
        const int next = distance.At(x, y) + 1;
        if (next >= limit) continue;
        const int steps[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
        for (const auto &step : steps) {
            // The map wraps east to west.
            const int xx = (x + step[0] + land.width) % land.width;
            const int yy = y + step[1];
            if (yy < 0 || yy >= land.height || distance.At(xx, yy) <= next) continue;
            distance.At(xx, yy) = next;
            queue.push_back(yy * land.width + xx);
        }
    }
    return distance;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s <sailable.bmp> <output folder>\n", argv[0]);
        return 2;
    }
    Grey sailable;
    if (!ReadBmp(argv[1], sailable)) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string folder = argv[2];

    // The mask spans latitude -100..100; the world itself ends at +-90.
    Grey land = sailable;
    Grey sea = sailable;
    for (int y = 0; y < land.height; ++y) {
        const int latitudeTimes2 = (2 * y + 1) * 200 / land.height - 200;
        const bool world = latitudeTimes2 > -180 && latitudeTimes2 < 180;
        for (int x = 0; x < land.width; ++x) {
            const bool isSea = sailable.At(x, y) > 20;
            land.At(x, y) = world && !isSea ? 255 : 0;
            sea.At(x, y) = world && isSea ? 255 : 0;
        }
    }

    Grey blur = Blur(land, 2);
    for (int &v : blur.pixels) v = v * 200 / 255;

    Grey water = Blur(sea, 1);
    for (int &v : water.pixels) v = v * 160 / 255;

    // Lighter shallows along the coasts, darker open sea.
    const int limit = 24;
    Grey distance = CoastDistance(land, limit);
    Grey shaded = sea;
    for (int y = 0; y < sea.height; ++y) {
        for (int x = 0; x < sea.width; ++x) {
            if (!sea.At(x, y)) continue;
            shaded.At(x, y) = 110 + (limit - distance.At(x, y)) * 145 / limit;
        }
    }
    shaded = Blur(shaded, 1);

    // The radar sweep: a disc brightening towards its rim.
    Grey radar;
    radar.width = radar.height = 64;
    radar.pixels.assign(64 * 64, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double dx = (x + 0.5) / 32.0 - 1.0, dy = (y + 0.5) / 32.0 - 1.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r <= 1.0) radar.At(x, y) = static_cast<int>(60 + 195 * r * r);
        }
    }

    const struct { const char *name; const Grey *picture; } outputs[] = {
        { "blur.bmp", &blur }, { "water.bmp", &water }, { "water_shaded.bmp", &shaded }, { "radar.bmp", &radar }
    };
    for (const auto &output : outputs) {
        const std::string path = folder + "/" + output.name;
        if (!WriteBmp(path, *output.picture)) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
