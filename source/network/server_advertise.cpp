// The hosted game's advertisement: the record the metaserver registers and
// the LAN announcement carries, rebuilt on every tick.

#include <cstdio>
#include <cstring>

#include "app/game.h"
#include "app/game_option.h"
#include "metaserver/matchmaker.h"
#include "metaserver/metaserver.h"
#include "misc/app_version.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "netlib/net_lib.h"
#include "netlib/net_socket_listener.h"
#include "network/server.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "zorbin/directory.h"

namespace {

int OptionValue(Game *game, const char *name)
{
    return game ? game->GetOptionValue(name) : 0;
}

const char *OptionText(Game *game, const char *name)
{
    GameOption *option = game ? game->GetOption(name) : nullptr;
    return option ? option->m_currentString : "";
}

// Human teams use their own name. Computer teams take the language table's phrase, or the bare
// "*T" when the phrase is missing or empty, and ReplaceStringFlag then puts the team's name into
// that text.
void TeamName(const Team *team, char *out, size_t size)
{
    if (team->m_type != TypeAI) {
        snprintf(out, size, "%s", team->m_name);
        return;
    }
    const char *id = "dialog_worldstatus_cpu_team_name";
    const char *phrase = g_languageTable && g_languageTable->DoesPhraseExist(id)
                             ? g_languageTable->LookupPhraseNoReport(id) : nullptr;
    snprintf(out, size, "%s", phrase && phrase[0] ? phrase : "*T");
    ReplaceStringFlag('T', team->m_name, out, size);
}

// The scoreboard: one subdirectory per team named by its rank, the lowest
// score "0"; equal scores keep list order. Added from the highest rank.
void AddScoreboard(Directory *record, World *world, Game *game)
{
    // The "pn" directory is added before the empty check, so a world with no teams still leaves an
    // empty scoreboard in the record.
    Directory *board = record->AddDirectory("pn");
    const int count = world->m_teams.Size();
    if (count <= 0) return;
    int *order = new int[count];
    int *scores = new int[count];
    for (int i = 0; i < count; ++i) {
        order[i] = i;
        const Team *team = world->m_teams.GetData(i);
        // A team id outside 0 to 6 is given a score of 0 without asking the game.
        scores[i] = game && team->m_teamId >= 0 && team->m_teamId < 7 ? game->GetScore(team->m_teamId) : 0;
    }
    // A stable insertion sort: a later equal score stays after an earlier one.
    for (int i = 1; i < count; ++i) {
        const int current = order[i];
        int j = i - 1;
        // The strict comparison is what keeps the sort stable. For example, scores {5, 3, 5} give
        // the order [1, 0, 2]: team 0 stays ahead of team 2 even though they tie.
        while (j >= 0 && scores[order[j]] > scores[current]) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = current;
    }
    // With that order, rank 2 (team 2) is added first, then rank 1 (team 0), then rank 0 (team 1).
    // The board therefore lists the highest score first.
    for (int rank = count - 1; rank >= 0; --rank) {
        const Team *team = world->m_teams.GetData(order[rank]);
        char name[16];
        snprintf(name, sizeof(name), "%d", rank);
        Directory *entry = new Directory();
        entry->SetName(name);
        char teamName[256];
        TeamName(team, teamName, sizeof(teamName));
        entry->CreateData("pn", teamName);
        entry->CreateData("ps", scores[order[rank]]);
        entry->CreateData("pa", team->m_allianceId);
        board->AddDirectory(entry);
    }
    delete[] order;
    delete[] scores;
}

} // namespace

// A game counts as solitary only while it is running, with exactly one team slot used and no
// spectator places allowed. Advertise withdraws every registration in that case.
bool Server::IsSolitaryGame()
{
    Game *game = GetAppSeam().GetGame();
    return GetAppSeam().IsGameRunning() && m_teams.NumUsed() == 1 && OptionValue(game, "MaxSpectators") == 0;
}

