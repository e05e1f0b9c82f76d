// The camera: which part of the map is on screen. It is presentation only:
// real time and FreeRandom move it, never the simulation's clock or stream.

#include <cmath>

#include "app/app.h"
#include "jorrel/input_manager.h"
#include "jorrel/key_ids.h"
#include "korvex.h"
#include "math/random_number.h"
#include "misc/preferences.h"
#include "renderer/animated_icon.h"
#include "renderer/map_renderer.h"
#include "world/gun_fire.h"
#include "world/explosion.h"
#include "world/world.h"
#include "world/world_message.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "world_seams/interface_seam.h"

namespace {

// Key ids for the layout-specific pan and zoom keys; they are only ever read through Held, so an
// id outside the key table simply never counts as held.
struct KeyLayout
{
    int left, right, up, down, zoomOut, zoomIn;
};

// The panning and zooming keys of the layout the controls window offers;
// the arrow keys pan in every layout.
KeyLayout LayoutFor(int keyboard)
{
    // The argument is the "InterfaceKeyboard" preference; -1 (no preferences) and any unlisted
    // value fall to the default row.
    switch (keyboard) {
    case 2: return { KEY_Q, KEY_D, KEY_Z, KEY_S, KEY_E, KEY_A };            // AZERTY
    case 3: return { KEY_A, KEY_D, KEY_Z, KEY_S, KEY_E, KEY_Q };            // QZERTY
    case 4: return { KEY_A, KEY_E, KEY_COMMA, KEY_O, KEY_STOP, KEY_QUOTE }; // DVORAK
    default: return { KEY_A, KEY_D, KEY_W, KEY_S, KEY_E, KEY_Q };           // QWERTY / QWERTZ
    }
}

bool Held(int key)
{
    // The range check comes first, so a negative or too-large id reads as not held instead of
    // indexing past g_keys.
    return key >= 0 && key < KEY_ID_COUNT && g_keys[key] != 0;
}

// Each zoom level shrinks the visible span by a tenth: level 0 gives 1.0 (the whole 360 degree
// width), level 10 gives 0.9^10, about 0.35, and the result is kept within [MAP_MIN_ZOOM_FACTOR,
// 1].
float TargetZoomFactor(float zoomLevel)
{
    float factor = powf(0.9f, zoomLevel);
    if (factor < MAP_MIN_ZOOM_FACTOR) factor = MAP_MIN_ZOOM_FACTOR;
    if (factor > 1.0f) factor = 1.0f;
    return factor;
}

void SetCursorVisible(bool visible)
{
    // Calls the app only when the state would change, so callers can ask for a visibility every
    // frame.
    if (g_app && g_app->IsMouseCursorVisible() != visible) g_app->SetMouseCursorVisible(visible);
}

struct Interest
{
    // A candidate spot for the auto camera in world coordinates; its weight is raised by nearby
    // points, filters it out below 2, and picks both the destination and its zoom level.
    Fixed longitude, latitude, weight;
};

} // namespace

