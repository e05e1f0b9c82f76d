/*
 * Keeps the servers the player has joined, newest first, as "ip:port" keys with their names. The
 * list is read from a comma-separated file in the user data folder the first time any public call
 * needs it. Each addition moves or inserts its entry at the front, trims the list to
 * GAME_HISTORY_MAX_SERVERS and writes the whole file again. The entries live in one static list
 * that is shared by every call.
 */
#include "app/game_history.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "filesys/text_reader.h"
#include "misc/debug_utils.h"
#include "misc/string_utils.h"
#include "misc/user_paths.h"

namespace {

// Load sets this even when the file is missing, so a missing file is not looked for again on every
// call.
bool s_loaded = false;

LList<GameHistoryEntry *> &Entries()
{
    static LList<GameHistoryEntry *> s_entries;
    return s_entries;
}

// Cut to the field and made safe to write back: a line end inside a name
// (which comes from the server) would start a line of its own in the file.
void SetField(char *field, const char *text)
{
    // The text is cut to GAME_HISTORY_FIELD_SIZE - 1 characters.
    snprintf(field, GAME_HISTORY_FIELD_SIZE, "%s", text ? text : "");
    for (char *c = field; *c; ++c) {
        if (*c == '\n' || *c == '\r') *c = ' ';
    }
    ReplacePercentSigns(field);
}

void MakeKey(char *key, const char *ip, int port)
{
    snprintf(key, GAME_HISTORY_FIELD_SIZE, "%s:%d", ip ? ip : "", port);
}

void EnsureLoaded()
{
    if (!s_loaded) GameHistory::Load();
}

} // namespace

GameHistoryEntry::GameHistoryEntry()
{
    memset(m_address, 0, sizeof(m_address));
    memset(m_name, 0, sizeof(m_name));
}

LList<GameHistoryEntry *> &GameHistoryList()
{
    EnsureLoaded();
    return Entries();
}

const char *GameHistory::FilePath()
{
    // The string is static so that the returned pointer stays valid after the call; each call
    // builds it again.
    static std::string s_path;
    s_path = UserDataDirectory() + "/" + GAME_HISTORY_FILE;
    return s_path.c_str();
}

void GameHistory::Load()
{
    s_loaded = true;
    Empty();

    TextFileReader reader(FilePath());
    if (!reader.IsOpen()) return;
    reader.SetSeparators("\n\r,");
    // Each line gives the address and then the name; a line without both is skipped.
    while (reader.ReadLine()) {
        const char *address = reader.NextToken();
        const char *name = address ? reader.NextToken() : nullptr;
        if (!name) continue;
        GameHistoryEntry *entry = new GameHistoryEntry();
        SetField(entry->m_address, address);
        SetField(entry->m_name, name);
        Entries().PutDataAtEnd(entry);
    }
}

void GameHistory::AddServer(const char *ip, int port, const char *serverName)
{
    EnsureLoaded();
    LList<GameHistoryEntry *> &entries = Entries();

    char key[GAME_HISTORY_FIELD_SIZE];
    MakeKey(key, ip, port);

    GameHistoryEntry *entry = nullptr;
    for (int i = 0; i < entries.Size(); ++i) {
        if (strcmp(entries.GetData(i)->m_address, key) == 0) {
            entry = entries.GetData(i);
            // A server already in the list moves to the front instead of appearing twice.
            if (i != 0) {
                entries.RemoveData(i);
                entries.PutDataAtStart(entry);
            }
            break;
        }
    }
    if (!entry) {
        entry = new GameHistoryEntry();
        SetField(entry->m_address, key);
        entries.PutDataAtStart(entry);
    }
    // The name is refreshed on every join, so a renamed server shows its newest name.
    SetField(entry->m_name, serverName);

    // Entries past the limit are the oldest, at the end of the list, and are deleted.
    while (entries.Size() > GAME_HISTORY_MAX_SERVERS) {
        GameHistoryEntry *oldest = entries.GetData(GAME_HISTORY_MAX_SERVERS);
        entries.RemoveData(GAME_HISTORY_MAX_SERVERS);
        delete oldest;
    }
    Save();
}

int GameHistory::FindServer(const char *ip, int port)
{
    LList<GameHistoryEntry *> &entries = GameHistoryList();
    char key[GAME_HISTORY_FIELD_SIZE];
    MakeKey(key, ip, port);
    for (int i = 0; i < entries.Size(); ++i) {
        if (strcmp(entries.GetData(i)->m_address, key) == 0) {
            // Gives a position counted from 1 and capped at GAME_HISTORY_MAX_SERVERS, so the
            // newest server gives 1, and 0 means the server is not in the list.
            return i + 1 < GAME_HISTORY_MAX_SERVERS ? i + 1 : GAME_HISTORY_MAX_SERVERS;
        }
    }
    return 0;
}

void GameHistory::Save()
{
    LList<GameHistoryEntry *> &entries = GameHistoryList();
    std::string folder = UserDataDirectory();
    if (!CreateDirectoryPath(folder)) return;

    std::string path = FilePath();
    // Writing to a temporary file and renaming it means a failed write leaves the previous file
    // whole; on failure the temporary file is removed.
    std::string temporary = path + ".tmp";
    FILE *file = fopen(temporary.c_str(), "wt");
    if (!file) return;
    bool written = true;
    for (int i = 0; i < entries.Size(); ++i) {
        const GameHistoryEntry *entry = entries.GetData(i);
        if (fprintf(file, "%s,%s\n", entry->m_address, entry->m_name) < 0) written = false;
    }
    if (fclose(file) != 0) written = false;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        LogWrite("Failed to write %s\n", path.c_str());
        remove(temporary.c_str());
    }
}

void GameHistory::Empty()
{
    Entries().EmptyAndDelete();
}

int GameHistory::NumServers()
{
    return GameHistoryList().Size();
}

const GameHistoryEntry *GameHistory::GetServer(int index)
{
    return GameHistoryList().GetData(index);
}
