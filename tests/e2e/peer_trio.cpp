#include "peer_trio.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../source/interface/headless_devices.h"
#include "app/app.h"
#include "app/game.h"
#include "app/game_option.h"
#include "interface/connecting_window.h"
#include "interface/interface.h"
#include "interface/lobby_window.h"
#include "interface/team_slot.h"
#include "korvex.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "world/team.h"
#include "world/voting_system.h"
#include "world/world.h"
#include "peer_clock.h"
#include "world_digest.h"
#include "world_seams/interface_seam.h"
#include "wyvarn/wyvarn.h"

// A namespace of its own: the peer's files are built as one.
namespace trio {

// Requests that are not answered within this time are made again.
const double RETRY_SECONDS = 2.0;
// A lobby that never shows every player's name readies after this long all
// the same, so that such a run still plays on and shows the rest.
const double NAMES_WAIT_SECONDS = 15.0;
// The rejoined asker plays on this many updates after it caught up, so
// that the worlds are compared after the rejoin too.
const int PLAY_ON_UPDATES = 30;
// The interface's frames, in real seconds: enough for its windows to
// follow the game (the connection window closes once caught up).
const double FRAME_SECONDS = 0.02;

FILE *s_out = nullptr;
App *s_app = nullptr;
int s_lastId = -1;

void WriteUpdate(int sequenceId, unsigned char syncValue)
{
    s_lastId = sequenceId;
    if (s_app->m_gameRunning && s_app->m_world) {
        fprintf(s_out, "%d %d %016" PRIx64 "\n", sequenceId, syncValue, WorldDigest(*s_app->m_world));
    } else {
        fprintf(s_out, "%d %d\n", sequenceId, syncValue);
    }
    fflush(s_out);
}

bool Due(double &sent, double now)
{
    if (sent > 0.0 && now - sent < RETRY_SECONDS) return false;
    sent = now;
    return true;
}

// The open windows' names, sorted, joined by '|'.
std::string OpenWindows()
{
    std::vector<std::string> names;
    LList<WyvWindow *> *windows = WyvGetWindows();
    for (int i = 0; i < windows->Size(); ++i) names.push_back(windows->GetData(i)->m_name);
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string &name : names) joined += (joined.empty() ? "" : "|") + name;
    return joined;
}

class TrioPeer
{
public:
    TrioPeer(App *app, const TrioPeerOptions &options)
        : m_app(app), m_options(options), m_role(options.role), m_port(options.joinPort)
    {
        if (m_role == "host") m_seed = 10;
        else if (m_role == "voter") m_seed = 20;
        else m_seed = 30;
    }

    int Run()
    {
        ClientToServer *client = m_app->m_clientToServer;
        if (m_role == "host") {
            // As the main menu's New Game hosts: the server takes its name
            // from the preferences, the client joins it.
            if (!m_app->StartServer()) return 1;
            m_port = m_app->m_server->GetLocalPort();
        }
        if (!client->ClientJoin("127.0.0.1", m_port)) return 1;
        m_app->InitWorld();
        if (m_role == "host") {
            OpenLobbyAndChat(new LobbyWindow());
        } else {
            OpenConnectingWindow(true);
        }

        MainLoopState state;
        const double start = HighResTime();
        double lastFrame = 0.0;
        while (!PeerStopRequested()) {
            const double now = HighResTime();
            if (now - start > m_options.timeout) {
                fprintf(stderr, "korvex_peer: timed out after %.0f s at update %d\n", m_options.timeout, s_lastId);
                fflush(s_out);
                return 3;
            }
            AppMainLoopPass(state);
            if (now - lastFrame >= FRAME_SECONDS) {
                lastFrame = now;
                m_app->Update();
            }
            if (m_phase != LEFT && client->m_connectionState == 0) {
                fprintf(stderr, "korvex_peer: left the game at update %d\n", s_lastId);
                fflush(s_out);
                return 4;
            }
            ReportWindows();
            ReportVotes();
            if (m_app->m_world && client->m_connectionState == 3) {
                if (m_app->m_gameRunning) {
                    Game(now);
                } else {
                    ReportLobby();
                    Lobby(now);
                }
            }
            if (m_phase == LEFT) Rejoin();
            if (client->CountInbox() == 0) usleep(500);
        }
        return 0;
    }

private:
    enum Phase { PLAYING, LEFT, CATCHING_UP, CAUGHT_UP, DONE };

