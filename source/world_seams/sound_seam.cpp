/*
 * Holds the sound seam in use; setting null brings back the silent default.
 */
#include "world_seams/sound_seam.h"

static SoundSeam s_defaultSoundSeam;
static SoundSeam *s_soundSeam = &s_defaultSoundSeam;

SoundSeam &GetSoundSeam()
{
    return *s_soundSeam;
}

void SetSoundSeam(SoundSeam *seam)
{
    s_soundSeam = seam ? seam : &s_defaultSoundSeam;
}
