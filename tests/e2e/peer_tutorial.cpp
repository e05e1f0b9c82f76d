#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "peer_tutorial.h"

#include "app/app.h"
#include "app/game.h"
#include "app/tutorial.h"
#include "app/tutorial_app_seam.h"
#include "interface/components/interface_clock.h"
#include "korvex.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"

namespace {

// What the player does in a chapter, once it is current.
enum InputKind
{
    InputNext,        // the tutorial window's Next
    InputRestart,     // its Restart
    InputState,       // a remembered object's state menu: object, state
    InputLaunch,      // a remembered object fires at another one: object, target
    InputLaunchAt     // ... at a map point: object, longitude, latitude
};

struct Input
{
    const char *chapter;
    int kind;
    int object;
    int target;
    float longitude;
    float latitude;
    int repeat;
};

// Mission 1 as a new player is taught it: Next through the introduction,
// the silo into its launch state, one nuke at each radar station.
const Input kMission1[] = {
    { "Start", InputNext, 0, 0, 0, 0, 1 },
    { "Mission1Map", InputNext, 0, 0, 0, 0, 1 },
    { "Mission1Radar", InputNext, 0, 0, 0, 0, 1 },
    { "Mission1Silo", InputNext, 0, 0, 0, 0, 1 },
    { "SiloFocus", InputState, 1, 0, 0, 0, 1 },
    { "Mission1DestroyRadar", InputLaunch, 1, 2, 0, 0, 1 },
    { "Mission1DestroyRadar", InputLaunch, 1, 3, 0, 0, 1 },
};

// Mission 1 played badly: every nuke into the sea, then Restart.
const Input kMission1Badly[] = {
    { "Start", InputNext, 0, 0, 0, 0, 1 },
    { "Mission1Map", InputNext, 0, 0, 0, 0, 1 },
    { "Mission1Radar", InputNext, 0, 0, 0, 0, 1 },
    { "Mission1Silo", InputNext, 0, 0, 0, 0, 1 },
    { "SiloFocus", InputState, 1, 0, 0, 0, 1 },
    { "Mission1DestroyRadar", InputLaunchAt, 1, 0, 5.0f, 57.0f, 10 },
    { "Mission1Failed", InputRestart, 0, 0, 0, 0, 1 },
};

struct MissionScript
{
    const Input *inputs;
    int count;
};

MissionScript ScriptFor(const TutorialPeerOptions &options)
{
    if (options.mission == 1 && options.badly) {
        return { kMission1Badly, (int)(sizeof(kMission1Badly) / sizeof(kMission1Badly[0])) };
    }
    if (options.mission == 1) return { kMission1, (int)(sizeof(kMission1) / sizeof(kMission1[0])) };
    return { nullptr, 0 };
}

const char *ChapterName(Tutorial *t)
{
    const TutorialChapter *chapter = t ? t->GetChapter(t->GetCurrentChapter()) : nullptr;
    return chapter ? chapter->m_name : "";
}

// Carries out one input; false while it cannot be made yet.
bool Play(App *app, Tutorial *t, const Input &input)
{
    ClientToServer *client = app->m_clientToServer;
    World *world = app->m_world;
    const int object = input.object >= 1 ? t->m_objectIds[input.object - 1] : -1;
    switch (input.kind) {
    case InputNext:
        if (!t->IsNextClickable()) return false;
        t->NextChapter();
        return true;
    case InputRestart:
        if (!t->IsRestartClickable()) return false;
        t->RestartMission();
        return true;
    case InputState:
        client->RequestStateChange(object, 0);
        return true;
    case InputLaunch: {
        WorldObject *target = world->GetWorldObject(t->m_objectIds[input.target - 1]);
        if (!target) return true;
        client->RequestActionOnObject(object, target->m_objectId, target->m_longitude, target->m_latitude);
        return true;
    }
    case InputLaunchAt:
        for (int i = 0; i < input.repeat; ++i) {
            client->RequestActionOnObject(object, -1, Fixed(input.longitude), Fixed(input.latitude));
        }
        return true;
    }
    return true;
}

// A second player tries the tutorial's server while the game runs.
bool StrangerRefused(App *app, MainLoopState *state, double (*clock)())
{
    ClientToServer stranger;
    stranger.SetClock(clock);
    stranger.OpenConnections();
    if (!stranger.ClientJoin("127.0.0.1", app->m_server->GetLocalPort())) return false;
    const double until = HighResTime() + 3.0;
    while (HighResTime() < until && stranger.m_connectionState != 0 && stranger.m_connectionState != 3) {
        stranger.Advance();
        AppMainLoopPass(*state);
        usleep(1000);
    }
    const bool admitted = stranger.m_connectionState >= 2;
    stranger.ClientLeave(false);
    return !admitted;
}

} // namespace

