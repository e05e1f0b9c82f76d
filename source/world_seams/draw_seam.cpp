/*
 * Holds the draw seam in use; setting null restores the default, which draws nothing.
 */
#include "world_seams/draw_seam.h"

static DrawSeam s_defaultDrawSeam;
static DrawSeam *s_drawSeam = &s_defaultDrawSeam;

DrawSeam &GetDrawSeam()
{
    return *s_drawSeam;
}

void SetDrawSeam(DrawSeam *seam)
{
    s_drawSeam = seam ? seam : &s_defaultDrawSeam;
}
