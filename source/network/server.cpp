// The server's records and the membership operations: admission, client
// ids, team slots, spectators, removal and return.

#include "network/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/game.h"
#include "metaserver/matchmaker.h"
#include "metaserver/metaserver.h"
#include "misc/app_version.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"
#include "netlib/net_socket_listener.h"
#include "netlib/net_thread.h"
#include "network/letters.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "zorbin/directory.h"

// Refused joiners are told again while they keep sending, but their records
// must not let a stream of strangers grow the server: past this many the
// oldest is forgotten.
static const int MAX_REFUSED_RECORDS = 32;
// Records of departed players kept per source address: more than the team
// slots of any game (a household behind one address, all of whose players
// drop at once, each finds its record), while a stream of joins and leaves
// from one address cannot grow the list. Refused joiners' records are
// bounded apart, here and in all.
static const int MAX_RECORDS_PER_ADDRESS = 8;
static const int MAX_REFUSED_RECORDS_PER_ADDRESS = 8;
// Join requests from unknown senders handled per tick, shared between their
// addresses in turn; the rest are left unanswered, and their senders ask
// again a second later.
static const int MAX_JOIN_REQUESTS_PER_TICK = 8;
// Returning players let in per tick outside that share, shared between
// their addresses in the same way. A household whose line dropped comes
// back within a tick or two; how often a player or an address may come
// back at all is the rejoin limiters' (join_limiter.h).
static const int MAX_REJOINS_PER_TICK = 4;
// Silence after which a player's connection counts as gone when its token
// asks again from elsewhere. A running program sends every update; one
// that ended and started again has been silent for longer than this.
static const double REPLACED_CONNECTION_SILENCE = 3.0;

// The mod system lives with the application; the server asks it through
// the provider the application installs. Without one no critical mod runs.
static void (*s_criticalModPathProvider)(char *out, int outSize) = nullptr;

void SetCriticalModPathProvider(void (*provider)(char *out, int outSize))
{
    s_criticalModPathProvider = provider;
}

const char *CriticalModPath()
{
    static char path[4096];
    path[0] = '\0';
    if (s_criticalModPathProvider) s_criticalModPathProvider(path, (int)sizeof(path));
    path[sizeof(path) - 1] = '\0';
    return path;
}

static bool IsCriticalModRunning()
{
    return CriticalModPath()[0] != '\0';
}

// 128 bits from the system's random source as hex. These guard a player's
// return and the host's rights, so a guessable value would not do.
static void MakeToken(char *out)
{
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof(bytes)) {
        ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got <= 0) break;
        filled += (size_t)got;
    }
    if (filled < sizeof(bytes)) {
        int handle = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
        if (handle >= 0) {
            ssize_t got = read(handle, bytes + filled, sizeof(bytes) - filled);
            if (got > 0) filled += (size_t)got;
            close(handle);
        }
    }
    if (filled < sizeof(bytes)) FatalError("No random source for the server's tokens");
    for (size_t i = 0; i < sizeof(bytes); ++i) snprintf(out + 2 * i, 3, "%02x", bytes[i]);
    out[32] = '\0';
}

// A game option, or fallback when there is no game to ask.
static int OptionValue(const char *name, int fallback)
{
    Game *game = GetAppSeam().GetGame();
    return game ? game->GetOptionValue(name) : fallback;
}

// --- life ----------------------------------------------------------------------

Server::Server()
    : m_sequenceId(0), m_nextClientId(0), m_clients(8), m_disconnectedClients(8), m_teams(1),
      m_sendRate(0.0f), m_receiveRate(0.0f), m_fastReplay(false), m_recordingLoaded(false), m_privateGame(false),
      m_recordedSyncValues(1000), m_lastRecordedSequenceId(-1), m_listener(nullptr),
      m_listenerThread(nullptr), m_droppedLetters(0), m_update(nullptr), m_updateBytes(0), m_queueTurn(0), m_joinRequestsPutOff(0), m_lastPutOffLog(-1.0e9), m_droppedSinceLog(0), m_lastDroppedLog(-1.0e9),
      m_largestLetterSent(0), m_nextRefusedId(-2), m_receiveWindowStart(0.0),
      m_receiveWindowBytes(0), m_sendWindowStart(0.0), m_sendWindowBytes(0), m_clock(&HighResTime)
{
    MakeToken(m_hostKey);
}

Server::~Server()
{
    if (m_listener) MatchMaker_StopRequestingIdentity(m_listener);
    if (m_listener) m_listener->StopListen(&m_listenerThread);
    delete m_listener;
    m_clients.EmptyAndDelete();
    m_disconnectedClients.EmptyAndDelete();
    m_teams.EmptyAndDelete();
    m_history.EmptyAndDelete();
    for (InboxEntry &entry : m_inbox) delete entry.letter;
    m_outbox.EmptyAndDelete();
    delete m_update;
    for (ServerToClient *receiver : m_noticeReceivers) delete receiver;
}

void Server::SetClock(double (*clock)())
{
    m_clock = clock ? clock : &HighResTime;
}

bool Server::GameRunning() const
{
    return GetAppSeam().IsGameRunning();
}

static void ServerPacketCallback(NetPacket *packet, void *context)
{
    static_cast<Server *>(context)->ReceivePacket(packet);
}

void Server::ListenerThread(NetThread *thread)
{
    Server *server = static_cast<Server *>(thread->GetArgument());
    server->m_listener->Listen(&ServerPacketCallback, server, thread);
}

