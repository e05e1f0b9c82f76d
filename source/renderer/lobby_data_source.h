#ifndef _included_lobby_data_source_h
#define _included_lobby_data_source_h

// Where the lobby reads the metaserver's data items ("MOTD",
// "LatestVersion", "UpdateURL", "Time"). The metaserver client fills its
// cache from its receiving thread; an installed source hands out copies
// taken under the metaserver's lock, so the lobby never holds a pointer
// into that cache. The default source is the metaserver client; tests
// install their own.

class Directory;

class LobbyDataSource
{
public:
    virtual ~LobbyDataSource() {}

    // A copy of the cached item, which the caller deletes, or null while
    // the item has not arrived.
    virtual Directory *RequestData(const char *dataType)
    {
        (void)dataType;
        return nullptr;
    }

    // Drops the cached item so that it is fetched again (in the language
    // now in use).
    virtual void ClearData(const char *dataType) { (void)dataType; }
};

LobbyDataSource &GetLobbyDataSource();
// Null restores the metaserver. The source is not owned.
void SetLobbyDataSource(LobbyDataSource *source);

#endif
