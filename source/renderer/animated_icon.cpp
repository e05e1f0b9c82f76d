/*
 * Draws the map's short-lived icons and keeps them in the map renderer's animation slots. Each
 * icon records its start time from Now, which a test can redirect with SetClock, and each Render
 * draws one frame and returns true once the icon is finished. ActionMarker shrinks over half a
 * second, and SonarPing grows a ring for two seconds. NukePointer marks a launch site or, while
 * the site lies off screen and unseen, draws an arrow toward it. The MapRenderer methods at the
 * end make icons by type, look them up by slot, and address sonar pings by their order among the
 * slots.
 */
#include "renderer/animated_icon.h"

#include <algorithm>
#include <cmath>

#include "korvex.h"
#include "misc/hi_res_time.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "world_seams/map_seam.h"

namespace {

// Null means Now reads HighResTime; SetClock installs another source.
double (*s_clock)() = nullptr;

// The map renderer is the map seam whenever animations exist; without one
// (a test's recording map) the icons draw nothing that needs the view.
MapRenderer *Map()
{
    // Null when the map seam is not a MapRenderer, so every caller checks the result.
    return dynamic_cast<MapRenderer *>(&GetMapSeam());
}

World *TheWorld()
{
    return GetAppSeam().GetWorld();
}

void BlitNamed(const char *name, float x, float y, float halfSize, const Colour &colour, float angle)
{
    // Draws nothing when the renderer or the resources are absent.
    if (!g_renderer || !g_resource) return;
    g_renderer->BlitRotated(g_resource->GetImage(name), x, y, halfSize, halfSize, colour, angle);
}

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

// --- AnimatedIcon ------------------------------------------------------------------------

double AnimatedIcon::Now()
{
    return s_clock ? s_clock() : HighResTime();
}

void AnimatedIcon::SetClock(double (*clock)())
{
    s_clock = clock;
}

AnimatedIcon::AnimatedIcon()
    : m_startTime((float)Now()), m_animationType(ANIMATED_ICON_ACTION_MARKER), m_longitude(0.0f),
      m_latitude(0.0f), m_objectId(-1)
{
    // Every team starts unable to see the icon until SetSonarPingVisible says otherwise.
    m_visible.Initialise(MAP_RENDERER_MAX_TEAMS);
    for (int team = 0; team < MAP_RENDERER_MAX_TEAMS; ++team) m_visible[team] = false;
}

AnimatedIcon::~AnimatedIcon()
{
}

bool AnimatedIcon::Render()
{
    // A plain icon is finished at once.
    return true;
}

// --- ActionMarker ------------------------------------------------------------------------

ActionMarker::ActionMarker() : m_combatTarget(false), m_targetType(0)
{
    m_animationType = ANIMATED_ICON_ACTION_MARKER;
}

bool ActionMarker::Render()
{
    const float age = (float)(Now() - m_startTime);
    // Shrinks to nothing within half a second.
    const float size = std::max(0.0f, 4.0f - 8.0f * age);
    const Colour colour = m_combatTarget ? Colour(255, 0, 0, 255) : Colour(0, 0, 255, 255);

    if (m_targetType > 0 && g_renderer) {
        World *world = TheWorld();
        WorldObject *unit = world ? world->GetWorldObject(m_objectId) : nullptr;
        if (unit) {
            // The order line fades with the marker; a unit that died takes
            // its line with it.
            Colour line = colour;
            // Alpha follows the size: at the start 64 × 4 gives 256, clamped to 255, and a quarter
            // second in size 2 gives 128.
            line.m_a = (unsigned char)Clamp(64.0f * size, 0.0f, 255.0f);
            if (MapRenderer *map = Map()) {
                map->RenderOrderLine(line, false, unit->m_longitude.FloatValue(), unit->m_latitude.FloatValue(),
                                     m_longitude, m_latitude, 2.0f);
            }
        }
        BlitNamed("graphics/cursor_target.bmp", m_longitude, m_latitude, size, colour,
                  -4.0f * (float)g_lastFrameTime);
        const char *weapon = nullptr;
        // Types 2, 3 and 4 add a half-size weapon image over the cursor; any other positive type
        // shows the cursor alone.
        switch (m_targetType) {
        case 2: weapon = "graphics/nuke.bmp"; break;
        case 3: weapon = "graphics/fighter.bmp"; break;
        case 4: weapon = "graphics/bomber.bmp"; break;
        default: break;
        }
        if (weapon) BlitNamed(weapon, m_longitude, m_latitude, size / 2.0f, colour, 0.0f);
    }
    // Reports done after half a second, once the size has reached 0.
    return age > 0.5f;
}

// --- SonarPing -----------------------------------------------------------------------------

SonarPing::SonarPing() : m_teamId(-1)
{
    m_animationType = ANIMATED_ICON_SONAR_PING;
}

bool SonarPing::Render()
{
    const float age = (float)(Now() - m_startTime);
    // Grows 2.5 units a second and stops at 5, two seconds in.
    const float radius = Clamp(2.5f * age, 0.0f, 5.0f);

    World *world = TheWorld();
    const int myTeamId = world ? world->m_myTeamId : -1;
    // A spectator sees every ring; a player only those its radar (or the
    // radar shared with it) covers, as the world's radar pass decided.
    bool shown = true;
    if (myTeamId != -1) {
        // A team id outside the visibility array hides the ring.
        shown = myTeamId >= 0 && myTeamId < MAP_RENDERER_MAX_TEAMS && m_visible[myTeamId];
    }
    if (shown && g_renderer) {
        // Fades with the radius: radius 0 gives 255 halved to 127, radius 2 gives 153 halved to
        // 76, and radius 5 gives 0.
        const int alpha = (int)((float)(int)(255.0f - 51.0f * radius) * 0.5f);
        g_renderer->Circle(m_longitude, m_latitude, radius, 40,
                           Colour(255, 255, 255, (unsigned char)Clamp((float)alpha, 0.0f, 255.0f)), 3.0f);
    }
    // Done once the clamp holds the radius at its limit.
    return radius == 5.0f;
}

// --- NukePointer ---------------------------------------------------------------------------

NukePointer::NukePointer() : m_lifeTime(10.0f), m_launcherId(-1), m_offScreen(false), m_seen(false)
{
    m_animationType = ANIMATED_ICON_NUKE_POINTER;
}

bool NukePointer::Render()
{
    World *world = TheWorld();
    WorldObject *launcher = world ? world->GetWorldObject(m_launcherId) : nullptr;
    // A launcher gone from the world ends the pointer.
    if (!launcher) return true;

    // Counted per call: the map draws its animations in two passes, so the
    // ten units last five seconds of real time.
    if (m_seen) m_lifeTime = std::max(0.0f, m_lifeTime - g_advanceTime);

    MapRenderer *map = Map();
    // Without a MapRenderer nothing is drawn, and the lifetime still counts down once the launch
    // has been seen.
    if (!map) return m_lifeTime <= 0.0f;

    const float zoom = map->GetZoomFactor();
    // At zoom 0.25 or below the symbol scales with zoom, so 0.125 gives 2; above that it stays at
    // 4.
    const float size = zoom <= 0.25f ? 16.0f * zoom : 4.0f;
    const Colour yellow(255, 255, 0, 255);
    const float launcherLongitude = launcher->m_longitude.FloatValue();
    const float launcherLatitude = launcher->m_latitude.FloatValue();

    m_offScreen = !map->IsOnScreen(launcherLongitude, launcherLatitude, true);
    // While the launcher is on screen its symbol is drawn. While it is off screen, only an unseen
    // launch gets an arrow; once seen, the pointer draws nothing off screen while its life runs
    // out.
    if (!m_offScreen) {
        // A player whose window is in the background has not seen it.
        if (!GetAppSeam().HasDockAttention()) m_seen = true;
        BlitNamed("graphics/nukesymbol.bmp", launcherLongitude, launcherLatitude, size, yellow, 0.0f);
    } else if (!m_seen) {
        // The copy of the launch site nearest the view centre, so the arrow
        // takes the short way round the world.
        const Fixed centreLongitude(map->m_cameraLongitude);
        const Fixed centreLatitude(map->m_cameraLatitude);
        const Fixed here = world->GetDistance(launcher->m_longitude, launcher->m_latitude, centreLongitude,
                                              centreLatitude, true);
        const Fixed east = world->GetDistance(launcher->m_longitude + Fixed(360), launcher->m_latitude,
                                              centreLongitude, centreLatitude, true);
        const Fixed west = world->GetDistance(launcher->m_longitude - Fixed(360), launcher->m_latitude,
                                              centreLongitude, centreLatitude, true);
        float targetLongitude = launcherLongitude;
        // A copy shifted by 360 degrees is taken only when it is nearer the centre by more than
        // the tolerance.
        if ((here - east).DoubleValue() >= 1e-8) targetLongitude += 360.0f;
        if ((here - west).DoubleValue() >= 1e-8) targetLongitude -= 360.0f;

        map->ClipLineToView(targetLongitude, launcherLatitude, m_longitude, m_latitude);

        // The arrow is drawn at m_longitude and m_latitude and points from there toward the chosen
        // copy.
        float dx = targetLongitude - m_longitude;
        float dy = launcherLatitude - m_latitude;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0f) {
            dx /= length;
            dy /= length;
        } else {
            dx = 0.0f;
            dy = 0.0f;
        }
        float angle = 0.0f;
        if (dy != 0.0f) {
            // The angle is measured from straight up: dx 0 with dy 1 gives 0, a negative dy adds
            // pi to point downward, and dx 1 with dy 0 gives minus pi over 2.
            angle = std::atan(-dx / dy);
            if (dy < 0.0f) angle += (float)M_PI;
        } else if (dx != 0.0f) {
            angle = dx > 0.0f ? (float)(-M_PI / 2.0) : (float)(M_PI / 2.0);
        }
        BlitNamed("graphics/arrow.bmp", m_longitude, m_latitude, 2.0f * map->GetDrawScale(), yellow, angle);
    }
    return m_lifeTime <= 0.0f;
}