bool Server::StartServer()
{
    const int preferredPort = g_preferences ? g_preferences->GetInt("NetworkServerPort", -1) : -1;
    const unsigned short port = (unsigned short)preferredPort;
    NetSocketListener *listener = new NetSocketListener(port);
    int result = listener->BindPort();
    if (result != 0) {
        LogWrite("Server failed to bind to Port %d\n", (int)port);
        LogWrite("Server looking for any available port number...\n");
        delete listener;
        listener = new NetSocketListener(0);
        result = listener->BindPort();
    }
    if (result != 0) {
        LogWrite("ERROR: Server failed to establish Network Listener\n");
        delete listener;
        return false;
    }
    m_listener = listener;
    NetThread::Start(&m_listenerThread, &Server::ListenerThread, this);
    LogWrite("Server started on port %d\n", (int)m_listener->Port());
    return true;
}

int Server::GetLocalPort() const
{
    return m_listener ? (int)m_listener->Port() : -1;
}

bool Server::GetIdentity(char *ip, int ipSize, int *port) const
{
    if (!m_listener) return false;
    return MatchMaker_GetIdentity(m_listener, ip, ipSize, port);
}

void Server::Shutdown()
{
    LogWrite("SERVER : Shutting down...\n");
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < m_clients.Size(); ++i) {
            if (!m_clients.ValidIndex(i)) continue;
            ServerToClient *client = m_clients.GetData(i);
            Directory *letter = new Directory();
            letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_DISCONNECT);
            letter->CreateData(NET_KORVEX_DISCONNECT, DISCONNECT_SERVER_SHUTDOWN);
            QueueOutOfBand(letter, client->m_clientId, false);
            if (round == 0) LogWrite("SERVER : Sent Disconnect to client %d\n", client->m_clientId);
        }
        AdvanceSender();
        usleep(100000);
    }

    m_clients.EmptyAndDelete();
    m_disconnectedClients.EmptyAndDelete();
    m_history.EmptyAndDelete();
    m_teams.EmptyAndDelete();

    // The identity thread and the registrations write through sockets:
    // they end before the listener closes.
    if (m_listener) MatchMaker_StopRequestingIdentity(m_listener);
    MetaServer_StopRegisteringOverWAN();
    MetaServer_StopRegisteringOverLAN();

    if (m_listener) {
        m_listener->StopListen(&m_listenerThread);
        delete m_listener;
        m_listener = nullptr;
    }

    m_inboxMutex.Lock();
    for (InboxEntry &entry : m_inbox) delete entry.letter;
    m_inbox.clear();
    m_inboxPerSource.clear();
    m_inboxPerStrangerAddress.clear();
    m_inboxOfStrangers = InboxShare();
    m_admittedSources.clear();
    m_inboxBytes = 0;
    m_inboxMutex.Unlock();
    m_outboxMutex.Lock();
    m_outbox.EmptyAndDelete();
    m_outboxMutex.Unlock();
    LogWrite("SERVER : Shut down complete\n");
}

// --- lookups ----------------------------------------------------------------------

int Server::GetClientId(const char *ip, int port)
{
    if (!ip) return -1;
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (!m_clients.ValidIndex(i)) continue;
        ServerToClient *client = m_clients.GetData(i);
        if (client->m_port == port && strcmp(client->m_ip, ip) == 0) return client->m_clientId;
    }
    return -1;
}

ServerToClient *Server::GetClient(int clientId)
{
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (!m_clients.ValidIndex(i)) continue;
        ServerToClient *client = m_clients.GetData(i);
        if (client->m_clientId == clientId) return client;
    }
    return nullptr;
}

ServerToClient *Server::GetDisconnectedClient(int clientId, int *slot)
{
    for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
        if (!m_disconnectedClients.ValidIndex(i)) continue;
        ServerToClient *client = m_disconnectedClients.GetData(i);
        if (client->m_clientId == clientId) {
            if (slot) *slot = i;
            return client;
        }
    }
    return nullptr;
}

void Server::RemoveDisconnectedClient(const char *ip, int port)
{
    for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
        if (!m_disconnectedClients.ValidIndex(i)) continue;
        ServerToClient *client = m_disconnectedClients.GetData(i);
        if (client->m_port == port && strcmp(client->m_ip, ip) == 0) m_disconnectedClients.RemoveData(i);
    }
}

bool Server::IsDisconnectedClient(const char *ip, int port)
{
    for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
        if (!m_disconnectedClients.ValidIndex(i)) continue;
        ServerToClient *client = m_disconnectedClients.GetData(i);
        if (client->m_port == port && strcmp(client->m_ip, ip) == 0 &&
            client->m_disconnectReason != DISCONNECT_EXPIRED) {
            return true;
        }
    }
    return false;
}

int Server::CountSpectators()
{
    int count = 0;
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (m_clients.ValidIndex(i) && m_clients.GetData(i)->m_spectator) ++count;
    }
    return count;
}

int Server::CountClientTeams(int clientId)
{
    int count = 0;
    for (int i = 0; i < m_teams.Size(); ++i) {
        if (m_teams.ValidIndex(i) && m_teams.GetData(i)->m_clientId == clientId) ++count;
    }
    return count;
}

int Server::GetHostClientId()
{
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (m_clients.ValidIndex(i) && m_clients.GetData(i)->m_host) return m_clients.GetData(i)->m_clientId;
    }
    return -1;
}

