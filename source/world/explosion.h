#ifndef _included_explosion_h
#define _included_explosion_h

// The lasting mark of a blast. The world makes one for every detonation and
// hit (and applies the blast's damage itself); the explosion then only fades
// and draws itself. It lives in the world's own explosion array, where its
// id is its slot, and has no states.

#include "world/world_object.h"

class Explosion : public WorldObject
{
public:
    Explosion();

    bool IsActionable() override;
    // Fades; true once nothing is left.
    bool Update() override;
    void Render() override;

    Fixed m_initialIntensity;      // -1 until the first update
    Fixed m_intensity;             // 100 a nuke, 30 a gun-fire kill, 10 a hit
    bool m_underWater;             // a depth charge's: drawn blue-grey
    int m_targetTeamId;            // the team the blast was aimed at, -1 none
};

#endif
