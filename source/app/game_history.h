#ifndef _included_game_history_h
#define _included_game_history_h

// The last servers the player joined, newest first, kept in
// "game-history.txt" in the user's data folder. The server browser adds a
// server when the player joins it, shows the list on a tab of its own and
// filters the other tabs with it. The file is read on first use and written
// after every change.

#include "zorbin/llist.h"

#define GAME_HISTORY_FILE "game-history.txt"
#define GAME_HISTORY_MAX_SERVERS 10
#define GAME_HISTORY_FIELD_SIZE 256

class GameHistoryEntry
{
public:
    GameHistoryEntry();

    char m_address[GAME_HISTORY_FIELD_SIZE];   // "ip:port"
    char m_name[GAME_HISTORY_FIELD_SIZE];      // as the browser showed it
};

class GameHistory
{
public:
    // Reads the file in place of the list held; a file that does not open
    // leaves the list empty.
    static void Load();
    static void AddServer(const char *ip, int port, const char *serverName);
    // 1 for the most recent server, up to GAME_HISTORY_MAX_SERVERS; 0 when
    // the server is not in the list.
    static int FindServer(const char *ip, int port);
    // Replaces the file only once the new one is completely written.
    static void Save();
    static void Empty();

    static int NumServers();
    // The entry at index (0 is the most recent), null out of range.
    static const GameHistoryEntry *GetServer(int index);

    // "game-history.txt" in the user's data folder.
    static const char *FilePath();
};

// The list itself, read from the file on first use.
LList<GameHistoryEntry *> &GameHistoryList();

#endif
