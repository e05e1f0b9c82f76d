#ifndef _included_lobby_image_h
#define _included_lobby_image_h

// A picture of the lobby, rows from the top in RGBA, and what of the lobby's
// parts can be found in it.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class LobbyImage
{
public:
    LobbyImage(int w, int h, std::vector<unsigned char> pixels) : m_w(w), m_h(h), m_pixels(std::move(pixels)) {}

    int Width() const { return m_w; }
    int Height() const { return m_h; }
    const unsigned char *At(int x, int y) const { return &m_pixels[((size_t)y * m_w + x) * 4]; }

    // Pixels in the rectangle whose green is at least minGreen and above
    // both red and blue.
    int Green(int x0, int y0, int x1, int y1, int minGreen) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char *p = At(x, y);
                if (p[1] >= minGreen && p[1] > p[0] && p[1] > p[2]) ++count;
            }
        }
        return count;
    }

    // Green of a pixel within a band, for fills of a known colour.
    bool GreenBetween(int x, int y, int low, int high) const
    {
        const unsigned char *p = At(x, y);
        return p[0] == 0 && p[2] == 0 && p[1] >= low && p[1] <= high;
    }

    // One line naming each part and whether it was found:
    // "border 1, frame line 1, title 1, version 1, latest 1, globe 1, panel 11, motd 1".
    std::string Report() const
    {
        const int w = m_w;
        const int h = m_h;
        // The frame's strips are a dark green fill, and its line is bright.
        const bool border = GreenBetween(10, 10, 12, 22) && GreenBetween(w - 10, h / 2, 12, 22) &&
                            GreenBetween(10, h / 2, 12, 22);
        const bool frameLine = Green(200, 48, 201, 53, 120) > 0 && Green(48, 400, 53, 401, 120) > 0;
        // The title's big letters, right of the middle, below the top strip.
        const bool title = Green(w / 2, 55, w - 60, 150, 150) > 2000;
        const bool version = Green(50, h - 47, 400, h - 25, 150) > 100;
        const bool latest = Green(50, h - 14, 300, h, 100) > 30;
        // The globe fills the middle of the screen with its lines.
        const int globe = Green(w / 2 - 150, h / 2 - 150, w / 2 + 150, h / 2 + 150, 20);
        // The panel: its dark fill right of the text, its bright left edge,
        // and the message's letters inside.
        const bool panelFill = GreenBetween(w - 75, h - 65, 6, 16);
        const bool panelEdge = Green(w - 412, h - 100, w - 408, h - 99, 100) > 0;
        const bool motdText = Green(w - 400, h - 160, w - 60, h - 60, 120) > 300;

        char text[160];
        snprintf(text, sizeof(text), "border %d, frame line %d, title %d, version %d, latest %d, globe %d, panel %d%d, motd %d",
                 border, frameLine, title, version, latest, globe > 400, panelFill, panelEdge, motdText);
        return text;
    }

private:
    int m_w, m_h;
    std::vector<unsigned char> m_pixels;
};

#endif
