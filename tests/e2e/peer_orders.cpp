#include "peer_orders.h"
#include "peer_events.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

#include "app/app.h"
#include "../source/interface/headless_devices.h"
#include "network/client_to_server.h"
#include "renderer/map_renderer.h"
#include "world/city.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"

namespace {

// The player's window: 800 x 600, the whole world in view, 0.45 degrees a
// pixel.
const int WINDOW_W = 800;
const int WINDOW_H = 600;
const float DEGREES_PER_PIXEL = 360.0f / (float)WINDOW_W;

const double RETRY_SECONDS = 2.0;
// Cities keep this far from the base, so a click on it picks the base.
const float CITY_CLEARANCE = 3.0f;
// The fighter's target lies this far east of the base, well within range.
const float TARGET_EAST = 8.0f;
// A window's mouse event reaches the map in the second frame drawn after it
// is pushed (the window manager collects events in the swap). Events are
// paced by frames drawn, with a margin: a pause in time alone leaves a
// single frame between two events once a frame takes as long as the pause,
// as under the sanitizers on a loaded machine. The pause stays as a floor,
// so that a fast machine's clicks are no quicker than a player's.
const int EVENT_FRAMES = 3;
const double EVENT_SECONDS = 0.6;

class ScriptedWindow : public NullWindowManager
{
public:
    ScriptedWindow() : NullWindowManager(WINDOW_W, WINDOW_H) {}
};

using ScriptedInput = NullInputManager;

bool FarFromCities(World *world, float longitude, float latitude)
{
    for (int i = 0; i < world->m_cities.Size(); ++i) {
        City *city = world->m_cities.GetData(i);
        const float dx = city->m_longitude.FloatValue() - longitude;
        const float dy = city->m_latitude.FloatValue() - latitude;
        if (dx * dx + dy * dy < CITY_CLEARANCE * CITY_CLEARANCE) return false;
    }
    return true;
}

} // namespace

PeerOrders::PeerOrders(App *app, FILE *out, bool play, bool windowed)
    : m_app(app), m_out(out), m_play(play), m_windowed(windowed)
{
}

MapRenderer *PeerOrders::Map()
{
    return m_windowed ? m_app->m_mapRenderer : m_map.get();
}

PeerOrders::~PeerOrders()
{
    if (g_inputManager == m_input.get()) g_inputManager = nullptr;
    if (g_windowManager == m_windowManager.get()) g_windowManager = nullptr;
}

void PeerOrders::Step(double now, int framesDrawn)
{
    if (!m_app->m_gameRunning || !m_app->m_world) return;
    Watch();
    if (m_play) Play(now, framesDrawn);
}

void PeerOrders::Watch()
{
    if (m_reported) return;
    World *world = m_app->m_world;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (object->m_type != TypeFighter) continue;
        Team *team = world->GetTeam(object->m_teamId);
        if (!team || team->m_type == TypeAI) continue;
        fprintf(m_out, "fighter %d %d %d\n", m_app->m_clientToServer->GetLastProcessedSeqId(), object->m_objectId,
                object->m_teamId);
        fflush(m_out);
        m_reported = true;
        return;
    }
}

bool PeerOrders::PlaceBase(double now)
{
    World *world = m_app->m_world;
    Team *me = world->GetMyTeam();
    if (!me || me->m_territories.Size() == 0) return false;
    if (m_placementSent > 0.0 && now - m_placementSent < RETRY_SECONDS) return false;
    for (int latitude = 60; latitude >= -50; --latitude) {
        for (int longitude = -170; longitude <= 170 - (int)TARGET_EAST; ++longitude) {
            const float x = (float)longitude;
            const float y = (float)latitude;
            if (!world->IsValidPlacement(me->m_teamId, Fixed(x), Fixed(y), TypeAirBase)) continue;
            if (!FarFromCities(world, x, y)) continue;
            m_app->m_clientToServer->RequestPlacement(me->m_teamId, TypeAirBase, Fixed(x), Fixed(y), -1);
            m_placementSent = now;
            return true;
        }
    }
    return false;
}

void PeerOrders::Frame(float longitude, float latitude, int button)
{
    m_input->m_mouseX = (int)lroundf((longitude - m_map->m_cameraLongitude + 180.0f) / DEGREES_PER_PIXEL);
    m_input->m_mouseY = WINDOW_H - (int)lroundf((latitude - m_map->m_cameraLatitude + 135.0f) / DEGREES_PER_PIXEL);
    m_input->m_lmbClicked = button == 1;
    m_input->m_lmb = button == 1;
    m_input->m_lmbUnClicked = button == 2;
    m_map->Update();
}

