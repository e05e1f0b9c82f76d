/*
 * Provides the mixer base: the global instance pointer, the master volume kept as an offset from
 * full, and empty defaults for the optional hooks.
 */
#include "sound/sound_library_3d.h"

#include <cstring>

#include "misc/debug_utils.h"

SoundLibrary3d *g_soundLibrary3d = nullptr;

SoundLibrary3d::SoundLibrary3d()
    : m_numChannels(0), m_numMusicChannels(0), m_mixFrequency(-1), m_masterVolume(0),
      m_mixerCallback(nullptr), m_hw3dActive(false)
{
}

SoundLibrary3d::~SoundLibrary3d()
{
    if (g_soundLibrary3d == this) g_soundLibrary3d = nullptr;
}

void SoundLibrary3d::EnableCallback(bool)
{
}

int SoundLibrary3d::GetMasterVolume()
{
    // Undoes the store exactly, as stored values are multiples of 32: -4960 * 0.03125 + 255 gives
    // 100.
    return (int)(m_masterVolume.load() * 0.03125) + 255;
}

void SoundLibrary3d::SetMasterVolume(int volume)
{
    if (volume < 0 || volume > 255) FatalError("Invalid value passed to SoundLibrary3d::SetMasterVolume");
    // Full volume 255 stores 0; silence 0 stores -8160.
    m_masterVolume.store(volume * 32 - 8160);
}

void SoundLibrary3d::PostInitialise(float)
{
}

void SoundLibrary3d::StartRecordToFile(const char *)
{
}

void SoundLibrary3d::StopRecordToFile()
{
}

void SoundLibrary3d::WriteSilence(signed short *buffer, unsigned int count)
{
    // count is in 16-bit samples, so a stereo frame takes two.
    memset(buffer, 0, (size_t)count * sizeof(signed short));
}
