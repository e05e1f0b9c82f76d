/*
 * Reads the game's options from GAME_OPTIONS_FILE into a list of GameOption and tracks per-team
 * scores and nuke counts. Each option line holds a name, min, max, default and change kind; a
 * named-values option is followed by one line per name, and a text option by one line of text.
 * After loading, every current value is set from its default. Name lookups go through a small
 * cache keyed by the caller's name pointer, which is cleared whenever the list is read again or
 * changes size. Game modes reset the options to their defaults and apply presets, and
 * CanChangeOption says which options each mode locks.
 */
#include "app/game.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "app/game_option.h"
#include "filesys/file_system.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/string_utils.h"

// The join password never travels with the options (see SetServerPassword).
#define SERVER_PASSWORD_OPTION "ServerPassword"

Game::Game()
    : m_recalcTimer(0),
      m_victoryTimer(-1),
      m_remainingTime(-1),
      m_tenMinuteWarned(false),
      m_victoryTimerLocked(false),
      m_winner(-1),
      m_gameMode(-1),
      m_lastAlertLevel(5),
      m_survivorWeight(0),
      m_deathWeight(0),
      m_killWeight(0),
      m_nukeWeight(0),
      m_collateralWeight(0),
      m_optionLookupsCount(0)
{
    m_serverPassword[0] = '\0';
    // The slots must hold nulls before any lookup reads them; with the list still empty this also
    // sets the remembered count to 0.
    ForgetOptionLookups();

    TextReader *in = g_fileSystem ? g_fileSystem->OpenTextReader(GAME_OPTIONS_FILE) : nullptr;
    EngineAssert(in && in->IsOpen());
    LoadOptions(in);
    delete in;

    // All three arrays are zeroed here; ResetGameState later clears m_score and m_nukeCount but
    // never m_totalNukes.
    m_score.Initialise(GAME_MAX_TEAMS);
    m_nukeCount.Initialise(GAME_MAX_TEAMS);
    m_totalNukes.Initialise(GAME_MAX_TEAMS);
    for (int i = 0; i < GAME_MAX_TEAMS; ++i) {
        m_score[i] = 0;
        m_nukeCount[i] = 0;
        m_totalNukes[i] = 0;
    }
}

Game::~Game()
{
    m_options.EmptyAndDelete();
}

// A leading number of the token; no number reads as 0. The C locale is in
// force, so every peer reads the same values.
static float ReadOptionNumber(const char *token)
{
    return token ? strtof(token, nullptr) : 0.0f;
}

// Clamps a long to the int range, so on a 64-bit long "99999999999" gives 2147483647; a token with
// no number gives 0.
static int ReadOptionInt(const char *token)
{
    if (!token) return 0;
    long value = strtol(token, nullptr, 10);
    if (value > 2147483647L) return 2147483647;
    if (value < -2147483647L - 1) return -2147483647 - 1;
    return static_cast<int>(value);
}

// The rest of the line after its leading separators, without its line end.
static void ReadWholeLine(TextReader *in, char *out, size_t outSize)
{
    out[0] = '\0';
    const char *rest = in->RestOfLine();
    if (!rest) return;
    strncpy(out, rest, outSize - 1);
    out[outSize - 1] = '\0';
    size_t length = strlen(out);
    // The '\n' is removed before the '\r' because a "\r\n" ending has the '\n' last, so "Big
    // Map\r\n" becomes "Big Map".
    if (length > 0 && out[length - 1] == '\n') out[--length] = '\0';
    if (length > 0 && out[length - 1] == '\r') out[--length] = '\0';
}

