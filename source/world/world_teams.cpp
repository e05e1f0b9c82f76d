/*
 * Keeps the world's teams, spectators and alliances in step with clients joining, leaving and
 * rejoining, and posts the matching announcements and chat lines. Teams sit in m_teams in joining
 * order and spectators in m_spectators; both are found by client id with linear walks. A leaving
 * client's teams are removed in the lobby but handed to the computer during a game, marked to
 * await rejoin, and ReassignTeams gives them back. Alliance ids are handed out as the lowest one
 * with no members.
 */
#include <cstring>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "render/colour.h"
#include "world/chat_message.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/client_seam.h"
#include "world_seams/interface_seam.h"

// Announcements are built from phrases whose flags carry team names.
#define WORLD_ANNOUNCEMENT_SIZE 512

// The attract game's assault timers: this many seconds, and a spread of
// this width around them.
static const int ATTRACT_ASSAULT_SECONDS = 1800;
static const int ATTRACT_ASSAULT_SPREAD = 900;

// Upper-cases the caller's buffer in place before showing it, so the text passed in is changed.
static void ShowLargeAnnouncement(char *text)
{
    MakeUpperCase(text);
    GetInterfaceSeam().ShowMessage(0.0f, 0.0f, -1, text, true);
}

// --- teams ---------------------------------------------------------------------

void World::AddTeam(int teamId, int teamType, int clientId)
{
    // Team ids index every per-team table of the system.
    if (teamId < 0 || teamId >= WORLD_MAX_TEAMS) {
        // Rejected ids leave the world untouched: no team, no draws.
        LogWrite("Team id %d outside the team slots, not added\n", teamId);
        return;
    }

    // A player joining as a team stops spectating; a computer team on the same client id leaves
    // the spectator alone.
    if (teamType != TypeAI && IsSpectating(clientId) != -1) RemoveSpectator(clientId);

    Team *team = new Team();
    m_teams.PutDataAtEnd(team);
    team->SetTeamType(teamType);
    team->SetTeamId(teamId);
    // The team is already in the list when the free alliance is sought; this is -1 when every
    // alliance has a member.
    team->m_allianceId = FindFreeAllianceId();
    team->m_clientId = clientId;
    team->m_readyToStart = false;

    if (teamType == TypeLocalPlayer) m_myTeamId = teamId;

    char name[WORLD_ANNOUNCEMENT_SIZE];
    strncpy(name, WORLD_PHRASE("dialog_c2s_default_name_player"), sizeof(name) - 1);
    name[sizeof(name) - 1] = '\0';
    // The default name has its flag 'T' replaced by the team id.
    ReplaceWorldFlagNumber(__FILE__, __LINE__, 'T', teamId, name, sizeof(name));
    team->SetTeamName(name);

    // Computer teams ask for speed 20 and players for 5; speed option 0 takes the slowest that any
    // player asked for.
    team->SetDesiredGameSpeed(teamType == TypeAI ? 20 : 5);

    // Both draws are made for every team on every peer, in this order, so
    // computer teams do not all act on the same tick.
    team->m_aiActionTimer = SyncRandomFloat(team->m_aiActionSpeed);
    unsigned int draw = SyncRandom();
    // Worked: draw % 5 gives 0..4, so the factor is 1..5; with factor 3 and aggression 4 this is
    // 3*4*200 + 5400 = 7800 seconds.
    int assaultSeconds = static_cast<int>(draw % 5u + 1u) * team->m_aggression * 200 + 5400;
    team->m_aiAssaultTimer = Fixed(assaultSeconds);
    if (CurrentOptionValue("GameMode") == 2) {
        // Game mode 2 halves the timer, 7800 becoming 3900.
        team->m_aiAssaultTimer = team->m_aiAssaultTimer * Fixed::Hundredths(50);
    }
}

void World::DrawAttractAssaultTimer(int teamId)
{
    Team *team = GetTeam(teamId);
    // Only a computer team, and only while no game runs, takes the attract timer.
    if (!team || team->m_type != TypeAI || GetAppSeam().IsGameRunning()) return;
    // Half an hour, give or take a quarter: the attract game comes to its
    // attacks sooner than a played one.
    team->m_aiAssaultTimer = Fixed(ATTRACT_ASSAULT_SECONDS) + SyncRandomSignedFloat(Fixed(ATTRACT_ASSAULT_SPREAD));
}