int Server::GetHistoryByteSize()
{
    int total = 0;
    for (int i = 0; i < m_history.Size(); ++i) total += m_history.GetData(i)->m_data->GetByteSize() + 8;
    return total;
}

// --- history and out-of-band letters ------------------------------------------------

void Server::AddToHistory(Directory *letter)
{
    if (!letter) return;
    letter->SetName(NET_KORVEX_MESSAGE);
    letter->CreateData(NET_KORVEX_SEQID, m_sequenceId);
    ++m_sequenceId;
    ServerToClientLetter *entry = new ServerToClientLetter(letter, -1, false);
    // Measured once: every client's copy is this size or smaller.
    int length = 0;
    char *bytes = letter->WriteToBuffer(&length);
    delete[] bytes;
    entry->m_byteSize = length;
    m_history.PutDataAtEnd(entry);
}

void Server::QueueOutOfBand(Directory *letter, int receiverId, bool clientDisconnected)
{
    letter->SetName(NET_KORVEX_MESSAGE);
    letter->CreateData(NET_KORVEX_SEQID, -1);
    ServerToClientLetter *entry = new ServerToClientLetter(letter, receiverId, clientDisconnected);
    m_outboxMutex.Lock();
    m_outbox.PutDataAtEnd(entry);
    m_outboxMutex.Unlock();
}

static ServerToClient *RequireClient(ServerToClient *client)
{
    if (!client) FatalError("Assertion failed : '%s'\n\n%s\nline number %d", "sToC", __FILE__, __LINE__);
    return client;
}

void Server::SendClientId(int clientId)
{
    if (clientId == -1) return;
    ServerToClient *client = RequireClient(GetClient(clientId));
    if (!client->m_token[0]) MakeToken(client->m_token);

    Directory *letter = new Directory();
    letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_ID);
    letter->CreateData(NET_KORVEX_SENDERID, clientId);
    letter->CreateData("so", APP_VERSION);
    letter->CreateData(NET_KORVEX_REJOINTOKEN, client->m_token);
    letter->CreateData(NET_KORVEX_ADMITTEDAT, client->m_admittedAt);
    QueueOutOfBand(letter, clientId, false);
    LogWrite("SERVER: Client at %s:%d requested ID.  Sent ID %d.\n", client->m_ip, client->m_port, clientId);
}

// --- admission ---------------------------------------------------------------------

int Server::RegisterNewClient(Directory *letter, int clientId)
{
    const char *ip = "";
    int port = -1;
    LetterString(letter, NET_KORVEX_FROMIP, &ip);
    LetterInt(letter, NET_KORVEX_FROMPORT, &port);
    if (GetClientId(ip, port) != -1) {
        FatalError("Assertion failed : '%s'\n\n%s\nline number %d", "GetClientId(ip,port) == -1",
                   __FILE__, __LINE__);
    }

    ServerToClient *client = new ServerToClient(ip, port, m_listener);
    client->m_clientId = clientId == -1 ? m_nextClientId++ : clientId;
    const char *text = nullptr;
    if (LetterString(letter, "dt", &text)) snprintf(client->m_password, sizeof(client->m_password), "%s", text);
    if (LetterString(letter, "di", &text)) snprintf(client->m_version, sizeof(client->m_version), "%s", text);
    if (LetterString(letter, "sp", &text)) snprintf(client->m_platform, sizeof(client->m_platform), "%s", text);
    if (LetterString(letter, NET_KORVEX_HOSTKEY, &text) && strcmp(text, m_hostKey) == 0) client->m_host = true;
    if (LetterString(letter, NET_KORVEX_JOINKEY, &text)) snprintf(client->m_joinKey, sizeof(client->m_joinKey), "%s", text);
    m_clients.PutData(client);

    LogWrite("SERVER: New Client connected from %s:%d (version %s)\n", client->m_ip, client->m_port,
             strcmp(client->m_version, NET_KORVEX_UNKNOWN_VERSION) == 0 ? "unknown, v1.0 assumed"
                                                                       : client->m_version);

    Directory *hello = new Directory();
    hello->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_HELLO);
    hello->CreateData(NET_KORVEX_SENDERID, client->m_clientId);
    // Every client learns from the shared history which client hosts.
    if (client->m_host) hello->CreateData(NET_KORVEX_HOSTING, 1);
    client->m_admittedAt = m_sequenceId;
    AddToHistory(hello);
    return client->m_clientId;
}

int Server::CheckAdmission(const char *password, const char *version, bool ownsTeam)
{
    bool spectator = false;
    World *world = GetAppSeam().GetWorld();
    int occupied = world ? world->m_teams.Size() : m_teams.NumUsed();
    // Players who have not asked for their team yet hold a place too, or a
    // burst of joins would all come in as players.
    int players = 0;
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (m_clients.ValidIndex(i) && !m_clients.GetData(i)->m_spectator) ++players;
    }
    if (players > occupied) occupied = players;
    if (!ownsTeam && (occupied >= OptionValue("MaxTeams", GAME_MAX_TEAMS) || GameRunning())) {
        if (CountSpectators() >= OptionValue("MaxSpectators", 0)) return DISCONNECT_GAME_FULL;
        spectator = true;
    }
    if (!VersionSupportsMods(version) && IsCriticalModRunning()) {
        LogWrite("This client does not support MODs, disconnecting\n");
        return DISCONNECT_GAME_FULL;
    }
    Game *game = GetAppSeam().GetGame();
    const char *serverPassword = game ? game->GetServerPassword() : "";
    if (serverPassword[0] && strcmp(serverPassword, password ? password : "") != 0) {
        return DISCONNECT_INVALID_PASSWORD;
    }
    return spectator ? -1 : 0;
}

