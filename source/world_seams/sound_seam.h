#ifndef _included_sound_seam_h
#define _included_sound_seam_h

// Sound events started by the rules. Presentation only: nothing here may
// feed back into the simulation. The default plays nothing.

class SoundSeam
{
public:
    virtual ~SoundSeam() {}

    virtual void TriggerEvent(const char *objectType, const char *eventName)
    {
        (void)objectType; (void)eventName;
    }

    // The event of that object type placed at a map position (longitude,
    // latitude), for things that are not world objects.
    virtual void TriggerEvent(const char *objectType, const char *eventName, float longitude,
                              float latitude)
    {
        (void)objectType; (void)eventName; (void)longitude; (void)latitude;
    }

    // The object form: the event of that world object's type, placed at the
    // object.
    virtual void TriggerEvent(int objectId, const char *eventName)
    {
        (void)objectId; (void)eventName;
    }

    // objectId -1 stands for no particular object; eventName null for any.
    virtual void StopAllSounds(int objectId, const char *eventName)
    {
        (void)objectId; (void)eventName;
    }
};

SoundSeam &GetSoundSeam();
void SetSoundSeam(SoundSeam *seam);

#endif
