#ifndef _included_nuke_h
#define _included_nuke_h

// A warhead in flight. Launched at a map point by a silo, a submarine or a
// bomber (World::LaunchNuke), it flies a path bowed to one side, speeding up
// as it closes in, and detonates at the point. It takes no orders and
// cannot be redirected; only a cease fire with the owner of the land it is
// aimed at disarms it.
//
// Also the computer players' choice of a nuclear target, shared by every
// launcher.

#include <vector>

#include "world/moving_object.h"

class Nuke : public MovingObject
{
public:
    Nuke();

    void Action(int targetObjectId, Fixed longitude, Fixed latitude) override;
    // Flight, disarming and detonation; true once it has gone.
    bool Update() override;
    int IsValidMovementTarget(Fixed longitude, Fixed latitude) override;
    // Disarms the nuke when it is aimed at that team's land.
    void Ceasefire(int teamId) override;
    // Ignored once the target is locked.
    void SetWaypoint(Fixed &longitude, Fixed &latitude) override;

    void LockTarget();

    // A target of targetTeamId within maxRange of the launcher: a known
    // enemy structure not yet covered by enough of the team's nukes (one
    // SyncRandom draw among them), else the enemy city with most people left
    // once the nukes already aimed there have landed (above 500000 only).
    // The outputs stay as they were when nothing qualifies; objectId is -1
    // for a city.
    static void FindTarget(int teamId, int targetTeamId, int launcherObjectId, Fixed maxRange,
                           Fixed &longitude, Fixed &latitude, int &objectId);
    static void FindTarget(int teamId, int targetTeamId, int launcherObjectId, Fixed maxRange,
                           Fixed &longitude, Fixed &latitude);

    // The team's nukes in flight and queued launches aimed at exactly that
    // point.
    static int CountTargettedNukes(int teamId, Fixed longitude, Fixed latitude);

    Fixed m_totalDistance;         // launch point to target, straight
    Fixed m_curveDirection;        // +1 the path bows for a target east (or due north or south), -1 west
    bool m_targetLocked;

private:
    // Every point the team's nukes in flight, bombers and queued launches
    // are aimed at, once per nuke or launch; and how many of them are at
    // exactly that point (CountTargettedNukes in two steps).
    static void GatherAimPoints(int teamId, std::vector<Vector3<Fixed>> &points);
    static int CountAimPointsAt(const std::vector<Vector3<Fixed>> &points, Fixed longitude, Fixed latitude);
};

// The nuke's states.
enum NukeState
{
    NukeStateOnTarget = 0,
    NukeStateDisarm = 1
};

#endif