static uint32_t AddressOf(const char *ip)
{
    struct in_addr address;
    address.s_addr = 0;
    if (ip) inet_pton(AF_INET, ip, &address);
    return ntohl(address.s_addr);
}

static bool ShowsHostKey(const Directory *letter, const char *hostKey)
{
    const char *key = nullptr;
    return LetterString(letter, NET_KORVEX_HOSTKEY, &key) && strcmp(key, hostKey) == 0;
}

int Server::FindReturningRecord(const Directory *letter)
{
    // A player who was admitted, left or was dropped, and was not kicked;
    // kicked and refused players never come back this way.
    const char *token = nullptr;
    if (!LetterString(letter, NET_KORVEX_REJOINTOKEN, &token) || !token[0]) return -1;
    for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
        if (!m_disconnectedClients.ValidIndex(i)) continue;
        const ServerToClient *record = m_disconnectedClients.GetData(i);
        const int reason = record->m_disconnectReason;
        if (!record->m_everAdmitted || reason == DISCONNECT_KICKED || reason == DISCONNECT_INVALID_PASSWORD ||
            reason == DISCONNECT_GAME_FULL) {
            continue;
        }
        if (strcmp(record->m_token, token) == 0) return i;
    }
    return -1;
}

void Server::DropReplacedConnection(const Directory *letter)
{
    const char *token = nullptr;
    if (!LetterString(letter, NET_KORVEX_REJOINTOKEN, &token) || !token[0]) return;
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (!m_clients.ValidIndex(i)) continue;
        const ServerToClient *client = m_clients.GetData(i);
        if (client->m_authState != AUTH_ADMITTED || !client->m_token[0] || strcmp(client->m_token, token) != 0) {
            continue;
        }
        // A connection that still speaks is the player's own: a copy of its
        // token does not throw it out.
        if (Now() - client->m_lastMessageReceived < REPLACED_CONNECTION_SILENCE) return;
        LogWrite("Client %d asks again from %s:%d: its old connection is gone\n", client->m_clientId,
                 client->m_ip, client->m_port);
        RemoveClient(client->m_clientId, DISCONNECT_CLIENT_DROPPED);
        return;
    }
}

bool Server::IsAnotherJoin(const Directory *letter, const ServerToClient *earlier)
{
    const char *key = nullptr;
    if (!IsCommand(letter, NET_KORVEX_CLIENT_JOIN) || !LetterString(letter, NET_KORVEX_JOINKEY, &key) || !key[0]) {
        return false;
    }
    return strncmp(key, earlier->m_joinKey, sizeof(earlier->m_joinKey) - 1) != 0;
}

bool Server::IsAnotherJoinFromDepartedAddress(const Directory *letter, const char *ip, int port)
{
    // Only where every record of the address stands for a player who may
    // come back: a refused or kicked joiner is told again whatever joins
    // from there.
    bool found = false;
    for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
        if (!m_disconnectedClients.ValidIndex(i)) continue;
        const ServerToClient *record = m_disconnectedClients.GetData(i);
        if (record->m_port != port || strcmp(record->m_ip, ip) != 0 || record->m_disconnectReason == DISCONNECT_EXPIRED) {
            continue;
        }
        if (!record->m_everAdmitted || record->m_disconnectReason == DISCONNECT_KICKED || !IsAnotherJoin(letter, record)) {
            return false;
        }
        found = true;
    }
    return found;
}

void Server::RetireConnectionOfItsAddress(ServerToClient *client)
{
    // A socket's port is one program's: the program of the old connection
    // has ended, however recently it spoke, and the new one asks from its
    // port (the client's port is a fixed preference).
    const int clientId = client->m_clientId;
    LogWrite("Client %d joins afresh from %s:%d: its old connection is gone\n", clientId, client->m_ip, client->m_port);
    RemoveClient(clientId, DISCONNECT_CLIENT_DROPPED);
    // The letter that tells a dropped client so would reach the new program
    // at that port and end its join.
    m_outboxMutex.Lock();
    for (int i = m_outbox.Size() - 1; i >= 0; --i) {
        ServerToClientLetter *entry = m_outbox.GetData(i);
        if (entry->m_clientDisconnected && entry->m_receiverId == clientId) {
            m_outbox.RemoveData(i);
            delete entry;
        }
    }
    m_outboxMutex.Unlock();
}

