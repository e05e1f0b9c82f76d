#ifndef _included_server_records_h
#define _included_server_records_h

// Reading the server records the metaserver client hands out. A record is
// filled from a stranger's datagram, so every read checks the item's
// presence and type, chars are read unsigned and every text is cut to the
// size of the buffer it lands in.

#include <cstddef>

#include "zorbin/llist.h"

class Directory;

// Limits of the texts taken from a record (without the NUL).
#define SERVER_NAME_LENGTH 511
#define SERVER_TEXT_LENGTH 255
#define SERVER_MOD_PATH_LENGTH 4095
#define SERVER_MESSAGE_LENGTH 8191

// "New Game Server" is the name a server carries until its host renames it.
#define SERVER_DEFAULT_NAME "New Game Server"

// The string item, cut into out (size bytes with the NUL); false, with
// fallback copied, when the item is missing or not a string.
bool RecordString(const Directory *record, const char *key, char *out, size_t size, const char *fallback = "");
// The int item, or fallback when missing or of another type.
int RecordInt(const Directory *record, const char *key, int fallback);
// The char item read unsigned, or fallback when missing or of another type.
int RecordChar(const Directory *record, const char *key, int fallback);
bool RecordHasString(const Directory *record, const char *key);
bool RecordHasInt(const Directory *record, const char *key);
bool RecordHasChar(const Directory *record, const char *key);

// "dp": only an int 0 marks a server this client cannot play with.
bool RecordIncompatible(const Directory *record);

// The client's public address as the matchmaker told it; false until known.
bool OwnPublicAddress(char *out, size_t size);
// The hosted server's public address and port as the matchmaker told it;
// false until known or when not hosting.
bool HostedServerPublicAddress(char *out, size_t size, int *port);
// Where the two addresses above come from: the matchmaker's answers unless
// a source is set (tests give fixed answers; null restores).
typedef bool (*PublicIdentitySource)(bool hostedServer, char *out, size_t size, int *port);
void SetPublicIdentitySource(PublicIdentitySource source);
// The record's "da" is this client's public address (ignoring case): the
// server stands behind the same router.
bool RecordOnOwnNetwork(const Directory *record);

// Splits a MOD path (name;version;name;version;...) into whole pairs. The
// pieces point into buffer, which holds the cut copy of the path. A name
// left without a version (from a faulty server) is kept as the last piece
// so that callers can list it as missing; numPieces is then odd.
struct ModPathPieces
{
    char m_buffer[SERVER_MOD_PATH_LENGTH + 1];
    LList<char *> *m_pieces;   // owned list, pieces point into m_buffer

    explicit ModPathPieces(const char *path);
    ~ModPathPieces();
    ModPathPieces(const ModPathPieces &) = delete;
    ModPathPieces &operator=(const ModPathPieces &) = delete;

    int Size() const { return m_pieces ? m_pieces->Size() : 0; }
    const char *Get(int index) const;
};

// Some mod of the record's "eb" is not installed here (an unpaired name
// counts as missing).
bool RecordNeedsMissingMods(const Directory *record);

// Ranks the browser lists by: lower first.
int ServerDefaultRank(const Directory *record);
// The sort key of a record for a column of the browser (0 default order).
int ServerSortKey(const Directory *record, int column);

// The phrase's text in out (size bytes) with its "*flag" replaced by value,
// cut to size.
void PhraseWithFlag(const char *phrase, char flag, const char *value, char *out, size_t size);
// The phrase's text, or the id itself without a language table.
const char *BrowserPhrase(const char *phrase);

#endif