void World::RemoveTeam(int teamId)
{
    // The index moves on only past teams that stay, so several teams with the same id are all
    // removed.
    for (int i = 0; i < m_teams.Size();) {
        Team *team = m_teams.GetData(i);
        if (team->m_teamId == teamId) {
            m_teams.RemoveData(i);
            delete team;
        } else {
            ++i;
        }
    }
}

// The phrase with a team's or spectator's name for its flag 'T', cut to the
// text's size.
static void NamedPhrase(const char *id, const char *name, char *text, size_t size)
{
    // The copy is cut to size - 1 characters and always terminated, so size must be at least 1.
    strncpy(text, WORLD_PHRASE(id), size - 1);
    text[size - 1] = '\0';
    ReplaceWorldFlagString(__FILE__, __LINE__, 'T', name, text, size);
}

static const char *LeaveMessagePhrase(int reason)
{
    switch (reason) {
    case LeaveReasonLeft: return "dialog_world_disconnected";
    case LeaveReasonDropped: return "dialog_world_dropped";
    case LeaveReasonWrongPassword:
    case LeaveReasonKicked: return "dialog_world_kicked";
    // Any other reason has no announcement phrase; the caller then shows an empty text.
    default: return nullptr;
    }
}

void World::RemoveClientTeams(int clientId, int reason)
{
    bool gameRunning = GetAppSeam().IsGameRunning();

    for (int i = 0; i < m_teams.Size();) {
        Team *team = m_teams.GetData(i);
        // Unassigned and computer teams never count as the client's, so a second call finds
        // nothing more to hand over.
        bool playerTeam = team->m_type != TypeUnassigned && team->m_type != TypeAI;

        if (team->m_clientId != clientId || !playerTeam) {
            // The lobby's players confirm again after somebody left; a
            // running game has no use for the flags.
            if (!gameRunning) team->m_readyToStart = false;
            ++i;
            continue;
        }

        char text[WORLD_ANNOUNCEMENT_SIZE];
        // Announcements only appear during a game; the chat line below is posted in the lobby too.
        if (gameRunning) {
            const char *phrase = LeaveMessagePhrase(reason);
            text[0] = '\0';
            if (phrase) NamedPhrase(phrase, team->GetTeamName(), text, sizeof(text));
            ShowLargeAnnouncement(text);
        }

        // A kick is no leave of the player's own: the others are told so.
        const char *chatPhrase =
            reason == LeaveReasonKicked ? "dialog_world_team_kicked" : "dialog_world_team_left_game";
        NamedPhrase(chatPhrase, team->GetTeamName(), text, sizeof(text));
        AddChatMessage(-1, ChatChannelPublic, text, -1, false);

        if (gameRunning) {
            // The team plays on under the computer until its player returns.
            LogWrite("Team %d replaced with AI\n", team->m_teamId);
            team->m_type = TypeAI;
            team->m_awaitingRejoin = true;
            // A handed-over team stays in the list, so the walk steps past it.
            ++i;
        } else {
            LogWrite("Team %d removed\n", team->m_teamId);
            // Removal shifts the next team into index i, so i is not advanced.
            RemoveTeam(team->m_teamId);
        }
    }
}

void World::ReassignTeams(int clientId)
{
    int localClientId = GetClientSeam().GetClientId();
    for (int i = 0; i < m_teams.Size(); ++i) {
        Team *team = m_teams.GetData(i);
        // Only teams that RemoveClientTeams handed to the computer come back; computer teams added
        // as such never match.
        if (team->m_type != TypeAI || team->m_clientId != clientId || !team->m_awaitingRejoin) continue;

        // The team becomes local only when the returning client is this one.
        team->m_type = clientId == localClientId ? TypeLocalPlayer : TypeRemotePlayer;
        team->m_awaitingRejoin = false;
        LogWrite("Team %s rejoined\n", team->GetTeamName());

        char text[WORLD_ANNOUNCEMENT_SIZE];
        NamedPhrase("dialog_world_rejoined", team->GetTeamName(), text, sizeof(text));
        ShowLargeAnnouncement(text);

        // The chat keeps the line that the player left; this one follows it.
        NamedPhrase("dialog_world_team_rejoined", team->GetTeamName(), text, sizeof(text));
        AddChatMessage(-1, ChatChannelPublic, text, -1, false);
    }
}

