/*
 * Supplies the default answers of the game interface, where every query reports nothing known
 * (false, null or zero), and keeps the pointer through which the sound code reaches the game's
 * interface. That pointer starts at a built-in instance of the base answers and goes back to it
 * whenever null is installed, so a valid interface is always in place.
 */
#include "sound/sound_system_interface.h"

bool SoundSystemInterface::GetCameraPosition(Vector3f &, Vector3f &, Vector3f &, Vector3f &)
{
    return false;
}

bool SoundSystemInterface::ListObjectTypes(LList<const char *> *)
{
    return false;
}

bool SoundSystemInterface::ListObjectEvents(LList<const char *> *, const char *)
{
    return false;
}

bool SoundSystemInterface::DoesObjectExist(SoundObjectId)
{
    return false;
}

const char *SoundSystemInterface::GetObjectType(SoundObjectId)
{
    return nullptr;
}

bool SoundSystemInterface::GetObjectPosition(SoundObjectId, Vector3f &, Vector3f &)
{
    return false;
}

bool SoundSystemInterface::ListProperties(LList<const char *> *)
{
    return false;
}

// Both outputs are zeroed even though the call fails, so a caller that ignores the result still
// reads a range of 0 to 0; a null pointer is skipped.
bool SoundSystemInterface::GetPropertyRange(const char *, float *minimum, float *maximum)
{
    if (minimum) *minimum = 0.0f;
    if (maximum) *maximum = 0.0f;
    return false;
}

float SoundSystemInterface::GetPropertyValue(const char *, SoundObjectId)
{
    return 0.0f;
}

namespace {

// An empty subclass, because the protected destructor of the base keeps a static object of the
// base class itself from being made.
class BaseSoundSystemInterface : public SoundSystemInterface
{
};

BaseSoundSystemInterface s_baseInterface;
SoundSystemInterface *s_soundInterface = &s_baseInterface;

} // namespace

SoundSystemInterface &GetSoundSystemInterface()
{
    // Never null: the pointer only ever holds the game's interface or the built-in one.
    return *s_soundInterface;
}

void SetSoundSystemInterface(SoundSystemInterface *soundInterface)
{
    s_soundInterface = soundInterface ? soundInterface : &s_baseInterface;
}
