#ifndef _included_map_seam_h
#define _included_map_seam_h

// The map renderer's settings that the rules change, and what the rules ask
// of the map. The default ignores the settings, has no sonar pings and knows
// no territory.

#include "math/fixed.h"

class MapSeam
{
public:
    virtual ~MapSeam() {}

    // Every object is drawn whatever the local team sees.
    virtual void SetRevealAll(bool reveal) { (void)reveal; }
    virtual bool GetRevealAll() { return false; }

    // Forgets a cached display list so the map builds it again (the
    // territory colours after an alliance change).
    virtual void DeleteDisplayList(const char *name) { (void)name; }

    // The sonar-ping markers among the map's animations, in the map's slot
    // order. They belong to the map alone, but which teams see them is the
    // radar's decision, made once per tick.
    virtual int GetNumSonarPings() { return 0; }
    virtual void GetSonarPing(int index, Fixed &longitude, Fixed &latitude, int &teamId)
    {
        (void)index;
        longitude = Fixed(0);
        latitude = Fixed(0);
        teamId = -1;
    }
    virtual void SetSonarPingVisible(int index, int teamId, bool visible)
    {
        (void)index; (void)teamId; (void)visible;
    }

    // The point lies in one of the team's own territories: its land, or its
    // waters when seaArea is set. The map answers from the territory map the
    // application loaded (the same pictures the rules read); false without
    // one.
    virtual bool IsValidTerritory(int teamId, Fixed longitude, Fixed latitude, bool seaArea);

    // --- what the objects' drawing reads ---------------------------------------
    // 1 when the whole width of the world is visible, smaller when zoomed
    // in, down to 0.05.
    virtual float GetZoomFactor() { return 1.0f; }
    // -1 when none.
    virtual int GetSelectedObjectId() { return -1; }
    // -1 clears the selection.
    virtual void SetSelectedObjectId(int objectId) { (void)objectId; }
    // The object under the mouse; -1 when none.
    virtual int GetHighlightedObjectId() { return -1; }
    // The map icon of a unit type ("graphics/sub.bmp", ...); the empty text
    // for types without one.
    virtual const char *GetUnitImageName(int type);

    // A new animated map icon (ANIMATED_ICON_* type) for that object at that
    // point, and its index for SetAnimatedIconTeam; -1 when none was made.
    virtual int CreateAnimatedIcon(int type, int objectId, Fixed longitude, Fixed latitude)
    {
        (void)type; (void)objectId; (void)longitude; (void)latitude;
        return -1;
    }
    virtual void SetAnimatedIconTeam(int index, int teamId) { (void)index; (void)teamId; }

    // --- the camera, where the sound engine hangs its listener ------------------
    // The centre of the view, in degrees.
    virtual float GetCameraLongitude() { return 0.0f; }
    virtual float GetCameraLatitude() { return 0.0f; }
};

// The kinds of animated map icon the objects ask for.
enum AnimatedIconType
{
    ANIMATED_ICON_ACTION_MARKER = 0,
    ANIMATED_ICON_SONAR_PING = 1,
    ANIMATED_ICON_NUKE_POINTER = 3
};

MapSeam &GetMapSeam();
void SetMapSeam(MapSeam *seam);

#endif