int RunTutorialPeer(App *app, const TutorialPeerOptions &options, FILE *out, double (*clock)())
{
    SetInterfaceClock(clock);
    // The rules and the client ask the seam whether a tutorial runs, as in
    // the program.
    static AppTutorialSeam seam(app);
    SetTutorialSeam(&seam);
    // A new player: the record this run makes is the only one.
    if (g_preferences) g_preferences->SetInt("TutorialCompleted", 0);
    if (!app->StartServer()) return 1;
    app->InitWorld();
    app->StartTutorial(options.mission);
    ClientToServer *client = app->m_clientToServer;
    if (!client->ClientJoin("127.0.0.1", app->m_server->GetLocalPort())) return 1;

    const MissionScript script = ScriptFor(options);
    int next = 0;
    bool begun = false;
    bool strangerTried = false;
    int failures = 0;
    int startsSeen = 0;
    std::string lastChapter;
    MainLoopState state;
    const double start = HighResTime();
    for (;;) {
        if (HighResTime() - start > options.timeout) {
            fprintf(out, "timeout %s\n", lastChapter.c_str());
            fflush(out);
            return 3;
        }
        AppMainLoopPass(state);
        Tutorial *t = app->GetTutorial();
        if (!t) return 1;
        // The tutorial window begins the tutorial when the game's windows
        // open; there is no window here.
        if (app->m_gameRunning && !begun) {
            begun = true;
            t->Begin();
        }
        t->Update();

        const std::string chapter = ChapterName(t);
        if (chapter != lastChapter) {
            lastChapter = chapter;
            fprintf(out, "chapter %d %s\n", t->GetCurrentMission(), chapter.c_str());
            fflush(out);
            if (chapter == "Start") ++startsSeen;
            if (chapter.find("Failed") != std::string::npos) ++failures;
        }
        if (app->m_gameRunning && !strangerTried) {
            strangerTried = true;
            const bool refused = StrangerRefused(app, &state, clock);
            fprintf(out, "stranger %s\n", refused ? "refused" : "admitted");
            fflush(out);
            if (!refused) return 6;
        }

        if (next < script.count && t->GetNextChapter() == -1 && t->IsCurrentChapter(script.inputs[next].chapter)) {
            if (Play(app, t, script.inputs[next])) ++next;
        }

        // The end the table leads to.
        if (options.badly && failures > 0 && startsSeen >= 2) {
            World *world = app->m_world;
            Team *cpu = world ? world->GetTeam(0) : nullptr;
            fprintf(out, "rebuilt %d radars %d\n", startsSeen, cpu ? cpu->m_unitsInPlay[TypeRadarStation] : -1);
            fflush(out);
            return cpu && cpu->m_unitsInPlay[TypeRadarStation] == 2 ? 0 : 5;
        }
        if (!options.badly && t->GetCurrentMission() > options.mission) {
            const int completed = g_preferences ? g_preferences->GetInt("TutorialCompleted", -1) : -1;
            fprintf(out, "complete %d\n", completed);
            fflush(out);
            return completed >= options.mission ? 0 : 5;
        }
        if (client->CountInbox() == 0) usleep(200);
    }
}