// Runs once a frame: wheel and key zoom, smooth easing of the zoom factor, panning by keys, screen
// edges or dragging unless a flight is on, then the longitude wrap and latitude clamp; every speed
// is multiplied by the frame time t.
void MapRenderer::UpdateCamera(float mouseLongitude, float mouseLatitude)
{
    const float t = g_advanceTime;
    InputManager *input = g_inputManager;

    // The wheel works whatever else goes on: typing, flights.
    const float zoomSpeed = g_preferences ? g_preferences->GetFloat("InterfaceZoomSpeed", 1.0f) : 1.0f;
    // The wheel changes the level, not the factor; since a higher level gives a smaller factor,
    // positive wheel deltas zoom in.
    if (input) m_zoomLevel += zoomSpeed * (float)input->m_mouseVelZ;
    if (m_zoomLevel < 0.0f) m_zoomLevel = 0.0f;
    if (m_zoomLevel > MAP_MAX_ZOOM_LEVEL) m_zoomLevel = MAP_MAX_ZOOM_LEVEL;

    const float target = TargetZoomFactor(m_zoomLevel);
    // Eases the factor towards its target by 5*t of the gap: with t = 0.02 a tenth of the gap
    // closes per frame; the 0.01 band ends the easing, and with it the drift below.
    if (fabsf(target - m_zoomFactor) > 0.01f) {
        // A zoom drifts the view towards the pointer while it lasts.
        m_zoomFactor = m_zoomFactor * (1.0f - 5.0f * t) + target * 5.0f * t;
        // The drift uses 0.5*t, so with t = 0.02 the camera covers 1% of the way to the pointer's
        // truncated coordinates each frame.
        m_cameraLongitude = m_cameraLongitude * (1.0f - 0.5f * t) + truncf(mouseLongitude) * 0.5f * t;
        m_cameraLatitude = m_cameraLatitude * (1.0f - 0.5f * t) + truncf(mouseLatitude) * 0.5f * t;
    }

    float windowW, windowH;
    WindowSize(windowW, windowH);
    // The visible latitude span in map degrees: aspect ratio times 360 times the zoom factor, e.g.
    // an 800x600 window at factor 0.5 gives 135.
    const float visibleHeight = windowH / windowW * 360.0f * m_zoomFactor;

    if (!m_cameraFlying) {
        // Scaled by the zoom factor so a pan covers the same share of the screen at any zoom: 150
        // degrees a second at the whole-world view.
        const float step = 150.0f * m_zoomFactor * t;
        // While the chat window takes typing, keys neither pan nor zoom; edge scrolling still
        // works.
        const bool keys = !GetInterfaceSeam().UsingChatWindow();
        const int sideScrolling = g_preferences ? g_preferences->GetInt("InterfaceSideScrolling", -1) : -1;
        // Edge scrolling is on unless the preference is exactly 0, so the -1 default counts as on;
        // it pauses during a drag so a drag at the border does not also scroll.
        const bool edges = input && input->m_mouseInWindow && sideScrolling != 0 && !m_cameraDragging;
        const KeyLayout layout = LayoutFor(g_preferences ? g_preferences->GetInt("InterfaceKeyboard", -1) : -1);
        const int mouseX = input ? input->m_mouseX : 0;
        const int mouseY = input ? input->m_mouseY : 0;

        const float oldLongitude = m_cameraLongitude;
        const float oldLatitude = m_cameraLatitude;
        // All four apply every frame, so opposite keys cancel.
        if ((keys && (Held(KEY_LEFT) || Held(layout.left))) || (edges && mouseX <= 10)) {
            m_cameraLongitude -= step;
        }
        if ((keys && (Held(KEY_RIGHT) || Held(layout.right))) ||
            (edges && mouseX >= m_viewportWidth - 10)) {
            m_cameraLongitude += step;
        }
        if ((keys && (Held(KEY_UP) || Held(layout.up))) || (edges && mouseY <= 10)) {
            m_cameraLatitude += step;
        }
        if ((keys && (Held(KEY_DOWN) || Held(layout.down))) ||
            (edges && mouseY >= m_viewportHeight - 10)) {
            m_cameraLatitude -= step;
        }
        // The clamp of the level follows at the next frame's wheel step.
        if (keys && Held(layout.zoomOut)) m_zoomLevel -= 20.0f * t;
        if (keys && Held(layout.zoomIn)) m_zoomLevel += 20.0f * t;

        // Idle time grows by a fixed amount per unpanned frame, whatever t is, and resets on any
        // pan; UpdateCameraFlight waits for it to reach 1, so manual panning holds off a flight.
        if (m_cameraLongitude == oldLongitude && m_cameraLatitude == oldLatitude) {
            m_cameraIdleTime += Fixed(0.1).FloatValue();
        } else {
            m_cameraIdleTime = 0.0f;
        }

        const int dragging = g_preferences ? g_preferences->GetInt("InterfaceCameraDragging", -1) : -1;
        // Dragging needs the preference to be exactly 1; otherwise the cursor is forced visible
        // again.
        if (dragging == 1) {
            UpdateCameraDrag();
        } else {
            SetCursorVisible(true);
        }
    }

    // East of 180 wraps by a full turn, e.g. 185 becomes -175.
    if (m_cameraLongitude > 180.0f) {
        m_cameraLongitude -= 360.0f;
    } else if (m_cameraLongitude < -180.0f) {
        // Not + 360: the view re-enters from the east edge, near 179.75.
        m_cameraLongitude = m_cameraLongitude / 360.0f * 0.5f + 180.0f;
    }

    // Never more than the whole-world view shows vertically.
    const float viewportW = m_viewportWidth > 0 ? (float)m_viewportWidth : windowW;
    const float viewportH = m_viewportHeight > 0 ? (float)m_viewportHeight : windowH;
    // The latitude span at factor 1, from the viewport size or the window size while the viewport
    // size is 0; e.g. with wholeHeight 270 and visibleHeight 135, latitude stays within ±67.5.
    const float wholeHeight = viewportH / viewportW * 360.0f;
    if (m_cameraLatitude - visibleHeight / 2.0f < -wholeHeight / 2.0f) {
        m_cameraLatitude = -wholeHeight / 2.0f + visibleHeight / 2.0f;
    }
    if (m_cameraLatitude + visibleHeight / 2.0f > wholeHeight / 2.0f) {
        m_cameraLatitude = wholeHeight / 2.0f - visibleHeight / 2.0f;
    }
}