void Server::PlanJoinTurns(double now)
{
    // Every join request asks for a join turn; one that shows a token the
    // server issued asks for a return besides. Whether it is a return is
    // known only when its turn comes, since the player's connection may
    // leave or be let go before it in the same tick.
    m_issuedTokens.clear();
    for (DArray<ServerToClient *> *records : { &m_clients, &m_disconnectedClients }) {
        for (int i = 0; i < records->Size(); ++i) {
            if (records->ValidIndex(i) && records->GetData(i)->m_token[0]) {
                m_issuedTokens.push_back(records->GetData(i)->m_token);
            }
        }
    }
    auto byText = [](const char *a, const char *b) { return strcmp(a, b) < 0; };
    std::sort(m_issuedTokens.begin(), m_issuedTokens.end(), byText);

    m_joinTurns.Clear();
    m_rejoinTurns.Clear();
    m_inboxMutex.Lock();
    for (const InboxEntry &entry : m_inbox) {
        const char *ip = nullptr;
        if (!IsCommand(entry.letter, NET_KORVEX_CLIENT_JOIN) || !LetterString(entry.letter, NET_KORVEX_FROMIP, &ip)) {
            continue;
        }
        const uint32_t address = AddressOf(ip);
        m_joinTurns.Ask(address);
        const char *token = nullptr;
        if (LetterString(entry.letter, NET_KORVEX_REJOINTOKEN, &token) && token[0] &&
            std::binary_search(m_issuedTokens.begin(), m_issuedTokens.end(), token, byText)) {
            m_rejoinTurns.Ask(address);
        }
    }
    m_inboxMutex.Unlock();
    // A kept-out address is dealt nothing. What a neighbour's joins did to
    // an address never costs its returning players their turns.
    for (uint32_t address : m_joinTurns.Addresses()) {
        if (m_joinLimiter.KeptOutUntil(address, now) > 0.0 || m_rejoinsByAddress.KeptOutUntil(address, now) > 0.0) {
            m_joinTurns.Withhold(address);
        }
    }
    for (uint32_t address : m_rejoinTurns.Addresses()) {
        if (m_rejoinsByAddress.KeptOutUntil(address, now) > 0.0) m_rejoinTurns.Withhold(address);
    }
    m_joinTurns.Deal(MAX_JOIN_REQUESTS_PER_TICK);
    m_rejoinTurns.Deal(MAX_REJOINS_PER_TICK);
}

bool Server::MayRejoin(const char *ip, int port, uint32_t address, int clientId)
{
    const double now = Now();
    if (!m_rejoinsByAddress.MayJoin(address, now)) {
        AnswerKeptOut(ip, port, m_rejoinsByAddress, address);
        return false;
    }
    const uint32_t player = (uint32_t)clientId;
    if (!m_rejoinsByPlayer.MayJoin(player, now)) {
        // Its program asks again every second until it is let in, which
        // costs an answer every few seconds and holds back nobody of its
        // household. Asking faster is churn: an address that keeps at it
        // is kept out as a whole, from joins as well.
        if (m_rejoinsByPlayer.AsksTooOften(player, now)) m_rejoinsByAddress.NoteRefusal(address, now);
        AnswerKeptOut(ip, port, m_rejoinsByPlayer, player);
        return false;
    }
    if (!m_rejoinTurns.Take(address)) {
        ++m_joinRequestsPutOff;
        return false;
    }
    m_rejoinsByAddress.NoteAdmission(address, now);
    m_rejoinsByPlayer.NoteAdmission(player, now);
    m_rejoinsByPlayer.NoteStrike(player, now);
    return true;
}

void Server::AnswerKeptOut(const char *ip, int port, JoinLimiter &limiter, uint32_t key)
{
    const double now = Now();
    if (!limiter.TakeNotice(key, now)) return;
    const double wait = limiter.KeptOutUntil(key, now) - now;
    // The answer needs a receiver, but a kept-out joiner gets no record:
    // a flood of them must not push out anybody's.
    ServerToClient *receiver = new ServerToClient(ip, port, m_listener);
    receiver->m_clientId = NextRefusedId();
    m_noticeReceivers.push_back(receiver);
    Directory *answer = new Directory();
    answer->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_DISCONNECT);
    answer->CreateData(NET_KORVEX_DISCONNECT, DISCONNECT_KEPT_OUT);
    answer->CreateData(NET_KORVEX_WAITSECONDS, (int)(wait + 0.999));
    QueueOutOfBand(answer, receiver->m_clientId, true);
    LogWrite("Client at %s:%d refused (%s, %d s left)\n", ip, port, DisconnectReasonText(DISCONNECT_KEPT_OUT),
             (int)(wait + 0.999));
}

void Server::HandleJoinRequest(Directory *letter, const char *ip, int port)
{
    // The hosting program's own client is never held back.
    const bool host = ShowsHostKey(letter, m_hostKey);
    const uint32_t address = AddressOf(ip);
    const char *password = "";
    LetterString(letter, "dt", &password);
    auto refuse = [&](int reason) {
        // Every refusal costs the server a record and an answer, so every
        // one counts against the address; a wrong password is remembered
        // for longer. A join that shows none guesses nothing: the window
        // for a typed address asks for no password.
        if (!host) {
            m_joinLimiter.NoteRefusal(address, Now());
            if (reason == DISCONNECT_INVALID_PASSWORD && password[0]) m_joinLimiter.NoteStrike(address, Now());
        }
        RefuseJoiner(letter, ip, port, reason);
    };
    // A returning player's token is its proof: what others of its address
    // did, and how many strangers ask, are not its doing. Only a token that
    // matches a departed player's record passes, so guessing buys nothing.
    // The pass has limits of its own: the returns of a tick are shared
    // between addresses, and a player or an address that comes back over
    // and over is kept out, so that it cannot fill the history.
    // The token also comes from a program that ended and started again
    // before the server counted its old connection silent: waiting that out
    // would make the player a spectator of its own team.
    if (GameRunning() && (host || !m_privateGame)) {
        DropReplacedConnection(letter);
        const int returning = FindReturningRecord(letter);
        if (returning != -1) {
            if (!host && !MayRejoin(ip, port, address, m_disconnectedClients.GetData(returning)->m_clientId)) return;
            SendClientId(RejoinClient(letter));
            return;
        }
    }
    if (!host) {
        if (!m_joinLimiter.MayJoin(address, Now())) {
            AnswerKeptOut(ip, port, m_joinLimiter, address);
            return;
        }
        // An address kept out for coming back over and over does not churn
        // through joins instead.
        if (m_rejoinsByAddress.KeptOutUntil(address, Now()) > 0.0) {
            AnswerKeptOut(ip, port, m_rejoinsByAddress, address);
            return;
        }
        if (!m_joinTurns.Take(address)) {
            ++m_joinRequestsPutOff;
            return;
        }
    }
    if (m_privateGame && !host) {
        refuse(DISCONNECT_GAME_FULL);
        return;
    }

    const char *token = nullptr;
    if (LetterString(letter, NET_KORVEX_REJOINTOKEN, &token) && token[0]) {
        for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
            if (!m_disconnectedClients.ValidIndex(i)) continue;
            ServerToClient *record = m_disconnectedClients.GetData(i);
            if (record->m_disconnectReason == DISCONNECT_KICKED && strcmp(record->m_token, token) == 0) {
                // A kicked player stays out, from whatever port it comes.
                refuse(DISCONNECT_KICKED);
                return;
            }
        }
    }

    const char *version = NET_KORVEX_UNKNOWN_VERSION;
    LetterString(letter, "di", &version);
    const int decision = CheckAdmission(password, version, false);
    if (decision > 0) {
        refuse(decision);
        return;
    }

    if (!host) m_joinLimiter.NoteAdmission(address, Now());
    const int clientId = RegisterNewClient(letter, -1);
    ServerToClient *client = GetClient(clientId);
    client->m_authState = AUTH_ADMITTED;
    client->m_everAdmitted = true;
    if (decision == -1) {
        LogWrite("Teams are already full, client %d joins as spectator\n", clientId);
        RegisterSpectator(clientId);
    }
    SendClientId(clientId);
}

