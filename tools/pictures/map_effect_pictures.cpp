// Draws the pictures of the map's effect layers into 24-bit BMP files: the
// soft glow laid over past strikes "population.bmp" (grey on black, added
// to the map, so black adds nothing) and the incoming-nuke symbol
// "nukesymbol.bmp" (white on magenta, which the game masks out).
// Usage: korvex_map_effect_pictures <output folder>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bmp_file.h"

namespace {

using Rgb = BmpPixel;

const Rgb MAGENTA = { 255, 0, 255 };
const Rgb BLACK = { 0, 0, 0 };
const Rgb WHITE = { 255, 255, 255 };
const double PI = 3.14159265358979323846;

class Picture
{
public:
    Picture(int size, const Rgb &background)
        : m_size(size), m_pixels(static_cast<size_t>(size * size), background)
    {
    }

    int Size() const { return m_size; }
    Rgb &At(int x, int y) { return m_pixels[static_cast<size_t>(y * m_size + x)]; }

    bool Write(const std::string &path) const
    {
        // Bottom row first, so the picture stands upright.
        return WriteBmp24(path, m_size, m_size, [&](int x, int row) { return m_pixels[static_cast<size_t>((m_size - 1 - row) * m_size + x)]; });
    }

private:
    int m_size;
    std::vector<Rgb> m_pixels;
};

// A bright centre falling smoothly to black well inside the edge, so the
// square of the picture never shows when it is added to the map.
void Glow(Picture &p)
{
    const int size = p.Size();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot((x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5) / 0.5;
            if (r >= 1.0) continue;
            const double falloff = std::cos(r * PI / 2.0);
            const uint8_t v = static_cast<uint8_t>(std::lround(255.0 * falloff * falloff));
            p.At(x, y) = { v, v, v };
        }
    }
}

// Three blades round a hub inside a ring: recognisable at a few pixels.
void NukeSymbol(Picture &p)
{
    const int size = p.Size();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size - 0.5;
            const double v = (y + 0.5) / size - 0.5;
            const double r = std::hypot(u, v) / 0.5;
            double angle = std::atan2(v, u) * 180.0 / PI + 90.0;   // 0 at the top
            while (angle < 0.0) angle += 360.0;
            const bool ring = r >= 0.86 && r <= 1.0;
            const bool hub = r <= 0.16;
            const bool blade = r >= 0.24 && r <= 0.74 && std::fmod(angle + 30.0, 120.0) < 60.0;
            if (ring || hub || blade) p.At(x, y) = WHITE;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    Picture population(64, BLACK);
    Glow(population);
    Picture nukeSymbol(64, MAGENTA);
    NukeSymbol(nukeSymbol);

    const struct
    {
        const char *name;
        const Picture *picture;
    } outputs[] = { { "population.bmp", &population }, { "nukesymbol.bmp", &nukeSymbol } };
    for (const auto &output : outputs) {
        const std::string path = folder + "/" + output.name;
        if (!output.picture->Write(path)) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
