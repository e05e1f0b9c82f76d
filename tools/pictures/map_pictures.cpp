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

#include "bmp_file.h"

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

// Reads an uncompressed bottom-up BMP of 4, 8 or 24 bits into the grey
// level of each pixel (the brightest channel). False for anything else.
bool ReadBmp(const char *path, Grey &out)
{
    return ReadBmpLevels(path, out.width, out.height, out.pixels);
}

bool WriteBmp(const std::string &path, const Grey &picture)
{
    return WriteBmp24(path, picture.width, picture.height, [&](int x, int row) {
        int v = picture.At(x, row);
        if (v < 0) v = 0;
        if (v > 255) v = 255;
        // Pure magenta never occurs in grey, so nothing is masked out.
        const uint8_t g = static_cast<uint8_t>(v);
        return BmpPixel{ g, g, g };
    });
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