void Game::LoadOptions(TextReader *in)
{
    ForgetOptionLookups();
    while (in->ReadLine()) {
        // Blank lines are skipped.
        if (!in->HasToken()) continue;

        char *tokens[5];
        int numTokens = 0;
        while (numTokens < 5 && (tokens[numTokens] = in->NextToken()) != nullptr) ++numTokens;
        if (numTokens < 5) {
            // tokens[0] is set here because HasToken was true for this line.
            LogWrite("Game option '%s' has fewer than five values, skipped\n", tokens[0]);
            continue;
        }

        GameOption *option = new GameOption();
        strncpy(option->m_name, tokens[0], GAME_OPTION_TEXT_SIZE - 1);
        option->m_name[GAME_OPTION_TEXT_SIZE - 1] = '\0';
        option->m_min = ReadOptionNumber(tokens[1]);
        option->m_max = ReadOptionNumber(tokens[2]);
        option->m_default = ReadOptionNumber(tokens[3]);
        option->m_change = ReadOptionInt(tokens[4]);

        if (option->m_change == GameOptionNamedValues) {
            // One name line is read per value from min to max, so min 0 and max 2 read three
            // lines; the loop stops early at the end of the file.
            int last = TruncateOptionFloat(option->m_max - option->m_min);
            for (int i = 0; i <= last && in->ReadLine(); ++i) {
                char name[GAME_OPTION_TEXT_SIZE];
                ReadWholeLine(in, name, sizeof(name));
                option->m_subOptions.PutDataAtEnd(CopyString(name));
            }
        } else if (option->m_change == GameOptionText) {
            if (in->ReadLine()) {
                ReadWholeLine(in, option->m_currentString, sizeof(option->m_currentString));
            }
        }

        // This check comes after the option's extra lines have been read, so those name or text
        // lines are not taken for options of their own.
        if (strcmp(option->m_name, SERVER_PASSWORD_OPTION) == 0) {
            LogWrite("Game option %s is the server's alone and is not read from %s\n",
                     SERVER_PASSWORD_OPTION, GAME_OPTIONS_FILE);
            delete option;
            continue;
        }
        // Options past the limit are dropped in file order, so the first GAME_MAX_OPTIONS are
        // kept.
        if (m_options.Size() >= GAME_MAX_OPTIONS) {
            LogWrite("Game option '%s' beyond the first %d options ignored\n",
                     option->m_name, GAME_MAX_OPTIONS);
            delete option;
            continue;
        }
        m_options.PutDataAtEnd(option);
    }

    // Every option loaded starts from its default, whatever current value it had.
    ResetOptions();
}

void Game::ResetOptions()
{
    for (int i = 0; i < m_options.Size(); ++i) {
        GameOption *option = m_options.GetData(i);
        option->m_currentValue = TruncateOptionFloat(option->m_default);
    }
}

bool Game::ReloadOptions()
{
    TextReader *in = g_fileSystem ? g_fileSystem->OpenTextReader(GAME_OPTIONS_FILE) : nullptr;
    if (!in || !in->IsOpen()) {
        delete in;
        LogWrite("Game options not reloaded: %s not found\n", GAME_OPTIONS_FILE);
        return false;
    }
    // The old options are deleted only after the file has opened, so a failed reload leaves them
    // in place.
    m_options.EmptyAndDelete();
    // The slots still point at the deleted options and must be cleared before any lookup.
    ForgetOptionLookups();
    LoadOptions(in);
    delete in;
    return true;
}

void Game::ForgetOptionLookups()
{
    for (int i = 0; i < OPTION_LOOKUP_SLOTS; ++i) {
        m_optionLookups[i].m_name = nullptr;
        m_optionLookups[i].m_option = nullptr;
        m_optionLookups[i].m_index = -1;
    }
    // Records the list size so that GetOptionIndex can tell when options were added or removed
    // since.
    m_optionLookupsCount = m_options.Size();
}

GameOption *Game::GetOption(const char *name)
{
    int index = GetOptionIndex(name);
    if (index == -1) return nullptr;
    // GetOptionIndex has just filled or confirmed the slot of this name.
    const OptionLookup &slot = m_optionLookups[(reinterpret_cast<uintptr_t>(name) >> 3) % OPTION_LOOKUP_SLOTS];
    // When the slot confirms the name, its stored pointer saves walking the list again with
    // GetData.
    if (slot.m_name == name && slot.m_index == index) return slot.m_option;
    return m_options.GetData(index);
}