bool World::ClientOwnsTeam(int clientId, int teamId)
{
    // Negative client ids, used for the computer and system messages, own no team.
    if (clientId < 0) return false;
    Team *team = GetTeam(teamId);
    return team && team->m_clientId == clientId;
}

// --- spectators --------------------------------------------------------------

void World::AddSpectator(int clientId)
{
    // A client turning spectator gives up its teams first: removed in the lobby, handed to the
    // computer in a game.
    RemoveClientTeams(clientId, LeaveReasonLeft);

    Spectator *spectator = new Spectator();
    strncpy(spectator->m_name, WORLD_PHRASE("dialog_c2s_default_name_spectator"), SPECTATOR_NAME_SIZE - 1);
    spectator->m_name[SPECTATOR_NAME_SIZE - 1] = '\0';
    spectator->m_clientId = clientId;
    m_spectators.PutDataAtEnd(spectator);

    // The local client watching has no team of its own.
    if (clientId == GetClientSeam().GetClientId()) m_myTeamId = -1;

    AddChatMessage(clientId, ChatChannelPublic, WORLD_PHRASE("dialog_world_new_spec_connecting"), -1, false);
}

void World::RemoveSpectator(int clientId)
{
    int index = IsSpectating(clientId);
    if (index == -1) return;
    Spectator *spectator = m_spectators.GetData(index);

    char text[WORLD_ANNOUNCEMENT_SIZE];
    // The chat line is built before the spectator is deleted, since it reads the spectator's name.
    NamedPhrase("dialog_world_spec_left_game", spectator->m_name, text, sizeof(text));
    AddChatMessage(-1, ChatChannelPublic, text, -1, false);

    m_spectators.RemoveData(index);
    delete spectator;
}

int World::IsSpectating(int clientId)
{
    // Returns the list index, not a flag; -1 when the client is not spectating.
    for (int i = 0; i < m_spectators.Size(); ++i) {
        if (m_spectators.GetData(i)->m_clientId == clientId) return i;
    }
    return -1;
}

bool World::AmISpectating()
{
    return IsSpectating(GetClientSeam().GetClientId()) != -1;
}

Spectator *World::GetSpectator(int clientId)
{
    int index = IsSpectating(clientId);
    return index == -1 ? nullptr : m_spectators.GetData(index);
}

// --- alliances ----------------------------------------------------------------

Colour World::GetAllianceColour(int allianceId)
{
    static const unsigned char s_colours[WORLD_NUM_ALLIANCES][3] = {
        { 200, 50, 50 }, { 50, 200, 50 }, { 50, 50, 255 },
        { 200, 200, 50 }, { 255, 150, 0 }, { 0, 200, 200 }
    };
    // Ids out of range, including -1 from FindFreeAllianceId, take alliance 0's colour.
    if (allianceId < 0 || allianceId >= WORLD_NUM_ALLIANCES) allianceId = 0;
    const unsigned char *c = s_colours[allianceId];
    return Colour(c[0], c[1], c[2], 255);
}

const char *World::GetAllianceName(int allianceId)
{
    static const char *const s_phrases[WORLD_NUM_ALLIANCES] = {
        "dialog_alliance_0", "dialog_alliance_1", "dialog_alliance_2",
        "dialog_alliance_3", "dialog_alliance_4", "dialog_alliance_5"
    };
    // Ids out of range get the "unknown" phrase rather than an alliance name.
    if (allianceId < 0 || allianceId >= WORLD_NUM_ALLIANCES) return WORLD_PHRASE("unknown");
    return WORLD_PHRASE(s_phrases[allianceId]);
}

int World::CountAllianceMembers(int allianceId)
{
    int count = 0;
    for (int i = 0; i < m_teams.Size(); ++i) {
        if (m_teams.GetData(i)->m_allianceId == allianceId) ++count;
    }
    return count;
}

int World::FindFreeAllianceId()
{
    // The lowest free id wins, so a freed alliance is handed out again before higher ones.
    for (int alliance = 0; alliance < WORLD_NUM_ALLIANCES; ++alliance) {
        if (CountAllianceMembers(alliance) == 0) return alliance;
    }
    return -1;
}