void NukePointer::ExpireOlderPointers()
{
    // Needs the map's animation list; without a MapRenderer no pointer is expired.
    MapRenderer *map = Map();
    if (!map) return;
    for (int i = 0; i < map->m_animations.Size(); ++i) {
        if (!map->m_animations.ValidIndex(i)) continue;
        AnimatedIcon *icon = map->m_animations.GetData(i);
        if (icon == this || icon->m_animationType != ANIMATED_ICON_NUKE_POINTER) continue;
        NukePointer *older = static_cast<NukePointer *>(icon);
        if (older->m_launcherId != m_launcherId) continue;
        // Zero life and no launcher make the older pointer report done on its next Render, so each
        // launcher keeps a single pointer.
        older->m_lifeTime = 0.0f;
        older->m_launcherId = -1;
    }
}

// --- the map's animations ------------------------------------------------------------------

int MapRenderer::CreateAnimatedIcon(int type, int objectId, float longitude, float latitude)
{
    AnimatedIcon *icon = nullptr;
    switch (type) {
    case ANIMATED_ICON_ACTION_MARKER: icon = new ActionMarker(); break;
    case ANIMATED_ICON_SONAR_PING: icon = new SonarPing(); break;
    case ANIMATED_ICON_NUKE_POINTER: icon = new NukePointer(); break;
    // An unknown type returns -1 before anything is allocated.
    default: return -1;
    }
    icon->m_longitude = longitude;
    icon->m_latitude = latitude;
    icon->m_objectId = objectId;
    icon->m_animationType = type;
    // The slot that PutData returns is the icon's handle for the other methods.
    return m_animations.PutData(icon);
}

