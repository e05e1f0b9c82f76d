/*
 * Answers the sound engine's questions about the game. Object ids lead to world objects only while
 * a game runs, because GameWorld gives null outside one, so per-object queries give false, null or
 * 0 there. The constructor builds the type names once, as "Object_" plus each type's name. The
 * fixed event and property tables below are what the List methods copy out, and the lookups search
 * them case-insensitively. Property values come either from the world as a whole (survivors,
 * kills, explosions) or from the object with the given id.
 */
#include "app/korvex_sound_interface.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

#include "math/fixed.h"
#include "world/team.h"
#include "world/world.h"
#include "world/explosion.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "world_seams/map_seam.h"


namespace {

const char *const s_interfaceEvents[] = {
    "HighlightObject", "HighlightObjectState", "SelectObjectState", "SelectObject", "DeselectObject",
    "SetMovementTarget", "SetCombatTarget", "Error", "Text", "KorvexChange", "GameOver", "FirstLaunch",
    "ReceiveChatMessage", "SendChatMessage"};

struct ObjectEvents
{
    const char *objectType;
    const char *events[2];
};

// Up to two events per type; a null ends a shorter list.
const ObjectEvents s_objectEvents[] = {
    {"Music", {"StartMusic", nullptr}},
    {"Bunker", {"StartAmbience", nullptr}},
    {"Object_Sub", {"SonarPing", nullptr}},
    {"Object_Carrier", {"SonarPing", "DepthCharge"}},
    {"Object_Nuke", {"Detonate", nullptr}},
};

struct Property
{
    const char *name;
    float minimum;
    float maximum;
};

// The ranges that GetPropertyRange reports for each property.
const Property s_properties[] = {
    {"Object_Longitude", 0.0f, 360.0f},
    {"Object_Latitude", 0.0f, 180.0f},
    {"Object_Velocity", 0.0f, 100.0f},
    {"Camera_Distance", 0.0f, 500.0f},
    {"Team_Survivors", 0.0f, 100.0f},
    {"Team_Kills", 0.0f, 100.0f},
    {"World_NumExplosions", 0.0f, 30.0f},
};

bool Is(const char *a, const char *b)
{
    // A null name never matches.
    return a && strcasecmp(a, b) == 0;
}

// People of one team at the start: its territories' full share. 0 without
// the options that give it.
double StartPopulation()
{
    const int territories = CurrentOptionValue("TerritoriesPerTeam");
    const int perTerritory = CurrentOptionValue("PopulationPerTerritory");
    if (territories <= 0 || perTerritory <= 0) return 0.0;
    // With 6 and 2 this gives 12,000,000.
    return (double)territories * (double)perTerritory * 1000000.0;
}

float HeldToPercent(double value)
{
    // The negated test also sends NaN to 0.
    if (!(value > 0.0)) return 0.0f;
    if (value > 100.0) return 100.0f;
    return (float)value;
}

} // namespace

KorvexSoundInterface::KorvexSoundInterface()
    : m_lastSurvivors(100.0f)
{
    // One row per type from TypeCity up, cut to TYPE_NAME_SIZE. The 13 rows of m_objectTypes must
    // cover that count.
    for (int type = TypeCity; type < NumObjectTypes; ++type) {
        snprintf(m_objectTypes[type - TypeCity], TYPE_NAME_SIZE, "Object_%s", WorldObject::GetTypeName(type));
    }
    m_objectType[0] = '\0';
}

World *KorvexSoundInterface::GameWorld()
{
    AppSeam &app = GetAppSeam();
    return app.IsGameRunning() ? app.GetWorld() : nullptr;
}

WorldObject *KorvexSoundInterface::GameObject(SoundObjectId id)
{
    World *world = GameWorld();
    return world ? world->GetWorldObject(id.m_id) : nullptr;
}

bool KorvexSoundInterface::GetCameraPosition(Vector3f &position, Vector3f &front, Vector3f &up, Vector3f &velocity)
{
    MapSeam &map = GetMapSeam();
    // The listener sits at the camera's longitude and latitude, at a height of zoom × 100 (zoom
    // 0.5 gives 50). Its orientation is fixed and it has no velocity.
    position = Vector3f(map.GetCameraLongitude(), map.GetCameraLatitude(), map.GetZoomFactor() * 100.0f);
    front = Vector3f(0.0f, 0.0f, 1.0f);
    up = Vector3f(0.0f, -1.0f, 0.0f);
    velocity = Vector3f(0.0f, 0.0f, 0.0f);
    return true;
}

bool KorvexSoundInterface::ListObjectTypes(LList<const char *> *list)
{
    for (const char *type : m_objectTypes) list->PutData(type);
    list->PutData("Music");
    list->PutData("Bunker");
    list->PutData("Interface");
    return true;
}

