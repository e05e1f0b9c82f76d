// The map's frame beside a bare clear-and-swap, in the real program's
// window: run under Xvfb (Mesa's software renderer) from any folder, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/map_frame_bench
// A started six-team world with every territory tinted and named, water,
// coastlines and borders on, at 1024 x 768, the whole world (zoom level 0)
// and zoomed in over Europe (level 15).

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
#include "world/team.h"
#include "world/world.h"

namespace {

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

    g_app->InitWorld();
    World *world = g_app->m_world;
    world->AddTeam(0, TypeLocalPlayer, -1);
    for (int team = 1; team < 6; ++team) world->AddTeam(team, TypeAI, -1);
    if (!world->StartGame()) abort();
    g_app->m_gameRunning = true;

    s_map = g_app->GetMapRenderer();
    s_map->m_showTerritories = true;
    g_preferences->SetInt("RenderWater", 2);
    g_preferences->SetInt("RenderBorders", 1);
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
    // The outline lists are compiled on the first frame, not measured.
    Frame(map);
    for (auto _ : state) Frame(map);
}
BENCHMARK(BM_MapFrame)->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond);

} // namespace
