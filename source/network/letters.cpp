/*
 * Reads, checks and filters the lock-step protocol's letters. Helpers turn disconnect codes into
 * log text, and turn a peer's version string into a float that is compared with the version each
 * feature needs. LetterInt and LetterString read optional items from a received Directory and
 * return false when an item is absent. LetterCommand and IsCommand build on LetterString to
 * recognise a letter by its name and command, and ReadSyncReport copies a sync report's values
 * into the caller's buffer. RemoveUnsupportedCommands uses the version tests to strip, from a
 * letter about to be sent, what an older peer cannot apply, then repeats on the older update
 * carried inside it.
 */
#include "network/letters.h"

#include <cstdlib>
#include <cstring>

#include "zorbin/directory.h"

// Codes without a case, such as 3 to 5, 9 and DISCONNECT_EXPIRED (10), all log as "unknown".
const char *DisconnectReasonText(int reason)
{
    switch (reason) {
    case DISCONNECT_CLIENT_LEFT: return "client left";
    case DISCONNECT_CLIENT_DROPPED: return "client dropped";
    case DISCONNECT_SERVER_SHUTDOWN: return "server shutdown";
    case DISCONNECT_INVALID_PASSWORD: return "invalid password";
    case DISCONNECT_GAME_FULL: return "game full";
    case DISCONNECT_KICKED: return "kicked";
    case DISCONNECT_KEPT_OUT: return "kept out";
    default: return "unknown";
    }
}

float VersionNumber(const char *version)
{
    // A null version gives 0, below every feature's threshold. A string with no leading number,
    // such as one starting with a letter, also gives 0, since strtod parses nothing.
    if (!version) return 0.0f;
    // strtod follows the C locale, which the program keeps.
    return (float)strtod(version, nullptr);
}

// Each capability is one single-precision comparison, so that "1.2" meets
// 1.2 exactly.
bool VersionSupportsMods(const char *version)
{
    return VersionNumber(version) >= 1.2f;
}

bool VersionSupportsWhiteBoard(const char *version)
{
    return VersionNumber(version) >= 1.3f;
}

bool VersionSupportsTeamScores(const char *version)
{
    // For example, "1.5" is below 1.51 and gets no team scores, while "1.51" and "1.6" do.
    return VersionNumber(version) >= 1.51f;
}

// On false *value is left untouched, so a default the caller stored there stands.
bool LetterInt(const Directory *letter, const char *key, int *value)
{
    if (!letter || !letter->HasData(key, DIRECTORY_TYPE_INT)) return false;
    *value = letter->GetDataInt(key);
    return true;
}

bool LetterString(const Directory *letter, const char *key, const char **value)
{
    if (!letter || !letter->HasData(key, DIRECTORY_TYPE_STRING)) return false;
    *value = letter->GetDataString(key);
    return true;
}

const char *LetterCommand(const Directory *letter)
{
    // A Directory with another name, or one without a string command, counts as no letter and
    // yields null.
    if (!letter || !letter->m_name || strcmp(letter->m_name, NET_KORVEX_MESSAGE) != 0) return nullptr;
    const char *command = nullptr;
    if (!LetterString(letter, NET_KORVEX_COMMAND, &command)) return nullptr;
    return command;
}

bool IsCommand(const Directory *letter, const char *code)
{
    const char *command = LetterCommand(letter);
    return command && strcmp(command, code) == 0;
}

int ReadSyncReport(const Directory *letter, int *firstId, unsigned char *values, int maxValues)
{
    // Both the int "z" and the char "v" must be present, and maxValues must be at least 1 because
    // values[0] is always written.
    if (!letter || maxValues < 1 || !LetterInt(letter, "z", firstId) || !letter->HasData("v", DIRECTORY_TYPE_CHAR)) {
        return 0;
    }
    values[0] = (unsigned char)letter->GetDataChar("v");
    int count = 1;
    if (letter->HasData(NET_KORVEX_SYNCVALUES, DIRECTORY_TYPE_VOID)) {
        int length = 0;
        const unsigned char *rest = (const unsigned char *)letter->GetDataVoid(NET_KORVEX_SYNCVALUES, &length);
        // The first slot is taken by "v", so at most maxValues - 1 bytes come from "zv". With
        // maxValues 256 and 300 bytes, 255 are copied and 256 is returned; with maxValues 1, only
        // "v" is read and 1 is returned.
        if (length > maxValues - 1) length = maxValues - 1;
        if (length > 0) memcpy(values + 1, rest, (size_t)length);
        count += length > 0 ? length : 0;
    }
    return count;
}

int CountSubLetters(const Directory *letter)
{
    return letter ? letter->m_subDirectories.NumUsed() : 0;
}

static bool IsNamed(const Directory *dir, const char *name)
{
    return dir->m_name && strcmp(dir->m_name, name) == 0;
}

void RemoveUnsupportedCommands(const char *peerVersion, Directory *letter)
{
    // A letter without a string command is left exactly as it is, and so is any older update
    // inside it.
    if (!letter || !letter->HasData(NET_KORVEX_COMMAND, DIRECTORY_TYPE_STRING)) return;
    const char *command = letter->GetDataString(NET_KORVEX_COMMAND);

    if (strcmp(command, NET_KORVEX_SET_MODPATH) == 0 && !VersionSupportsMods(peerVersion)) {
        // The peer gets an empty update in its place, with the same sequence
        // id, so that its sequence has no gap.
        letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_UPDATE);
        letter->RemoveData(NET_KORVEX_SET_MODPATH);
        for (int i = letter->m_subDirectories.Size() - 1; i >= 0; --i) {
            if (!letter->m_subDirectories.ValidIndex(i)) continue;
            Directory *sub = letter->m_subDirectories.GetData(i);
            if (IsNamed(sub, NET_KORVEX_PREVUPDATE)) continue;
            letter->m_subDirectories.RemoveData(i);
            delete sub;
        }
    } else {
        // For example, a peer at "1.25" has mods but neither feature, so both white board and team
        // score sub-commands go; a peer at "1.6" keeps both.
        const bool whiteBoard = VersionSupportsWhiteBoard(peerVersion);
        const bool teamScores = VersionSupportsTeamScores(peerVersion);
        for (int i = letter->m_subDirectories.Size() - 1; i >= 0; --i) {
            if (!letter->m_subDirectories.ValidIndex(i)) continue;
            Directory *sub = letter->m_subDirectories.GetData(i);
            const char *subCommand = nullptr;
            // Sub-letters without a string command are kept whatever the version.
            if (!LetterString(sub, NET_KORVEX_COMMAND, &subCommand)) continue;
            if ((!whiteBoard && strcmp(subCommand, NET_KORVEX_WHITEBOARD) == 0) ||
                (!teamScores && strcmp(subCommand, NET_KORVEX_TEAM_SCORE) == 0)) {
                letter->m_subDirectories.RemoveData(i);
                delete sub;
            }
        }
    }

    // The older update carried inside reaches the peer as a letter of its
    // own: it needs the same filter.
    for (int i = 0; i < letter->m_subDirectories.Size(); ++i) {
        if (!letter->m_subDirectories.ValidIndex(i)) continue;
        Directory *sub = letter->m_subDirectories.GetData(i);
        if (IsNamed(sub, NET_KORVEX_PREVUPDATE)) RemoveUnsupportedCommands(peerVersion, sub);
    }
}
