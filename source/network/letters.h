#ifndef _included_letters_h
#define _included_letters_h

// The wire form of the lock-step protocol: every letter between a client
// and the server is one Directory named NET_KORVEX_MESSAGE in one datagram,
// its kind in the string NET_KORVEX_COMMAND. This header names the letters,
// their keys, the disconnect reasons and the version rules that let older
// peers take part.

class Directory;

// --- letters and the keys every letter may carry ---------------------------
#define NET_KORVEX_MESSAGE          "d"
#define NET_KORVEX_COMMAND          "c"
#define NET_KORVEX_SEQID            "i"        // int: sequence id, -1 out of band
#define NET_KORVEX_LASTSEQID        "l"        // int: acknowledgement / server's next id
#define NET_KORVEX_FROMIP           "FromIP"   // added by the server's receive thread
#define NET_KORVEX_FROMPORT         "FromPort"
#define NET_KORVEX_PREVUPDATE       "si"       // sub-letter: an older update, for redundancy
#define NET_KORVEX_NUMEMPTYUPDATES  "sj"       // int: run of empty updates
#define NET_KORVEX_MATCHMAKER       "match"    // name of a matchmaker message

// Keys of this build's own safety measures (older peers ignore them).
#define NET_KORVEX_COMMANDID        "dz"       // int: the sender's id of a game command
#define NET_KORVEX_SENDERID         "sd"       // int: stamped by the server on every copied command
#define NET_KORVEX_REJOINTOKEN      "tk"       // string: issued in "sd", shown again in "ca"
#define NET_KORVEX_HOSTKEY          "hk"       // string: the host's own client proves it in "ca"
#define NET_KORVEX_JOINKEY          "jk"       // string in "ca": drawn afresh by every join, the same in its repeats
#define NET_KORVEX_HOSTING          "hs"       // int 1 in "sb": the admitted client hosts
#define NET_KORVEX_ADMITTEDAT       "ia"       // int in "sd": sequence id of this connection's "sb"
#define NET_KORVEX_WAITSECONDS      "sw"       // int in "sa" with reason 11: seconds until it may join
#define NET_KORVEX_SYNCVALUES       "zv"       // bytes in "s": the sync values of the ids after "z"

// Key of this build's attract game: int 1 in "cc" draws the computer team's
// attack timer as the attract game has it (World::DrawAttractAssaultTimer).
#define NET_KORVEX_ATTRACTTIMER     "ta"

// --- client to server: control letters -------------------------------------
#define NET_KORVEX_CLIENT_JOIN       "ca"   // "di" version, "sp" platform, "dt" password
#define NET_KORVEX_CLIENT_LEAVE      "cb"
#define NET_KORVEX_CLIENT_RESYNC     "cres"
#define NET_KORVEX_SYNC              "s"    // "z" sequence id, "v" char sync value ("zv" the next ones)
// A catching-up client applies thousands of updates a second: one sync
// report carries the values of up to this many consecutive ids, so that
// its letters stay few whatever its pace.
#define NET_KORVEX_SYNC_VALUES_PER_LETTER 256
#define NET_KORVEX_REQUEST_TEAM      "cd"   // "dg" team type
#define NET_KORVEX_REQUEST_SPECTATE  "cz"

// --- client to server: game commands, copied into updates ------------------
// The longest chat line, with its NUL, as the chat window's field takes it.
#define NET_KORVEX_CHAT_TEXT_SIZE    129
// The "dv" of a chat line that a returning player's earlier connection sent
// and the server carried over to the new one. Every connection numbers its
// lines from 0 up and -1 marks the world's own, so such a line never passes
// for one of the new connection's lines come back.
#define NET_KORVEX_CARRIED_CHAT_ID   -2

