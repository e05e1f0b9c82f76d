#ifndef _included_status_icon_fake_h
#define _included_status_icon_fake_h

// A status icon whose pictures are one-pixel-wide colours made up by name,
// on a clock the test moves, for checking what the window shows.

#include <string>

#include "jorrel/status_icon.h"

inline double &StatusIconNow()
{
    static double now = 0.0;
    return now;
}

inline double StatusIconClock()
{
    return StatusIconNow();
}

class ColourStatusIcon : public WindowStatusIcon
{
public:
    ColourStatusIcon() : WindowStatusIcon(&StatusIconClock) {}

protected:
    bool LoadImage(const char *name, StatusIconImage *image) override
    {
        const std::string n = name;
        unsigned char r = 0, g = 0, b = 0;
        if (n == "Korvex") {
            r = g = b = 100;
        } else if (n == "StatusIconNuke") {
            r = 200;
        } else if (n == "StatusIconSub") {
            b = 200;
        } else {
            return false;
        }
        image->m_width = 2;
        image->m_height = 1;
        image->m_rgba = { r, g, b, 255, r, g, b, 255 };
        return true;
    }
};

#endif
