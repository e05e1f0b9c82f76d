#include "network/client_to_server.h"

#include <cstdio>
#include <cstring>

#include "app/game.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "network/letters.h"
#include "world/fleet.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "zorbin/directory.h"

// Every client runs this on the same updates in the same order, so every
// decision below may depend only on the letters and the world, never on
// which peer runs it (the one exception is saving the player's own name).

namespace {

// Char items travel as one byte; ids such as the "no fleet" 255 only mean
// what they say when the byte is read unsigned.
bool LetterChar(const Directory *letter, const char *key, int *value)
{
    if (!letter->HasData(key, DIRECTORY_TYPE_CHAR)) return false;
    *value = (unsigned char)letter->GetDataChar(key);
    return true;
}

bool LetterFixed(const Directory *letter, const char *key, Fixed *value)
{
    return letter->HasData(key, DIRECTORY_TYPE_FIXED) && letter->GetDataFixed(key, value);
}

bool Is(const char *command, const char *code)
{
    return strcmp(command, code) == 0;
}

// A name from the network is shown in chat and windows and may be written
// to the preferences file: control characters go.
void StripControlCharacters(char *text)
{
    char *out = text;
    for (const char *in = text; *in; ++in) {
        const unsigned char c = (unsigned char)*in;
        if (c < 0x20 || c == 0x7f) continue;
        *out++ = *in;
    }
    *out = '\0';
}

// Names are cut to the field they go into.
void CopyCut(char *to, size_t size, const char *from)
{
    if (!from) from = "";
    const size_t length = strnlen(from, size - 1);
    memcpy(to, from, length);
    to[length] = '\0';
}

const char *EnglishPhrase(const char *id)
{
    return g_languageTable ? g_languageTable->LookupBasePhrase(id) : id;
}

// The player's own name goes into the preferences, in English when it is
// the translated default, so that another language shows its own default.
void StorePlayerName(const char *name)
{
    if (!g_preferences) return;
    const char *stored = name;
    if (strcmp(name, WORLD_PHRASE("gameoption_PlayerName")) == 0) stored = EnglishPhrase("gameoption_PlayerName");
    g_preferences->SetString("PlayerName", stored);
    g_preferences->Save();
}

void ClearReadyFlags(World *world)
{
    for (int i = 0; i < world->m_teams.Size(); ++i) world->m_teams.GetData(i)->m_readyToStart = false;
}

// In the lobby a lower cap on territories binds every team at once: each
// gives back its last picks beyond it, on every peer in the same update.
// The world takes a territory back only at its holder's request, and the
// host who lowered the cap does not hold the other players' teams.
void GiveBackTerritoriesOverCap(World *world)
{
    if (GetAppSeam().IsGameRunning()) return;
    const int cap = CurrentOptionValue("TerritoriesPerTeam");
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        while (team->m_territories.Size() > (cap > 0 ? cap : 0)) {
            team->RemoveTerritory(team->m_territories.GetData(team->m_territories.Size() - 1));
        }
    }
}

// The game commands an update may carry; anything else is skipped alone.
const char *const KNOWN_COMMANDS[] = {
    NET_KORVEX_TOGGLE_READY, NET_KORVEX_REQUEST_ALLIANCE, NET_KORVEX_REQUEST_TERRITORY,
    NET_KORVEX_REQUEST_FLEET, NET_KORVEX_STATE_CHANGE,   NET_KORVEX_ACTION,
    NET_KORVEX_PLACEMENT,     NET_KORVEX_SPECIAL_ACTION, NET_KORVEX_SET_WAYPOINT,
    NET_KORVEX_CLEAR_QUEUE,   NET_KORVEX_FLEET_MOVE,     NET_KORVEX_OPTION_CHANGE,
    NET_KORVEX_GAME_SPEED,    NET_KORVEX_TEAM_NAME,      NET_KORVEX_AGGRESSION,
    NET_KORVEX_CHAT,          NET_KORVEX_START_VOTE,     NET_KORVEX_CAST_VOTE,
    NET_KORVEX_CEASE_FIRE,    NET_KORVEX_SHARE_RADAR,    NET_KORVEX_REMOVE_AI,
    NET_KORVEX_CLEAR_LAST_ACTION, NET_KORVEX_WHITEBOARD, NET_KORVEX_TEAM_SCORE,
};

