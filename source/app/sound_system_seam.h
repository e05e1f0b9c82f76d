#ifndef _included_sound_system_seam_h
#define _included_sound_system_seam_h

// The rules' sound events, forwarded to the sound system. The application
// puts it in place of the do-nothing default once g_soundSystem exists;
// until a sound system exists it forwards nothing.

#include "world_seams/sound_seam.h"

class SoundSystemSeam : public SoundSeam
{
public:
    void TriggerEvent(const char *objectType, const char *eventName) override;
    void TriggerEvent(int objectId, const char *eventName) override;
    void TriggerEvent(const char *objectType, const char *eventName, const Vector3<float> &position) override;
    void StopAllSounds(int objectId, const char *eventName) override;
};

#endif
