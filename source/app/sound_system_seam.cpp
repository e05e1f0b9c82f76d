/*
 * Each SoundSystemSeam call passes its arguments on unchanged to g_soundSystem when one exists and
 * does nothing when none does. Integer object ids are wrapped in SoundObjectId before they are
 * passed on.
 */
#include "app/sound_system_seam.h"

#include "sound/sound_system.h"

void SoundSystemSeam::TriggerEvent(const char *objectType, const char *eventName)
{
    if (g_soundSystem) g_soundSystem->TriggerEvent(objectType, eventName);
}

void SoundSystemSeam::TriggerEvent(int objectId, const char *eventName)
{
    if (g_soundSystem) g_soundSystem->TriggerEvent(SoundObjectId(objectId), eventName);
}

void SoundSystemSeam::TriggerEvent(const char *objectType, const char *eventName, const Vector3<float> &position)
{
    if (g_soundSystem) g_soundSystem->TriggerEvent(objectType, eventName, position);
}

void SoundSystemSeam::StopAllSounds(int objectId, const char *eventName)
{
    if (g_soundSystem) g_soundSystem->StopAllSounds(SoundObjectId(objectId), eventName);
}