bool IsKnownCommand(const char *code)
{
    for (const char *known : KNOWN_COMMANDS) {
        if (Is(code, known)) return true;
    }
    return false;
}

void SkipCommand(const char *command, const char *why)
{
    LogWrite("ClientToServer skipped '%s': %s\n", command, why);
}

}  // namespace

// The name change "cq": the sender's own team or spectator record takes
// the name, with a notice in the public chat.
static void ApplyTeamName(World *world, int id, const char *receivedName, bool spectator, bool ownRequest)
{
    char name[SPECTATOR_NAME_SIZE];
    CopyCut(name, sizeof(name), receivedName);
    StripControlCharacters(name);
    if (!Team::IsValidName(name)) {
        if (spectator) {
            CopyCut(name, sizeof(name), WORLD_PHRASE("dialog_c2s_default_name_spectator"));
        } else {
            CopyCut(name, sizeof(name), WORLD_PHRASE("dialog_c2s_default_name_player"));
            ReplaceWorldFlagNumber(__FILE__, __LINE__, 'T', id, name, sizeof(name));
        }
    }

    char notice[SPECTATOR_NAME_SIZE * 3];
    if (spectator) {
        Spectator *record = world->GetSpectator(id);
        if (record) {
            if (strcmp(record->m_name, name) != 0) {
                char oldName[SPECTATOR_NAME_SIZE];
                CopyCut(oldName, sizeof(oldName), record->m_name);
                CopyCut(record->m_name, sizeof(record->m_name), name);
                CopyCut(notice, sizeof(notice), WORLD_PHRASE("dialog_c2s_team_renamed"));
                ReplaceWorldFlagString(__FILE__, __LINE__, 'T', oldName, notice, sizeof(notice));
                ReplaceWorldFlagString(__FILE__, __LINE__, 'N', record->m_name, notice, sizeof(notice));
                world->AddChatMessage(-1, 100, notice, -1, false);
            }
        }
        if (ownRequest) StorePlayerName(name);
        return;
    }

    Team *team = world->GetTeam(id);
    if (!team) return;
    char newName[TEAM_NAME_SIZE];
    CopyCut(newName, sizeof(newName), name);
    // A first name that equals the default the team was made with still
    // announces the player: until then the others show it as joining.
    if (strcmp(team->m_name, newName) == 0 && team->m_nameSet) return;

    if (team->m_nameSet) {
        CopyCut(notice, sizeof(notice), WORLD_PHRASE("dialog_c2s_team_renamed"));
        ReplaceWorldFlagString(__FILE__, __LINE__, 'T', team->GetTeamName(), notice, sizeof(notice));
        ReplaceWorldFlagString(__FILE__, __LINE__, 'N', newName, notice, sizeof(notice));
    } else {
        CopyCut(notice, sizeof(notice), WORLD_PHRASE("dialog_c2s_team_joined_game"));
        ReplaceWorldFlagString(__FILE__, __LINE__, 'T', newName, notice, sizeof(notice));
        team->m_nameSet = true;
    }
    world->AddChatMessage(team->m_teamId, 100, notice, -1, false);
    team->SetTeamName(newName);
    if (ownRequest && team->m_teamId == world->m_myTeamId) StorePlayerName(team->m_name);
}