Directory *Server::BuildAdvertisement()
{
    Game *game = GetAppSeam().GetGame();
    World *world = GetAppSeam().GetWorld();
    const bool running = GetAppSeam().IsGameRunning();

    // The caller owns the returned record. Advertise deletes it once the properties are set.
    Directory *record = new Directory();
    record->CreateData(NET_METASERVER_SERVERNAME, OptionText(game, "ServerName"));
    record->CreateData(NET_METASERVER_GAMENAME, APP_NAME);
    record->CreateData(NET_METASERVER_GAMEVERSION, APP_VERSION);
    char localIp[64];
    GetLocalHostIP(localIp, sizeof(localIp));
    record->CreateData(NET_METASERVER_LOCALIP, localIp);
    const int localPort = GetLocalPort();
    record->CreateData(NET_METASERVER_LOCALPORT, localPort);
    record->CreateData("dj", (char)m_teams.NumUsed());
    record->CreateData("dl", (char)OptionValue(game, "MaxTeams"));
    record->CreateData("dm", (char)CountSpectators());
    record->CreateData("dn", (char)OptionValue(game, "MaxSpectators"));
    record->CreateData("dw", (char)OptionValue(game, "GameMode"));
    record->CreateData("dx", (char)OptionValue(game, "ScoreMode"));
    // The world's clock is sent only while a game is running and a world exists.
    if (running && world) record->CreateData("dy", world->m_theDate.m_seconds.IntValue());
    char state = 0;
    // The state is 0 in the lobby, 1 while playing, and 2 once the game has a winner (m_winner is
    // not -1).
    if (running) state = game && game->m_winner != -1 ? 2 : 1;
    record->CreateData("dv", state);

    int humans = 0;
    if (world) {
        AddScoreboard(record, world, game);
        // Every non-AI team in the world counts as human, whoever controls it.
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            if (world->m_teams.GetData(i)->m_type != TypeAI) ++humans;
        }
    } else {
        // Both branches leave a "pn" directory, so every record carries a scoreboard, even when it
        // is empty.
        record->AddDirectory("pn");
    }
    record->CreateData("ea", (char)humans);

    // Only the fact that a password is needed leaves the server.
    const char *password = game ? game->GetServerPassword() : "";
    // The value is an empty string; the mere presence of "dt" tells listeners that a password is
    // required.
    if (password && password[0]) record->CreateData("dt", "");
    const char *mods = CriticalModPath();
    if (mods && mods[0]) record->CreateData("eb", mods);

    int port = localPort;
    char publicIp[64];
    int publicPort = -1;
    // A missing preference reads as -1. Only an explicit 0 lets the port from a successful
    // GetIdentity call replace the local port.
    const int forwarding = g_preferences ? g_preferences->GetInt("NetworkUsePortForwarding", -1) : -1;
    if (forwarding == 0 && GetIdentity(publicIp, sizeof(publicIp), &publicPort)) port = publicPort;
    record->CreateData(NET_METASERVER_PORT, port);
    return record;
}

void Server::Advertise()
{
    Game *game = GetAppSeam().GetGame();
    // A private game advertises on neither channel, whatever the options say.
    const bool internet = !m_privateGame && OptionValue(game, "AdvertiseOnInternet") != 0;
    const bool lan = !m_privateGame && OptionValue(game, "AdvertiseOnLAN") != 0;

    if (internet || lan) {
        Directory *record = BuildAdvertisement();
        MetaServer_SetServerProperties(record);
        delete record;
    }

    const bool solitary = IsSolitaryGame();

    // Registration changes only when its current state differs from the wanted one. Ticks that
    // find it already correct leave it alone instead of starting it again.
    if (internet && !solitary && !MetaServer_IsRegisteringOverWAN()) {
        // Without a matchmaker host there is no one to ask.
        if (m_listener && MatchMaker_HasAddress()) MatchMaker_StartRequestingIdentity(m_listener);
        MetaServer_StartRegisteringOverWAN();
    } else if ((!internet || solitary) && MetaServer_IsRegisteringOverWAN()) {
        MetaServer_StopRegisteringOverWAN();
        if (m_listener) MatchMaker_StopRequestingIdentity(m_listener);
    }

    if (lan && !solitary && !MetaServer_IsRegisteringOverLAN()) {
        MetaServer_StartRegisteringOverLAN();
    } else if ((!lan || solitary) && MetaServer_IsRegisteringOverLAN()) {
        MetaServer_StopRegisteringOverLAN();
    }
}