    Team *OwnTeam()
    {
        World *world = m_app->m_world;
        const int me = m_app->m_clientToServer->m_clientId;
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (team->m_clientId == me && team->m_type != TypeAI) return team;
        }
        return nullptr;
    }

    // The human team of the joiner that is neither this peer nor the host.
    Team *VoterTeam()
    {
        World *world = m_app->m_world;
        const ClientToServer *client = m_app->m_clientToServer;
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (team->m_type != TypeAI && team->m_clientId != client->m_clientId &&
                team->m_clientId != client->GetHostClientId()) {
                return team;
            }
        }
        return nullptr;
    }

    // The host's lobby is shown once its own team is in it: only then do
    // the others learn where to join, as a player hosting would tell them.
    void WritePorts()
    {
        if (m_portsWritten || m_role != "host" || !m_options.portFile || !OwnTeam()) return;
        m_portsWritten = true;
        const std::string partial = std::string(m_options.portFile) + ".part";
        FILE *file = fopen(partial.c_str(), "w");
        if (!file) return;
        fprintf(file, "%d %d\n", m_port, m_app->m_clientToServer->GetLocalPort());
        fclose(file);
        rename(partial.c_str(), m_options.portFile);
    }

    // What the lobby shows, once no connection window hides it.
    void ReportLobby()
    {
        if (WyvGetWindow(CONNECTING_WINDOW_NAME)) return;
        World *world = m_app->m_world;
        GameOption *name = m_app->m_game->GetOption("ServerName");
        std::string shown = name ? name->m_currentString : "";
        int order[LOBBY_TEAM_ORDER_SIZE];
        ComputeTeamOrder(world, order);
        for (int slot = 0; slot < LOBBY_TEAM_ORDER_SIZE && order[slot] >= 0; ++slot) {
            char label[256];
            TeamSlotLabel(world->GetTeam(order[slot]), world, label, sizeof(label));
            shown += std::string("|") + label;
        }
        if (shown == m_lobbyShown) return;
        m_lobbyShown = shown;
        fprintf(s_out, "lobby %s\n", shown.c_str());
        fflush(s_out);
    }

    void ReportWindows()
    {
        const std::string open = OpenWindows();
        if (open == m_windowsShown) return;
        m_windowsShown = open;
        fprintf(s_out, "windows %d %s\n", s_lastId, open.c_str());
        fflush(s_out);
    }

    void ReportVotes()
    {
        World *world = m_app->m_world;
        if (!world) return;
        VotingSystem &votes = world->m_votingSystem;
        for (int id = 0; id < votes.GetNumVotes(); ++id) {
            Vote *vote = votes.LookupVote(id);
            if (!vote || vote->m_result != VotePassed || m_votesShown.count(id)) continue;
            m_votesShown.insert(id);
            fprintf(s_out, "vote %d passed %d\n", id, s_lastId);
            fflush(s_out);
        }
    }

    // The joiners wait in the lobby for all three players; every program
    // takes a territory and readies.
    void Lobby(double now)
    {
        ClientToServer *client = m_app->m_clientToServer;
        World *world = m_app->m_world;
        Team *own = OwnTeam();
        if (!own) {
            if (Due(m_teamSent, now)) client->RequestTeam(1);
            return;
        }
        WritePorts();
        if (own->m_territories.Size() == 0) {
            if (Due(m_territorySent, now)) client->RequestTerritory(own->m_teamId, own->m_teamId % WORLD_NUM_TERRITORIES, 1);
            return;
        }
        int players = 0;
        bool named = true;
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (team->m_type == TypeAI) continue;
            ++players;
            if (!team->m_nameSet && team != own) named = false;
        }
        if (players < 3) {
            m_allPlayersSince = -1.0;
            return;
        }
        if (m_allPlayersSince < 0.0) m_allPlayersSince = now;
        if (!named && now - m_allPlayersSince < NAMES_WAIT_SECONDS) return;
        if (!own->m_readyToStart && Due(m_readySent, now)) {
            client->RequestToggleReady(own->m_teamId, (unsigned char)m_seed);
        }
    }

    void Game(double now)
    {
        ClientToServer *client = m_app->m_clientToServer;
        World *world = m_app->m_world;
        Team *own = OwnTeam();
        if (!own) return;
        VotingSystem &votes = world->m_votingSystem;

        if (m_role == "voter") {
            for (int id : votes.GetOpenVotes()) {
                Vote *vote = votes.LookupVote(id);
                if (!vote || vote->m_voteType != VoteTypeJoinAlliance || vote->m_voteData != own->m_allianceId ||
                    vote->GetVote(own->m_teamId) != VoteAbstain) {
                    continue;
                }
                if (Due(m_castSent, now)) client->RequestCastVote(own->m_teamId, id, VoteYes);
            }
            return;
        }
        if (m_role != "asker") return;

        if (m_phase == PLAYING) {
            Team *voter = VoterTeam();
            if (!voter) return;
            const Vote *mine = nullptr;
            for (int id = 0; id < votes.GetNumVotes(); ++id) {
                Vote *vote = votes.LookupVote(id);
                if (vote && vote->m_createTeamId == own->m_teamId && vote->m_voteType == VoteTypeJoinAlliance) mine = vote;
            }
            if (!mine) {
                if (Due(m_voteSent, now)) client->RequestStartVote(own->m_teamId, VoteTypeJoinAlliance, voter->m_allianceId);
                return;
            }
            if (mine->m_result != VotePassed) return;
            // Leave Game, as its confirmation button does.
            fprintf(s_out, "left %d\n", s_lastId);
            fflush(s_out);
            m_app->ShutdownCurrentGame();
            WyvRemoveAllWindows();
            m_phase = LEFT;
            return;
        }
        if (m_phase == CATCHING_UP) {
            const int behind = client->GetServerSequenceId() - client->GetLastProcessedSeqId();
            if (WyvGetWindow(CONNECTING_WINDOW_NAME) || behind > 4) return;
            m_caughtUpAt = s_lastId;
            fprintf(s_out, "caughtup %d %s\n", s_lastId, OpenWindows().c_str());
            fflush(s_out);
            m_phase = CAUGHT_UP;
            return;
        }
        if (m_phase == CAUGHT_UP && s_lastId >= m_caughtUpAt + PLAY_ON_UPDATES) {
            fprintf(s_out, "done %d\n", s_lastId);
            fflush(s_out);
            m_phase = DONE;
        }
    }

    // Joining again by address, as the join window does.
    void Rejoin()
    {
        ClientToServer *client = m_app->m_clientToServer;
        m_votesShown.clear();
        m_lobbyShown.clear();
        s_lastId = -1;
        // The server answers the address that left with its leave for a
        // few seconds of silence; a player joins again later than that. A
        // fresh port reaches the same rejoin, by the token the server
        // issued, without the wait.
        client->OpenConnections();
        if (!client->ClientJoin("127.0.0.1", m_port)) {
            fprintf(stderr, "korvex_peer: cannot join port %d again\n", m_port);
            _exit(1);
        }
        m_app->InitWorld();
        OpenConnectingWindow(true);
        fprintf(s_out, "joining\n");
        fflush(s_out);
        m_phase = CATCHING_UP;
    }

    App *m_app;
    const TrioPeerOptions &m_options;
    std::string m_role;
    int m_port;
    int m_seed = 0;
    Phase m_phase = PLAYING;
    bool m_portsWritten = false;
    double m_allPlayersSince = -1.0;
    double m_teamSent = 0.0;
    double m_territorySent = 0.0;
    double m_readySent = 0.0;
    double m_voteSent = 0.0;
    double m_castSent = 0.0;
    int m_caughtUpAt = -1;
    std::string m_lobbyShown;
    std::string m_windowsShown;
    std::set<int> m_votesShown;
};

} // namespace trio

int RunTrioPeer(App *app, const TrioPeerOptions &options, FILE *out)
{
    trio::s_out = out;
    trio::s_app = app;
    SetMainLoopClock(&PeerClock);
    SetSyncValueObserver(&trio::WriteUpdate);
    CatchPeerStop();

    // The program's interface without a display: its windows open and
    // update as a player's would, nothing is drawn.
    g_windowManager = new NullWindowManager(1024, 768);
    g_inputManager = new NullInputManager();
    app->m_interface = new Interface();
    app->m_interface->Init();
    SetInterfaceSeam(app->m_interface);
    SetConnectionStatusFactory(&NewConnectingWindow);

    trio::TrioPeer peer(app, options);
    const int status = peer.Run();
    fflush(out);
    return status;
}