// Reached from UpdateCamera only when no flight is on and the dragging preference is 1.
// m_cameraDragging pauses edge scrolling; m_cameraDragged is set both while dragging and on the
// release.
void MapRenderer::UpdateCameraDrag()
{
    InputManager *input = g_inputManager;
    if (!input) return;
    if (input->m_mmb) {
        SetCursorVisible(false);
        // The map follows the hand.
        m_cameraLongitude -= (float)input->m_mouseVelX * m_drawScale * 0.2f;
        m_cameraLatitude += (float)input->m_mouseVelY * m_drawScale * 0.2f;
        m_cameraDragged = true;
        m_cameraDragging = true;
    } else if (input->m_mmbUnClicked && m_cameraDragging) {
        // The release ends a drag, it is no click on the map.
        m_cameraDragged = true;
    } else {
        SetCursorVisible(true);
        m_cameraDragging = false;
    }
}

// Prepares a flight that UpdateCameraFlight carries out. The longitude rate dx/dy lets both axes
// arrive together: with dx 90 and dy 30 the longitude moves 3 degrees per latitude degree.
void MapRenderer::CameraMoveTo(int targetZoomLevel, int speed, float longitude, float latitude)
{
    m_cameraTargetLongitude = longitude;
    m_cameraTargetLatitude = latitude;

    float dx = fabsf(longitude - m_cameraLongitude);
    float dy = fabsf(latitude - m_cameraLatitude);
    if (World *world = GetAppSeam().GetWorld()) {
        // The shorter way, across the seam when that is shorter.
        dx = world->GetDistance(Fixed(m_cameraLongitude), Fixed(0), Fixed(longitude), Fixed(0)).FloatValue();
        dy = world->GetDistance(Fixed(0), Fixed(m_cameraLatitude), Fixed(0), Fixed(latitude)).FloatValue();
    } else if (dx > 180.0f) {
        dx = 360.0f - dx;
    }

    if (dx == 0.0f && dy == 0.0f) {
        m_cameraRateLongitude = 0.0f;
        m_cameraRateLatitude = 1.0f;
    } else {
        // A dy of 0 reaches the longitude in one step.
        m_cameraRateLongitude = dy == 0.0f ? HUGE_VALF : dx / dy;
        // HUGE_VALF makes the longitude step infinite, so FlyAxis snaps onto the target on the
        // first frame.
        if (m_cameraRateLongitude < 0.0f) m_cameraRateLongitude = 1.0f;
        m_cameraRateLatitude = 1.0f;
    }
    // -1 means no zoom change is pending; see UpdateCameraFlight.
    m_cameraTargetZoomLevel = targetZoomLevel;
    m_cameraFlightSpeed = speed;
    m_cameraArrived = dx == 0.0f && dy == 0.0f;
}

