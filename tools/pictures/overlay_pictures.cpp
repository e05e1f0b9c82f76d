// Draws the pictures of the map's pointer overlay into 24-bit BMP files:
// the target cursor and the off-screen arrow under "graphics/", the drag
// hand and the two mouse buttons of the help lines under "gui/". White and
// grey shapes on magenta, which the game masks out; the map tints them.
// Usage: korvex_overlay_pictures <data folder>   (writes <folder>/graphics
// and <folder>/gui, which must exist)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bmp_file.h"

namespace {

using Rgb = BmpPixel;

const Rgb MAGENTA = { 255, 0, 255 };
const Rgb WHITE = { 255, 255, 255 };
const Rgb GREY = { 150, 150, 150 };
const Rgb DARK = { 70, 70, 70 };

// A square picture in unit coordinates: (0, 0) top left, (1, 1) bottom right.
class Canvas
{
public:
    explicit Canvas(int size) : m_size(size), m_pixels(static_cast<size_t>(size * size), MAGENTA) {}

    void Fill(const std::function<bool(double, double)> &inside, const Rgb &colour)
    {
        for (int y = 0; y < m_size; ++y) {
            for (int x = 0; x < m_size; ++x) {
                const double u = (x + 0.5) / m_size, v = (y + 0.5) / m_size;
                if (inside(u, v)) m_pixels[static_cast<size_t>(y * m_size + x)] = colour;
            }
        }
    }

    void Ring(double cx, double cy, double r0, double r1, const Rgb &colour)
    {
        Fill([=](double u, double v) {
            const double d = std::hypot(u - cx, v - cy);
            return d >= r0 && d <= r1;
        }, colour);
    }

    void Rect(double x0, double y0, double x1, double y1, const Rgb &colour)
    {
        Fill([=](double u, double v) { return u >= x0 && u <= x1 && v >= y0 && v <= y1; }, colour);
    }

    void Ellipse(double cx, double cy, double rx, double ry, const Rgb &colour)
    {
        Fill([=](double u, double v) {
            const double a = (u - cx) / rx, b = (v - cy) / ry;
            return a * a + b * b <= 1.0;
        }, colour);
    }

    void Polygon(const std::vector<std::pair<double, double>> &points, const Rgb &colour)
    {
        Fill([&](double u, double v) {
            bool inside = false;
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const double xi = points[i].first, yi = points[i].second;
                const double xj = points[j].first, yj = points[j].second;
                if ((yi > v) != (yj > v) && u < (xj - xi) * (v - yi) / (yj - yi) + xi) inside = !inside;
            }
            return inside;
        }, colour);
    }

    // Rows from the bottom, as the format keeps them.
    bool Write(const std::string &path) const
    {
        // Bottom row first, so the picture stands upright.
        return WriteBmp24(path, m_size, m_size, [&](int x, int row) { return m_pixels[static_cast<size_t>((m_size - 1 - row) * m_size + x)]; });
    }

private:
    int m_size;
    std::vector<Rgb> m_pixels;
};

// A ring with four ticks pointing at its centre: it spins on a target.
void CursorTarget(Canvas &c)
{
    c.Ring(0.5, 0.5, 0.30, 0.38, WHITE);
    c.Rect(0.47, 0.02, 0.53, 0.26, WHITE);
    c.Rect(0.47, 0.74, 0.53, 0.98, WHITE);
    c.Rect(0.02, 0.47, 0.26, 0.53, WHITE);
    c.Rect(0.74, 0.47, 0.98, 0.53, WHITE);
    c.Ellipse(0.5, 0.5, 0.04, 0.04, WHITE);
}

// Points up (north): the map turns it towards what it points at.
void Arrow(Canvas &c)
{
    c.Polygon({ { 0.5, 0.04 }, { 0.90, 0.52 }, { 0.64, 0.52 }, { 0.64, 0.96 }, { 0.36, 0.96 }, { 0.36, 0.52 },
                { 0.10, 0.52 } },
              WHITE);
}

// A mouse seen from above with one button lit.
void Mouse(Canvas &c, bool left)
{
    c.Ellipse(0.5, 0.55, 0.30, 0.42, GREY);
    c.Ellipse(0.5, 0.55, 0.25, 0.37, DARK);
    const double x0 = left ? 0.26 : 0.52;
    const double x1 = left ? 0.48 : 0.74;
    c.Fill([=](double u, double v) {
        const double a = (u - 0.5) / 0.25, b = (v - 0.55) / 0.37;
        return u >= x0 && u <= x1 && v <= 0.50 && a * a + b * b <= 1.0;
    }, WHITE);
    c.Rect(0.49, 0.16, 0.51, 0.50, GREY);
}

struct Picture
{
    const char *path;
    int size;
    std::function<void(Canvas &)> draw;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const Picture pictures[] = {
        { "graphics/cursor_target.bmp", 64, CursorTarget },
        { "graphics/arrow.bmp", 64, Arrow },
        { "gui/lmb.bmp", 32, [](Canvas &c) { Mouse(c, true); } },
        { "gui/rmb.bmp", 32, [](Canvas &c) { Mouse(c, false); } },
    };
    for (const Picture &picture : pictures) {
        Canvas canvas(picture.size);
        picture.draw(canvas);
        const std::string path = folder + "/" + picture.path;
        if (!canvas.Write(path)) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
