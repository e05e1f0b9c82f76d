#ifndef _included_sound_system_interface_h
#define _included_sound_system_interface_h

// What the sound engine may ask of the game. The engine knows nothing of
// the world: listener, objects and the properties that parameters follow
// all come through this interface, which the game implements. The base
// class answers "nothing known".

#include "math/vector3.h"
#include "zorbin/llist.h"

// A game object as the sound engine names it: the world's object id, -1 for
// none.
class SoundObjectId
{
public:
    int m_id;

    SoundObjectId() : m_id(-1) {}
    explicit SoundObjectId(int id) : m_id(id) {}

    void SetInvalid() { m_id = -1; }
    void Set(int id) { m_id = id; }
    bool IsValid() const { return m_id != -1; }
    bool Equals(const SoundObjectId &other) const { return m_id == other.m_id; }
};

// The list operations append C strings that belong to the interface and stay
// valid; the caller owns the list.
class SoundSystemInterface
{
public:
    virtual bool GetCameraPosition(Vector3f &position, Vector3f &front, Vector3f &up,
                                   Vector3f &velocity);
    virtual bool ListObjectTypes(LList<const char *> *list);
    virtual bool ListObjectEvents(LList<const char *> *list, const char *objectType);
    virtual bool DoesObjectExist(SoundObjectId id);
    virtual const char *GetObjectType(SoundObjectId id);
    virtual bool GetObjectPosition(SoundObjectId id, Vector3f &position, Vector3f &velocity);
    virtual bool ListProperties(LList<const char *> *list);
    virtual bool GetPropertyRange(const char *property, float *minimum, float *maximum);
    virtual float GetPropertyValue(const char *property, SoundObjectId id);

protected:
    // Not deleted through this class: the game owns its implementation.
    ~SoundSystemInterface() {}
};

// The interface the sound system was given, which parameters ask for the
// property list. Until the game installs one, the base class answers.
SoundSystemInterface &GetSoundSystemInterface();

// Null restores the base answers. The caller keeps ownership.
void SetSoundSystemInterface(SoundSystemInterface *soundInterface);

#endif