bool KorvexSoundInterface::ListObjectEvents(LList<const char *> *list, const char *objectType)
{
    // A type in neither table adds nothing, yet the call still returns true.
    if (Is(objectType, "Interface")) {
        for (const char *event : s_interfaceEvents) list->PutData(event);
    }
    for (const ObjectEvents &entry : s_objectEvents) {
        if (!Is(objectType, entry.objectType)) continue;
        for (const char *event : entry.events) {
            if (event) list->PutData(event);
        }
    }
    return true;
}

bool KorvexSoundInterface::DoesObjectExist(SoundObjectId id)
{
    return GameObject(id) != nullptr;
}

const char *KorvexSoundInterface::GetObjectType(SoundObjectId id)
{
    WorldObject *object = GameObject(id);
    if (!object) return nullptr;
    snprintf(m_objectType, sizeof(m_objectType), "Object_%s", WorldObject::GetTypeName(object->m_type));
    return m_objectType;
}

bool KorvexSoundInterface::GetObjectPosition(SoundObjectId id, Vector3f &position, Vector3f &velocity)
{
    WorldObject *object = GameObject(id);
    if (!object) return false;
    position = Vector3f(object->m_longitude.FloatValue(), object->m_latitude.FloatValue(), 0.0f);
    velocity = Vector3f(object->m_vel);
    return true;
}

bool KorvexSoundInterface::ListProperties(LList<const char *> *list)
{
    for (const Property &property : s_properties) list->PutData(property.name);
    return true;
}

bool KorvexSoundInterface::GetPropertyRange(const char *property, float *minimum, float *maximum)
{
    // Zeroed first, so an unknown name yields a range of 0..0 and true.
    if (minimum) *minimum = 0.0f;
    if (maximum) *maximum = 0.0f;
    for (const Property &entry : s_properties) {
        if (!Is(property, entry.name)) continue;
        if (minimum) *minimum = entry.minimum;
        if (maximum) *maximum = entry.maximum;
    }
    return true;
}

float KorvexSoundInterface::GetPropertyValue(const char *property, SoundObjectId id)
{
    // These properties describe the whole world and ignore the id.
    if (Is(property, "Team_Survivors")) return TeamSurvivors();
    if (Is(property, "Team_Kills")) return TeamKills();
    if (Is(property, "World_NumExplosions")) return (float)CountStrongExplosions();

    WorldObject *object = GameObject(id);
    if (!object) return 0.0f;
    // The shifts move longitude into 0..360 and latitude into 0..180: a longitude of −90 gives 90.
    if (Is(property, "Object_Longitude")) return (object->m_longitude + Fixed(180)).FloatValue();
    if (Is(property, "Object_Latitude")) return (object->m_latitude + Fixed(90)).FloatValue();
    if (Is(property, "Object_Velocity")) return object->m_vel.Mag().FloatValue();
    if (Is(property, "Camera_Distance")) {
        Vector3f camera, front, up, velocity;
        GetCameraPosition(camera, front, up, velocity);
        const Vector3f where(object->m_longitude.FloatValue(), object->m_latitude.FloatValue(), 0.0f);
        // The distance is taken in the listener's own space: an object right under a camera at
        // zoom 0.5 is 50 away.
        return (where - camera).Mag();
    }
    return 0.0f;
}

// The local team's share of its start population still alive, in percent;
// 100 while only computers play. The share is the one the world eases
// every tick, so that a sound linked to it glides rather than jumps when a
// city is hit.
float KorvexSoundInterface::TeamSurvivors()
{
    World *world = GameWorld();
    // Outside a game the last value is kept.
    if (!world) return m_lastSurvivors;

    float value = 100.0f;
    bool anyPlayer = false;
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        if (world->m_teams.GetData(i)->m_type != TypeAI) anyPlayer = true;
    }
    Team *myTeam = world->GetMyTeam();
    // The world's eased m_colourFade becomes a percent, clamped to 0..100: 0.75 gives 75.
    if (anyPlayer && myTeam) value = HeldToPercent(100.0 * (double)myTeam->m_colourFade);
    m_lastSurvivors = value;
    return value;
}

// The people the local team has killed as a share of a team's start
// population, in percent.
float KorvexSoundInterface::TeamKills()
{
    World *world = GameWorld();
    Team *myTeam = world ? world->GetMyTeam() : nullptr;
    const double start = StartPopulation();
    if (!myTeam || !(start > 0.0)) return 0.0f;
    // 3,000,000 kills against a start of 12,000,000 give 25.
    return HeldToPercent(100.0 * (double)myTeam->m_enemyKills / start);
}

int KorvexSoundInterface::CountStrongExplosions()
{
    World *world = GameWorld();
    if (!world) return 0;
    int count = 0;
    // Counting stops at MAX_EXPLOSIONS and skips empty slots. Only intensity above 50 counts.
    for (int i = 0; i < world->m_explosions.Size() && count < MAX_EXPLOSIONS; ++i) {
        if (!world->m_explosions.ValidIndex(i)) continue;
        const Explosion *explosion = static_cast<const Explosion *>(world->m_explosions.GetData(i));
        if (explosion->m_intensity > Fixed(50)) ++count;
    }
    return count;
}
