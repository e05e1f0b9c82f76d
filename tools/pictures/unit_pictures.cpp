// Draws the map pictures of the units, their selection glows, the stock
// icons, the explosion, the radar blip, the saucer and the tornado into
// 24-bit BMP files: white and grey shapes on magenta, which the game masks
// out. Usage: korvex_unit_pictures <output folder>
//
// No anti-aliasing: a blended edge would turn magenta into a visible purple
// fringe instead of being masked.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bmp_file.h"

namespace {

using Rgb = BmpPixel;

// Magenta is the masked background, and IsMagenta matches it exactly. A drawn colour equal to
// (255, 0, 255) would therefore vanish and feed no glow.
const Rgb MAGENTA = { 255, 0, 255 };
const Rgb WHITE = { 255, 255, 255 };
const Rgb LIGHT = { 200, 200, 200 };
const Rgb GREY = { 140, 140, 140 };
const Rgb DARK = { 90, 90, 90 };

// Clamps levels outside 0..255 before narrowing, so computed values such as -3 or 300 do not wrap.
Rgb Grey(int level)
{
    uint8_t v = static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
    return { v, v, v };
}

bool IsMagenta(const Rgb &c)
{
    return c.r == 255 && c.g == 0 && c.b == 255;
}

// A picture in unit coordinates: (0, 0) top left, (1, 1) bottom right.
class Canvas
{
public:
    // Every pixel starts magenta, and so masked, until a shape paints it.
    explicit Canvas(int size) : m_size(size), m_pixels(static_cast<size_t>(size * size), MAGENTA) {}

    int Size() const { return m_size; }
    // Pixels are stored row-major, top row first. Callers keep x and y within 0..Size() - 1.
    Rgb &At(int x, int y) { return m_pixels[static_cast<size_t>(y * m_size + x)]; }
    const Rgb &At(int x, int y) const { return m_pixels[static_cast<size_t>(y * m_size + x)]; }

    // Every pixel whose centre passes the test.
    void Fill(const std::function<bool(double, double)> &inside, const Rgb &colour)
    {
        for (int y = 0; y < m_size; ++y) {
            for (int x = 0; x < m_size; ++x) {
                double u = (x + 0.5) / m_size, v = (y + 0.5) / m_size;
                // Later shapes overwrite earlier ones, so the order of calls in each drawing
                // decides what shows.
                if (inside(u, v)) At(x, y) = colour;
            }
        }
    }

    void Rect(double x0, double y0, double x1, double y1, const Rgb &colour)
    {
        Fill([=](double u, double v) { return u >= x0 && u <= x1 && v >= y0 && v <= y1; }, colour);
    }

    void Ellipse(double cx, double cy, double rx, double ry, const Rgb &colour)
    {
        Fill([=](double u, double v) {
            double a = (u - cx) / rx, b = (v - cy) / ry;
            // Dividing by each radius turns the test into a unit circle. With rx 0.30 and ry 0.40,
            // a point 0.15 right and 0.20 down scores 0.25 + 0.25 = 0.5, so it is inside.
            return a * a + b * b <= 1.0;
        }, colour);
    }

    void Ring(double cx, double cy, double r0, double r1, const Rgb &colour)
    {
        Fill([=](double u, double v) {
            double d = std::hypot(u - cx, v - cy);
            return d >= r0 && d <= r1;
        }, colour);
    }

    // Even-odd rule over the outline.
    void Polygon(const std::vector<std::pair<double, double>> &points, const Rgb &colour)
    {
        Fill([&](double u, double v) {
            bool inside = false;
            // j trails i by one and starts at the last point, so each edge from points[j] to
            // points[i] is visited once, the closing edge included.
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                double xi = points[i].first, yi = points[i].second;
                double xj = points[j].first, yj = points[j].second;
                // Counts the edges that straddle the pixel's row and cross it to the right of the
                // pixel; an odd count means inside. The straddle test also ensures yj differs from
                // yi, so the division never has a zero denominator.
                if ((yi > v) != (yj > v) && u < (xj - xi) * (v - yi) / (yj - yi) + xi) inside = !inside;
            }
            return inside;
        }, colour);
    }

