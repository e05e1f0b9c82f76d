// Shells: homing flight, the hit roll on arrival and the laser trail. The
// flight and the roll are simulation (Fixed steps and SyncRandom draws in
// an order every peer shares); the drawing is presentation only.

#include "world/gun_fire.h"

#include <cmath>
#include <cstring>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "world/object_drawing.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"
#include "world/world_access.h"

namespace {

Fixed UnitScale()
{
    World *world = GetAppSeam().GetWorld();
    return world ? world->GetUnitScaleFactor() : Fixed(1);
}

// The submarine's surfaced launch state: shells aimed at it hit twice as
// often.
const int SUB_STATE_NUKE = 2;

// The impact flash harms nothing; the blast of a kill reaches 0.6 degrees
// around the dead target.
const int IMPACT_FLASH_INTENSITY = 10;
const int KILL_BLAST_INTENSITY = 30;

// A trail segment that would span the map is drawn on the near side of the
// date line instead.
float NearSideLongitude(float nearX, float farX)
{
    if (nearX < -170 && farX > 170) farX -= 360;
    if (nearX > 170 && farX < -170) farX = (180 - std::fabs(farX)) + 180;
    return farX;
}

}  // namespace

GunFire::GunFire(Fixed range)
    : m_originId(-1),
      m_attackOdds(0)
{
    SetType(TypeInvalid);
    strcpy(m_bitmapName, "graphics/laser.bmp");
    Fixed scale = UnitScale();
    m_range = range;
    // Replaced on the first step by the homing pace.
    m_speed = Fixed::Hundredths(50) / scale;
    m_turnRate = Fixed::Hundredths(80) / scale;
    m_maxHistorySize = -1;
    m_movementType = MovementTypeAir;
}

GunFire::~GunFire()
{
}

bool GunFire::Update()
{
    World *world = TheWorld();
    Fixed tick = TickLength(world);

    // A shell leads a live target by five seconds; without one it flies
    // straight on and never arrives.
    WorldObject *target = world->GetWorldObject(m_targetObjectId);
    if (target) {
        Fixed longitude = target->m_longitude + target->m_vel.x * Fixed(5);
        Fixed latitude = target->m_latitude + target->m_vel.y * Fixed(5);
        SetWaypoint(longitude, latitude);
    } else {
        m_targetLongitude = m_longitude + m_vel.x * Fixed(10);
        m_targetLatitude = m_latitude + m_vel.y * Fixed(10);
    }

    // A trail sample every second of game time; the newest ten are kept.
    m_historyTimer -= tick / Fixed(10);
    m_maxHistorySize = 10;
    if (m_historyTimer <= Fixed(0)) {
        AddTrailSample();
        m_historyTimer = Fixed::Hundredths(10);
    }
    m_positionHistory.Trim(m_maxHistorySize);

    // No MovingObject or WorldObject update: a shell keeps no ghosts and
    // is never removed by the life rule.
    return Advance(world, tick);
}

bool GunFire::Advance(World *world, Fixed tick)
{
    // Where the step starts: the distance from there only matters to a
    // shell already within half a degree, so it is measured only then.
    const Fixed fromLongitude = m_longitude;
    const Fixed fromLatitude = m_latitude;
    const Fixed fromTargetLongitude = m_targetLongitude;
    const Fixed fromTargetLatitude = m_targetLatitude;
    Fixed newLongitude, newLatitude, distanceSqd;
    CalculateHomingPosition(world, tick, newLongitude, newLatitude, distanceSqd);

    // The position reached on the previous tick may lie beyond the date
    // line: wrap it and steer again from there.
    if (m_longitude <= Fixed(-180) || m_longitude >= Fixed(180)) {
        CrossSeam();
        CalculateHomingPosition(world, tick, newLongitude, newLatitude, distanceSqd);
    }

    // A shell surely beyond the bound cannot land: its distance is not taken.
    const Fixed landWithin = Fixed::Hundredths(50);
    bool landed = false;
    if (!IsRootSurelyAbove(distanceSqd, landWithin.DoubleValue())) {
        const Fixed distance = Fixed::Sqrt(distanceSqd);
        landed = distance < landWithin && world->GetDistance(fromLongitude, fromLatitude, fromTargetLongitude,
                                                             fromTargetLatitude) >= distance;
    }
    if (landed) {
        ClearWaypoint();
        m_vel = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
        return true;
    }

    Fixed stepX = m_vel.x * tick;
    Fixed stepY = m_vel.y * tick;
    m_range -= Fixed::Sqrt(stepX * stepX + stepY * stepY);
    m_longitude = newLongitude;
    m_latitude = newLatitude;
    return false;
}