// The target is the object's position at this call; later moves of the object are not followed. A
// missing world or object leaves the camera alone.
void MapRenderer::CameraMoveToObject(int objectId, int targetZoomLevel, int speed)
{
    World *world = GetAppSeam().GetWorld();
    WorldObject *object = world ? world->GetWorldObject(objectId) : nullptr;
    if (!object) return;
    CameraMoveTo(targetZoomLevel, speed, object->m_longitude.FloatValue(), object->m_latitude.FloatValue());
}

namespace {

// One axis of a flight: moves towards the target by step, stopping on it.
// True once the target is reached.
bool FlyAxis(float &position, float target, float step)
{
    // A position equal to the target takes the second branch, is set onto the target and returns
    // true.
    if (position < target) {
        position += step;
        if (position >= target) {
            position = target;
            return true;
        }
        return false;
    }
    position -= step;
    if (position <= target) {
        position = target;
        return true;
    }
    return false;
}

} // namespace

void MapRenderer::UpdateCameraFlight()
{
    // A target coordinate of 0 means that axis has nothing to reach; arriving resets it to 0.
    const bool hasTarget = m_cameraTargetLongitude != 0.0f || m_cameraTargetLatitude != 0.0f;
    if (hasTarget && m_cameraIdleTime >= 1.0f) {
        m_cameraFlying = true;
        // E.g. speed 40, factor 0.5 and t 0.02 give 0.4 per frame before each axis's rate.
        const float step = (float)m_cameraFlightSpeed * m_zoomFactor * g_advanceTime;
        if (m_cameraTargetLongitude != 0.0f &&
            FlyAxis(m_cameraLongitude, m_cameraTargetLongitude, m_cameraRateLongitude * step)) {
            m_cameraTargetLongitude = 0.0f;
            m_cameraRateLongitude = 0.0f;
        }
        if (m_cameraTargetLatitude != 0.0f &&
            FlyAxis(m_cameraLatitude, m_cameraTargetLatitude, m_cameraRateLatitude * step)) {
            m_cameraTargetLatitude = 0.0f;
            m_cameraRateLatitude = 0.0f;
        }
        // The flight ends once the longitude target is cleared; a latitude target still set keeps
        // this block running on later frames.
        if (m_cameraTargetLongitude == 0.0f) {
            m_cameraArrived = true;
            m_cameraFlying = false;
        }
    }

    // The jump takes two calls: one sets the level, the next finds it equal and clears the request
    // to -1.
    if (m_cameraArrived && m_cameraTargetZoomLevel != -1) {
        // A jump of the level: the smooth zoom follows it.
        if (m_zoomLevel != (float)m_cameraTargetZoomLevel) {
            m_zoomLevel = (float)m_cameraTargetZoomLevel;
        } else {
            m_cameraTargetZoomLevel = -1;
        }
    }
}

void MapRenderer::ToggleAutoCam()
{
    // Turning it on sets m_cameraFlying, which stops manual panning in UpdateCamera; either way
    // pending targets are dropped.
    m_autoCam = !m_autoCam;
    m_cameraFlying = m_autoCam;
    m_cameraTargetLongitude = 0.0f;
    m_cameraTargetLatitude = 0.0f;
    m_cameraTargetZoomLevel = -1;
}