int Game::GetOptionIndex(const char *name)
{
    if (!name) return -1;
    // Options added or removed behind our back make every slot suspect.
    if (m_optionLookupsCount != m_options.Size()) ForgetOptionLookups();

    // The slot is picked from the pointer's address shifted by 3 bits, modulo 64: an address of
    // 0x1000 gives 512, which is slot 0.
    OptionLookup &slot = m_optionLookups[(reinterpret_cast<uintptr_t>(name) >> 3) % OPTION_LOOKUP_SLOTS];
    // A hit needs both the same pointer and the same text, because a caller's buffer may hold
    // another name now; m_option is only read once m_name matches, and a slot's m_name is set only
    // together with m_option.
    if (slot.m_name == name && strcmp(slot.m_option->m_name, name) == 0) return slot.m_index;

    int index = 0;
    for (LListNode<GameOption *> *node = m_options.m_head; node; node = node->m_next, ++index) {
        if (strcmp(node->m_data->m_name, name) == 0) {
            // A found name takes over the slot, replacing any other name that mapped to the same
            // slot.
            slot.m_name = name;
            slot.m_option = node->m_data;
            slot.m_index = index;
            return index;
        }
    }
    // An unknown name leaves its slot unchanged.
    return -1;
}

int Game::GetOptionValue(const char *name)
{
    GameOption *option = GetOption(name);
    // Gives -1 when no option has that name.
    return option ? option->m_currentValue : -1;
}

void Game::SetOptionValue(const char *name, int value)
{
    GameOption *option = GetOption(name);
    if (option) option->m_currentValue = value;
}

void Game::SetGameMode(int mode)
{
    // These five options keep their current values across a mode change; all others go back to
    // their defaults.
    static const char *const s_keptOptions[] = {
        "GameMode", "ServerName", "ScoreMode", "MaxTeams", "MaxSpectators"
    };
    for (int i = 0; i < m_options.Size(); ++i) {
        GameOption *option = m_options.GetData(i);
        bool kept = false;
        for (const char *name : s_keptOptions) {
            if (strcmp(option->m_name, name) == 0) kept = true;
        }
        if (!kept) option->m_currentValue = TruncateOptionFloat(option->m_default);
    }

    m_gameMode = mode;

    // Modes 1 to 5 apply a preset over the defaults; any other mode leaves just the defaults. The
    // GameMode option's own value is not set here.
    switch (mode) {
    case 1:
        SetOptionValue("GameSpeed", 1);
        SetOptionValue("SlowestSpeed", 1);
        SetOptionValue("MaxGameRealTime", 360);
        SetOptionValue("VictoryTimer", 60);
        break;
    case 2:
        SetOptionValue("GameSpeed", 4);
        SetOptionValue("MaxGameRealTime", 15);
        SetOptionValue("SlowestSpeed", 4);
        break;
    case 3:
        SetOptionValue("PermitDefection", 1);
        SetOptionValue("RadarSharing", 1);
        SetOptionValue("ScoreMode", 1);
        break;
    case 4:
        SetOptionValue("WorldScale", 200);
        SetOptionValue("CitiesPerTerritory", 40);
        break;
    case 5:
        SetOptionValue("MaxSpectators", 10);
        SetOptionValue("SpectatorChatChannel", 0);
        SetOptionValue("RandomTerritories", 1);
        break;
    default:
        break;
    }
}

// Names are compared without regard to case.
static bool NameIsOneOf(const char *name, const char *const *names, int count)
{
    for (int i = 0; i < count; ++i) {
        if (strcasecmp(name, names[i]) == 0) return true;
    }
    return false;
}

