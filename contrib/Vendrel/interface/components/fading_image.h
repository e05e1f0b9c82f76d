#ifndef _included_fading_image_h
#define _included_fading_image_h

// One picture centred on a cleared screen, faded in and out over half a
// second each.

#include "render/colour.h"

class Image;

enum
{
    FADING_IMAGE_FADING_IN = 0,
    FADING_IMAGE_SHOWN = 1,
    FADING_IMAGE_FADING_OUT = 2,
    FADING_IMAGE_HIDDEN = 3
};

class FadingImage
{
public:
    // A missing file shows the resource cache's placeholder.
    explicit FadingImage(const char *fileName);

    void SetState(int state);
    float GetTimeInState();
    void Update();
    void Render();

    Image *m_image;   // owned by the resource cache
    Colour m_colour;
    float m_stateTime;
    int m_state;
};

#endif