// The deterministic check that every client makes before it applies a
// command: the server names the sender, and a command speaks only for the
// sender's own teams and units; options and team slots are the host's.
// Gives false (and logs) for a command that must not be applied.
static bool IsSenderAllowed(World *world, const Directory *command, const char *code, int sender,
                            int hostClientId)
{
    if (sender < 0) return false;

    if (Is(code, NET_KORVEX_OPTION_CHANGE) || Is(code, NET_KORVEX_REMOVE_AI)) {
        return hostClientId >= 0 && sender == hostClientId;
    }
    // Votes make their own test through the voting system.
    if (Is(code, NET_KORVEX_START_VOTE) || Is(code, NET_KORVEX_CAST_VOTE) || Is(code, NET_KORVEX_TEAM_SCORE)) {
        return true;
    }

    int objectId = -1;
    if (Is(code, NET_KORVEX_STATE_CHANGE) || Is(code, NET_KORVEX_ACTION) || Is(code, NET_KORVEX_SPECIAL_ACTION) ||
        Is(code, NET_KORVEX_SET_WAYPOINT) || Is(code, NET_KORVEX_CLEAR_QUEUE) ||
        Is(code, NET_KORVEX_CLEAR_LAST_ACTION)) {
        return LetterInt(command, "dd", &objectId) && world->ClientOwnsObject(sender, objectId);
    }

    int id = -1;
    if (!LetterChar(command, "db", &id)) return false;
    int spectatorFlag = 0;
    const bool spectator = LetterInt(command, "du", &spectatorFlag) && spectatorFlag == 1;
    if (spectator && (Is(code, NET_KORVEX_CHAT) || Is(code, NET_KORVEX_TEAM_NAME))) {
        // A spectator speaks and names itself by its client id.
        return id == sender && world->IsSpectating(sender) != -1;
    }
    return world->ClientOwnsTeam(sender, id);
}

