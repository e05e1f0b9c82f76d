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

namespace {

struct Rgb
{
    uint8_t r, g, b;
};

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
        FILE *file = fopen(path.c_str(), "wb");
        if (!file) return false;
        const int rowBytes = (m_size * 3 + 3) & ~3;
        const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * m_size);
        uint8_t header[54] = { 'B', 'M' };
        auto put32 = [&](int at, uint32_t value) {
            for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
        };
        put32(2, 54 + pixelBytes);
        put32(10, 54);
        put32(14, 40);
        put32(18, static_cast<uint32_t>(m_size));
        put32(22, static_cast<uint32_t>(m_size));
        header[26] = 1;
        header[28] = 24;
        put32(34, pixelBytes);
        bool ok = fwrite(header, 1, sizeof(header), file) == sizeof(header);
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
        for (int y = m_size - 1; y >= 0 && ok; --y) {
            for (int x = 0; x < m_size; ++x) {
                const Rgb &c = m_pixels[static_cast<size_t>(y * m_size + x)];
                row[static_cast<size_t>(x * 3)] = c.b;
                row[static_cast<size_t>(x * 3 + 1)] = c.g;
                row[static_cast<size_t>(x * 3 + 2)] = c.r;
            }
            ok = fwrite(row.data(), 1, row.size(), file) == row.size();
        }
        return fclose(file) == 0 && ok;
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
