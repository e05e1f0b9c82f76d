// Draws the in-game panels' pictures: the toolbar's buttons "gui/tb_*.bmp",
// the white-board panel's "gui/tb_planning.bmp", "gui/tb_eraseall.bmp" and
// "gui/tb_showall.bmp", the tick "gui/tick.bmp", the side panel's mode pictures
// "graphics/fleet.bmp" and "graphics/units.bmp" and the fleet placement
// target "graphics/cursor_target.bmp". All are light shapes on black: they
// are drawn additively in a colour, so black leaves nothing.
// Usage: korvex_panel_pictures <data folder>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bmp_file.h"

namespace {

// Every picture here is SIZE by SIZE pixels, and the helpers take coordinates in 0..1, so changing
// SIZE rescales every shape without touching its numbers.
const int SIZE = 64;

// Holds one greyscale picture. Each helper tests every pixel centre and sets its level, so later
// calls paint over earlier ones wherever they overlap.
struct Picture
{
    // Holds one level byte per pixel at index y * SIZE + x. All start at 0, which is black and
    // adds nothing when drawn additively.
    std::vector<uint8_t> grey = std::vector<uint8_t>(SIZE * SIZE, 0);   // top row first

    // Every pixel whose centre lies inside, in coordinates 0..1 from the
    // top-left corner.
    void Fill(const std::function<bool(double, double)> &inside, uint8_t level = 255)
    {
        // Each pixel is tested at its centre. At SIZE 64 pixel 0 lies at 0.0078 and pixel 63 at
        // 0.992, so a shape reaching exactly 0 or 1 still covers the edge pixels.
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                if (inside((x + 0.5) / SIZE, (y + 0.5) / SIZE)) grey[static_cast<size_t>(y * SIZE + x)] = level;
            }
        }
    }
    void Rect(double x0, double y0, double x1, double y1, uint8_t level = 255)
    {
        Fill([=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }, level);
    }
    void Disc(double cx, double cy, double r, uint8_t level = 255)
    {
        // Compares squared distances, so no square root is taken per pixel.
        Fill([=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, level);
    }
    void Ring(double cx, double cy, double r0, double r1, uint8_t level = 255)
    {
        Fill([=](double x, double y) {
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            return d >= r0 && d <= r1;
        }, level);
    }
    void Line(double x0, double y0, double x1, double y1, double width, uint8_t level = 255)
    {
        Fill([=](double x, double y) {
            const double dx = x1 - x0, dy = y1 - y0;
            const double length2 = dx * dx + dy * dy;
            // t is where the pixel projects onto the segment: 0 at (x0, y0) and 1 at (x1, y1). A
            // zero-length segment keeps t at 0, so the stroke becomes a disc round (x0, y0).
            double t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0;
            // Clamping to the segment gives the stroke round caps of radius width / 2 at both
            // ends.
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const double px = x0 + t * dx - x, py = y0 + t * dy - y;
            // Squared distance is compared with (width / 2) squared, so width is the full
            // thickness of the stroke.
            return px * px + py * py <= width * width / 4;
        }, level);
    }
    void Ship(double cx, double cy, double w)
    {
        Fill([=](double x, double y) {
            const double u = (x - cx) / w;
            const double v = y - cy;
            // The hull is 0.1 tall, and its half-width shrinks from 0.5 w at cy to 0.4 w at its
            // top and bottom rows. For w = 0.6 it is 0.6 across the middle and 0.48 across the
            // edges.
            return std::fabs(u) <= 0.5 - std::fabs(v) * 2.0 && std::fabs(v) <= 0.05;
        });
        // The superstructure sits just above the hull and overlaps its top by 0.01. It reaches
        // 0.12 w left of cx but only 0.1 w right of it.
        Rect(cx - w * 0.12, cy - 0.1, cx + w * 0.1, cy - 0.04);
    }
};