    void Line(double x0, double y0, double x1, double y1, double width, const Rgb &colour)
    {
        Fill([=](double u, double v) {
            double dx = x1 - x0, dy = y1 - y0;
            // t is the projection of the pixel onto the segment, 0 at its start and 1 at its end.
            double t = ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy);
            // Clamping makes the stroke end in round caps of radius width / 2.
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            return std::hypot(u - (x0 + t * dx), v - (y0 + t * dy)) <= width / 2;
        }, colour);
    }

    // The glow of a selected unit: every pixel near the shape lights up,
    // brightest on the shape and fading out over radius pixels.
    Canvas Glow(int radius) const
    {
        // Starts from a fresh all-magenta canvas: only pixels within radius of the shape get a
        // grey, and every other pixel stays masked.
        Canvas glow(m_size);
        for (int y = 0; y < m_size; ++y) {
            for (int x = 0; x < m_size; ++x) {
                // Starts just out of reach, so a pixel with no shape pixel in its window stays
                // unlit.
                double nearest = radius + 1;
                // Scans the (2 radius + 1) squared window, clipped at the borders, so the cost
                // grows with size squared times radius squared. Diagonal neighbours farther than
                // radius, such as (6, 6) at 8.49, are found but then rejected below.
                for (int dy = -radius; dy <= radius; ++dy) {
                    for (int dx = -radius; dx <= radius; ++dx) {
                        int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= m_size || sy >= m_size) continue;
                        if (IsMagenta(At(sx, sy))) continue;
                        nearest = std::fmin(nearest, std::hypot(dx, dy));
                    }
                }
                // Brightness falls linearly from 255 on the shape to 80 at radius. With radius 6,
                // a pixel 3 away gets 255 - 87.5, truncated to 167.
                if (nearest <= radius) glow.At(x, y) = Grey(static_cast<int>(255 - 175 * nearest / radius));
            }
        }
        return glow;
    }

    bool Write(const std::string &path) const
    {
        // Bottom row first, so the picture stands upright.
        return WriteBmp24(path, m_size, m_size, [&](int x, int row) { return At(x, m_size - 1 - row); });
    }

private:
    int m_size;
    std::vector<Rgb> m_pixels;
};

// --- the pictures: aircraft and missiles head up (north) -------------------

void City(Canvas &c)
{
    c.Rect(0.12, 0.50, 0.30, 0.88, LIGHT);
    c.Rect(0.32, 0.20, 0.52, 0.88, WHITE);
    c.Rect(0.54, 0.38, 0.72, 0.88, LIGHT);
    c.Rect(0.74, 0.58, 0.88, 0.88, WHITE);
    // Places a window every 0.12 starting at 0.28: five windows, from 0.28 to 0.76, because 0.88
    // fails the bound.
    for (double y = 0.28; y < 0.84; y += 0.12) c.Rect(0.37, y, 0.47, y + 0.05, GREY);
}

void Silo(Canvas &c)
{
    c.Rect(0.10, 0.70, 0.90, 0.86, GREY);
    // The base painted next covers the dome's lower half, leaving only the part above 0.70.
    c.Ellipse(0.5, 0.70, 0.34, 0.40, WHITE);
    c.Rect(0.10, 0.70, 0.90, 0.92, GREY);
    // A dark shaft drawn last, so it shows on the white dome.
    c.Rect(0.44, 0.46, 0.56, 0.70, DARK);
}

void Sam(Canvas &c)
{
    // The SAM site is the silo with a cone and its stem added on top.
    Silo(c);
    c.Polygon({ { 0.5, 0.06 }, { 0.62, 0.30 }, { 0.38, 0.30 } }, WHITE);
    c.Line(0.5, 0.30, 0.5, 0.44, 0.08, LIGHT);
}

void RadarStation(Canvas &c)
{
    c.Fill([](double u, double v) {
        double d = std::hypot(u - 0.5, v - 0.62);
        // Keeps only the half of the ring above its centre row, giving a dish that opens upward.
        return d >= 0.30 && d <= 0.40 && v < 0.62;
    }, WHITE);
    c.Line(0.5, 0.62, 0.5, 0.90, 0.08, LIGHT);
    c.Rect(0.30, 0.86, 0.70, 0.94, GREY);
    c.Ellipse(0.5, 0.40, 0.06, 0.06, WHITE);
}

