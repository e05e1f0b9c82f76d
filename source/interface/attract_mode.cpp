#include "interface/attract_mode.h"

#include <ctime>

#include "app/app.h"
#include "app/game.h"
#include "interface/main_menu.h"
#include "interface/tutorial_menu.h"
#include "misc/debug_utils.h"
#include "netlib/net_lib.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "world/team.h"
#include "world/world.h"

namespace {

// The options the attract game runs under, sent as the host's option
// changes so that every peer, and a recording of the game, holds them.
struct AttractOption
{
    const char *m_name;
    int m_value;
};
const AttractOption ATTRACT_OPTIONS[] = {
    { "MaxTeams", ATTRACT_MODE_TEAMS },
    { "TeamSwitching", 1 },
    { "MaxSpectators", 0 },
};

// The computer teams this client has asked for and been given.
int CountOwnComputerTeams(World *world, int clientId)
{
    int count = 0;
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        const Team *team = world->m_teams.GetData(i);
        if (team->m_type == TypeAI && team->m_clientId == clientId) ++count;
    }
    return count;
}

}  // namespace

AttractMode::AttractMode() : m_startPending(false), m_startDelay(ATTRACT_MODE_DELAY), m_step(StepSpectate)
{
}

AttractMode &GetAttractMode()
{
    static AttractMode s_attractMode;
    return s_attractMode;
}

void AttractMode::Start()
{
    if (!g_app || g_app->GetServer() || m_startPending) return;
    m_startPending = true;
    m_step = StepSpectate;
    g_app->ShutdownCurrentGame();

    if (!IsClientListening()) {
        OpenNetworkErrorMessage();
        return;
    }

    char ip[256];
    GetLocalHostIP(ip, sizeof(ip));
    if (!g_app->StartServer()) return;
    g_app->GetClientToServer()->ClientJoin(ip, g_app->GetServer()->GetLocalPort());
    g_app->InitWorld();

    // The main menu stays open underneath.
    OpenPreparingGameDialog("dialog_game_starting");
}

void AttractMode::Update(float frameTime)
{
    if (!g_app || !g_app->GetServer()) {
        m_startPending = false;
        m_startDelay = ATTRACT_MODE_DELAY;
        m_step = StepSpectate;
        return;
    }
    if (!m_startPending) return;

    m_startDelay -= frameTime;
    World *world = g_app->m_world;
    ClientToServer *client = g_app->m_clientToServer;
    // The requests need the client's seat at its server: the join's answer
    // has come and its own team has been asked for.
    if (m_startDelay >= 0.0f || !world || !client || client->m_connectionState.load() != 3) return;
    const int myClientId = client->m_clientId;

    // Each step waits for the echo of the one before. The seat as spectator
    // comes first: taking it makes the lobby's teams confirm again, so it
    // must not follow their ready flags.
    switch (m_step) {
    case StepSpectate:
        // A game that has teams beyond the player's own is not ours to set up.
        if (world->m_teams.Size() > 1) return;
        client->RequestSpectate();
        m_step = StepTeams;
        return;

    case StepTeams:
        if (world->IsSpectating(myClientId) == -1) return;
        for (const AttractOption &option : ATTRACT_OPTIONS) {
            const int index = g_app->GetGame()->GetOptionIndex(option.m_name);
            if (index >= 0) client->RequestOptionChange(index, option.m_value);
        }
        for (int i = CountOwnComputerTeams(world, myClientId); i < ATTRACT_MODE_TEAMS; ++i) {
            client->RequestTeam(TypeAI);
        }
        m_step = StepReady;
        return;

    case StepReady: {
        // Each ready toggle also has every peer draw the team's attack
        // timer from the shared stream. The server takes a watching host's
        // ready toggles for its own computer teams only.
        if (CountOwnComputerTeams(world, myClientId) < ATTRACT_MODE_TEAMS) return;
        int readied = 0;
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            const Team *team = world->m_teams.GetData(i);
            if (team->m_type != TypeAI || team->m_clientId != myClientId || team->m_readyToStart) continue;
            // The first team's share of the game's seed is the calendar
            // time; the seed only has to differ from one attract game to
            // the next.
            const unsigned char seed = readied == 0 ? (unsigned char)(time(nullptr) & 0xff) : 0;
            client->RequestToggleReady(team->m_teamId, seed, true);
            ++readied;
        }
        m_step = StepStarting;
        return;
    }

    case StepStarting:
        // Every team ready: the lobby's countdown runs.
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            if (!world->m_teams.GetData(i)->m_readyToStart) return;
        }
        m_startPending = false;
        return;
    }
}

// --- the main menu's button ------------------------------------------------------------

void DemoModeButton::MouseUp()
{
    GetAttractMode().Start();
}