void MapRenderer::UpdateAutoCam()
{
    // The timer falls by 0.1 per call even while auto cam is off, so turning it on after a while
    // acts at once; otherwise a new choice comes every 200 calls.
    m_autoCamTimer -= 0.1f;
    if (!m_autoCam || m_autoCamTimer > 0.0f) return;
    m_autoCamTimer = 20.0f;

    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    LList<Interest> points;
    for (int i = 0; i < world->m_gunfire.Size(); ++i) {
        if (!world->m_gunfire.ValidIndex(i)) continue;
        GunFire *gunfire = world->m_gunfire[i];
        if (gunfire && gunfire->m_range > Fixed(5)) {
            points.PutDataAtEnd({ gunfire->m_longitude, gunfire->m_latitude, Fixed(1) });
        }
    }
    for (int i = 0; i < world->m_explosions.Size(); ++i) {
        if (!world->m_explosions.ValidIndex(i)) continue;
        Explosion *explosion = static_cast<Explosion *>(world->m_explosions[i]);
        if (!explosion) continue;
        // Only intensities in [25, 30) weigh 1 and above 90 weigh 10; others are ignored.
        if (explosion->m_intensity >= Fixed(25) && explosion->m_intensity < Fixed(30)) {
            points.PutDataAtEnd({ explosion->m_longitude, explosion->m_latitude, Fixed(1) });
        } else if (explosion->m_intensity > Fixed(90)) {
            points.PutDataAtEnd({ explosion->m_longitude, explosion->m_latitude, Fixed(10) });
        }
    }
    for (int i = 0; i < world->m_messages.Size(); ++i) {
        WorldMessage *message = world->m_messages[i];
        // Messages weigh 20, so they always survive the filter below.
        if (message) points.PutDataAtEnd({ message->m_longitude, message->m_latitude, Fixed(20) });
    }
    for (int i = 0; i < m_animations.Size(); ++i) {
        if (!m_animations.ValidIndex(i)) continue;
        AnimatedIcon *icon = m_animations.GetData(i);
        if (icon->m_animationType != ANIMATED_ICON_NUKE_POINTER) continue;
        // A weight between 10 and 20, varying so nuke pointers do not tie the same way each time.
        const Fixed weight = Fixed(15.0 + 5.0 * (double)FreeRandomSignedFloat(1.0f));
        points.PutDataAtEnd({ Fixed(icon->m_longitude), Fixed(icon->m_latitude), weight });
    }

    // Clusters: the earlier point of every close pair gains weight.
    for (int i = 0; i < points.Size(); ++i) {
        // Each close pair counts once, for the earlier point only: three points all within 30 give
        // the first +2, the second +1, the third nothing.
        for (int j = i + 1; j < points.Size(); ++j) {
            Interest &a = *points.GetPointer(i);
            const Interest &b = *points.GetPointer(j);
            if (world->GetDistance(a.longitude, a.latitude, b.longitude, b.latitude) <= Fixed(30)) {
                a.weight += Fixed(1);
            }
        }
    }
    // Walks backwards so removals do not shift the indices still to visit; a lone gunfire (1)
    // goes, a lone explosion of weight 10 stays.
    for (int i = points.Size() - 1; i >= 0; --i) {
        if (points[i].weight < Fixed(2)) points.RemoveData(i);
    }

    // Nothing worth watching: back to the whole-world view at the centre.
    if (points.Size() == 0) {
        m_cameraLongitude = 0.0f;
        m_cameraLatitude = 0.0f;
        m_zoomLevel = 0.0f;
        m_cameraTargetZoomLevel = 0;
        m_cameraArrived = true;
        return;
    }

    int best = 0;
    Fixed total = 0;
    for (int i = 0; i < points.Size(); ++i) {
        // Ties keep the earlier point; the total and the best's side of the comparison use whole
        // parts only, so 14.7 counts as 14.
        if (points[i].weight > Fixed(points[best].weight.IntValue())) best = i;
        total += Fixed(points[i].weight.IntValue());
    }
    const Interest &point = points[best];
    const Fixed distance = world->GetDistance(Fixed(m_cameraLongitude), Fixed(m_cameraLatitude),
                                              point.longitude, point.latitude);
    // Already within 15: stay, and try again when the timer next runs out.
    if (distance <= Fixed(15)) return;

    // The best point's share of all weight sets the zoom: weights 20 and 10 give 20/30*20, so
    // level 13.
    int level = (point.weight / total * Fixed(20)).IntValue();
    if (level < 0) level = 0;
    if (level > 20) level = 20;
    // Speed grows with distance: 180 gives 70, 45 gives 17 and is raised to 20.
    int speed = (distance / Fixed(180) * Fixed(70)).IntValue();
    if (speed < 20) speed = 20;

    // Speed 51 or more, about 131 degrees away or further, jumps instead of flying.
    if (speed >= 51) {
        m_cameraLongitude = point.longitude.FloatValue();
        m_cameraLatitude = point.latitude.FloatValue();
        m_zoomLevel = (float)level;
        m_cameraTargetZoomLevel = level;
    } else {
        CameraMoveTo(level, speed, point.longitude.FloatValue(), point.latitude.FloatValue());
    }
}