void PeerOrders::PushEvent(float longitude, float latitude, int button)
{
    float fx = 0.0f, fy = 0.0f;
    m_app->m_mapRenderer->LonLatToScreen(fx, fy, longitude, latitude);
    const int x = (int)lroundf(fx);
    const int y = (int)lroundf(fy);
    PushPeerMouse(button, x, y, false, true);
}

void PeerOrders::Play(double now, int framesDrawn)
{
    World *world = m_app->m_world;
    Team *me = world->GetMyTeam();
    if (!me) return;

    if (m_stage == 0) {
        // The base: placed by request, asked again until the world has it.
        for (WorldObject *object : world->ObjectsInSlotOrder()) {
            if (object->m_type == TypeAirBase && object->m_teamId == me->m_teamId) {
                m_baseId = object->m_objectId;
                m_baseLongitude = object->m_longitude.FloatValue();
                m_baseLatitude = object->m_latitude.FloatValue();
                m_stage = 1;
                return;
            }
        }
        PlaceBase(now);
        return;
    }
    WorldObject *base = world->GetWorldObject(m_baseId);
    if (!base) return;
    // Fighters fly from Korvex 3 on.
    if (m_stage == 1) {
        if (world->GetAlertLevel() > base->m_states.GetData(0)->m_alertLevelPermitted) return;
        if (m_windowed) {
            m_stage = 2;
            return;
        }
        m_windowManager.reset(new ScriptedWindow());
        m_input.reset(new ScriptedInput());
        g_windowManager = m_windowManager.get();
        g_inputManager = m_input.get();
        m_input->m_mouseInWindow = false;
        m_map.reset(new MapRenderer());
        m_map->SetCamera(0, 0.0f, 0.0f);
        m_stage = 2;
        return;
    }

    // One scripted frame per pass (or one window event per EVENT_FRAMES
    // frames): the pointer rests on the base, the left button goes down and
    // up; then the same on the target.
    if (m_windowed) {
        if (now - m_lastEvent < EVENT_SECONDS || framesDrawn - m_lastEventFrames < EVENT_FRAMES) return;
        m_lastEvent = now;
        m_lastEventFrames = framesDrawn;
        const bool onBase = m_stage <= 4;
        const float longitude = onBase ? m_baseLongitude : m_baseLongitude + TARGET_EAST;
        // The event of the previous stage has reached the map by now.
        if (m_stage == 5 && Map()->GetSelectedObjectId() != m_baseId) {
            m_stage = 2;
            return;
        }
        if (m_stage == 5) fprintf(m_out, "selected %d %d\n", m_app->m_clientToServer->GetLastProcessedSeqId(), m_baseId);
        // The last event has had its frames: the window goes back to its
        // slow pace.
        if (m_stage > 7) {
            m_stage = 9;
            return;
        }
        PushEvent(longitude, m_baseLatitude, (m_stage - 2) % 3);
        // The click on the target is given; its letter leaves with the
        // frames that follow.
        if (m_stage == 7) {
            fprintf(m_out, "ordered %d\n", m_app->m_clientToServer->GetLastProcessedSeqId());
            fflush(m_out);
        }
        ++m_stage;
        return;
    }
    switch (m_stage) {
    case 2: Frame(m_baseLongitude, m_baseLatitude, 0); break;
    case 3: Frame(m_baseLongitude, m_baseLatitude, 1); break;
    case 4:
        Frame(m_baseLongitude, m_baseLatitude, 2);
        if (m_map->GetSelectedObjectId() != m_baseId) {
            m_stage = 2;
            return;
        }
        fprintf(m_out, "selected %d %d\n", m_app->m_clientToServer->GetLastProcessedSeqId(), m_baseId);
        break;
    case 5: Frame(m_baseLongitude + TARGET_EAST, m_baseLatitude, 0); break;
    case 6: Frame(m_baseLongitude + TARGET_EAST, m_baseLatitude, 1); break;
    case 7:
        Frame(m_baseLongitude + TARGET_EAST, m_baseLatitude, 2);
        fprintf(m_out, "ordered %d\n", m_app->m_clientToServer->GetLastProcessedSeqId());
        fflush(m_out);
        break;
    default: return;
    }
    ++m_stage;
}