void ClientToServer::ProcessServerUpdates(Directory *update)
{
    const char *updateCode = LetterCommand(update);
    if (!updateCode) {
        LogWrite("ClientToServer received bogus message, discarded (8)\n");
        return;
    }
    if (!Is(updateCode, NET_KORVEX_UPDATE)) {
        LogWrite("ClientToServer received bogus message, discarded (9)\n");
        return;
    }

    if (CountSubLetters(update) == 0) {
        int run = 0;
        if (LetterInt(update, NET_KORVEX_NUMEMPTYUPDATES, &run)) {
            int sequenceId = -1;
            // The rest of the run is the next update: one tick per id, one
            // pass each, without the server sending every empty letter.
            if (run >= 2 && LetterInt(update, NET_KORVEX_SEQID, &sequenceId) && sequenceId >= 0 &&
                sequenceId < 0x7fffffff) {
                Directory *rest = new Directory(*update);
                rest->CreateData(NET_KORVEX_NUMEMPTYUPDATES, run - 1);
                rest->CreateData(NET_KORVEX_SEQID, sequenceId + 1);
                PutLetterAtHead(rest);
            }
        }
        return;
    }

    World *world = GetAppSeam().GetWorld();
    if (!world) {
        LogWrite("ClientToServer has no world for update\n");
        return;
    }
    Game *game = GetAppSeam().GetGame();

    // Sub-letters in slot order: the order the server took them, the same
    // on every peer.
    for (int i = 0; i < update->m_subDirectories.Size(); ++i) {
        if (!update->m_subDirectories.ValidIndex(i)) continue;
        const Directory *command = update->m_subDirectories.GetData(i);
        const char *code = LetterCommand(command);
        if (!code) {
            LogWrite("ClientToServer skipped a malformed command in an update\n");
            continue;
        }

        if (!IsKnownCommand(code)) {
            LogWrite("ClientToServer received bogus message, discarded (11)\n");
            continue;
        }

        int sender = -1;
        LetterInt(command, NET_KORVEX_SENDERID, &sender);
        if (!IsSenderAllowed(world, command, code, sender, m_hostClientId)) {
            SkipCommand(code, "not the sender's to give");
            continue;
        }

        int teamId = -1, objectId = -1, targetId = -1, value = -1, other = -1, extra = -1;
        Fixed longitude, latitude, longitude2, latitude2;

        if (Is(code, NET_KORVEX_TOGGLE_READY)) {
            if (!LetterChar(command, "db", &teamId) || !LetterChar(command, "dw", &value)) {
                SkipCommand(code, "missing items");
                continue;
            }
            // The attract game's timer is drawn here, on every peer at the
            // same place in the shared stream, so that recordings agree.
            int attractTimer = 0;
            if (LetterInt(command, NET_KORVEX_ATTRACTTIMER, &attractTimer) && attractTimer == 1) {
                world->DrawAttractAssaultTimer(teamId);
            }
            Team *team = world->GetTeam(teamId);
            if (team) {
                team->m_readyToStart = !team->m_readyToStart;
                team->m_randSeed = value;
            }
            GetAppSeam().StoreServerName();
        } else if (Is(code, NET_KORVEX_PLACEMENT)) {
            if (!LetterChar(command, "db", &teamId) || !LetterChar(command, "dl", &value) ||
                !LetterFixed(command, "dj", &longitude) || !LetterFixed(command, "dk", &latitude) ||
                !LetterChar(command, "de", &other)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->ObjectPlacement(teamId, value, longitude, latitude, other);
        } else if (Is(code, NET_KORVEX_STATE_CHANGE)) {
            if (!LetterInt(command, "dd", &objectId) || !LetterChar(command, "dh", &value)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->ObjectStateChange(objectId, value);
        } else if (Is(code, NET_KORVEX_ACTION)) {
            if (!LetterInt(command, "dd", &objectId) || !LetterInt(command, "di", &targetId) ||
                !LetterFixed(command, "dj", &longitude) || !LetterFixed(command, "dk", &latitude)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->ObjectAction(objectId, targetId, longitude, latitude, true);
        } else if (Is(code, NET_KORVEX_SPECIAL_ACTION)) {
            if (!LetterInt(command, "dd", &objectId) || !LetterInt(command, "di", &targetId) ||
                !LetterChar(command, "dm", &value)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->ObjectSpecialAction(objectId, targetId, value);
        } else if (Is(code, NET_KORVEX_CLEAR_QUEUE)) {
            if (!LetterInt(command, "dd", &objectId)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->ObjectClearActionQueue(objectId);
        } else if (Is(code, NET_KORVEX_CLEAR_LAST_ACTION)) {
            if (!LetterInt(command, "dd", &objectId)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->ObjectClearLastAction(objectId);
        } else if (Is(code, NET_KORVEX_SET_WAYPOINT)) {
            if (!LetterInt(command, "dd", &objectId) || !LetterFixed(command, "dj", &longitude) ||
                !LetterFixed(command, "dk", &latitude)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->ObjectSetWaypoint(objectId, longitude, latitude);
        } else if (Is(code, NET_KORVEX_FLEET_MOVE)) {
            if (!LetterChar(command, "db", &teamId) || !LetterInt(command, "de", &value) ||
                !LetterFixed(command, "dj", &longitude) || !LetterFixed(command, "dk", &latitude)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->FleetSetWaypoint(teamId, value, longitude, latitude);
        } else if (Is(code, NET_KORVEX_CEASE_FIRE) || Is(code, NET_KORVEX_SHARE_RADAR)) {
            if (!LetterChar(command, "db", &teamId) || !LetterChar(command, "dp", &other)) {
                SkipCommand(code, "missing items");
                continue;
            }
            if (Is(code, NET_KORVEX_CEASE_FIRE)) {
                world->ToggleCeaseFire(teamId, other);
            } else {
                world->ToggleShareRadar(teamId, other);
            }
        } else if (Is(code, NET_KORVEX_REMOVE_AI)) {
            if (!LetterChar(command, "db", &teamId)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->RemoveAITeam(teamId);
        } else if (Is(code, NET_KORVEX_WHITEBOARD)) {
            if (!LetterChar(command, "db", &teamId) || !LetterChar(command, "dm", &value) ||
                !LetterInt(command, "dd", &other) || !LetterFixed(command, "dj", &longitude) ||
                !LetterFixed(command, "dk", &latitude) || !LetterFixed(command, "dx", &longitude2) ||
                !LetterFixed(command, "dy", &latitude2)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->WhiteBoardAction(teamId, value, other, longitude, latitude, longitude2, latitude2);
        } else if (Is(code, NET_KORVEX_REQUEST_TERRITORY)) {
            if (!LetterChar(command, "db", &teamId) || !LetterChar(command, "df", &value) ||
                !LetterInt(command, "do", &other)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->AssignTerritory(value, teamId, other);
            if (Team *team = world->GetTeam(teamId)) team->m_readyToStart = false;
        } else if (Is(code, NET_KORVEX_REQUEST_ALLIANCE)) {
            if (!LetterChar(command, "db", &teamId) || !LetterChar(command, "dc", &value)) {
                SkipCommand(code, "missing items");
                continue;
            }
            world->SetAlliance(teamId, value);
            if (Team *team = world->GetTeam(teamId)) team->m_readyToStart = false;
        } else if (Is(code, NET_KORVEX_REQUEST_FLEET)) {
            Team *team = LetterChar(command, "db", &teamId) ? world->GetTeam(teamId) : nullptr;
            if (!team) {
                SkipCommand(code, "no such team");
                continue;
            }
            if (!team->CreateFleet()) SkipCommand(code, "the team holds all the fleets it may");
        } else if (Is(code, NET_KORVEX_AGGRESSION)) {
            Team *team = LetterChar(command, "db", &teamId) ? world->GetTeam(teamId) : nullptr;
            if (!team || !LetterChar(command, "do", &value)) {
                SkipCommand(code, "no such team");
                continue;
            }
            team->SetAggression(value);
        } else if (Is(code, NET_KORVEX_GAME_SPEED)) {
            if (!LetterChar(command, "db", &teamId) || !LetterChar(command, "do", &value)) {
                SkipCommand(code, "missing items");
                continue;
            }
            // The team refuses speeds the game does not have.
            if (Team *team = world->GetTeam(teamId)) team->SetDesiredGameSpeed(value);
        } else if (Is(code, NET_KORVEX_OPTION_CHANGE)) {
            if (!game || !LetterChar(command, "dn", &value) || !game->m_options.ValidIndex(value)) {
                SkipCommand(code, "no such option");
                continue;
            }
            const char *text = nullptr;
            if (LetterInt(command, "do", &other)) {
                game->ApplyOptionValue(value, other);
            } else if (LetterString(command, "do", &text)) {
                game->ApplyOptionText(value, text);
            } else {
                SkipCommand(code, "missing items");
                continue;
            }
            ClearReadyFlags(world);
            GiveBackTerritoriesOverCap(world);
        } else if (Is(code, NET_KORVEX_CHAT)) {
            const char *text = nullptr;
            if (!LetterChar(command, "db", &teamId) || !LetterChar(command, "dq", &value) ||
                !LetterString(command, "dr", &text) || !LetterInt(command, "dv", &extra)) {
                SkipCommand(code, "missing items");
                continue;
            }
            int spectatorFlag = 0;
            const bool spectator = LetterInt(command, "du", &spectatorFlag) && spectatorFlag == 1;
            if (IsOfThisConnection(update)) ReceiveChatMessage(teamId, extra);
            world->AddChatMessage(teamId, value, text, extra, spectator);
        } else if (Is(code, NET_KORVEX_START_VOTE) || Is(code, NET_KORVEX_CAST_VOTE)) {
            if (!LetterChar(command, "db", &teamId) || !LetterChar(command, "ds", &value) ||
                !LetterChar(command, "dt", &other)) {
                SkipCommand(code, "missing items");
                continue;
            }
            const bool accepted = Is(code, NET_KORVEX_START_VOTE)
                                      ? world->m_votingSystem.RegisterClientVote(sender, teamId, value, other)
                                      : world->m_votingSystem.CastClientVote(sender, teamId, value, other);
            if (!accepted) SkipCommand(code, "not the sender's to give");
        } else if (Is(code, NET_KORVEX_TEAM_NAME)) {
            const char *name = nullptr;
            if (!LetterChar(command, "db", &teamId) || !LetterString(command, "do", &name)) {
                SkipCommand(code, "missing items");
                continue;
            }
            int spectatorFlag = 0;
            const bool spectator = LetterInt(command, "du", &spectatorFlag) && spectatorFlag == 1;
            ApplyTeamName(world, teamId, name, spectator, m_clientId >= 0 && sender == m_clientId);
        }
        // "c2" is accepted and ignored: every peer keeps its own scores.
    }
}
