#ifndef _included_korvex_sound_interface_h
#define _included_korvex_sound_interface_h

// The game as the sound engine sees it: the listener at the map's camera,
// the world's objects by id with their English type names ("Object_sub",
// the keys of the sound blueprints whatever the language), the events the
// game triggers and the properties that sound parameters follow. It reads
// the world through the application seam and the camera through the map
// seam, and never changes either.

#include "sound/sound_system_interface.h"

class World;
class WorldObject;

class KorvexSoundInterface : public SoundSystemInterface
{
public:
    // Type names hold at most this many characters; a longer one is cut.
    static constexpr int TYPE_NAME_SIZE = 256;

    KorvexSoundInterface();
    virtual ~KorvexSoundInterface() {}

    bool GetCameraPosition(Vector3f &position, Vector3f &front, Vector3f &up, Vector3f &velocity) override;
    bool ListObjectTypes(LList<const char *> *list) override;
    bool ListObjectEvents(LList<const char *> *list, const char *objectType) override;
    bool DoesObjectExist(SoundObjectId id) override;
    // In a buffer that the next call overwrites.
    const char *GetObjectType(SoundObjectId id) override;
    bool GetObjectPosition(SoundObjectId id, Vector3f &position, Vector3f &velocity) override;
    bool ListProperties(LList<const char *> *list) override;
    bool GetPropertyRange(const char *property, float *minimum, float *maximum) override;
    float GetPropertyValue(const char *property, SoundObjectId id) override;

    // The most strong explosions "World_NumExplosions" counts.
    static constexpr int MAX_EXPLOSIONS = 30;

private:
    // The world of the running game, null outside one (menus, lobby).
    World *GameWorld();
    WorldObject *GameObject(SoundObjectId id);
    float TeamSurvivors();
    float TeamKills();
    int CountStrongExplosions();

    char m_objectTypes[13][TYPE_NAME_SIZE];
    char m_objectType[TYPE_NAME_SIZE];
    // What "Team_Survivors" gave last: the menus after a game keep it.
    float m_lastSurvivors;
};

#endif
