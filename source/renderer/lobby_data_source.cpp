#include "renderer/lobby_data_source.h"

static LobbyDataSource s_defaultLobbyDataSource;
static LobbyDataSource *s_lobbyDataSource = &s_defaultLobbyDataSource;

LobbyDataSource &GetLobbyDataSource()
{
    return *s_lobbyDataSource;
}

void SetLobbyDataSource(LobbyDataSource *source)
{
    s_lobbyDataSource = source ? source : &s_defaultLobbyDataSource;
}
