// Drawing of moving units: aircraft turned to their heading and leading
// the unit, trails through recent positions, and ghosts that drift on along
// the last known velocity while they fade. Positions are extrapolated from
// the last tick by the frame's prediction time. Presentation only: it
// reads the frame's clock and a preference and never changes the
// simulation.

#include "world/moving_object.h"

#include <cmath>

#include "misc/preferences.h"
#include "world/object_drawing.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"
#include "world_seams/map_seam.h"

namespace {

const float PI = 3.1415927f;
const Colour GLOW_COLOUR(255, 255, 255, 255);
const Colour HIGHLIGHT_COLOUR(255, 255, 255, 127);
// The trail of a unit whose team is gone.
const Colour ORPHAN_TRAIL_COLOUR(50, 50, 200, 200);
const unsigned char GHOST_GREY = 150;
// Players see this many trail segments of other teams' units at most.
const int OTHER_TEAMS_TRAIL_SEGMENTS = 4;
// The preset game mode whose world scale is 200: only ships and nukes
// keep trails there.
const int GAME_MODE_BIG_WORLD = 4;

// The icon's turn for a velocity: 0 heading north, pi heading south,
// counter-clockwise positive. A unit at rest is drawn unturned rather than
// at an angle made of a division by zero.
float Heading(float vx, float vy)
{
    float angle = std::atan2(-vx, vy);
    if (angle < -PI / 2) angle += 2 * PI;
    return angle;
}

// The predicted position of (longitude, latitude) moving at velocity.
void Predict(World *world, const Fixed &longitude, const Fixed &latitude,
             const Vector3<Fixed> &velocity, float &x, float &y)
{
    Fixed ahead = PredictionSeconds(world);
    x = (longitude + velocity.x * ahead).FloatValue();
    y = (latitude + velocity.y * ahead).FloatValue();
}

bool TrailsWanted()
{
    return g_preferences && g_preferences->GetInt("RenderObjectTrails", -1) == 1;
}

}  // namespace

void MovingObject::Render()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    if (TrailsWanted()) RenderHistory();

    if (m_movementType != MovementTypeAir) {
        WorldObject::Render();
        return;
    }

    float x, y;
    Predict(world, m_longitude, m_latitude, m_vel, x, y);
    float vx = m_vel.x.FloatValue();
    float vy = m_vel.y.FloatValue();
    float angle = Heading(vx, vy);
    float half = (WorldObject::GetSize() * Fixed(0.5)).FloatValue();
    // The icon leads the unit by two seconds of flight.
    float drawX = x + 2 * vx;
    float drawY = y + 2 * vy;

    DrawSeam &draw = GetDrawSeam();
    draw.BlitRotated(m_bitmapName, drawX, drawY, half, half, ObjectTeamColour(world, m_teamId), angle);

    // Ids are compared only while something is selected or highlighted.
    MapSeam &map = GetMapSeam();
    int selectedId = map.GetSelectedObjectId();
    if (selectedId != -1 && selectedId == m_objectId) {
        draw.BlitRotated(GetBlurBitmapName(), drawX, drawY, half, half, GLOW_COLOUR, angle);
    }
    int highlightedId = map.GetHighlightedObjectId();
    if (highlightedId != -1 && highlightedId != selectedId && highlightedId == m_objectId) {
        draw.BlitRotated(GetBlurBitmapName(), drawX, drawY, half, half, HIGHLIGHT_COLOUR, angle);
    }
}

void MovingObject::RenderHistory()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    float zoom = GetMapSeam().GetZoomFactor();
    int length = (Fixed(static_cast<int>(zoom * 80)) / world->GetUnitScaleFactor()).IntValue();

    if (CurrentOptionValue("GameMode") == GAME_MODE_BIG_WORLD) {
        if (m_type == TypeSub || m_type == TypeBattleShip || m_type == TypeCarrier) {
            // ships keep the zoom's length
        } else if (m_type == TypeNuke) {
            if (zoom < 0.25f) return;
            length = static_cast<int>(zoom * 12);
        } else {
            return;
        }
        if (length < 2) return;
    }

    int samples = m_positionHistory.Size();
    if (length > samples) length = samples;

    Team *owner = world->GetTeam(m_teamId);
    Colour colour = owner ? owner->GetTeamColour() : ORPHAN_TRAIL_COLOUR;

    int myTeamId = world->m_myTeamId;
    Team *myTeam = world->GetTeam(myTeamId);
    if (myTeamId != -1 && myTeamId != m_teamId && myTeamId < world->m_teams.Size() && myTeam &&
        myTeam->m_type != TypeUnassigned && length > OTHER_TEAMS_TRAIL_SEGMENTS) {
        length = OTHER_TEAMS_TRAIL_SEGMENTS;
    }

    if (samples == 0 || length < 1) return;

    float previousX, previousY;
    Predict(world, m_longitude, m_latitude, m_vel, previousX, previousY);
    DrawSeam &draw = GetDrawSeam();
    for (int i = 0; i < length; ++i) {
        const Vector3<Fixed> sample = m_positionHistory.Get(i);
        float sampleX = sample.x.FloatValue();
        float sampleY = sample.y.FloatValue();
        // A segment across the date line is drawn on the near side of it,
        // not across the whole map.
        float x = sampleX;
        if (previousX < -170 && x > 170) x -= 360;
        if (previousX > 170 && x < -170) x = (180 - std::fabs(x)) + 180;

        colour.m_a = static_cast<unsigned char>(static_cast<int>(255 - i * 255.0f / length));
        // Each segment starts a tenth of the way along, leaving small gaps.
        draw.Line(previousX + (x - previousX) * 0.1f, previousY + (sampleY - previousY) * 0.1f,
                  x, sampleY, colour, 2.0f);
        previousX = sampleX;
        previousY = sampleY;
    }
}

void MovingObject::RenderGhost(int teamId)
{
    if (teamId < 0 || teamId >= WORLD_OBJECT_TEAM_SLOTS) return;
    Fixed timeLeft = m_lastSeenTime[teamId];
    if (timeLeft == Fixed(0)) return;
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    if (m_movementType == MovementTypeNone) {
        WorldObject::RenderGhost(teamId);
        return;
    }

    // The ghost drifts on along the velocity it was last seen with.
    Fixed elapsed = (m_ghostFadeTime - timeLeft) + PredictionSeconds(world);
    const Vector3<Fixed> &seenAt = m_lastKnownPosition[teamId];
    const Vector3<Fixed> &seenVelocity = m_lastKnownVelocity[teamId];
    float x = (seenAt.x + seenVelocity.x * elapsed).FloatValue();
    float y = (seenAt.y + seenVelocity.y * elapsed).FloatValue();

    int alpha = ((timeLeft / m_ghostFadeTime) * Fixed(255)).IntValue();
    if (alpha < 0) alpha = 0;
    if (alpha > 255) alpha = 255;
    Colour colour(GHOST_GREY, GHOST_GREY, GHOST_GREY, static_cast<unsigned char>(alpha));
    float size = WorldObject::GetSize().FloatValue();

    DrawSeam &draw = GetDrawSeam();
    if (m_movementType == MovementTypeAir) {
        float angle = Heading(seenVelocity.x.FloatValue(), seenVelocity.y.FloatValue());
        draw.BlitRotated(m_bitmapName, x, y, size * 0.5f, size * 0.5f, colour, angle);
    } else {
        float width = IsMirroredTeam(world, m_teamId) ? -size : size;
        draw.BlitRotated(m_bitmapName, x, y, width, size, colour, 0.0f);
    }
}
