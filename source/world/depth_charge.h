#ifndef _included_depth_charge_h
#define _included_depth_charge_h

// A carrier's charge against submarines: it sinks where it was dropped and
// goes off after 40 seconds of game time, with a chance to sink every
// submarine of another team within 5 degrees. It lives in the world's
// gunfire array like a shell.

#include "world/gun_fire.h"

class DepthCharge : public GunFire
{
public:
    explicit DepthCharge(Fixed range);
    ~DepthCharge() override;

    // Counts the sink timer down; true once it has run out.
    bool Update() override;
    void Render() override;
    // The underwater blast: one SyncRandom draw per submarine in reach.
    void Impact() override;

    Fixed m_sinkTimer;     // seconds of game time until it goes off
};

#endif
