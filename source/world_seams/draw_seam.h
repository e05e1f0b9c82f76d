#ifndef _included_draw_seam_h
#define _included_draw_seam_h

// The renderer's drawing calls as the world objects make them. Objects draw
// themselves in map degrees (x longitude, y latitude) and name their
// pictures by data file name; the map renderer's version looks the picture
// up in the resource cache and skips the draw when it is missing. The
// simulation library links no graphics, so the default draws nothing.
// Presentation only: nothing drawn may feed back into the simulation.

#include "render/colour.h"

class Bitmap;

class DrawSeam
{
public:
    virtual ~DrawSeam() {}

    // The picture over the rectangle; a negative width or height mirrors it.
    virtual void Blit(const char *imageName, float x, float y, float width, float height,
                      const Colour &colour)
    {
        (void)imageName; (void)x; (void)y; (void)width; (void)height; (void)colour;
    }

    // The picture centred on (x, y), turned by angle radians.
    virtual void BlitRotated(const char *imageName, float x, float y, float halfWidth,
                             float halfHeight, const Colour &colour, float angle)
    {
        (void)imageName; (void)x; (void)y; (void)halfWidth; (void)halfHeight; (void)colour;
        (void)angle;
    }

    virtual void Line(float x1, float y1, float x2, float y2, const Colour &colour,
                      float lineWidth)
    {
        (void)x1; (void)y1; (void)x2; (void)y2; (void)colour; (void)lineWidth;
    }

    // Pixels made on the spot (row 0 at y + height), added onto the picture
    // over the rectangle; a negative width or height mirrors them.
    virtual void BlitPixelsAdditive(const Bitmap &pixels, float x, float y, float width, float height,
                                    const Colour &colour)
    {
        (void)pixels; (void)x; (void)y; (void)width; (void)height; (void)colour;
    }
};

DrawSeam &GetDrawSeam();
void SetDrawSeam(DrawSeam *seam);

#endif
