// The base drawing of world objects: the icon at the predicted position in
// the owner's colour, the selection glow, and the fading ghost of a team's
// last sighting. Presentation only: it reads the frame's clock and the
// map's selection and never changes the simulation.

#include "world/world_object.h"

#include <cstdio>
#include <cstring>

#include "world/object_drawing.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"
#include "world_seams/map_seam.h"

Colour ObjectTeamColour(World *world, int teamId)
{
    Team *team = world ? world->GetTeam(teamId) : nullptr;
    Colour colour = team ? team->GetTeamColour() : Colour(100, 100, 100, 255);
    colour.m_a = 255;
    return colour;
}

bool IsMirroredTeam(World *world, int teamId)
{
    Team *team = world ? world->GetTeam(teamId) : nullptr;
    if (!team || team->m_territories.Size() == 0) return false;
    return team->m_territories.GetData(0) > 2;
}

float PredictionTime()
{
    return GetAppSeam().GetPredictionTime();
}

Fixed PredictionSeconds(World *world)
{
    return Fixed(PredictionTime()) * world->GetTimeScaleFactor();
}

namespace {

const Colour GLOW_COLOUR(255, 255, 255, 255);
const Colour HIGHLIGHT_COLOUR(255, 255, 255, 127);
const unsigned char GHOST_GREY = 150;

// The icon's rectangle around (x, y) with half-width s: flipped upside down
// always (pictures are bottom-up) and left-right for mirrored teams.
struct IconRectangle
{
    IconRectangle(const Fixed &x, const Fixed &y, const Fixed &s, bool mirrored)
    {
        Fixed twice = s * Fixed(2);
        left = mirrored ? (x + s).FloatValue() : (x - s).FloatValue();
        width = mirrored ? (-twice).FloatValue() : twice.FloatValue();
        top = (y + s).FloatValue();
        height = (-twice).FloatValue();
    }

    void Blit(const char *imageName, const Colour &colour) const
    {
        GetDrawSeam().Blit(imageName, left, top, width, height, colour);
    }

    float left, top, width, height;
};

}  // namespace

Fixed WorldObject::GetSize()
{
    // Icons keep their size on the map until the view is close in, then
    // shrink with the zoom.
    Fixed size(2);
    float zoom = GetMapSeam().GetZoomFactor();
    if (zoom <= 0.25f) size = (Fixed(zoom) * Fixed(4)) * Fixed(2);
    World *world = GetAppSeam().GetWorld();
    Fixed scale = world ? world->GetUnitScaleFactor() : Fixed(1);
    return size / scale;
}

const char *WorldObject::GetBitmap(int state)
{
    (void)state;
    return m_bitmapName;
}

const char *WorldObject::GetBlurBitmapName() const
{
    static char s_blurName[256];
    const char *dot = strrchr(m_bitmapName, '.');
    int stem = dot ? static_cast<int>(dot - m_bitmapName) : static_cast<int>(strlen(m_bitmapName));
    snprintf(s_blurName, sizeof(s_blurName), "%.*s_blur.bmp", stem, m_bitmapName);
    return s_blurName;
}

void WorldObject::Render()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    Fixed ahead = PredictionSeconds(world);
    Fixed x = m_longitude + m_vel.x * ahead;
    Fixed y = m_latitude + m_vel.y * ahead;
    IconRectangle rectangle(x, y, GetSize(), IsMirroredTeam(world, m_teamId));

    rectangle.Blit(m_bitmapName, ObjectTeamColour(world, m_teamId));

    // Ids are compared only while something is selected or highlighted:
    // objects outside the world (route previews) carry the id -1 too.
    MapSeam &map = GetMapSeam();
    int selectedId = map.GetSelectedObjectId();
    if (selectedId != -1) {
        bool glow = selectedId == m_objectId;
        if (!glow && m_fleetId != -1) {
            // Selecting one ship of a fleet lights the whole fleet.
            WorldObject *selected = world->GetWorldObject(selectedId);
            glow = selected && selected->m_teamId == m_teamId && selected->m_fleetId == m_fleetId;
        }
        if (glow) rectangle.Blit(GetBlurBitmapName(), GLOW_COLOUR);
    }

    int highlightedId = map.GetHighlightedObjectId();
    if (highlightedId != -1 && highlightedId != selectedId && highlightedId == m_objectId) {
        rectangle.Blit(GetBlurBitmapName(), HIGHLIGHT_COLOUR);
    }
}

void WorldObject::RenderGhost(int teamId)
{
    if (teamId < 0 || teamId >= WORLD_OBJECT_TEAM_SLOTS) return;
    Fixed timeLeft = m_lastSeenTime[teamId];
    if (timeLeft == Fixed(0)) return;
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    // Fades linearly from full strength to nothing over the ghost time.
    int alpha = ((timeLeft / m_ghostFadeTime) * Fixed(255)).IntValue();
    if (alpha < 0) alpha = 0;
    if (alpha > 255) alpha = 255;
    Colour colour(GHOST_GREY, GHOST_GREY, GHOST_GREY, static_cast<unsigned char>(alpha));

    const Vector3<Fixed> &seenAt = m_lastKnownPosition[teamId];
    IconRectangle rectangle(seenAt.x, seenAt.y, GetSize(), IsMirroredTeam(world, m_teamId));
    rectangle.Blit(GetBitmap(m_lastSeenState[teamId]), colour);
}
