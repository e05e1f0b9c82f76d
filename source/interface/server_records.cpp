/*
 * Reads typed items out of metaserver records and derives what the browser shows and sorts by.
 * Every reader checks for a null record and for the item's type, and returns a fallback otherwise.
 * The derived checks (incompatible, own network, missing mods), ServerDefaultRank and
 * ServerSortKey are all built on those readers. Public addresses come through a replaceable
 * function pointer, which by default asks the hosted server or the client connection.
 * ModPathPieces splits a mod path in place in its own buffer, so its pieces live only as long as
 * the object.
 */
#include "interface/server_records.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/mod_system.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "zorbin/directory.h"

bool RecordHasString(const Directory *record, const char *key)
{
    return record && record->HasData(key, DIRECTORY_TYPE_STRING);
}

bool RecordHasInt(const Directory *record, const char *key)
{
    return record && record->HasData(key, DIRECTORY_TYPE_INT);
}

bool RecordHasChar(const Directory *record, const char *key)
{
    return record && record->HasData(key, DIRECTORY_TYPE_CHAR);
}

bool RecordString(const Directory *record, const char *key, char *out, size_t size, const char *fallback)
{
    if (!out || size == 0) return false;
    const DirectoryData *data = record ? record->GetData(key) : nullptr;
    // A string item whose text is null counts as missing.
    const bool found = data && data->m_type == DIRECTORY_TYPE_STRING && data->m_string;
    // With out non-null and size above zero, a terminated text cut to size is always written, so
    // out is usable even when false is returned.
    snprintf(out, size, "%s", found ? data->m_string : (fallback ? fallback : ""));
    return found;
}

int RecordInt(const Directory *record, const char *key, int fallback)
{
    const DirectoryData *data = record ? record->GetData(key) : nullptr;
    return data && data->m_type == DIRECTORY_TYPE_INT ? data->m_int : fallback;
}

int RecordChar(const Directory *record, const char *key, int fallback)
{
    const DirectoryData *data = record ? record->GetData(key) : nullptr;
    // Read unsigned, so a byte of 200 gives 200, not -56.
    return data && data->m_type == DIRECTORY_TYPE_CHAR ? (int)(unsigned char)data->m_char : fallback;
}

bool RecordIncompatible(const Directory *record)
{
    // Both checks are needed: a missing or non-int "dp" is not incompatible; only an int 0 is.
    return RecordHasInt(record, "dp") && RecordInt(record, "dp", 1) == 0;
}

namespace {

bool MatchMakerIdentity(bool hostedServer, char *out, size_t size, int *port)
{
    if (!g_app) return false;
    // hostedServer picks the source: the app's own server, or otherwise the client-to-server
    // connection; if that object is missing, the result is false.
    if (hostedServer) {
        Server *server = g_app->GetServer();
        return server && server->GetIdentity(out, (int)size, port);
    }
    return g_app->m_clientToServer && g_app->m_clientToServer->GetIdentity(out, (int)size, port);
}

PublicIdentitySource s_identitySource = &MatchMakerIdentity;

}  // namespace

void SetPublicIdentitySource(PublicIdentitySource source)
{
    // Null restores the default source.
    s_identitySource = source ? source : &MatchMakerIdentity;
}

bool OwnPublicAddress(char *out, size_t size)
{
    if (!out || size == 0) return false;
    out[0] = '\0';
    int port = 0;
    // A source that succeeds but writes empty text still counts as not known.
    return s_identitySource(false, out, size, &port) && out[0];
}

bool HostedServerPublicAddress(char *out, size_t size, int *port)
{
    if (!out || size == 0 || !port) return false;
    out[0] = '\0';
    return s_identitySource(true, out, size, port) && out[0];
}

bool RecordOnOwnNetwork(const Directory *record)
{
    char own[256];
    // Without a known own address, no record counts as being on this network.
    if (!OwnPublicAddress(own, sizeof(own))) return false;
    char address[SERVER_TEXT_LENGTH + 1];
    if (!RecordString(record, "da", address, sizeof(address))) return false;
    // Case is ignored, so addresses that differ only in case match.
    return strcasecmp(address, own) == 0;
}