int MapRenderer::CreateAnimatedIcon(int type, int objectId, Fixed longitude, Fixed latitude)
{
    const int slot = CreateAnimatedIcon(type, objectId, longitude.FloatValue(), latitude.FloatValue());
    // Only this overload ties a nuke pointer to its launcher and retires earlier pointers for the
    // same launcher.
    if (slot != -1 && type == ANIMATED_ICON_NUKE_POINTER) {
        NukePointer *pointer = static_cast<NukePointer *>(m_animations.GetData(slot));
        pointer->m_launcherId = objectId;
        pointer->ExpireOlderPointers();
    }
    return slot;
}

AnimatedIcon *MapRenderer::GetAnimatedIcon(int slot)
{
    // Null for a negative or empty slot.
    if (slot < 0 || !m_animations.ValidIndex(slot)) return nullptr;
    return m_animations.GetData(slot);
}

void MapRenderer::SetAnimatedIconTeam(int index, int teamId)
{
    AnimatedIcon *icon = GetAnimatedIcon(index);
    // Any other kind of icon ignores the team.
    if (icon && icon->m_animationType == ANIMATED_ICON_SONAR_PING) {
        static_cast<SonarPing *>(icon)->m_teamId = teamId;
    }
}

AnimatedIcon *MapRenderer::SonarPingAt(int index)
{
    int seen = 0;
    for (int i = 0; i < m_animations.Size(); ++i) {
        if (!m_animations.ValidIndex(i)) continue;
        AnimatedIcon *icon = m_animations.GetData(i);
        if (icon->m_animationType != ANIMATED_ICON_SONAR_PING) continue;
        // The index counts only sonar pings, in slot order. With a marker in slot 0 and pings in
        // slots 1 and 2, index 1 returns the ping in slot 2.
        if (seen == index) return icon;
        ++seen;
    }
    return nullptr;
}

int MapRenderer::GetNumSonarPings()
{
    int count = 0;
    for (int i = 0; i < m_animations.Size(); ++i) {
        if (m_animations.ValidIndex(i) && m_animations.GetData(i)->m_animationType == ANIMATED_ICON_SONAR_PING) {
            ++count;
        }
    }
    return count;
}

void MapRenderer::GetSonarPing(int index, Fixed &longitude, Fixed &latitude, int &teamId)
{
    AnimatedIcon *icon = SonarPingAt(index);
    if (!icon) {
        // An index past the last ping falls back to the base MapSeam version.
        MapSeam::GetSonarPing(index, longitude, latitude, teamId);
        return;
    }
    longitude = Fixed(icon->m_longitude);
    latitude = Fixed(icon->m_latitude);
    teamId = static_cast<SonarPing *>(icon)->m_teamId;
}

void MapRenderer::SetSonarPingVisible(int index, int teamId, bool visible)
{
    AnimatedIcon *icon = SonarPingAt(index);
    // A missing ping or a team outside the array is ignored.
    if (!icon || teamId < 0 || teamId >= MAP_RENDERER_MAX_TEAMS) return;
    icon->m_visible[teamId] = visible;
}