int Server::NextRefusedId()
{
    // Refused joiners get ids of their own, below -1, so that an answer finds
    // its receiver; they never appear in the history.
    const int id = m_nextRefusedId;
    m_nextRefusedId = m_nextRefusedId > -1000000000 ? m_nextRefusedId - 1 : -2;
    return id;
}

void Server::RefuseJoiner(Directory *letter, const char *ip, int port, int reason)
{
    if (reason == DISCONNECT_INVALID_PASSWORD) LogWrite("Client at %s:%d failed password check\n", ip, port);
    else if (reason == DISCONNECT_GAME_FULL) LogWrite("Teams are already full, client at %s:%d cannot join\n", ip, port);
    else LogWrite("Client at %s:%d refused (%s)\n", ip, port, DisconnectReasonText(reason));

    int refused = 0, oldestSlot = -1;
    for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
        if (!m_disconnectedClients.ValidIndex(i)) continue;
        ServerToClient *record = m_disconnectedClients.GetData(i);
        if (record->m_everAdmitted) continue;
        ++refused;
        if (oldestSlot == -1 ||
            record->m_lastMessageReceived < m_disconnectedClients.GetData(oldestSlot)->m_lastMessageReceived) {
            oldestSlot = i;
        }
    }
    if (refused >= MAX_REFUSED_RECORDS && oldestSlot != -1) {
        delete m_disconnectedClients.GetData(oldestSlot);
        m_disconnectedClients.RemoveData(oldestSlot);
    }

    ServerToClient *record = new ServerToClient(ip, port, m_listener);
    record->m_clientId = NextRefusedId();
    const char *version = nullptr;
    if (LetterString(letter, "di", &version)) snprintf(record->m_version, sizeof(record->m_version), "%s", version);
    record->m_authState = reason == DISCONNECT_INVALID_PASSWORD ? AUTH_WRONG_PASSWORD : AUTH_NO_ROOM;
    record->m_disconnectReason = reason;
    record->m_lastMessageReceived = Now();
    KeepDepartedRecord(record);

    Directory *answer = new Directory();
    answer->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_DISCONNECT);
    answer->CreateData(NET_KORVEX_DISCONNECT, reason);
    QueueOutOfBand(answer, record->m_clientId, true);
}

void Server::AuthenticateClients()
{
    // The tick admits or refuses every joiner as it arrives; this settles
    // any record registered some other way.
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (!m_clients.ValidIndex(i)) continue;
        ServerToClient *client = m_clients.GetData(i);
        if (client->m_authState != AUTH_UNCHECKED) continue;
        const int decision = CheckAdmission(client->m_password, client->m_version,
                                            CountClientTeams(client->m_clientId) > 0);
        if (decision == DISCONNECT_INVALID_PASSWORD) {
            client->m_authState = AUTH_WRONG_PASSWORD;
            LogWrite("Client %d failed password check\n", client->m_clientId);
        } else if (decision > 0) {
            client->m_authState = AUTH_NO_ROOM;
            LogWrite("Teams are already full, client %d cannot join\n", client->m_clientId);
        } else {
            if (decision == -1) {
                LogWrite("Teams are already full, client %d joins as spectator\n", client->m_clientId);
                RegisterSpectator(client->m_clientId);
            }
            client->m_authState = AUTH_ADMITTED;
            client->m_everAdmitted = true;
        }
    }
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (!m_clients.ValidIndex(i)) continue;
        ServerToClient *client = m_clients.GetData(i);
        if (client->m_authState == AUTH_WRONG_PASSWORD) RemoveClient(client->m_clientId, DISCONNECT_INVALID_PASSWORD);
        else if (client->m_authState == AUTH_NO_ROOM) RemoveClient(client->m_clientId, DISCONNECT_GAME_FULL);
    }
}

