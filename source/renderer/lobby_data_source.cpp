#include "renderer/lobby_data_source.h"

#include "metaserver/metaserver.h"

namespace {

// The program's own source: the metaserver client's cache. Without a
// metaserver connection no item ever arrives, and the lobby leaves their
// parts of the screen empty.
class MetaServerLobbyData : public LobbyDataSource
{
public:
    Directory *RequestData(const char *dataType) override { return MetaServer_RequestData(dataType); }
    void ClearData(const char *dataType) override { MetaServer_ClearData(dataType); }
};

MetaServerLobbyData s_metaServerLobbyData;
LobbyDataSource *s_lobbyDataSource = &s_metaServerLobbyData;

} // namespace

LobbyDataSource &GetLobbyDataSource()
{
    return *s_lobbyDataSource;
}

void SetLobbyDataSource(LobbyDataSource *source)
{
    s_lobbyDataSource = source ? source : &s_metaServerLobbyData;
}