ModPathPieces::ModPathPieces(const char *path)
    : m_pieces(new LList<char *>)
{
    snprintf(m_buffer, sizeof(m_buffer), "%s", path ? path : "");
    char *start = m_buffer;
    // Each ';' is overwritten with a NUL that ends the piece before it, and the piece pointers
    // point into m_buffer; "a;1;b;2;" gives four pieces and "a;1;b" gives three.
    while (char *separator = strchr(start, ';')) {
        *separator = '\0';
        m_pieces->PutData(start);
        start = separator + 1;
    }
    // A name without its version: only an odd piece count shows it, so a
    // reader never takes a version that is not there.
    if (*start && m_pieces->Size() % 2 == 0) m_pieces->PutData(start);
}

ModPathPieces::~ModPathPieces()
{
    delete m_pieces;
}

const char *ModPathPieces::Get(int index) const
{
    // An out-of-range index gives empty text, so callers may ask for i + 1 without a bounds check.
    return m_pieces && index >= 0 && index < m_pieces->Size() ? m_pieces->GetData(index) : "";
}

bool RecordNeedsMissingMods(const Directory *record)
{
    if (!RecordHasString(record, "eb")) return false;
    char path[SERVER_MOD_PATH_LENGTH + 1];
    RecordString(record, "eb", path, sizeof(path));
    ModPathPieces pieces(path);
    // Walks the pairs; an unpaired last name, or the lack of a mod system, makes the server count
    // as needing mods.
    for (int i = 0; i < pieces.Size(); i += 2) {
        if (i + 1 >= pieces.Size()) return true;
        char name[SERVER_TEXT_LENGTH + 1];
        char version[SERVER_TEXT_LENGTH + 1];
        // Name and version are cut to SERVER_TEXT_LENGTH before the installed check.
        snprintf(name, sizeof(name), "%s", pieces.Get(i));
        snprintf(version, sizeof(version), "%s", pieces.Get(i + 1));
        if (!g_modSystem || !g_modSystem->IsInstalled(name, version)) return true;
    }
    return false;
}

int ServerDefaultRank(const Directory *record)
{
    int rank;
    // A missing state reads as '?' and takes the not-started branch.
    const int state = RecordChar(record, "dv", '?');
    // Lower ranks list first: own network 0, started 14, ended 20, and not-started servers as
    // worked out below; an incompatible server ranks 30 higher.
    if (RecordOnOwnNetwork(record)) {
        rank = 0;
    } else if (state == 2) {
        rank = 20;
    } else if (state == 1) {
        rank = 14;
    } else {
        const int teams = RecordChar(record, "dj", '?');
        const int slots = RecordChar(record, "dl", '?');
        if (slots > teams) {
            // One more than the free slots: 6 slots and 2 teams rank 5, so servers with fewer free
            // slots rank earlier.
            rank = slots - teams + 1;
        } else {
            // A full server before start ranks 9 with spectator room and 10 without.
            rank = RecordChar(record, "dm", '?') < RecordChar(record, "dn", '?') ? 9 : 10;
        }
    }
    if (RecordIncompatible(record)) rank += 30;
    return rank;
}

namespace {

// The first byte of the lower-cased text as a signed 8-bit number.
int FirstByteKey(const Directory *record, const char *key)
{
    char text[SERVER_NAME_LENGTH + 1];
    if (!RecordString(record, key, text, sizeof(text)) || !text[0]) return 0;
    // The cast turns bytes from 128 up negative, so such names sort before plain ASCII ones; empty
    // or missing text gives 0.
    return (int)(signed char)tolower((unsigned char)text[0]);
}

}  // namespace

int ServerSortKey(const Directory *record, int column)
{
    switch (column) {
    case 1: return FirstByteKey(record, "dg");
    case 2: return RecordChar(record, "dw", '?');
    case 3: return FirstByteKey(record, "eb");
    case 4: return RecordInt(record, "dy", 0);
    case 5: return RecordChar(record, "dm", '?');
    // Uses "ea" when present, and "dj" only when "ea" is missing.
    case 6: return RecordHasChar(record, "ea") ? RecordChar(record, "ea", 0) : RecordChar(record, "dj", '?');
    // Column 0 and any unknown column sort by ServerDefaultRank.
    default: return ServerDefaultRank(record);
    }
}

const char *BrowserPhrase(const char *phrase)
{
    // Every lookup passes this same file and line; without a table, the id itself is returned.
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, phrase) : phrase;
}

void PhraseWithFlag(const char *phrase, char flag, const char *value, char *out, size_t size)
{
    if (!out || size == 0) return;
    snprintf(out, size, "%s", BrowserPhrase(phrase));
    // A null value replaces the flag with empty text.
    ReplaceStringFlag(flag, value ? value : "", out, size);
}