int Server::RejoinClient(Directory *letter)
{
    const int slot = FindReturningRecord(letter);
    if (slot == -1) return -1;
    ServerToClient *old = m_disconnectedClients.GetData(slot);
    LogWrite("Client %d has rejoined the game\n", old->m_clientId);
    // Every peer learns that the old connection left before the new one
    // comes.
    if (old->m_goodbyePending) WriteGoodbye(old);
    const int clientId = RegisterNewClient(letter, old->m_clientId);
    ServerToClient *client = GetClient(clientId);
    client->m_syncErrorSequenceId = old->m_syncErrorSequenceId;
    client->m_authState = AUTH_ADMITTED;
    client->m_everAdmitted = true;
    client->m_spectator = old->m_spectator;
    snprintf(client->m_token, sizeof(client->m_token), "%s", old->m_token);
    // The old connection's sender was told its commands were taken and
    // never sends them again: they come in the new connection's updates.
    // Their ids were the old connection's; the new one numbers afresh, so
    // an old id must not answer for one of its commands or chat lines: the
    // returning client would take such a line for its own line of that id
    // come back and never send its own again. (Their counted sizes stay as
    // they were, a little above the truth.)
    for (ServerToClient::QueuedCommand &command : old->m_commandQueue) {
        command.letter->RemoveData(NET_KORVEX_COMMANDID);
        if (command.chat) command.letter->CreateData("dv", NET_KORVEX_CARRIED_CHAT_ID);
    }
    client->m_commandQueue.swap(old->m_commandQueue);
    client->m_queuedBytes = old->m_queuedBytes;
    old->m_queuedBytes = 0;
    delete old;
    m_disconnectedClients.RemoveData(slot);
    return clientId;
}

// --- teams, spectators, removal ---------------------------------------------------

void Server::RegisterNewTeam(int clientId, int teamType)
{
    ServerToClient *client = RequireClient(GetClient(clientId));
    LogWrite("SERVER: New team request from %s:%d\n", client->m_ip, client->m_port);

    if (teamType == 1) {
        for (int i = 0; i < m_teams.Size(); ++i) {
            if (!m_teams.ValidIndex(i)) continue;
            ServerTeam *team = m_teams.GetData(i);
            if (team->m_clientId == clientId && team->m_teamType == 1) {
                LogWrite("SERVER: Failed to create new team - this client already has a Team\n");
                return;
            }
        }
    }

    // A slot's index is the team id every world uses: never past its slots.
    int maxTeams = OptionValue("MaxTeams", GAME_MAX_TEAMS);
    if (maxTeams > WORLD_MAX_TEAMS) maxTeams = WORLD_MAX_TEAMS;
    if (m_teams.NumUsed() < maxTeams && !GameRunning()) {
        const int slot = m_teams.PutData(new ServerTeam(clientId, teamType));
        if (teamType != 3 && client->m_spectator) client->m_spectator = false;
        Directory *letter = new Directory();
        letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_TEAM_ASSIGN);
        letter->CreateData("db", slot);
        letter->CreateData("dg", teamType);
        letter->CreateData(NET_KORVEX_SENDERID, clientId);
        AddToHistory(letter);
    } else {
        LogWrite("SERVER: Failed to create new team - already at max, or game already started\n");
    }
}

void Server::RegisterSpectator(int clientId)
{
    ServerToClient *client = RequireClient(GetClient(clientId));
    if (client->m_spectator) return;
    client->m_spectator = true;
    if (!GameRunning()) {
        for (int i = 0; i < m_teams.Size(); ++i) {
            if (!m_teams.ValidIndex(i)) continue;
            ServerTeam *team = m_teams.GetData(i);
            if (team->m_clientId == clientId && team->m_teamType != 3) {
                delete team;
                m_teams.RemoveData(i);
            }
        }
    }
    Directory *letter = new Directory();
    letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_SPECTATOR_ASSIGN);
    letter->CreateData(NET_KORVEX_SENDERID, clientId);
    AddToHistory(letter);
}

void Server::RemoveClient(int clientId, int reason)
{
    int slot = -1;
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (m_clients.ValidIndex(i) && m_clients.GetData(i)->m_clientId == clientId) {
            slot = i;
            break;
        }
    }
    if (slot == -1) return;
    ServerToClient *client = m_clients.GetData(slot);

    LogWrite("SERVER: Client at %s:%d disconnected (%s)\n", client->m_ip, client->m_port,
             DisconnectReasonText(reason));

    if (reason != DISCONNECT_CLIENT_LEFT) {
        Directory *answer = new Directory();
        answer->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_DISCONNECT);
        answer->CreateData(NET_KORVEX_DISCONNECT, reason);
        QueueOutOfBand(answer, clientId, true);
    }

    m_clients.RemoveData(slot);
    client->m_disconnectReason = reason;
    if (reason == DISCONNECT_KICKED) {
        // The host threw it out: what it still had waiting goes with it.
        for (ServerToClient::QueuedCommand &command : client->m_commandQueue) delete command.letter;
        client->m_commandQueue.clear();
        client->m_queuedBytes = 0;
    }
    // Commands it has waiting go into updates at its share per tick; the
    // goodbye follows the update that takes the last of them.
    if (client->m_commandQueue.empty()) WriteGoodbye(client);
    else client->m_goodbyePending = true;
    KeepDepartedRecord(client);
}

