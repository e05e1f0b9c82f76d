#include "korvex.h"

#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/sync_test_recordings.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/profiler.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "network/server.h"
#include "sound/sound_system.h"
#include "world/profile_section.h"
#include "world/world.h"
#include "zorbin/directory.h"

double g_lastFrameTime = 0.0;
float g_advanceTime = 0.0f;
double g_lastServerUpdateTime = 0.0;
float g_predictionTime = 0.0f;

namespace {

double (*s_clock)() = &HighResTime;
void (*s_serverTickHook)() = nullptr;

// The server's tick length. The game's 0.1 s is a single-precision value,
// as every peer's clock takes it.
double ServerTickLength(bool gameRunning)
{
    return gameRunning ? (double)0.1f : 0.5;
}

void AdvanceServer(MainLoopState &state, Server *server, bool gameRunning, double now)
{
    if (!state.m_serverClockStarted) {
        state.m_serverClockStarted = true;
        state.m_nextServerTickTime = now;
    }
    if (server->m_fastReplay) {
        server->Advance();
        return;
    }
    if (now <= state.m_nextServerTickTime) return;

    // One tick per pass at most; a late frame does not bring a burst of
    // ticks, it moves the clock on.
    server->Advance();
    if (s_serverTickHook) s_serverTickHook();
    const double tick = ServerTickLength(gameRunning);
    if (state.m_nextServerTickTime + tick < now) state.m_nextServerTickTime = now + tick;
    else state.m_nextServerTickTime += tick;
}

// Takes at most one letter from the client's inbox and applies it.
void ProcessClientLetter(App *app)
{
    ProfileSection profile("Client Main Loop");
    ClientToServer *client = app->GetClientToServer();
    client->Advance();
    ProcessNextLetter(&g_lastServerUpdateTime, app->m_printClientLetters);
}

} // namespace

void SetMainLoopClock(double (*clock)())
{
    s_clock = clock ? clock : &HighResTime;
}

void SetMainLoopServerTickHook(void (*hook)())
{
    s_serverTickHook = hook;
}

void AppMain()
{
    AppMainLoop();
}

void AppMainLoop()
{
    g_app = new App();
    g_app->Initialise();
    g_app->InitialisePart2();

    MainLoopState state;
    state.m_nextServerTickTime = s_clock();
    state.m_frameUpdateStart = s_clock();
    for (;;) AppMainLoopFrame(state);
}

void AppMainLoopPass(MainLoopState &state)
{
    App *app = g_app;
    const double now = s_clock();

    Server *server = app->m_server;
    if (server && server->IsRunning()) AdvanceServer(state, server, app->m_gameRunning, now);

    if (app->m_syncTestRecordings) app->m_syncTestRecordings->Advance();

    ProcessClientLetter(app);
    UpdateFrameTimes();
}

void AppMainLoopFrame(MainLoopState &state)
{
    // A joining client with its "Connection Status" window open applies
    // many updates per drawn frame, yet drawing goes on.
    do {
        AppMainLoopPass(state);
    } while (!IsCatchUpTimeUp(state.m_frameUpdateStart));

    state.m_frameUpdateStart = s_clock();
    g_app->Update();
    g_app->Render();
    if (g_soundSystem) g_soundSystem->Advance();
    if (g_profiler) g_profiler->Advance();
}

void AppShutdown()
{
    if (g_app && g_app->m_initialised) g_app->Shutdown();
    exit(0);
}

void UpdateFrameTimes()
{
    const double now = s_clock();
    const float elapsed = (float)(now - g_lastFrameTime);
    g_advanceTime = elapsed < 0.25f ? elapsed : 0.25f;
    g_lastFrameTime = now;
    const float prediction = (float)(now - g_lastServerUpdateTime) - 0.1f;
    g_predictionTime = prediction < 1.0f ? prediction : 1.0f;
}

bool IsCatchUpTimeUp(double frameStartTime)
{
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    if (!client || !client->m_connectingWindowOpen) return true;
    return s_clock() - frameStartTime > 0.05;
}