bool WriteBmp(const std::string &path, const Picture &picture)
{
    return WriteBmp24(path, SIZE, SIZE, [&](int x, int row) {
        // Output row 0 is the bottom of the picture, so it reads picture row SIZE - 1; output row
        // 10 reads picture row 53.
        const uint8_t g = picture.grey[static_cast<size_t>((SIZE - 1 - row) * SIZE + x)];
        return BmpPixel{ g, g, g };
    });
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Holds pairs of path and finished picture, which are written afterwards in the order they
    // were added.
    std::vector<std::pair<std::string, Picture>> pictures;
    auto add = [&](const char *name, const std::function<void(Picture &)> &draw) {
        Picture picture;
        // Each picture starts black and is drawn at once, before it is copied into the list.
        draw(picture);
        pictures.push_back({ name, picture });
    };

    // Three structures: a dish, a silo and a runway.
    auto units = [](Picture &p) {
        p.Ring(0.3, 0.35, 0.12, 0.17);
        p.Rect(0.6, 0.2, 0.75, 0.5);
        p.Rect(0.2, 0.7, 0.8, 0.78);
    };
    // Three ships in a row.
    auto fleet = [](Picture &p) {
        p.Ship(0.5, 0.3, 0.6);
        p.Ship(0.3, 0.6, 0.4);
        p.Ship(0.7, 0.75, 0.4);
    };
    // The same drawing serves the toolbar button and the side panel's units picture, so both files
    // get identical pixels.
    add("gui/tb_units.bmp", units);
    add("graphics/units.bmp", units);
    add("graphics/fleet.bmp", fleet);
    add("gui/tb_alliances.bmp", [](Picture &p) {
        p.Line(0.25, 0.75, 0.75, 0.25, 0.1);
        p.Line(0.25, 0.25, 0.75, 0.75, 0.1);
    });
    add("gui/tb_comms.bmp", [](Picture &p) {
        p.Rect(0.15, 0.2, 0.85, 0.6);
        p.Line(0.3, 0.6, 0.25, 0.8, 0.08);
    });
    add("gui/tb_scores.bmp", [](Picture &p) {
        p.Rect(0.15, 0.55, 0.3, 0.85);
        p.Rect(0.42, 0.25, 0.58, 0.85);
        p.Rect(0.7, 0.45, 0.85, 0.85);
    });
    add("gui/tb_radar.bmp", [](Picture &p) {
        p.Ring(0.5, 0.5, 0.38, 0.44);
        p.Ring(0.5, 0.5, 0.2, 0.26);
        p.Line(0.5, 0.5, 0.8, 0.25, 0.06);
    });
    add("gui/tb_population.bmp", [](Picture &p) {
        p.Disc(0.35, 0.3, 0.1);
        p.Disc(0.65, 0.3, 0.1);
        p.Rect(0.25, 0.45, 0.45, 0.8);
        p.Rect(0.55, 0.45, 0.75, 0.8);
    });
    add("gui/tb_orders.bmp", [](Picture &p) {
        p.Line(0.2, 0.8, 0.75, 0.25, 0.08);
        p.Line(0.75, 0.25, 0.5, 0.25, 0.08);
        p.Line(0.75, 0.25, 0.75, 0.5, 0.08);
    });
    add("gui/tb_territory.bmp", [](Picture &p) {
        // A diamond squeezed vertically by 1.3, filled at the dimmer level 160. It reaches 0.38
        // left and right of centre but only about 0.29 up and down.
        p.Fill([](double x, double y) { return std::fabs(x - 0.5) + std::fabs(y - 0.5) * 1.3 <= 0.38; }, 160);
        // The outline band 0.36..0.42 is drawn second, so its inner part paints over the rim of
        // the fill at full brightness.
        p.Fill([](double x, double y) {
            const double d = std::fabs(x - 0.5) + std::fabs(y - 0.5) * 1.3;
            return d <= 0.42 && d >= 0.36;
        });
    });
    add("gui/tb_nukes.bmp", [](Picture &p) {
        p.Line(0.25, 0.8, 0.7, 0.3, 0.12);
        p.Disc(0.75, 0.25, 0.08);
    });
    add("gui/tb_board.bmp", [](Picture &p) {
        p.Rect(0.12, 0.15, 0.88, 0.2);
        p.Rect(0.12, 0.75, 0.88, 0.8);
        p.Rect(0.12, 0.15, 0.17, 0.8);
        p.Rect(0.83, 0.15, 0.88, 0.8);
        p.Line(0.3, 0.6, 0.7, 0.35, 0.06);
    });
    add("gui/tb_info.bmp", [](Picture &p) {
        p.Ring(0.5, 0.5, 0.36, 0.42);
        p.Disc(0.5, 0.3, 0.06);
        p.Rect(0.45, 0.42, 0.55, 0.72);
    });
    add("gui/tb_planning.bmp", [](Picture &p) {
        p.Line(0.25, 0.75, 0.7, 0.3, 0.12);
        p.Line(0.7, 0.3, 0.8, 0.2, 0.05);
    });
    add("gui/tb_eraseall.bmp", [](Picture &p) {
        p.Rect(0.2, 0.4, 0.8, 0.65);
        p.Line(0.2, 0.8, 0.8, 0.8, 0.04);
    });
    add("gui/tb_showall.bmp", [](Picture &p) {
        // The back sheet is dimmer at 140. The front sheet is drawn second at full level, so it
        // covers the back one where they overlap.
        p.Rect(0.1, 0.2, 0.55, 0.6, 140);
        p.Rect(0.45, 0.4, 0.9, 0.8);
    });
    add("gui/tick.bmp", [](Picture &p) {
        p.Line(0.2, 0.55, 0.4, 0.78, 0.12);
        p.Line(0.4, 0.78, 0.82, 0.22, 0.12);
    });
    add("graphics/cursor_target.bmp", [](Picture &p) {
        p.Ring(0.5, 0.5, 0.3, 0.36);
        p.Rect(0.48, 0.05, 0.52, 0.3);
        p.Rect(0.48, 0.7, 0.52, 0.95);
        p.Rect(0.05, 0.48, 0.3, 0.52);
        p.Rect(0.7, 0.48, 0.95, 0.52);
    });

    for (const auto &picture : pictures) {
        // Stops at the first file that cannot be written and returns 1, leaving the files written
        // before it in place.
        if (!WriteBmp(folder + "/" + picture.first, picture.second)) {
            fprintf(stderr, "cannot write %s under %s\n", picture.first.c_str(), folder.c_str());
            return 1;
        }
    }
    return 0;
}