bool Game::CanChangeOption(int index)
{
    if (!m_options.ValidIndex(index)) return false;
    const char *name = m_options.GetData(index)->m_name;
    int mode = GetOptionValue("GameMode");

    // TeamSwitching can be changed only in mode 6.
    if (strcasecmp(name, "TeamSwitching") == 0) return mode == 6;

    static const char *const s_mode0[] = { "GameSpeed", "RadarSharing", "VariableUnitCounts", "WorldScale" };
    static const char *const s_mode1[] = { "GameSpeed", "SlowestSpeed", "MaxGameRealTime", "VictoryTimer" };
    static const char *const s_mode2[] = { "GameSpeed", "MaxGameRealTime", "SlowestSpeed" };
    static const char *const s_mode3[] = { "PermitDefection", "RadarSharing", "ScoreMode" };
    static const char *const s_mode4[] = { "WorldScale", "CitiesPerTerritory" };
    static const char *const s_mode5Free[] = { "GameMode", "TerritoriesPerTeam", "ServerName" };

    // In modes 0 to 4 the listed options are locked and all others are free; mode 5 is the
    // reverse, with only its three listed options free. In mode 2, for example, GameSpeed is
    // locked and WorldScale can be changed; modes outside 0 to 6 lock nothing.
    switch (mode) {
    case 0: return !NameIsOneOf(name, s_mode0, 4);
    case 1: return !NameIsOneOf(name, s_mode1, 4);
    case 2: return !NameIsOneOf(name, s_mode2, 3);
    case 3: return !NameIsOneOf(name, s_mode3, 3);
    case 4: return !NameIsOneOf(name, s_mode4, 2);
    case 5: return NameIsOneOf(name, s_mode5Free, 3);
    default: return true;
    }
}

const char *Game::TranslateOption(const char *text)
{
    if (!text) return text;
    char id[GAME_OPTION_TEXT_SIZE];
    // The id is cut to GAME_OPTION_TEXT_SIZE - 1 characters, and spaces become underscores, so
    // "Game Speed" is looked up as "gameoption_Game_Speed".
    snprintf(id, sizeof(id), "gameoption_%s", text);
    for (char *c = id; *c; ++c) {
        if (*c == ' ') *c = '_';
    }
    if (g_languageTable &&
        (g_languageTable->DoesPhraseExist(id) || g_languageTable->DoesTranslationExist(id))) {
        return g_languageTable->LookupPhrase(__FILE__, __LINE__, id);
    }
    // Without a phrase or a translation, the text given is returned unchanged.
    return text;
}

// Clears only the progress of a game; the options and the total nuke counts stay as they are.
void Game::ResetGameState()
{
    m_tenMinuteWarned = false;
    m_victoryTimerLocked = false;
    m_winner = -1;
    m_victoryTimer = Fixed(-1);
    for (int i = 0; i < GAME_MAX_TEAMS; ++i) {
        m_score[i] = 0;
        m_nukeCount[i] = 0;
    }
}

void Game::ApplyOptionValue(int index, int value)
{
    if (!m_options.ValidIndex(index)) return;
    GameOption *option = m_options.GetData(index);
    option->m_currentValue = option->ClampValue(value);
    // Changing GameMode through the command runs SetGameMode with the clamped value, which sets
    // every option outside the kept five back to its default.
    if (strcmp(option->m_name, "GameMode") == 0) SetGameMode(option->m_currentValue);
}

void Game::ApplyOptionText(int index, const char *text)
{
    if (!m_options.ValidIndex(index)) return;
    GameOption *option = m_options.GetData(index);
    strncpy(option->m_currentString, text ? text : "", GAME_OPTION_TEXT_SIZE - 1);
    option->m_currentString[GAME_OPTION_TEXT_SIZE - 1] = '\0';
    if (strcmp(option->m_name, "GameMode") == 0) SetGameMode(option->m_currentValue);
}

void Game::SetServerPassword(const char *password)
{
    // A null password becomes empty, and a longer one is cut to 255 characters.
    strncpy(m_serverPassword, password ? password : "", sizeof(m_serverPassword) - 1);
    m_serverPassword[sizeof(m_serverPassword) - 1] = '\0';
}