void Missile(Canvas &c)
{
    c.Rect(0.42, 0.24, 0.58, 0.80, WHITE);
    c.Polygon({ { 0.5, 0.04 }, { 0.58, 0.24 }, { 0.42, 0.24 } }, LIGHT);
    c.Polygon({ { 0.42, 0.62 }, { 0.26, 0.90 }, { 0.42, 0.82 } }, GREY);
    c.Polygon({ { 0.58, 0.62 }, { 0.74, 0.90 }, { 0.58, 0.82 } }, GREY);
}

void Sub(Canvas &c, bool surfaced)
{
    c.Ellipse(0.5, 0.60, 0.44, 0.12, WHITE);
    c.Rect(0.40, 0.38, 0.56, 0.52, LIGHT);
    c.Line(0.48, 0.24, 0.48, 0.40, 0.04, GREY);
    // The surfaced boat gets a grey band across the whole width through the bottom of its hull,
    // which spans 0.48..0.72.
    if (surfaced) c.Rect(0.02, 0.66, 0.98, 0.72, GREY);
}

void BattleShip(Canvas &c)
{
    c.Polygon({ { 0.02, 0.58 }, { 0.98, 0.58 }, { 0.86, 0.76 }, { 0.12, 0.76 } }, WHITE);
    c.Rect(0.36, 0.42, 0.62, 0.58, LIGHT);
    c.Rect(0.44, 0.30, 0.54, 0.42, GREY);
    c.Line(0.16, 0.52, 0.34, 0.50, 0.04, GREY);
    c.Line(0.64, 0.50, 0.84, 0.52, 0.04, GREY);
}

void Carrier(Canvas &c)
{
    c.Polygon({ { 0.02, 0.54 }, { 0.98, 0.54 }, { 0.90, 0.74 }, { 0.10, 0.74 } }, WHITE);
    c.Rect(0.64, 0.38, 0.76, 0.54, LIGHT);
    c.Line(0.08, 0.56, 0.60, 0.56, 0.02, GREY);
}

void AirBase(Canvas &c)
{
    c.Polygon({ { 0.10, 0.80 }, { 0.22, 0.88 }, { 0.90, 0.22 }, { 0.78, 0.14 } }, WHITE);
    c.Rect(0.08, 0.52, 0.40, 0.70, LIGHT);
    c.Ellipse(0.24, 0.52, 0.16, 0.10, LIGHT);
    c.Line(0.52, 0.50, 0.60, 0.42, 0.03, GREY);
}

void Fighter(Canvas &c)
{
    c.Polygon({ { 0.5, 0.06 }, { 0.56, 0.30 }, { 0.92, 0.66 }, { 0.56, 0.62 }, { 0.58, 0.82 },
                { 0.72, 0.94 }, { 0.28, 0.94 }, { 0.42, 0.82 }, { 0.44, 0.62 }, { 0.08, 0.66 },
                { 0.44, 0.30 } },
              WHITE);
    c.Ellipse(0.5, 0.30, 0.04, 0.08, GREY);
}

void Bomber(Canvas &c)
{
    c.Ellipse(0.5, 0.5, 0.08, 0.44, WHITE);
    c.Polygon({ { 0.46, 0.36 }, { 0.98, 0.56 }, { 0.98, 0.62 }, { 0.46, 0.52 }, { 0.02, 0.62 },
                { 0.02, 0.56 }, { 0.54, 0.36 } },
              WHITE);
    c.Polygon({ { 0.5, 0.78 }, { 0.74, 0.90 }, { 0.26, 0.90 } }, LIGHT);
    // Four engines on the wings, two on each side of the body.
    for (double x : { 0.22, 0.34, 0.66, 0.78 }) c.Rect(x - 0.03, 0.48, x + 0.03, 0.58, GREY);
}

void Saucer(Canvas &c)
{
    c.Ellipse(0.5, 0.56, 0.46, 0.16, WHITE);
    c.Ellipse(0.5, 0.44, 0.20, 0.16, LIGHT);
    for (double x : { 0.20, 0.35, 0.50, 0.65, 0.80 }) c.Ellipse(x, 0.60, 0.035, 0.035, GREY);
}

