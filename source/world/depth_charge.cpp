// Depth charges: the sink timer, the underwater blast and the sinking charge
// on the map. The blast is simulation: the submarines in reach are visited
// in slot order with one SyncRandom draw each, the same on every peer.

#include "world/depth_charge.h"

#include <cmath>
#include <cstring>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "world/explosion.h"
#include "world/object_drawing.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "world/world_access.h"

namespace {

// A surfaced submarine (launching nukes) is out of a depth charge's reach.
const int SUB_STATE_NUKE = 2;

// Within 5 degrees.
const int REACH_SQUARED = 25;

}  // namespace

DepthCharge::DepthCharge(Fixed range)
    : GunFire(range),
      m_sinkTimer(40)
{
    strcpy(m_bitmapName, "graphics/depthcharge.bmp");
    m_speed = Fixed(0);
    // Unlike a shell's, not divided by the world scale.
    m_turnRate = Fixed::Hundredths(80);
    m_movementType = MovementTypeSea;
}

DepthCharge::~DepthCharge()
{
}

// The charge never moves and uses none of its range, so the world always
// sets it off once the timer has run out.
bool DepthCharge::Update()
{
    World *world = TheWorld();
    m_sinkTimer -= world->GetTimeScaleFactor() * Fixed(0.1);
    if (m_sinkTimer < Fixed(0)) m_sinkTimer = Fixed(0);
    return m_sinkTimer == Fixed(0);
}

void DepthCharge::Impact()
{
    World *world = TheWorld();

    // The blast is only a mark on the map, seen by everybody; it is not a
    // world explosion and damages nothing itself.
    Explosion *explosion = new Explosion();
    explosion->SetTeamId(m_teamId);
    explosion->SetPosition(m_longitude, m_latitude);
    explosion->m_intensity = Fixed(100);
    explosion->m_underWater = true;
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        int t = world->m_teams.GetData(i)->m_teamId;
        if (t >= 0 && t < WORLD_OBJECT_TEAM_SLOTS) explosion->m_visible[t] = true;
    }
    explosion->m_objectId = world->m_explosions.PutData(explosion);

    GetSoundSeam().TriggerEvent("Object_carrier", "DepthCharge", m_longitude.FloatValue(),
                                m_latitude.FloatValue());

    // One draw for every submarine in reach, in slot order, also when its
    // chance is 0: a surfaced submarine must not shift the others' draws.
    for (WorldObject *sub : world->ObjectsInSlotOrder()) {
        if (sub->m_type != TypeSub || sub->m_teamId == m_teamId) continue;
        Fixed distanceSqd = world->GetDistanceSqd(m_longitude, m_latitude, sub->m_longitude,
                                                  sub->m_latitude);
        if (distanceSqd > Fixed(REACH_SQUARED)) continue;

        Fixed odds = sub->m_currentState == SUB_STATE_NUKE ? Fixed(0) : m_attackOdds;
        // Twice the odds at the charge, the odds themselves at the edge.
        int chance = ((Fixed(2) - distanceSqd / Fixed(REACH_SQUARED)) * odds).IntValue();
        uint32_t draw = SyncRandom();
        if (static_cast<int>(draw % 100u) < chance) sub->m_life = 0;
    }
}

void DepthCharge::Render()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    float timeLeft = m_sinkTimer.FloatValue() -
                     PredictionTime() * world->GetTimeScaleFactor().FloatValue();
    // Shrinks from about 1.17 to 0.5 as it sinks.
    float halfSize = (30 + timeLeft) / 60;
    float zoom = GetMapSeam().GetZoomFactor();
    if (zoom <= 0.25f) halfSize *= zoom * 4;

    Colour colour = ObjectTeamColour(world, m_teamId);
    unsigned char alpha = static_cast<unsigned char>(static_cast<int>(timeLeft / 40 * 200) & 0xFF);
    colour.m_a = alpha > 50 ? alpha : 50;

    // A real-time wobble, the same for every charge.
    float angle = static_cast<float>(std::sin(GetAppSeam().GetLastFrameTime() * 1.5) * 0.2);
    GetDrawSeam().BlitRotated(m_bitmapName, m_longitude.FloatValue(), m_latitude.FloatValue(),
                              halfSize, halfSize, colour, angle);
}