#define NET_KORVEX_TOGGLE_READY      "cc"
#define NET_KORVEX_REQUEST_ALLIANCE  "ce"
#define NET_KORVEX_REQUEST_TERRITORY "cf"
#define NET_KORVEX_REQUEST_FLEET     "cg"
#define NET_KORVEX_STATE_CHANGE      "ch"
#define NET_KORVEX_ACTION            "ci"
#define NET_KORVEX_PLACEMENT         "cj"
#define NET_KORVEX_SPECIAL_ACTION    "ck"
#define NET_KORVEX_SET_WAYPOINT      "cl"
#define NET_KORVEX_CLEAR_QUEUE       "cm"
#define NET_KORVEX_FLEET_MOVE        "cn"
#define NET_KORVEX_OPTION_CHANGE     "co"
#define NET_KORVEX_GAME_SPEED        "cp"
#define NET_KORVEX_TEAM_NAME         "cq"
#define NET_KORVEX_AGGRESSION        "cr"
#define NET_KORVEX_CHAT              "cs"
#define NET_KORVEX_START_VOTE        "ct"
#define NET_KORVEX_CAST_VOTE         "cu"
#define NET_KORVEX_CEASE_FIRE        "cv"
#define NET_KORVEX_SHARE_RADAR       "cw"
#define NET_KORVEX_REMOVE_AI         "cx"
#define NET_KORVEX_CLEAR_LAST_ACTION "cy"
#define NET_KORVEX_WHITEBOARD        "c1"
#define NET_KORVEX_TEAM_SCORE        "c2"

// --- server to client ------------------------------------------------------
#define NET_KORVEX_UPDATE            "sh"
#define NET_KORVEX_CLIENT_HELLO      "sb"   // "sd" client id ("hs" 1: it hosts)
#define NET_KORVEX_CLIENT_GOODBYE    "sc"   // "sd" client id, "sa" reason
#define NET_KORVEX_CLIENT_ID         "sd"   // "sd" id, "so" version, "tk" token, "ia"; out of band
#define NET_KORVEX_TEAM_ASSIGN       "se"   // "db" team, "dg" type, "sd" owner
#define NET_KORVEX_SPECTATOR_ASSIGN  "sk"   // "sd" client id
#define NET_KORVEX_NOT_SYNCHRONISED  "sf"   // "sd" client id, "sl" time stamp
#define NET_KORVEX_SYNCHRONISED      "sg"   // "sd" client id
#define NET_KORVEX_DISCONNECT        "sa"   // "sa" reason; out of band
#define NET_KORVEX_SET_MODPATH       "sn"   // "sn" path

// --- disconnect reasons ----------------------------------------------------
#define DISCONNECT_CLIENT_LEFT       0
#define DISCONNECT_CLIENT_DROPPED    1
#define DISCONNECT_SERVER_SHUTDOWN   2
#define DISCONNECT_INVALID_PASSWORD  6
#define DISCONNECT_GAME_FULL         7
#define DISCONNECT_KICKED            8
// Inside the server only: a disconnected record that has expired.
#define DISCONNECT_EXPIRED           10
// A join request from an address that is kept out for a while ("sw" says
// how long); the joiner may ask again then. Older clients show their
// generic refusal.
#define DISCONNECT_KEPT_OUT          11

// The server's log text of a reason ("unknown" for others).
const char *DisconnectReasonText(int reason);

// --- versions ---------------------------------------------------------------
// A peer whose version has not arrived counts as this one.
#define NET_KORVEX_UNKNOWN_VERSION "1.0"

// The leading decimal number of a version string in single precision; 0
// when there is none.
float VersionNumber(const char *version);
bool VersionSupportsMods(const char *version);
bool VersionSupportsWhiteBoard(const char *version);
bool VersionSupportsTeamScores(const char *version);

// Edits a letter about to be sent to a peer of that version: an "sn" for a
// peer without mods becomes an empty "sh" with the same sequence id; white
// board and team score commands that the peer does not know are removed.
// The redundant older update inside the letter is filtered the same way.
void RemoveUnsupportedCommands(const char *peerVersion, Directory *letter);

// --- reading received letters -----------------------------------------------
// The item if present with that type, without the debug log's line for a
// miss: received letters leave out optional keys all the time.
bool LetterInt(const Directory *letter, const char *key, int *value);
bool LetterString(const Directory *letter, const char *key, const char **value);
// The letter is a Directory named NET_KORVEX_MESSAGE with a string command;
// its command, or null.
const char *LetterCommand(const Directory *letter);
bool IsCommand(const Directory *letter, const char *code);

// The sync values of a report, for the ids from *firstId on, at most
// maxValues of them; 0 when the letter holds no report.
int ReadSyncReport(const Directory *letter, int *firstId, unsigned char *values, int maxValues);

// Counts the sub-directories of a letter.
int CountSubLetters(const Directory *letter);

#endif