void Tornado(Canvas &c)
{
    // Three arms winding in towards the eye.
    c.Fill([](double u, double v) {
        double dx = u - 0.5, dy = v - 0.5;
        double r = std::hypot(dx, dy);
        // Nothing is drawn beyond 0.48 or within 0.04 of the centre; the eye is filled in
        // afterwards.
        if (r > 0.48 || r < 0.04) return false;
        // Adding 14 r to the angle shifts each arm by 14 radians between centre and edge, which
        // winds it into a spiral.
        double phase = std::atan2(dy, dx) + r * 14.0;
        // cos(3 phase) has three peaks per turn, giving three arms. The 0.35 threshold makes each
        // arm narrower than the gaps between them.
        return std::cos(3 * phase) > 0.35;
    }, LIGHT);
    c.Ellipse(0.5, 0.5, 0.08, 0.08, WHITE);
}

void Explosion(Canvas &c)
{
    const int size = c.Size();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // r is 0 at the centre and 1 on the inscribed circle; the corners beyond it stay
            // magenta.
            double r = std::hypot((x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5) / 0.5;
            // Brightness falls with r squared: 255 at the centre, 210 at r = 0.5 and 75 at the
            // rim.
            if (r <= 1.0) c.At(x, y) = Grey(static_cast<int>(255 - 180 * r * r));
        }
    }
}

void Blip(Canvas &c)
{
    c.Ellipse(0.5, 0.5, 0.22, 0.22, WHITE);
    c.Ring(0.5, 0.5, 0.34, 0.44, GREY);
}

void Laser(Canvas &c)
{
    c.Line(0.5, 0.10, 0.5, 0.90, 0.16, LIGHT);
    // A narrower, shorter white core over the light stroke, so the light edge shows all round it.
    c.Line(0.5, 0.16, 0.5, 0.84, 0.06, WHITE);
}

void DepthCharge(Canvas &c)
{
    c.Ellipse(0.5, 0.5, 0.30, 0.30, WHITE);
    c.Rect(0.20, 0.44, 0.80, 0.56, GREY);
}

// The status icons: whole opaque pictures, not masked shapes. The window's
// icon shows "Korvex" while the game is hidden; the overlays fade over it
// when an event needs the player.
void Globe(Canvas &c, const Rgb &sea, const Rgb &lines)
{
    // The sea disc comes first, and the rim, meridian band and axes are painted over it in that
    // order.
    c.Ellipse(0.5, 0.5, 0.44, 0.44, sea);
    c.Ring(0.5, 0.5, 0.40, 0.44, lines);
    // The dark ellipse followed by a narrower sea ellipse leaves a dark band 0.04 thick. In the
    // reverse order the result would be a solid dark ellipse.
    c.Ellipse(0.5, 0.5, 0.16, 0.40, DARK);
    c.Ellipse(0.5, 0.5, 0.12, 0.36, sea);
    c.Rect(0.08, 0.48, 0.92, 0.52, lines);
    c.Rect(0.48, 0.08, 0.52, 0.92, lines);
}

void Backdrop(Canvas &c, const Rgb &colour)
{
    // Covers every pixel, so no magenta is left and the whole icon is opaque.
    c.Rect(0.0, 0.0, 1.0, 1.0, colour);
}

void KorvexIcon(Canvas &c)
{
    Backdrop(c, { 8, 16, 32 });
    Globe(c, { 16, 48, 40 }, { 90, 220, 120 });
}

void NukeIcon(Canvas &c)
{
    Backdrop(c, { 150, 0, 0 });
    c.Ellipse(0.5, 0.5, 0.42, 0.42, { 230, 40, 20 });
    // A missile rising across the circle.
    c.Line(0.28, 0.78, 0.70, 0.26, 0.12, WHITE);
    c.Polygon({ { 0.76, 0.16 }, { 0.80, 0.36 }, { 0.60, 0.22 } }, WHITE);
    // A yellow flame at the tail, drawn after the stroke so it stays on top.
    c.Polygon({ { 0.20, 0.86 }, { 0.24, 0.66 }, { 0.36, 0.80 } }, { 255, 200, 0 });
}

