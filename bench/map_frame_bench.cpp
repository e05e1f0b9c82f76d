// The map's frame beside a bare clear-and-swap, in the real program's
// window: run under Xvfb (Mesa's software renderer) from any folder, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/map_frame_bench
// A mid-game six-team world (computer teams, played on until their units,
// fleets and aircraft are out: at least 300 objects, every city) seen by
// team 0, at 1024 x 768, every layer on: territories tinted and named,
// water, coastlines, borders, population, the nukes overlay, every unit's
// orders, radar coverage, radiation, city and country names, white boards,
// and the pointer overlay with a selected unit, its popup and help lines.
// The whole world (zoom level 0) and zoomed in over Europe (level 15).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/app.h"
#include "jorrel/window_manager.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "jorrel/input_manager.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "wyvarn/wyvarn.h"

namespace {

int ObjectCount(World *world)
{
    int count = 0;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        (void)object;
        ++count;
    }
    return count;
}

// A unit of team 0 to select (a silo when there is one), so that the
// pointer overlay previews an order with its ranges, and the object
// nearest the view's centre under the pointer with its popup.
void AimThePointer(MapRenderer *map)
{
    World *world = g_app->m_world;
    WorldObject *selected = nullptr;
    WorldObject *nearest = nullptr;
    float best = 1e30f;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (object->m_teamId == 0 && (!selected || object->m_type == TypeSilo)) {
            if (!selected || selected->m_type != TypeSilo) selected = object;
        }
        const float dx = object->m_longitude.FloatValue() - map->m_cameraLongitude;
        const float dy = object->m_latitude.FloatValue() - map->m_cameraLatitude;
        if (object != selected && dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = object;
        }
    }
    map->m_selectedObjectId = selected ? selected->m_objectId : -1;
    if (!nearest) return;
    float x, y;
    map->LonLatToScreen(x, y, nearest->m_longitude.FloatValue(), nearest->m_latitude.FloatValue());
    g_inputManager->m_mouseX = (int)x;
    g_inputManager->m_mouseY = (int)y;
}

MapRenderer *StartedMap()
{
    static MapRenderer *s_map = nullptr;
    if (s_map) return s_map;

    static std::string home = std::string(P_tmpdir) + "/korvex-map-bench-XXXXXX";
    if (!mkdtemp(&home[0])) abort();
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // No desktop bus: its library keeps allocations the leak checker reports.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
    if (chdir(KORVEX_BINARY_DIR) != 0) abort();

    g_app = new App();
    g_app->Initialise();
    g_app->InitialisePart2();
    g_preferences->SetInt("ScreenWidth", 1024);
    g_preferences->SetInt("ScreenHeight", 768);
    g_preferences->SetInt("ScreenWindowed", 1);
    g_app->ReinitialiseWindow();

    // Nothing but the map under the pointer.
    WyvRemoveAllWindows();

    g_app->InitWorld();
    World *world = g_app->m_world;
    // Six computer teams place and fight; the map shows the game as team
    // 0 sees it.
    for (int team = 0; team < 6; ++team) world->AddTeam(team, TypeAI, -1);
    if (!world->StartGame()) abort();
    g_app->m_gameRunning = true;
    world->m_myTeamId = 0;
    const int MIN_OBJECTS = 300;
    const int MAX_TICKS = 20000;
    for (int tick = 0; tick < MAX_TICKS && ObjectCount(world) < MIN_OBJECTS; ++tick) world->Update();
    if (ObjectCount(world) < MIN_OBJECTS) abort();

    s_map = g_app->GetMapRenderer();
    s_map->m_showTerritories = true;
    s_map->m_showPopulation = true;
    s_map->m_showNukes = true;
    s_map->m_showOrders = true;
    s_map->m_showRadar = true;
    s_map->m_showWhiteBoard = true;
    g_preferences->SetInt("RenderWater", 2);
    g_preferences->SetInt("RenderBorders", 1);
    g_preferences->SetInt("RenderCityNames", 1);
    g_preferences->SetInt("RenderCountryNames", 1);
    g_preferences->SetInt("RenderRadiation", 1);
    g_preferences->SetInt("InterfaceTooltips", 1);
    return s_map;
}

void Frame(MapRenderer *map)
{
    g_renderer->ClearScreen(true, true);
    g_renderer->SetNormalBlend();
    if (map) {
        map->Update();
        map->Render();
    }
    g_windowManager->Flip();
}

void BM_ClearAndSwap(benchmark::State &state)
{
    StartedMap();
    for (auto _ : state) Frame(nullptr);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond);

// range(0): the zoom level; level 15 looks at Europe.
void BM_MapFrame(benchmark::State &state)
{
    MapRenderer *map = StartedMap();
    const int level = (int)state.range(0);
    map->SetCamera(level, level == 0 ? 0.0f : 10.0f, level == 0 ? 0.0f : 50.0f);
    map->m_zoomFactor = powf(0.9f, (float)level);
    AimThePointer(map);
    // The outline lists are compiled on the first frame, not measured.
    Frame(map);
    // Update picks what lies under the pointer; the popup stays on it.
    const int highlighted = map->m_highlightedObjectId;
    for (auto _ : state) {
        Frame(map);
        map->m_highlightedObjectId = highlighted;
    }
    state.counters["objects"] = ObjectCount(g_app->m_world);
}
BENCHMARK(BM_MapFrame)->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond);

} // namespace
