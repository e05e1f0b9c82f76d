// Draws the mouse pointers into 24-bit BMP files: white shapes with a black
// outline on magenta, which the game masks out. The game draws a pointer
// with its top-left corner 8 pixels above and left of the mouse, so the
// point that counts (the arrow's tip, the pen's nib, the middle of the
// move and resize marks) sits at pixel (8, 8).
// Usage: korvex_cursor_pictures <output folder>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bmp_file.h"

namespace {

const int SIZE = 32;
const int HOT = 8;

using Rgb = BmpPixel;

const Rgb MAGENTA = { 255, 0, 255 };
const Rgb WHITE = { 255, 255, 255 };
const Rgb BLACK = { 0, 0, 0 };

typedef std::vector<std::pair<double, double>> Outline;

class Cursor
{
public:
    Cursor() : m_shape(SIZE * SIZE, false) {}

    // Even-odd rule over the outline, in pixels.
    void Add(const Outline &points)
    {
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                const double u = x + 0.5, v = y + 0.5;
                bool inside = false;
                for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const double xi = points[i].first, yi = points[i].second;
                    const double xj = points[j].first, yj = points[j].second;
                    if ((yi > v) != (yj > v) && u < (xj - xi) * (v - yi) / (yj - yi) + xi) inside = !inside;
                }
                if (inside) m_shape[(size_t)(y * SIZE + x)] = true;
            }
        }
    }

    // A double-headed arrow through the hot spot along (dx, dy).
    void AddDoubleArrow(double dx, double dy)
    {
        const double len = 7.5, head = 3.5, half = 1.2, wide = 3.5;
        const double cx = HOT + 0.5, cy = HOT + 0.5;
        const double nx = -dy, ny = dx;
        auto at = [&](double along, double across) {
            return std::make_pair(cx + dx * along + nx * across, cy + dy * along + ny * across);
        };
        Add({ at(-len, 0), at(-len + head, wide), at(-len + head, half), at(len - head, half), at(len - head, wide),
              at(len, 0), at(len - head, -wide), at(len - head, -half), at(-len + head, -half),
              at(-len + head, -wide) });
    }

    bool Write(const std::string &path) const
    {
        std::vector<Rgb> pixels(SIZE * SIZE, MAGENTA);
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                if (Inside(x, y)) {
                    const bool edge = !Inside(x - 1, y) || !Inside(x + 1, y) || !Inside(x, y - 1) || !Inside(x, y + 1);
                    pixels[(size_t)(y * SIZE + x)] = edge ? BLACK : WHITE;
                }
            }
        }
        // Bottom row first, so the picture stands upright.
        return WriteBmp24(path, SIZE, SIZE,
                          [&](int x, int row) { return pixels[(size_t)((SIZE - 1 - row) * SIZE + x)]; });
    }

private:
    bool Inside(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < SIZE && y < SIZE && m_shape[(size_t)(y * SIZE + x)];
    }

    std::vector<bool> m_shape;
};

Cursor Arrow()
{
    Cursor c;
    c.Add({ { 8, 8 }, { 8, 26 }, { 12, 22 }, { 15, 29 }, { 18, 28 }, { 15, 21 }, { 21, 21 } });
    return c;
}

Cursor Pen()
{
    Cursor c;
    // Nib at the hot spot, the body running down to the right.
    c.Add({ { 8, 8 }, { 14, 10 }, { 27, 23 }, { 23, 27 }, { 10, 14 } });
    return c;
}

Cursor Move()
{
    Cursor c;
    c.AddDoubleArrow(1, 0);
    c.AddDoubleArrow(0, 1);
    return c;
}

Cursor Resize(double dx, double dy)
{
    Cursor c;
    c.AddDoubleArrow(dx, dy);
    return c;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::pair<const char *, Cursor> cursors[] = {
        { "mouse", Arrow() },
        { "pen", Pen() },
        { "move", Move() },
        { "resize_h", Resize(1, 0) },
        { "resize_v", Resize(0, 1) },
        { "resize_hv", Resize(0.7071, 0.7071) },
    };
    for (const auto &cursor : cursors) {
        const std::string path = folder + "/" + cursor.first + ".bmp";
        if (!cursor.second.Write(path)) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