void SubIcon(Canvas &c)
{
    Backdrop(c, { 0, 30, 120 });
    // The lighter band starts at the hull's centre row, 0.56, so the lower half of the hull lies
    // in it.
    c.Rect(0.0, 0.56, 1.0, 1.0, { 0, 70, 170 });
    c.Ellipse(0.5, 0.56, 0.40, 0.12, WHITE);
    c.Rect(0.42, 0.34, 0.58, 0.50, WHITE);
    c.Line(0.52, 0.34, 0.52, 0.22, 0.04, LIGHT);
}

void TimerIcon(Canvas &c)
{
    Backdrop(c, { 120, 70, 0 });
    c.Ellipse(0.5, 0.54, 0.40, 0.40, { 250, 170, 20 });
    c.Ring(0.5, 0.54, 0.34, 0.40, WHITE);
    c.Rect(0.44, 0.04, 0.56, 0.12, WHITE);
    c.Line(0.5, 0.54, 0.5, 0.26, 0.06, DARK);
    c.Line(0.5, 0.54, 0.70, 0.62, 0.06, DARK);
}

void EventIcon(Canvas &c)
{
    Backdrop(c, { 70, 0, 90 });
    c.Polygon({ { 0.5, 0.08 }, { 0.94, 0.90 }, { 0.06, 0.90 } }, { 200, 90, 230 });
    c.Rect(0.45, 0.32, 0.55, 0.66, WHITE);
    // The bar and dot of an exclamation mark inside the triangle.
    c.Rect(0.45, 0.72, 0.55, 0.82, WHITE);
}

// name gives the file name.bmp and, when glow is set, also name_blur.bmp.
struct Picture
{
    const char *name;
    int size;
    bool glow;
    std::function<void(Canvas &)> draw;
};

}  // namespace

int main(int argc, char **argv)
{
    // Returns 2 for wrong usage, 1 for a failed write and 0 once every file is written.
    if (argc != 2) {
        fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    const Picture pictures[] = {
        { "city", 64, true, City },
        { "silo", 64, true, Silo },
        { "sam", 64, true, Sam },
        { "radarstation", 64, true, RadarStation },
        { "nuke", 64, true, Missile },
        { "sub", 64, true, [](Canvas &c) { Sub(c, false); } },
        { "sub_surfaced", 64, true, [](Canvas &c) { Sub(c, true); } },
        { "battleship", 64, true, BattleShip },
        { "carrier", 64, true, Carrier },
        { "airbase", 64, true, AirBase },
        { "fighter", 64, true, Fighter },
        { "bomber", 64, true, Bomber },
        { "saucer", 64, true, Saucer },
        { "tornado", 64, true, Tornado },
        { "depthcharge", 32, true, DepthCharge },
        { "laser", 32, true, Laser },
        // Stock icons of the bases, carriers and silos.
        { "smallnuke", 32, false, Missile },
        { "smallfighter", 32, false, Fighter },
        { "smallbomber", 32, false, Bomber },
        { "explosion", 64, false, Explosion },
        { "blip", 32, false, Blip },
        // The status icons, by the names the game asks for.
        { "Korvex", 64, false, KorvexIcon },
        { "StatusIconNuke", 64, false, NukeIcon },
        { "StatusIconSub", 64, false, SubIcon },
        { "StatusIconTimer", 64, false, TimerIcon },
        { "StatusIconEvent", 64, false, EventIcon },
    };

    for (const Picture &picture : pictures) {
        Canvas canvas(picture.size);
        picture.draw(canvas);
        std::string path = folder + "/" + picture.name + ".bmp";
        if (!canvas.Write(path)) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            // Stops at the first failed write; the files written before it are left as they are.
            return 1;
        }
        // The glow is computed from the finished picture with a radius of size / 10 whole pixels:
        // 6 for 64 and 3 for 32.
        if (picture.glow) {
            std::string glowPath = folder + "/" + picture.name + "_blur.bmp";
            if (!canvas.Glow(picture.size / 10).Write(glowPath)) {
                fprintf(stderr, "cannot write %s\n", glowPath.c_str());
                return 1;
            }
        }
    }
    return 0;
}
