// Draws the lobby's pictures: the small world map "graphics/map.bmp" (land
// light on a dark sea, over the same extent as the territory masks it lies
// under) and the slot arrow "gui/arrow.bmp" (white on black, drawn
// additively, so black leaves nothing).
// Usage: korvex_lobby_pictures <sailable.bmp> <data folder>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bmp_file.h"

namespace {

using Rgb = BmpPixel;

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;   // bottom row first, as in the file
    Rgb &At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The sea mask as one bit per pixel: uncompressed bottom-up BMP of 4, 8 or
// 24 bits, sea where the brightest channel is above 20.
bool ReadSea(const char *path, int &width, int &height, std::vector<bool> &sea)
{
    std::vector<int> levels;
    if (!ReadBmpLevels(path, width, height, levels)) return false;
    sea.assign(levels.size(), false);
    for (size_t i = 0; i < levels.size(); ++i) sea[i] = levels[i] > 20;
    return true;
}

bool WriteBmp(const std::string &path, const Picture &picture)
{
    return WriteBmp24(path, picture.width, picture.height,
                      [&](int x, int row) { return picture.pixels[static_cast<size_t>(row * picture.width + x)]; });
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