void GunFire::CalculateHomingPosition(World *world, Fixed tick, Fixed &newLongitude, Fixed &newLatitude,
                                      Fixed &newDistanceSqd)
{
    // What UnitScale would fetch: the world is there.
    Fixed scale = world->GetUnitScaleFactor();

    Vector3<Fixed> wanted(m_targetLongitude - m_longitude, m_targetLatitude - m_latitude, Fixed(0));
    Fixed squared = wanted.MagSquared();
    Fixed length = Fixed::Sqrt(squared);
    Vector3<Fixed> direction(Fixed(0), Fixed(0), Fixed(1));
    if (squared > Fixed(0)) {
        direction = Vector3<Fixed>(wanted.x / length, wanted.y / length, wanted.z / length);
    }

    // The pace that would reach the waypoint in 50 seconds, held between
    // 0.4 and 2 degrees a second at the default world scale.
    m_speed = length / Fixed(50);
    Fixed fastest = Fixed(2) / scale;
    Fixed slowest = Fixed::Hundredths(40) / scale;
    if (m_speed > fastest) m_speed = fastest;
    if (m_speed < slowest) m_speed = slowest;

    Fixed share = (m_turnRate * tick) / Fixed(10);
    TurnHeading(m_vel, direction, share);
    m_vel = m_vel * m_speed;

    newLongitude = m_longitude + m_vel.x * tick;
    newLatitude = m_latitude + m_vel.y * tick;
    newDistanceSqd = world->GetDistanceSqd(newLongitude, newLatitude, m_targetLongitude, m_targetLatitude);
}

void GunFire::Impact()
{
    World *world = TheWorld();
    WorldObject *target = world->GetWorldObject(m_targetObjectId);
    if (!target) return;

    if (target->m_type == TypeSub && target->m_currentState == SUB_STATE_NUKE) {
        m_attackOdds = m_attackOdds * Fixed(2);
    }

    int roll = SyncRandomFloat(Fixed(100)).IntValue();

    // A target already destroyed this tick (by another shell or a blast)
    // takes no further hit: a second kill would blast and credit it twice.
    // The roll is still drawn, so every impact on a target that exists takes
    // exactly one draw.
    if (target->m_life > 0 && m_attackOdds > Fixed(roll)) {
        int lifeBefore = target->m_life;
        target->m_life = lifeBefore - 1;
        if (lifeBefore <= 1) {
            world->CreateExplosion(m_teamId, target->m_longitude, target->m_latitude,
                                   KILL_BLAST_INTENSITY, target->m_teamId);
            WorldObject *firer = world->GetWorldObject(m_originId);
            if (firer) {
                firer->SetTargetObjectId(-1);
                firer->m_isRetaliating = false;
            }
        }
    }

    world->CreateExplosion(m_teamId, m_longitude, m_latitude, IMPACT_FLASH_INTENSITY,
                           target->m_teamId);
    target->Retaliate(m_originId);
}

void GunFire::Render()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    Fixed ahead = PredictionSeconds(world);
    float headX = (m_longitude + m_vel.x * ahead).FloatValue();
    float headY = (m_latitude + m_vel.y * ahead).FloatValue();

    Colour colour = ObjectTeamColour(world, m_teamId);
    DrawSeam &draw = GetDrawSeam();

    int samples = m_positionHistory.Size();
    for (int i = 1; i < samples; ++i) {
        const Vector3<Fixed> nearSample = m_positionHistory.Get(i - 1);
        const Vector3<Fixed> farSample = m_positionHistory.Get(i);
        float nearX = nearSample.x.FloatValue();
        float farX = NearSideLongitude(nearX, farSample.x.FloatValue());
        colour.m_a = static_cast<unsigned char>(static_cast<int>(255 - i * 255.0f / 10));
        draw.Line(nearX, nearSample.y.FloatValue(), farX, farSample.y.FloatValue(), colour, 0.2f);
    }

    if (samples > 0) {
        const Vector3<Fixed> newest = m_positionHistory.Get(0);
        float sampleX = newest.x.FloatValue();
        colour.m_a = 255;
        draw.Line(sampleX, newest.y.FloatValue(), NearSideLongitude(sampleX, headX), headY, colour,
                  0.2f);
    }

    // The bright head: one second of flight.
    colour.m_a = 255;
    draw.Line(headX, headY, headX - m_vel.x.FloatValue(), headY - m_vel.y.FloatValue(), colour, 2.0f);
}
