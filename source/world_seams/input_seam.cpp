/*
 * Holds the input seam in use; setting null restores the default, which holds no key.
 */
#include "world_seams/input_seam.h"

static InputSeam s_defaultInputSeam;
static InputSeam *s_inputSeam = &s_defaultInputSeam;

InputSeam &GetInputSeam()
{
    return *s_inputSeam;
}

void SetInputSeam(InputSeam *seam)
{
    s_inputSeam = seam ? seam : &s_defaultInputSeam;
}
