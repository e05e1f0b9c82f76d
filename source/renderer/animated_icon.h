#ifndef _included_animated_icon_h
#define _included_animated_icon_h

// Short-lived markers over the map: the marker that confirms an order at
// its target, the ring of a submarine's active sonar, and the pointer to a
// launch site of another team. They are presentation only: each peer makes
// its own, they run on real time (so at the same pace at every game speed
// and after the game ended), and they never touch the world.
//
// The map renderer owns them (MapRenderer::m_animations); the animation
// layer calls Render once per drawing pass and deletes an icon in the pass
// in which it reports that it has finished.

#include "zorbin/bounded_array.h"

class MapRenderer;

class AnimatedIcon
{
public:
    AnimatedIcon();
    // Virtual: the owner deletes every kind through the base pointer.
    virtual ~AnimatedIcon();

    AnimatedIcon(const AnimatedIcon &) = delete;
    AnimatedIcon &operator=(const AnimatedIcon &) = delete;

    // One frame; true when the icon has finished. The base draws nothing.
    virtual bool Render();

    // The real-time clock every animation reads (HighResTime unless a test
    // sets its own; null restores it).
    static double Now();
    static void SetClock(double (*clock)());

    float m_startTime;             // Now() at construction
    int m_animationType;           // ANIMATED_ICON_* (map_seam.h)
    float m_longitude;
    float m_latitude;
    int m_objectId;                // -1 until set
    BoundedArray<bool> m_visible;  // per team id; only the sonar ping reads it
};

class ActionMarker : public AnimatedIcon
{
public:
    ActionMarker();
    bool Render() override;

    bool m_combatTarget;           // red instead of blue
    // 0 or below draws nothing; 1 a movement target; 2, 3, 4 the weapon the
    // order launches (nuke, fighter, bomber).
    int m_targetType;
};

class SonarPing : public AnimatedIcon
{
public:
    SonarPing();
    bool Render() override;

    int m_teamId;                  // the pinging submarine's team
};

class NukePointer : public AnimatedIcon
{
public:
    NukePointer();
    bool Render() override;

    // Every other pointer at the same launcher finishes at its next frame,
    // so a launcher never has two.
    void ExpireOlderPointers();

    float m_lifeTime;              // frame time left once the site was seen
    int m_launcherId;
    bool m_offScreen;
    bool m_seen;
};

#endif