void Server::WriteGoodbye(ServerToClient *record)
{
    record->m_goodbyePending = false;
    Directory *goodbye = new Directory();
    goodbye->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_GOODBYE);
    goodbye->CreateData(NET_KORVEX_SENDERID, record->m_clientId);
    goodbye->CreateData(NET_KORVEX_DISCONNECT, record->m_disconnectReason);
    AddToHistory(goodbye);

    if (!GameRunning()) {
        for (int i = 0; i < m_teams.Size(); ++i) {
            if (!m_teams.ValidIndex(i)) continue;
            if (m_teams.GetData(i)->m_clientId == record->m_clientId) {
                delete m_teams.GetData(i);
                m_teams.RemoveData(i);
            }
        }
    }
}

void Server::WritePendingGoodbyes()
{
    for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
        if (!m_disconnectedClients.ValidIndex(i)) continue;
        ServerToClient *record = m_disconnectedClients.GetData(i);
        if (record->m_goodbyePending && record->m_commandQueue.empty()) WriteGoodbye(record);
    }
}

void Server::KeepDepartedRecord(ServerToClient *record)
{
    // Refused joiners' records and players' records are bounded apart, so
    // that no number of refusals pushes out the record a returning player
    // needs. Past the bound for its kind and address the oldest record of
    // that kind and address goes: among players' first one that holds no
    // team slot, and a kicked player's last of all, since it keeps that
    // player out.
    const bool player = record->m_everAdmitted;
    int kept = 0, oldest = -1, oldestRank = 0;
    for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
        if (!m_disconnectedClients.ValidIndex(i)) continue;
        ServerToClient *other = m_disconnectedClients.GetData(i);
        if (other->m_everAdmitted != player || strcmp(other->m_ip, record->m_ip) != 0) continue;
        ++kept;
        // Its waiting commands were taken: they reach an update first.
        if (other->m_goodbyePending) continue;
        const int rank = other->m_disconnectReason == DISCONNECT_KICKED ? 2
                         : player && CountClientTeams(other->m_clientId) > 0 ? 1
                                                                           : 0;
        if (oldest == -1 || rank < oldestRank ||
            (rank == oldestRank &&
             other->m_lastMessageReceived < m_disconnectedClients.GetData(oldest)->m_lastMessageReceived)) {
            oldest = i;
            oldestRank = rank;
        }
    }
    if (kept >= (player ? MAX_RECORDS_PER_ADDRESS : MAX_REFUSED_RECORDS_PER_ADDRESS) && oldest != -1) {
        delete m_disconnectedClients.GetData(oldest);
        m_disconnectedClients.RemoveData(oldest);
    }
    m_disconnectedClients.PutData(record);
}

void Server::ResendDisconnect(Directory *letter)
{
    const char *ip = "";
    int port = -1;
    LetterString(letter, NET_KORVEX_FROMIP, &ip);
    LetterInt(letter, NET_KORVEX_FROMPORT, &port);
    for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
        if (!m_disconnectedClients.ValidIndex(i)) continue;
        ServerToClient *record = m_disconnectedClients.GetData(i);
        if (record->m_port != port || strcmp(record->m_ip, ip) != 0) continue;
        // Told again once a second, however fast it sends: its letters
        // must not make the server send as many.
        const double now = Now();
        if (now - record->m_lastRefusalLog < 1.0) {
            record->m_lastMessageReceived = now;
            continue;
        }
        record->m_lastRefusalLog = now;
        Directory *answer = new Directory();
        answer->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_DISCONNECT);
        answer->CreateData(NET_KORVEX_DISCONNECT, record->m_disconnectReason);
        QueueOutOfBand(answer, record->m_clientId, true);
        record->m_lastMessageReceived = Now();
        LogWrite("Re-sent disconnect message to client at %s:%d\n", ip, port);
    }
}

void Server::ResynchroniseClient(int clientId)
{
    LogWrite("Server received request to resynchronise client %d\n", clientId);
    ServerToClient *client = GetClient(clientId);
    if (client) client->m_lastAckedSequenceId = -1;
}

// --- sync notices and mods -----------------------------------------------------------

void Server::NotifyOutOfSync(int clientId)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[64];
    snprintf(stamp, sizeof(stamp), "%02d-%02d-%02d %d.%02d.%d", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);

    Directory *letter = new Directory();
    letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_NOT_SYNCHRONISED);
    letter->CreateData(NET_KORVEX_SENDERID, clientId);
    letter->CreateData("sl", stamp);
    AddToHistory(letter);
    LogWrite("SYNCERROR Server: Notified client %d he is out of sync\n", clientId);
}

void Server::NotifyBackInSync(int clientId)
{
    Directory *letter = new Directory();
    letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_SYNCHRONISED);
    letter->CreateData(NET_KORVEX_SENDERID, clientId);
    AddToHistory(letter);
    LogWrite("SYNCFIXED Server: Notified client %d his Sync Error is now corrected\n", clientId);
}

void Server::SendModPath()
{
    Directory *letter = new Directory();
    letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_SET_MODPATH);
    letter->CreateData(NET_KORVEX_SET_MODPATH, CriticalModPath());
    AddToHistory(letter);
}

void Server::DebugPrintHistory()
{
    for (int i = 0; i < m_history.Size(); ++i) {
        ServerToClientLetter *entry = m_history.GetData(i);
        LogWrite("- receiver id = %d\n", entry->m_receiverId);
        LogWrite("- client disconnected = %d\n", entry->m_clientDisconnected ? 1 : 0);
        LogWrite("- data\n");
        entry->m_data->DebugPrint(0);
    }
}
