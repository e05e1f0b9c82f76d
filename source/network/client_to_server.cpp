/*
 * The client's side of a connection to one game server. A UDP listener thread passes each datagram
 * to ReceivePacket, which keeps only those from the joined server's address and port. It files
 * their letters into an inbox ordered by sequence id, and records the highest id received without
 * a gap as the acknowledgement. The main loop calls Advance, which resends join letters, the head
 * chat message and unreturned game commands, then calls AdvanceSender to stamp each queued letter
 * with that acknowledgement and write it out. GetNextLetter hands the inbox out strictly in order.
 * The inbox and outbox are shared across threads under their own mutexes, and connection state,
 * acknowledgement and server sequence values are atomics.
 */
#include "network/client_to_server.h"

#include <arpa/inet.h>
#include <sys/random.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>

#include "misc/app_version.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/string_utils.h"
#include "metaserver/matchmaker.h"
#include "metaserver/metaserver.h"
#include "netlib/net_socket_listener.h"
#include "netlib/net_socket_session.h"
#include "netlib/net_thread.h"
#include "network/letters.h"
#include "network/rejoin_tokens.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "zorbin/directory.h"

// A game command that has not come back is sent again after this long; the
// server drops the repeats by their command id.
static const double COMMAND_RESEND_SECONDS = 0.5;
// The server drops a client after 20 s of silence: a command that has not
// come back by then is given up (the server refuses some on purpose, and
// the client cannot tell those from lost ones).
static const double COMMAND_GIVE_UP_SECONDS = 30.0;
// At most this many commands go again per pass, so that a long outage
// ends in a trickle rather than a burst.
static const int COMMAND_RESENDS_PER_PASS = 16;
// A run of empty updates is never longer than this when the letter does
// not say where the server's history ends (an hour of game ticks).
static const int MAX_EMPTY_RUN = 36000;
// Room for the acknowledgement written into every letter as it leaves.
static const int ACK_ITEM_BYTES = 8;
// Sync values wait at most this long for the next update's to join them
// in one report: the server still hears from a client that catches up, and
// learns how far it has received, some twenty times a second.
static const double SYNC_HOLD_SECONDS = 0.05;
// A client that lacks updates applies none and so reports none: after this
// long without a letter it reports its last value again, which tells the
// server how far it has received. Should its last report have been lost,
// the server would otherwise resend from an older acknowledgement, never
// reaching the gap, until it dropped the silent client.
static const double REPORT_REPEAT_SECONDS = 0.25;

// A new join's key: 64 bits as hex, from the system's random source. It
// only tells one join from another (no secret rests on it), so where that
// source fails the time and the process id do; the world's random streams
// are never drawn from.
static void DrawJoinKey(char *out, size_t size)
{
    // bits stays 0 unless getrandom fills all eight bytes; a short read, or the -1 that
    // GRND_NONBLOCK gives when the source cannot answer at once, takes the fallback path.
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof(bits), GRND_NONBLOCK) != (ssize_t)sizeof(bits)) {
        // The static counter makes two fallback keys drawn within the same clock reading still
        // differ.
        static unsigned counter = 0;
        const double now = HighResTime();
        uint64_t mixed = 0;
        // Copies the raw bytes of the time into an integer; the size expression copies the smaller
        // of the two sizes, so neither object is overrun.
        memcpy(&mixed, &now, sizeof(mixed) < sizeof(now) ? sizeof(mixed) : sizeof(now));
        bits = mixed ^ ((uint64_t)getpid() << 32) ^ (uint64_t)++counter * 0x9e3779b97f4a7c15ull;
    }
    // %016llx pads to sixteen hex digits, so every key has the same length; snprintf cuts it short
    // if size is smaller.
    snprintf(out, size, "%016llx", (unsigned long long)bits);
}

// --- pending records -------------------------------------------------------

PendingChatMessage::PendingChatMessage(int teamId, int channel, const char *text, bool spectator,
                                       int messageId)
    : m_teamId(teamId), m_channel(channel), m_text(CopyString(text ? text : "")),
      m_spectator(spectator), m_messageId(messageId)
{
}

// The record owns its copy of the text, made by the constructor from a null-safe source.
PendingChatMessage::~PendingChatMessage()
{
    delete[] m_text;
}

// The first resend falls due half a second after the first send; m_firstSent stays fixed to
// measure the give-up limit. Example: sent at 10.0, resent from 10.5, given up once the clock
// passes 40.0.
PendingCommand::PendingCommand(int commandId, Directory *letter, double firstSent)
    : m_commandId(commandId), m_letter(letter), m_firstSent(firstSent),
      m_resendTime(firstSent + COMMAND_RESEND_SECONDS)
{
}

// The record owns the copy of the letter it resends; the queued original is deleted by
// AdvanceSender once sent.
PendingCommand::~PendingCommand()
{
    delete m_letter;
}

// --- construction and connection ---------------------------------------------

ClientToServer::ClientToServer()
    : m_connectionState(0), m_clientId(-1), m_connectingWindowOpen(false), m_resyncTime(-1.0f),
      m_serverIp(nullptr), m_serverPort(-1), m_serverAddress(0), m_serverPortNetwork(0),
      m_listener(nullptr), m_listenerThread(nullptr), m_sendSocket(nullptr),
      m_nextChatMessageId(0), m_chatResendTime(0.0f), m_nextCommandId(0), m_admittedAt(-1),
      m_lastValidSequenceIdFromServer(-1), m_serverSequenceId(-1), m_sendRate(0.0f),
      m_receiveRate(0.0f), m_retryTime(0.0f), m_joinAttempts(0), m_hostClientId(-1),
      m_rejoinTokenPort(-1), m_lastProcessedSeqId(-2), m_gameStartTime(FLT_MAX),
      m_gameRunning(false), m_receiveWindowStart(0.0), m_receiveWindowBytes(0),
      m_sendWindowStart(0.0), m_sendWindowBytes(0), m_clock(&HighResTime),
      m_defaultClock(&HighResTime)
{
    m_password[0] = '\0';
    // Until a server version is learned this holds the unknown marker, which RequestWhiteBoard and
    // SendTeamScore test before sending.
    snprintf(m_serverVersion, sizeof(m_serverVersion), "%s", NET_KORVEX_UNKNOWN_VERSION);
    m_hostKey[0] = '\0';
    m_rejoinToken[0] = '\0';
    m_rejoinTokenServer[0] = '\0';
    m_joinKey[0] = '\0';
}

ClientToServer::~ClientToServer()
{
    // Identity requests end and the listening thread is stopped before the session and listener
    // are deleted, so the thread never reads a freed socket.
    if (m_listener) {
        MatchMaker_StopRequestingIdentity(m_listener);
        m_listener->StopListen(&m_listenerThread);
    }
    delete m_sendSocket;
    delete m_listener;
    delete[] m_serverIp;
    m_inbox.EmptyAndDelete();
    m_outbox.EmptyAndDelete();
    m_chatSendQueue.EmptyAndDelete();
    m_pendingCommands.EmptyAndDelete();
}

// Adapter from the listener's callback signature to the member function; context is the client
// passed to Listen in ListenerThread.
static void ClientPacketCallback(NetPacket *packet, void *context)
{
    static_cast<ClientToServer *>(context)->ReceivePacket(packet);
}

// Runs on the thread started by OpenConnections; every received packet reaches ReceivePacket on
// this thread, not the main one.
void ClientToServer::ListenerThread(NetThread *thread)
{
    ClientToServer *client = static_cast<ClientToServer *>(thread->GetArgument());
    client->m_listener->Listen(&ClientPacketCallback, client, thread);
}

// Replaces any earlier listener: the old thread and session go first, then a new listener is
// bound, its thread started, and a session rebuilt for a server already chosen.
void ClientToServer::OpenConnections()
{
    if (m_listener) {
        // Nothing may write through the old socket once it closes.
        MatchMaker_StopRequestingIdentity(m_listener);
        m_listener->StopListen(&m_listenerThread);
        // The session wrote through the old socket.
        delete m_sendSocket;
        m_sendSocket = nullptr;
        delete m_listener;
        m_listener = nullptr;
    }

    // -1 when no preferences exist or the key is missing; the value is narrowed to 16 bits as it
    // stands.
    const int preferredPort = g_preferences ? g_preferences->GetInt("NetworkClientPort", -1) : -1;
    const unsigned short port = (unsigned short)preferredPort;
    NetSocketListener *listener = new NetSocketListener(port);
    int result = listener->BindPort();
    // Port 0 asks the system for any free port, so a failed bind is retried with 0 only when a
    // specific port was asked for.
    if (result != 0 && port != 0) {
        LogWrite("Client failed to bind to port %d\n", (int)port);
        LogWrite("Client looking for any available port number...\n");
        delete listener;
        listener = new NetSocketListener(0);
        result = listener->BindPort();
    }
    // On failure m_listener stays null, so ClientJoin later refuses unless a send hook is set.
    if (result != 0) {
        LogWrite("ERROR : Client failed to bind to open Listener\n");
        delete listener;
        return;
    }

    // m_listener is set before the thread starts because ListenerThread reads it through the
    // client pointer.
    m_listener = listener;
    NetThread::Start(&m_listenerThread, &ClientToServer::ListenerThread, this);
    LogWrite("Client listening on port %d\n", (int)m_listener->Port());

    // After a reopen the session is rebuilt against the new listener for the server already
    // joined.
    if (m_serverIp) {
        m_sendSocket = new NetSocketSession(*m_listener, m_serverIp, (unsigned short)m_serverPort);
    }
}

void ClientToServer::SetHostKey(const char *key)
{
    // Null clears the key; a longer key is cut to the buffer. Advance adds it to join letters only
    // when non-empty.
    snprintf(m_hostKey, sizeof(m_hostKey), "%s", key ? key : "");
}

// Returns false and changes nothing when there is neither listener nor send hook, or when the
// address gives no usable socket; otherwise it resets the sequence and report state and enters
// state 1, so Advance starts sending join letters.
bool ClientToServer::ClientJoin(const char *ip, int port)
{
    LogWrite("CLIENT : Attempting connection to Server at %s:%d...\n", ip ? ip : "", port);
    if (!m_listener && !m_sendHook) {
        LogWrite("CLIENT: Can't join because Listener isn't open\n");
        return false;
    }

    // An address that names no host would be tried for ever, one join
    // letter a second into nowhere: it fails here, before anything changes.
    NetSocketSession *session = nullptr;
    // With only a send hook no session is built, and the address is parsed from the text below
    // instead.
    if (m_listener) {
        session = new NetSocketSession(*m_listener, ip ? ip : "", (unsigned short)port);
        if (session->GetSocketHandle() == -1) {
            LogWrite("CLIENT: Can't join because the server address %s cannot be used\n", ip ? ip : "");
            delete session;
            return false;
        }
    }

    // From here the old server's state is dropped: the acknowledgement returns to -1, so the first
    // update accepted from the new server is sequence id 0.
    delete[] m_serverIp;
    m_serverIp = CopyString(ip ? ip : "");
    m_serverPort = port;
    m_lastValidSequenceIdFromServer = -1;
    m_serverSequenceId = -1;
    m_joinAttempts = 0;
    m_keptOutUntil = 0.0;
    m_heldSyncValues.clear();
    m_lastReportedId = -1;

    delete m_sendSocket;
    m_sendSocket = session;
    // Kept in network byte order, exactly as ReceiveDatagram compares the source of each datagram.
    uint32_t address = 0;
    if (m_sendSocket) {
        address = m_sendSocket->GetDestination().sin_addr.s_addr;
    } else {
        struct in_addr parsed;
        // inet_pton accepts only a dotted IPv4 address; a host name leaves the address at 0.
        if (inet_pton(AF_INET, m_serverIp, &parsed) == 1) address = parsed.s_addr;
    }
    m_serverAddress = address;
    m_serverPortNetwork = htons((uint16_t)port);
    // Every join starts its sequence from nothing: its key tells the server
    // so, should it still hold a connection from this address and port.
    DrawJoinKey(m_joinKey, sizeof(m_joinKey));

    // A token this run was not given, kept from before the program ended.
    const bool held = m_rejoinToken[0] && strcmp(m_rejoinTokenServer, m_serverIp) == 0 && m_rejoinTokenPort == port;
    // The store is read only when no token is held for this server and port, and only when the
    // server name fits m_rejoinTokenServer: a truncated copy would never compare equal in Advance,
    // and the token would never be shown.
    char kept[CLIENT_TOKEN_SIZE];
    if (!held && m_tokenStore && strlen(m_serverIp) < sizeof(m_rejoinTokenServer) &&
        m_tokenStore->Find(m_serverIp, port, kept, sizeof(kept))) {
        snprintf(m_rejoinToken, sizeof(m_rejoinToken), "%s", kept);
        snprintf(m_rejoinTokenServer, sizeof(m_rejoinTokenServer), "%s", m_serverIp);
        m_rejoinTokenPort = port;
    }

    // State 1 is joining; a retry time of 0 makes the first join letter go on the very next
    // Advance.
    m_connectionState = 1;
    m_retryTime = 0.0f;
    return true;
}

void ClientToServer::ClientLeave(bool notifyServer)
{
    // Reports about a game this client leaves would only be answered with
    // a disconnect.
    m_heldSyncValues.clear();
    // With notifyServer the leave letter is pushed through AdvanceSender at once, while the state
    // is still above 0; AdvanceSender drops letters unsent in state 0.
    m_lastReportedId = -1;
    if (notifyServer) {
        LogWrite("CLIENT : Sending disconnect...\n");
        Directory *letter = new Directory();
        letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_LEAVE);
        SendLetter(letter);
        AdvanceSender();
    }
    // Blocks the calling thread for a tenth of a second whether or not the server was told.
    usleep(100000);

    // Everything tied to the connection is reset; the rejoin token and its server stay, so a later
    // join to the same server and port can show it.
    delete m_sendSocket;
    m_sendSocket = nullptr;
    delete[] m_serverIp;
    m_serverIp = nullptr;
    m_serverPort = -1;
    m_serverAddress = 0;
    m_serverPortNetwork = 0;
    m_chatSendQueue.EmptyAndDelete();
    m_nextChatMessageId = 0;
    m_chatResendTime = 0.0f;
    m_pendingCommands.EmptyAndDelete();
    m_nextCommandId = 0;
    m_admittedAt = -1;
    m_clientId = -1;
    m_hostClientId = -1;
    m_lastValidSequenceIdFromServer = -1;
    m_serverSequenceId = -1;
    m_connectionState = 0;
    m_keptOutUntil = 0.0;
    m_outOfSyncClients.Empty();
    EmptyInbox();
    // -2 is also the constructor's value; GetNextLetter then hands out only letters without a
    // sequence id.
    m_lastProcessedSeqId = -2;
    LogWrite("CLIENT : Disconnected\n");
}

void ClientToServer::NoteKeptOut(int seconds)
{
    // Example: -5 becomes 0, and 100000 becomes 86400.
    if (seconds < 0) seconds = 0;
    // A day at most: the server's longest wait is far shorter.
    if (seconds > 86400) seconds = 86400;
    m_keptOutUntil = Now() + seconds;
    LogWrite("CLIENT : The server keeps join requests from this address out for %d s\n", seconds);
}

int ClientToServer::KeptOutSecondsLeft() const
{
    // Rounds up to whole seconds: 2.3 s left gives 3, 0.0005 s gives 1, and a past time gives 0.
    const double left = m_keptOutUntil - Now();
    return left > 0.0 ? (int)(left + 0.999) : 0;
}

bool ClientToServer::IsConnected() const
{
    // State 1 (joining) does not count as connected.
    const int state = m_connectionState.load();
    return state == 2 || state == 3;
}

void ClientToServer::Resynchronise()
{
    // Held reports and the acknowledgement are dropped; a positive m_resyncTime makes Advance send
    // resync letters from now on, one a second.
    m_heldSyncValues.clear();
    m_lastReportedId = -1;
    m_lastValidSequenceIdFromServer = -1;
    m_serverSequenceId = -1;
    m_resyncTime = (float)Now();
}

bool ClientToServer::GetServerDetails(char *ip, int ipSize, int *port) const
{
    // False before any join and after ClientLeave, which clears m_serverIp.
    if (!m_serverIp) return false;
    if (ip && ipSize > 0) snprintf(ip, (size_t)ipSize, "%s", m_serverIp);
    if (port) *port = m_serverPort;
    return true;
}

bool ClientToServer::GetIdentity(char *ip, int ipSize, int *port) const
{
    if (!m_listener) return false;
    // The address seen from outside comes from the matchmaker and needs an open listener.
    return MatchMaker_GetIdentity(m_listener, ip, ipSize, port);
}

void ClientToServer::StartIdentifying()
{
    // Requests start only when a listener exists and the matchmaker has an address to ask.
    if (m_listener && MatchMaker_HasAddress()) MatchMaker_StartRequestingIdentity(m_listener);
}

void ClientToServer::StopIdentifying()
{
    if (m_listener) MatchMaker_StopRequestingIdentity(m_listener);
}

int ClientToServer::GetLocalPort() const
{
    // -1 when no listener is bound.
    return m_listener ? (int)m_listener->Port() : -1;
}

float ClientToServer::TickLength() const
{
    // Seconds per game tick: 0.1 while the game runs, 0.5 otherwise; GetEstimatedServerSeqId and
    // GetEstimatedLatency scale by it.
    return m_gameRunning.load(std::memory_order_relaxed) ? 0.1f : 0.5f;
}

// --- the main loop's step -----------------------------------------------------

void ClientToServer::Advance()
{
    const double now = Now();
    // Refreshed on every call before anything here reads TickLength.
    m_gameRunning = GetAppSeam().IsGameRunning();
    const int state = m_connectionState.load();

    {
        // The properties are published to the metaserver again on every call.
        Directory properties;
        properties.CreateData(NET_METASERVER_GAMENAME, APP_NAME);
        properties.CreateData(NET_METASERVER_GAMEVERSION, APP_VERSION);
        MetaServer_SetClientProperties(&properties);
    }

    // Nothing is kept in the inbox while disconnected.
    if (state == 0) EmptyInbox();

    // A join letter goes once a second while joining; when the public identity is known, the
    // matchmaker is also asked to request the connection.
    if (state == 1 && now >= m_retryTime) {
        char publicIp[64];
        int publicPort = -1;
        if (m_serverIp && GetIdentity(publicIp, sizeof(publicIp), &publicPort)) {
            Directory record;
            record.CreateData(NET_METASERVER_GAMENAME, APP_NAME);
            record.CreateData(NET_METASERVER_GAMEVERSION, APP_VERSION);
            record.CreateData(NET_METASERVER_IP, publicIp);
            record.CreateData(NET_METASERVER_PORT, publicPort);
            MatchMaker_RequestConnection(m_serverIp, m_serverPort, &record);
        }
        Directory *letter = new Directory();
        letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_JOIN);
        letter->CreateData("di", APP_VERSION);
        letter->CreateData("sp", APP_PLATFORM);
        if (m_password[0]) letter->CreateData("dt", m_password);
        // Shown only to the server that issued it.
        if (m_rejoinToken[0] && m_serverIp && strcmp(m_rejoinTokenServer, m_serverIp) == 0 &&
            m_rejoinTokenPort == m_serverPort) {
            letter->CreateData(NET_KORVEX_REJOINTOKEN, m_rejoinToken);
        }
        if (m_hostKey[0]) letter->CreateData(NET_KORVEX_HOSTKEY, m_hostKey);
        letter->CreateData(NET_KORVEX_JOINKEY, m_joinKey);
        SendLetter(letter);
        // m_joinAttempts counts join letters sent since ClientJoin reset it.
        m_retryTime = (float)(now + 1.0);
        ++m_joinAttempts;
    }

    // Once a second when fully connected, the shown name is checked, but only while estimated
    // latency is under ten seconds.
    if (state == 3 && now >= m_retryTime) {
        m_retryTime = (float)(now + 1.0);
        if (GetEstimatedLatency() < 10.0f) CheckShownName();
    }

    // Only the head of the chat queue is resent, every half second, until ReceiveChatMessage
    // removes it; messages behind it wait their turn.
    if (state == 3 && m_chatSendQueue.Size() > 0 && now >= m_chatResendTime) {
        PendingChatMessage *message = m_chatSendQueue.GetData(0);
        SendChatMessage(message->m_teamId, message->m_channel, message->m_text, message->m_messageId,
                        message->m_spectator);
        m_chatResendTime = (float)(now + 0.5);
    }

    if (state == 3) ResendDueCommands(now);
    if (state == 2 || state == 3) RepeatReportWhileWaiting(now);

    // While m_resyncTime is positive the resync request repeats every second.
    if (m_resyncTime > 0.0f && now >= m_resyncTime) {
        LogWrite("Client requesting Resynchronisation...\n");
        Directory *letter = new Directory();
        letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_RESYNC);
        SendLetter(letter);
        m_resyncTime = (float)(now + 1.0);
    }

    // Runs last so letters queued in this call leave in the same pass.
    AdvanceSender();
}

namespace {

// Whether a name already held stands for the player's own name, which is
// cut to the rename field's limit: a longer name taken with "/name" during
// the game begins with it and stays until the next game.
bool HoldsShownName(const char *held, const char *name)
{
    // Compares only the first PLAYER_NAME_MAX_LENGTH characters, so a held name that begins with
    // the cut preferred name counts as a match.
    return strncmp(held, name, PLAYER_NAME_MAX_LENGTH) == 0;
}

} // namespace

void ClientToServer::CheckShownName()
{
    // No request is sent without preferences, a stored name or a world.
    if (!g_preferences) return;
    const char *preferred = g_preferences->GetString("PlayerName", nullptr);
    if (!preferred) return;

    char name[SPECTATOR_NAME_SIZE];
    snprintf(name, sizeof(name), "%s", preferred);
    // A preferred name equal to the base phrase of the default name is replaced by its
    // translation, when one exists.
    if (g_languageTable) {
        const char *english = g_languageTable->LookupBasePhrase("gameoption_PlayerName");
        if (english && strcmp(name, english) == 0 &&
            g_languageTable->DoesTranslationExist("gameoption_PlayerName")) {
            snprintf(name, sizeof(name), "%s", g_languageTable->LookupPhraseNoReport("gameoption_PlayerName"));
        }
    }
    // Names reach other players' screens and logs.
    ReplacePercentSigns(name);
    ReplaceExtendedChars(name);
    // The preferences file may hold any length; the player's name is what
    // the rename field takes, or it overflows the lobby's slot.
    name[strnlen(name, PLAYER_NAME_MAX_LENGTH)] = '\0';

    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    // -1 means this client is not a spectator, so its team is checked.
    if (world->IsSpectating(m_clientId) == -1) {
        Team *team = world->GetMyTeam();
        // Only a team played from this machine is renamed.
        if (!team || team->m_type != TypeLocalPlayer) return;
        // A team not yet named by its player shows as joining to the
        // others, even when the name is the one the team was made with.
        if (!HoldsShownName(team->m_name, name) || !team->m_nameSet) RequestTeamName(team->m_teamId, name, false);
    } else {
        Spectator *spectator = world->GetSpectator(m_clientId);
        // A missing spectator record also triggers a request, sent with the spectator flag and
        // this client's id.
        if (!spectator || !HoldsShownName(spectator->m_name, name)) RequestTeamName(m_clientId, name, true);
    }
}

void ClientToServer::ResendDueCommands(double now)
{
    // Expired commands are removed without advancing i; once sixteen are resent the loop stops, so
    // later records wait, give-up check included, for the next pass.
    int resent = 0;
    for (int i = 0; i < m_pendingCommands.Size() && resent < COMMAND_RESENDS_PER_PASS;) {
        PendingCommand *pending = m_pendingCommands.GetData(i);
        if (now - pending->m_firstSent > COMMAND_GIVE_UP_SECONDS) {
            LogWrite("CLIENT : Command %d never came back, given up\n", pending->m_commandId);
            m_pendingCommands.RemoveData(i);
            delete pending;
            continue;
        }
        if (now >= pending->m_resendTime) {
            // A copy goes out because the queued letter is deleted once sent; the record keeps its
            // own letter for later resends.
            SendLetter(new Directory(*pending->m_letter));
            pending->m_resendTime = now + COMMAND_RESEND_SECONDS;
            ++resent;
        }
        ++i;
    }
}

Directory *ClientToServer::GetNextLetter()
{
    // A letter is handed out only when its id is -1 or exactly one past m_lastProcessedSeqId,
    // which is not changed here. Example, last processed 41: head 42 is returned, head 45 stays,
    // head 40 is deleted.
    m_inboxMutex.Lock();
    if (m_inbox.Size() == 0) {
        m_inboxMutex.Unlock();
        return nullptr;
    }
    Directory *head = m_inbox.GetData(0);
    int sequenceId = -1;
    LetterInt(head, NET_KORVEX_SEQID, &sequenceId);
    const long long next = (long long)m_lastProcessedSeqId + 1;
    // A head without a sequence id leaves sequenceId at -1 and is handed out too.
    if (sequenceId == -1 || sequenceId == next) {
        m_inbox.RemoveData(0);
        m_inboxMutex.Unlock();

        // The lock is released first; the letter now belongs only to the caller.
        const char *command = LetterCommand(head);
        if (command && strcmp(command, NET_KORVEX_CLIENT_ID) == 0) {
            const char *token = nullptr;
            // A token is kept only when it fits the buffer and a server is known; the store is
            // written only when the token, server or port changed.
            if (LetterString(head, NET_KORVEX_REJOINTOKEN, &token) && strlen(token) < sizeof(m_rejoinToken) &&
                m_serverIp) {
                const bool fresh = strcmp(m_rejoinToken, token) != 0 || strcmp(m_rejoinTokenServer, m_serverIp) != 0 ||
                                   m_rejoinTokenPort != m_serverPort;
                snprintf(m_rejoinToken, sizeof(m_rejoinToken), "%s", token);
                snprintf(m_rejoinTokenServer, sizeof(m_rejoinTokenServer), "%s", m_serverIp);
                m_rejoinTokenPort = m_serverPort;
                // Every "ca" is answered with the same "sd": written once.
                if (fresh && m_tokenStore) m_tokenStore->Keep(m_serverIp, m_serverPort, token);
            }
            int admittedAt = -1;
            // Only a non-negative id is recorded; IsOfThisConnection uses it to tell this
            // connection's updates from earlier ones.
            if (LetterInt(head, NET_KORVEX_ADMITTEDAT, &admittedAt) && admittedAt >= 0) m_admittedAt = admittedAt;
        } else if (command && strcmp(command, NET_KORVEX_CLIENT_HELLO) == 0) {
            int hosting = 0, clientId = -1;
            // The hosting client is learned from a hello with the hosting flag set to 1.
            if (LetterInt(head, NET_KORVEX_HOSTING, &hosting) && hosting == 1 &&
                LetterInt(head, NET_KORVEX_SENDERID, &clientId)) {
                m_hostClientId = clientId;
            }
        } else if (command && strcmp(command, NET_KORVEX_UPDATE) == 0) {
            // An update clears the pending commands it carries back.
            NoteCommandsComeBack(head);
        }
        return head;
    }
    // A later id means a gap: the head stays until the missing letters arrive.
    if (sequenceId > next) {
        m_inboxMutex.Unlock();
        return nullptr;
    }
    // An id at or before the last processed one is stale and deleted.
    m_inbox.RemoveData(0);
    m_inboxMutex.Unlock();
    delete head;
    return nullptr;
}

bool ClientToServer::IsNextLetterReady()
{
    // Same test as GetNextLetter, except that a head without a sequence id counts as not ready
    // here.
    m_inboxMutex.Lock();
    bool ready = false;
    int sequenceId = -2;
    if (m_inbox.Size() > 0 && LetterInt(m_inbox.GetData(0), NET_KORVEX_SEQID, &sequenceId)) {
        ready = sequenceId == -1 || (long long)sequenceId == (long long)m_lastProcessedSeqId + 1;
    }
    m_inboxMutex.Unlock();
    return ready;
}

bool ClientToServer::IsOfThisConnection(const Directory *update) const
{
    int sequenceId = -1;
    // True when no admission point is known, the update has no id, or its id is after admission.
    // Example: admitted at 100, update 100 is not of this connection, 101 is.
    return m_admittedAt < 0 || !LetterInt(update, NET_KORVEX_SEQID, &sequenceId) || sequenceId > m_admittedAt;
}

void ClientToServer::NoteCommandsComeBack(const Directory *update)
{
    // Command ids restart at 0 with each connection, so commands carried in updates from before
    // admission could otherwise clear new ones with the same id.
    if (m_clientId < 0 || m_pendingCommands.Size() == 0 || !IsOfThisConnection(update)) return;
    for (int i = 0; i < update->m_subDirectories.Size(); ++i) {
        if (!update->m_subDirectories.ValidIndex(i)) continue;
        const Directory *command = update->m_subDirectories.GetData(i);
        int sender = -1, commandId = -1;
        // Command ids are counted per client, so only this client's entries are matched.
        if (!LetterInt(command, NET_KORVEX_SENDERID, &sender) || sender != m_clientId) continue;
        if (!LetterInt(command, NET_KORVEX_COMMANDID, &commandId)) continue;
        // Only the first record with a matching id is removed.
        for (int p = 0; p < m_pendingCommands.Size(); ++p) {
            PendingCommand *pending = m_pendingCommands.GetData(p);
            if (pending->m_commandId == commandId) {
                m_pendingCommands.RemoveData(p);
                delete pending;
                break;
            }
        }
    }
}

int ClientToServer::CountPendingFleetPlacements(int teamId, int unitType) const
{
    int count = 0;
    for (int i = 0; i < m_pendingCommands.Size(); ++i) {
        const Directory *letter = m_pendingCommands.GetData(i)->m_letter;
        // Only placements with team, unit type and fleet all stored as chars are counted.
        if (!IsCommand(letter, NET_KORVEX_PLACEMENT) || !letter->HasData("db", DIRECTORY_TYPE_CHAR) ||
            !letter->HasData("dl", DIRECTORY_TYPE_CHAR) || !letter->HasData("de", DIRECTORY_TYPE_CHAR)) {
            continue;
        }
        // Fleet 255 places a structure.
        if ((unsigned char)letter->GetDataChar("de") == 255) continue;
        // Read as unsigned to match team and type ids above 127: team 200, stored as char -56,
        // reads back as 200.
        const int team = (unsigned char)letter->GetDataChar("db");
        const int type = (unsigned char)letter->GetDataChar("dl");
        if (team == teamId && type == unitType) ++count;
    }
    return count;
}

void ClientToServer::PutLetterAtHead(Directory *letter)
{
    // A null letter is ignored; the letter goes before every queued one, so GetNextLetter sees it
    // first.
    if (!letter) return;
    m_inboxMutex.Lock();
    m_inbox.PutDataAtStart(letter);
    m_inboxMutex.Unlock();
}

void ClientToServer::EmptyInbox()
{
    m_inboxMutex.Lock();
    // Letters in the inbox are owned by it and deleted with it.
    m_inbox.EmptyAndDelete();
    m_inboxMutex.Unlock();
}

int ClientToServer::CountInbox()
{
    m_inboxMutex.Lock();
    int count = m_inbox.Size();
    m_inboxMutex.Unlock();
    return count;
}

// --- sending ------------------------------------------------------------------

void ClientToServer::SendLetter(Directory *letter)
{
    // The result is dropped; a refused letter has already been deleted by QueueLetter.
    QueueLetter(letter);
}

bool ClientToServer::QueueLetter(Directory *letter)
{
    if (!letter) return false;
    // A letter without a command string stops the program.
    if (!letter->HasData(NET_KORVEX_COMMAND, DIRECTORY_TYPE_STRING)) {
        FatalError("Assertion failed : '%s'\n\n%s\nline number %d",
                   "letter->HasData(NET_KORVEX_COMMAND,DIRECTORY_TYPE_STRING)", __FILE__, __LINE__);
    }
    letter->SetName(NET_KORVEX_MESSAGE);

    // A letter that cannot leave in one datagram is refused here, where the
    // sender is known, rather than lost on the way.
    int length = 0;
    // Serialised only to measure it; AdvanceSender serialises it again after adding the
    // acknowledgement, whose room ACK_ITEM_BYTES reserves.
    char *bytes = letter->WriteToBuffer(&length);
    delete[] bytes;
    if (length + ACK_ITEM_BYTES > NET_MAX_DATAGRAM_SIZE) {
        LogWrite("CLIENT : Letter '%s' of %d bytes is too large to send, discarded\n",
                 letter->GetDataString(NET_KORVEX_COMMAND), length);
        delete letter;
        return false;
    }

    // From here the outbox owns the letter.
    m_outboxMutex.Lock();
    m_outbox.PutDataAtEnd(letter);
    m_outboxMutex.Unlock();
    return true;
}

void ClientToServer::SendGameCommand(Directory *letter)
{
    // Ids count from 0 per connection; ClientLeave resets the counter.
    const int commandId = m_nextCommandId++;
    letter->CreateData(NET_KORVEX_COMMANDID, commandId);
    letter->SetName(NET_KORVEX_MESSAGE);
    // The copy is taken before queueing because QueueLetter takes ownership and may delete the
    // letter; when it is refused the copy is deleted too, and the id stays spent.
    Directory *copy = new Directory(*letter);
    if (QueueLetter(letter)) {
        m_pendingCommands.PutDataAtEnd(new PendingCommand(commandId, copy, Now()));
    } else {
        delete copy;
    }
}

void ClientToServer::AdvanceSender()
{
    // The values held go as soon as no further update waits to be applied
    // at once: a client that keeps up reports each update as before.
    if (!m_heldSyncValues.empty() && (!IsNextLetterReady() || Now() - m_syncHeldSince >= SYNC_HOLD_SECONDS)) {
        SendHeldSyncValues();
    }

    m_outboxMutex.Lock();
    while (m_outbox.Size() > 0) {
        Directory *letter = m_outbox.GetData(0);
        // Every letter carries the current gap-free acknowledgement as it leaves.
        letter->CreateData(NET_KORVEX_LASTSEQID, m_lastValidSequenceIdFromServer.load());
        // In state 0 letters are removed and deleted without being sent.
        if (m_connectionState.load() > 0) {
            int length = 0;
            char *bytes = letter->WriteToBuffer(&length);
            // Checked again because the acknowledgement just added makes the letter longer.
            if (length > NET_MAX_DATAGRAM_SIZE) {
                LogWrite("CLIENT : Letter of %d bytes is too large to send, discarded\n", length);
            } else if (m_sendHook) {
                m_sendHook(bytes, length);
                ++m_datagramsSent;
            } else if (m_sendSocket) {
                int written = 0;
                int result = m_sendSocket->WriteData(bytes, length, &written);
                if (result != 0) LogWrite("CLIENT write data bad result %d\n", result);
                else if (written < length) LogWrite("CLIENT wrote less data than requested\n");
                else ++m_datagramsSent;
            }
            // Each datagram counts its length plus 32, as received ones do; m_lastLetterSent feeds
            // RepeatReportWhileWaiting.
            m_sendWindowBytes += length + 32;
            m_lastLetterSent = Now();
            delete[] bytes;
        }
        m_outbox.RemoveData(0);
        delete letter;
    }
    m_outboxMutex.Unlock();

    const double now = Now();
    // The window is closed only when this runs, and its bytes are always divided by 5. Example:
    // 12000 bytes gives 2400 bytes a second.
    if (now - m_sendWindowStart > 5.0) {
        m_sendRate = (float)m_sendWindowBytes / 5.0f;
        m_sendWindowBytes = 0;
        m_sendWindowStart = now;
    }
}

static Directory *NewLetter(const char *command)
{
    // The caller owns the letter until it is queued.
    Directory *letter = new Directory();
    letter->CreateData(NET_KORVEX_COMMAND, command);
    return letter;
}

void ClientToServer::RequestTeam(int teamType)
{
    // Sent once through SendLetter, not tracked as a game command, so it is never resent.
    Directory *letter = NewLetter(NET_KORVEX_REQUEST_TEAM);
    letter->CreateData("dg", teamType);
    SendLetter(letter);
}

void ClientToServer::RequestSpectate()
{
    // Also sent once and never resent.
    SendLetter(NewLetter(NET_KORVEX_REQUEST_SPECTATE));
}

void ClientToServer::RequestToggleReady(int teamId, unsigned char seedByte, bool attractTimer)
{
    Directory *letter = NewLetter(NET_KORVEX_TOGGLE_READY);
    // Ids and small values travel as single chars; the server reads them back from one byte.
    letter->CreateData("db", (char)teamId);
    letter->CreateData("dw", (char)seedByte);
    // The attract flag is present only when set.
    if (attractTimer) letter->CreateData(NET_KORVEX_ATTRACTTIMER, 1);
    SendGameCommand(letter);
}

void ClientToServer::RequestAlliance(int teamId, int allianceId)
{
    Directory *letter = NewLetter(NET_KORVEX_REQUEST_ALLIANCE);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("dc", (char)allianceId);
    SendGameCommand(letter);
}

void ClientToServer::RequestTerritory(int teamId, int territoryId, int mode)
{
    Directory *letter = NewLetter(NET_KORVEX_REQUEST_TERRITORY);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("df", (char)territoryId);
    // The mode travels as a full int, unlike the char fields beside it.
    letter->CreateData("do", mode);
    SendGameCommand(letter);
}

void ClientToServer::RequestNewFleet(int teamId)
{
    Directory *letter = NewLetter(NET_KORVEX_REQUEST_FLEET);
    letter->CreateData("db", (char)teamId);
    SendGameCommand(letter);
}

void ClientToServer::RequestStateChange(int objectId, int state)
{
    Directory *letter = NewLetter(NET_KORVEX_STATE_CHANGE);
    // Object ids travel as full ints.
    letter->CreateData("dd", objectId);
    letter->CreateData("dh", (char)state);
    SendGameCommand(letter);
}

void ClientToServer::RequestActionOnObject(int objectId, int targetObjectId, Fixed longitude, Fixed latitude)
{
    Directory *letter = NewLetter(NET_KORVEX_ACTION);
    letter->CreateData("dd", objectId);
    letter->CreateData("di", targetObjectId);
    letter->CreateData("dj", longitude);
    letter->CreateData("dk", latitude);
    SendGameCommand(letter);
}

void ClientToServer::RequestPlacement(int teamId, int unitType, Fixed longitude, Fixed latitude, int fleetId)
{
    Directory *letter = NewLetter(NET_KORVEX_PLACEMENT);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("dl", (char)unitType);
    letter->CreateData("dj", longitude);
    letter->CreateData("dk", latitude);
    letter->CreateData("de", (char)fleetId);
    SendGameCommand(letter);
}

void ClientToServer::RequestLanding(int objectId, int targetObjectId, int action)
{
    Directory *letter = NewLetter(NET_KORVEX_SPECIAL_ACTION);
    letter->CreateData("dd", objectId);
    letter->CreateData("di", targetObjectId);
    letter->CreateData("dm", (char)action);
    SendGameCommand(letter);
}

void ClientToServer::RequestSetWaypoint(int objectId, Fixed longitude, Fixed latitude)
{
    Directory *letter = NewLetter(NET_KORVEX_SET_WAYPOINT);
    letter->CreateData("dd", objectId);
    letter->CreateData("dj", longitude);
    letter->CreateData("dk", latitude);
    SendGameCommand(letter);
}

void ClientToServer::RequestClearActionQueue(int objectId)
{
    Directory *letter = NewLetter(NET_KORVEX_CLEAR_QUEUE);
    letter->CreateData("dd", objectId);
    SendGameCommand(letter);
}

void ClientToServer::RequestFleetMovement(int teamId, int fleetId, Fixed longitude, Fixed latitude)
{
    Directory *letter = NewLetter(NET_KORVEX_FLEET_MOVE);
    letter->CreateData("db", (char)teamId);
    // Here the fleet travels as a full int, unlike RequestPlacement's char, which
    // CountPendingFleetPlacements relies on.
    letter->CreateData("de", fleetId);
    letter->CreateData("dj", longitude);
    letter->CreateData("dk", latitude);
    SendGameCommand(letter);
}

void ClientToServer::RequestOptionChange(int optionIndex, int value)
{
    Directory *letter = NewLetter(NET_KORVEX_OPTION_CHANGE);
    letter->CreateData("dn", (char)optionIndex);
    letter->CreateData("do", value);
    SendGameCommand(letter);
}

void ClientToServer::RequestOptionChange(int optionIndex, const char *value)
{
    Directory *letter = NewLetter(NET_KORVEX_OPTION_CHANGE);
    letter->CreateData("dn", (char)optionIndex);
    // Same key as the int overload, carried as a string; null becomes an empty string.
    letter->CreateData("do", value ? value : "");
    SendGameCommand(letter);
}

void ClientToServer::RequestGameSpeed(int teamId, int speed)
{
    Directory *letter = NewLetter(NET_KORVEX_GAME_SPEED);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("do", (char)speed);
    SendGameCommand(letter);
}

void ClientToServer::RequestTeamName(int id, const char *name, bool spectator)
{
    Directory *letter = NewLetter(NET_KORVEX_TEAM_NAME);
    // The id is a team or, with the spectator flag, a client id, cut to one byte.
    letter->CreateData("db", (char)id);
    letter->CreateData("do", name ? name : "");
    if (spectator) letter->CreateData("du", 1);
    SendGameCommand(letter);
}

void ClientToServer::RequestAggressionChange(int teamId, int aggression)
{
    Directory *letter = NewLetter(NET_KORVEX_AGGRESSION);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("do", (char)aggression);
    SendGameCommand(letter);
}

void ClientToServer::SendChatMessage(int teamId, int channel, const char *text, int messageId, bool spectator)
{
    // Sent once, untracked; SendChatMessageReliably and Advance call it with the same message id
    // for each resend.
    Directory *letter = NewLetter(NET_KORVEX_CHAT);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("dq", (char)channel);
    letter->CreateData("dr", text ? text : "");
    letter->CreateData("dv", messageId);
    if (spectator) letter->CreateData("du", 1);
    SendLetter(letter);
}

void ClientToServer::SendChatMessageReliably(int teamId, int channel, const char *text, bool spectator)
{
    // Ids come from a per-connection counter that ClientLeave resets.
    const int messageId = m_nextChatMessageId++;
    m_chatSendQueue.PutDataAtEnd(new PendingChatMessage(teamId, channel, text, spectator, messageId));
    // Pushing the resend time also delays the resend of any message already at the head of the
    // queue.
    m_chatResendTime = (float)(Now() + 0.5);
    SendChatMessage(teamId, channel, text, messageId, spectator);
}

void ClientToServer::ReceiveChatMessage(int teamId, int messageId)
{
    for (int i = 0; i < m_chatSendQueue.Size();) {
        PendingChatMessage *message = m_chatSendQueue.GetData(i);
        // Teams are compared by their low byte, as the letter carries them: team 300 and team 44
        // match. Every matching entry is removed.
        if ((unsigned char)message->m_teamId == (unsigned char)teamId && message->m_messageId == messageId) {
            m_chatSendQueue.RemoveData(i);
            delete message;
        } else {
            ++i;
        }
    }
}

void ClientToServer::RequestStartVote(int teamId, int voteType, int voteData)
{
    Directory *letter = NewLetter(NET_KORVEX_START_VOTE);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("ds", (char)voteType);
    letter->CreateData("dt", (char)voteData);
    SendGameCommand(letter);
}

void ClientToServer::RequestCastVote(int teamId, int voteId, int choice)
{
    Directory *letter = NewLetter(NET_KORVEX_CAST_VOTE);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("ds", (char)voteId);
    letter->CreateData("dt", (char)choice);
    SendGameCommand(letter);
}

void ClientToServer::RequestCeaseFire(int teamId, int otherTeamId)
{
    Directory *letter = NewLetter(NET_KORVEX_CEASE_FIRE);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("dp", (char)otherTeamId);
    SendGameCommand(letter);
}

void ClientToServer::RequestShareRadar(int teamId, int otherTeamId)
{
    Directory *letter = NewLetter(NET_KORVEX_SHARE_RADAR);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("dp", (char)otherTeamId);
    SendGameCommand(letter);
}

void ClientToServer::RequestRemoveTeam(int teamId)
{
    Directory *letter = NewLetter(NET_KORVEX_REMOVE_AI);
    letter->CreateData("db", (char)teamId);
    SendGameCommand(letter);
}

void ClientToServer::RequestClearLastAction(int objectId)
{
    Directory *letter = NewLetter(NET_KORVEX_CLEAR_LAST_ACTION);
    letter->CreateData("dd", objectId);
    SendGameCommand(letter);
}

void ClientToServer::RequestWhiteBoard(int teamId, int action, int pointId, Fixed longitude1, Fixed latitude1,
                                       Fixed longitude2, Fixed latitude2)
{
    // Dropped silently when the server's version lacks whiteboard support.
    if (!VersionSupportsWhiteBoard(m_serverVersion)) return;
    Directory *letter = NewLetter(NET_KORVEX_WHITEBOARD);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("dm", (char)action);
    letter->CreateData("dd", pointId);
    letter->CreateData("dj", longitude1);
    letter->CreateData("dk", latitude1);
    letter->CreateData("dx", longitude2);
    letter->CreateData("dy", latitude2);
    SendGameCommand(letter);
}

void ClientToServer::SendTeamScore(int teamId, int score)
{
    // Dropped silently when the server's version lacks team scores.
    if (!VersionSupportsTeamScores(m_serverVersion)) return;
    Directory *letter = NewLetter(NET_KORVEX_TEAM_SCORE);
    letter->CreateData("db", (char)teamId);
    letter->CreateData("da", score);
    SendGameCommand(letter);
}

void ClientToServer::SendSyncValue(int sequenceId, unsigned char syncValue)
{
    // Applying a run of empty updates is a pass each, thousands a second
    // while catching up: a report a pass would overflow this client's share
    // of the server's inbox. The values of consecutive ids go together.
    const long long next = (long long)m_syncHeldFirstId + (long long)m_heldSyncValues.size();
    if (!m_heldSyncValues.empty() && (long long)sequenceId != next) SendHeldSyncValues();
    if (m_heldSyncValues.empty()) {
        m_syncHeldFirstId = sequenceId;
        m_syncHeldSince = Now();
    }
    m_heldSyncValues.push_back(syncValue);
    // A full run leaves at once, without waiting for AdvanceSender.
    if ((int)m_heldSyncValues.size() >= NET_KORVEX_SYNC_VALUES_PER_LETTER) SendHeldSyncValues();
}

void ClientToServer::SendHeldSyncValues()
{
    // Example: first id 100 with values a, b, c gives z 100, v a, the rest b and c, and 102 as the
    // last reported id.
    if (m_heldSyncValues.empty()) return;
    Directory *letter = NewLetter(NET_KORVEX_SYNC);
    letter->CreateData("z", m_syncHeldFirstId);
    letter->CreateData("v", (char)m_heldSyncValues[0]);
    // A report of one value is the letter every server knows.
    if (m_heldSyncValues.size() > 1) {
        letter->CreateData(NET_KORVEX_SYNCVALUES, m_heldSyncValues.data() + 1, (int)m_heldSyncValues.size() - 1);
    }
    // Kept for RepeatReportWhileWaiting.
    m_lastReportedId = m_syncHeldFirstId + (int)m_heldSyncValues.size() - 1;
    m_lastReportedValue = m_heldSyncValues.back();
    m_heldSyncValues.clear();
    SendLetter(letter);
}

void ClientToServer::RepeatReportWhileWaiting(double now)
{
    // Repeats only after a report exists, with nothing held and a quarter second since any letter
    // left.
    if (m_lastReportedId < 0 || !m_heldSyncValues.empty() || now - m_lastLetterSent < REPORT_REPEAT_SECONDS) return;
    // Repeats only while the acknowledgement lags the server's last id by more than one. Example:
    // server at 60, acknowledgement 50 repeats, 59 does not.
    if (m_lastValidSequenceIdFromServer.load() >= m_serverSequenceId.load() - 1) return;
    Directory *letter = NewLetter(NET_KORVEX_SYNC);
    letter->CreateData("z", m_lastReportedId);
    letter->CreateData("v", (char)m_lastReportedValue);
    SendLetter(letter);
}

// --- receiving ------------------------------------------------------------------

void ClientToServer::ReceivePacket(NetPacket *packet)
{
    // Runs on the listener thread.
    ReceiveDatagram(packet->m_data, packet->m_length, packet->m_truncated,
                    packet->m_clientAddress.sin_addr.s_addr, packet->m_clientAddress.sin_port);
    ++m_datagramsReceived;
}

void ClientToServer::CountReceived(int bytes)
{
    // Same five-second window as the send rate.
    m_receiveWindowBytes += bytes;
    const double now = Now();
    if (now - m_receiveWindowStart > 5.0) {
        m_receiveRate = (float)m_receiveWindowBytes / 5.0f;
        m_receiveWindowBytes = 0;
        m_receiveWindowStart = now;
    }
}

void ClientToServer::ReceiveDatagram(const char *data, int length, bool truncated, uint32_t fromAddress,
                                     uint16_t fromPort)
{
    CountReceived(length + 32);
    struct sockaddr_in from;
    memset(&from, 0, sizeof(from));
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = fromAddress;
    from.sin_port = fromPort;
    // The matchmaker service answers this socket's identity requests.
    if (!truncated && MatchMaker_IsFromService(from)) {
        Directory *message = new Directory();
        if (message->ParseBuffer(data, length, nullptr) && message->m_name &&
            strcmp(message->m_name, NET_KORVEX_MATCHMAKER) == 0) {
            MatchMaker_ReceiveMessage(m_listener, message, from);
        }
        delete message;
        return;
    }
    // Strangers' bytes are not even parsed.
    if (m_connectionState.load() == 0 || fromAddress != m_serverAddress.load() ||
        fromPort != m_serverPortNetwork.load()) {
        return;
    }
    static const char *const BOGUS = "Client received bogus data, discarded (1)\n";
    // A truncated datagram from the server is reported, never parsed.
    if (truncated) {
        m_badDatagrams.Report(BOGUS, ntohl(fromAddress), ntohs(fromPort), data, length, Now());
        return;
    }
    Directory *letter = new Directory();
    if (!letter->ParseBuffer(data, length, nullptr)) {
        m_badDatagrams.Report(BOGUS, ntohl(fromAddress), ntohs(fromPort), data, length, Now());
        delete letter;
        return;
    }
    // The parsed letter passes to ReceiveLetter, which owns and disposes of it.
    ReceiveLetter(letter, fromAddress, fromPort);
}

void ClientToServer::ReceiveLetter(Directory *letter, uint32_t fromAddress, uint16_t fromPort)
{
    if (!letter) return;
    // Matchmaker letters go to the matchmaker in any connection state.
    if (letter->m_name && strcmp(letter->m_name, NET_KORVEX_MATCHMAKER) == 0) {
        struct sockaddr_in from;
        memset(&from, 0, sizeof(from));
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = fromAddress;
        from.sin_port = fromPort;
        MatchMaker_ReceiveMessage(m_listener, letter, from);
        delete letter;
        return;
    }
    if (m_connectionState.load() == 0) {
        delete letter;
        return;
    }
    // A letter reaching here by another path is still checked against the joined server.
    if (fromAddress != m_serverAddress.load() || fromPort != m_serverPortNetwork.load()) {
        LogWrite("Client received a letter from outside its server, discarded\n");
        delete letter;
        return;
    }
    FileLetter(letter, 0);
}

void ClientToServer::FileLetter(Directory *letter, int depth)
{
    // Only letters named as messages are filed; anything else is deleted.
    if (!letter->m_name || strcmp(letter->m_name, NET_KORVEX_MESSAGE) != 0) {
        LogWrite("Client received bogus data, discarded (2)\n");
        delete letter;
        return;
    }

    // The server nests one older update in a letter; a copy inside a copy is
    // not something it sends, and is not followed.
    bool filedCopy = depth > 0;
    for (int i = 0; i < letter->m_subDirectories.Size(); ++i) {
        if (!letter->m_subDirectories.ValidIndex(i)) continue;
        Directory *sub = letter->m_subDirectories.GetData(i);
        if (!sub->m_name || strcmp(sub->m_name, NET_KORVEX_PREVUPDATE) != 0) continue;
        letter->m_subDirectories.RemoveData(i);
        if (!filedCopy) {
            filedCopy = true;
            sub->SetName(NET_KORVEX_MESSAGE);
            FileLetter(sub, depth + 1);
        } else {
            LogWrite("Client received bogus data, discarded (nested older update)\n");
            delete sub;
        }
    }

    int lastSeqId = -1;
    // The server's last id only ever rises; the compare-exchange retries when another thread
    // changed it, and stops once the stored value is as high.
    const bool hasLast = LetterInt(letter, NET_KORVEX_LASTSEQID, &lastSeqId);
    if (hasLast) {
        int seen = m_serverSequenceId.load();
        while (lastSeqId > seen && !m_serverSequenceId.compare_exchange_weak(seen, lastSeqId)) {
        }
    }

    int sequenceId;
    // A letter without a sequence id is deleted.
    if (!LetterInt(letter, NET_KORVEX_SEQID, &sequenceId)) {
        LogWrite("Client received bogus data, discarded (3)\n");
        delete letter;
        return;
    }
    // Letters of id -1 go to the head, ahead of numbered ones, and GetNextLetter hands them out at
    // once.
    if (sequenceId == -1) {
        m_inboxMutex.Lock();
        m_inbox.PutDataAtStart(letter);
        m_inboxMutex.Unlock();
        return;
    }
    // An id must lie below the server's announced last id: with last 60, id 59 is kept and id 60
    // is deleted.
    if (sequenceId < -1 || (hasLast && sequenceId >= lastSeqId)) {
        LogWrite("Client received bogus data, discarded (sequence id %d)\n", sequenceId);
        delete letter;
        return;
    }
    int run = 0;
    // A letter without sub-letters and with a run count stands for that many empty updates from
    // its id. Example: id 50 with last 60 allows runs of 1 to 10, covering 50 to 59; with no last
    // id the limit is 36000.
    if (CountSubLetters(letter) == 0 && LetterInt(letter, NET_KORVEX_NUMEMPTYUPDATES, &run)) {
        // The run must end inside the server's history; an unchecked one
        // would push the acknowledgement past anything the server holds.
        const long long limit = hasLast ? (long long)lastSeqId - sequenceId : MAX_EMPTY_RUN;
        if (run < 1 || run > limit) {
            LogWrite("Client received an empty run of %d updates from %d, discarded\n", run, sequenceId);
            delete letter;
            return;
        }
    }
    const int acknowledged = m_lastValidSequenceIdFromServer.load();
    // Old letters are trimmed to their new part. Example, acknowledgement 55: id 50 with run 10
    // becomes id 56 with run 4; run 5 ends at 54 and is dropped; a letter with no run is dropped.
    if (sequenceId <= acknowledged) {
        // The server starts a run where the last acknowledgement it got
        // stands. Where that acknowledgement was lost, every run it sends
        // starts at updates this client holds, while the update it waits
        // for lies inside them: the new part is kept, or the client waits
        // until the server gives runs up.
        if (run < 1 || (long long)sequenceId + run - 1 <= acknowledged) {
            delete letter;
            return;
        }
        run = (int)((long long)sequenceId + run - 1 - acknowledged);
        sequenceId = acknowledged + 1;
        letter->CreateData(NET_KORVEX_SEQID, sequenceId);
        letter->CreateData(NET_KORVEX_NUMEMPTYUPDATES, run);
    }

    // The estimate of when update 0 was issued follows the earliest arrival
    // and resets when arrivals drift later.
    const double now = Now();
    // The time since update 0 is the id in ticks, scaled five times while no game runs. Example,
    // game running: id 100 arriving at 1000.0 gives an estimate near 990.
    const double step = (double)(float)sequenceId * 0.09999999999999987 * (m_gameRunning.load() ? 1.0 : 5.0);
    const double estimate = now - step;
    const double start = m_gameStartTime.load();
    // The first estimate always replaces the initial FLT_MAX; later ones replace it when earlier,
    // or more than 0.1 s later.
    if (estimate < start || estimate > start + (double)0.1f) m_gameStartTime = estimate;

    m_inboxMutex.Lock();
    // Letters mostly arrive in order: walk from the tail.
    int index = m_inbox.Size() - 1;
    bool duplicate = false;
    for (; index >= 0; --index) {
        int other = -1;
        LetterInt(m_inbox.GetData(index), NET_KORVEX_SEQID, &other);
        if (other == sequenceId) {
            duplicate = true;
            break;
        }
        if (other < sequenceId) break;
    }
    if (duplicate) {
        delete letter;
    } else {
        m_inbox.PutDataAtIndex(letter, index + 1);
    }

    // The acknowledgement is rebuilt from the stored value by walking the inbox until the first
    // gap. Example, from 41: ids 42, then 43 with run 5, then 50 give 42, 43, 47, and 50 stops the
    // walk, leaving 47.
    long long lastValid = m_lastValidSequenceIdFromServer.load();
    for (int i = 0; i < m_inbox.Size(); ++i) {
        const Directory *queued = m_inbox.GetData(i);
        int queuedId = -1;
        LetterInt(queued, NET_KORVEX_SEQID, &queuedId);
        if (queuedId > lastValid + 1) break;
        if (queuedId > lastValid) lastValid = queuedId;
        int queuedRun = 0;
        if (CountSubLetters(queued) == 0 && LetterInt(queued, NET_KORVEX_NUMEMPTYUPDATES, &queuedRun) &&
            queuedRun > 0) {
            const long long end = (long long)queuedId + queuedRun - 1;
            if (end > lastValid) lastValid = end;
        }
    }
    // Clamped before narrowing so a long run cannot wrap past INT_MAX.
    if (lastValid > INT_MAX) lastValid = INT_MAX;
    m_lastValidSequenceIdFromServer = (int)lastValid;
    m_inboxMutex.Unlock();
}

// --- queries --------------------------------------------------------------------

int ClientToServer::GetEstimatedServerSeqId()
{
    // The larger of the last id announced and the ticks elapsed since the estimated start.
    // Example: start 990, now 1000, tick 0.1 gives 100.
    int estimate = m_serverSequenceId.load();
    const double start = m_gameStartTime.load();
    const double now = Now();
    if (start < (double)FLT_MAX && now > start) {
        const double ticks = (now - start) / (double)TickLength();
        if (ticks < (double)INT_MAX && (int)ticks > estimate) estimate = (int)ticks;
    }
    return estimate;
}

float ClientToServer::GetEstimatedLatency()
{
    // Example: estimate 100, last processed 80, tick 0.1 gives 2 seconds; ahead of the estimate
    // gives 0.
    long long behind = (long long)GetEstimatedServerSeqId() - m_lastProcessedSeqId;
    if (behind < 0) behind = 0;
    return (float)behind * TickLength();
}

bool ClientToServer::IsSequenceIdInQueue(int sequenceId)
{
    bool found = false;
    m_inboxMutex.Lock();
    // Found when a letter has the id, or an empty run covers it: id 43 with run 5 covers 43 to 47.
    for (int i = 0; i < m_inbox.Size() && !found; ++i) {
        const Directory *letter = m_inbox.GetData(i);
        int id = -2, run = 0;
        LetterInt(letter, NET_KORVEX_SEQID, &id);
        if (id == sequenceId) found = true;
        else if (CountSubLetters(letter) == 0 && LetterInt(letter, NET_KORVEX_NUMEMPTYUPDATES, &run) &&
                 id <= sequenceId && (long long)sequenceId < (long long)id + run) {
            found = true;
        }
    }
    m_inboxMutex.Unlock();
    return found;
}

int ClientToServer::CountSequenceGaps()
{
    // Only ids are compared. Example: last processed 41 and ids 42, 45, 46, 50 give two gaps.
    int gaps = 0;
    m_inboxMutex.Lock();
    long long previous = m_lastProcessedSeqId;
    for (int i = 0; i < m_inbox.Size(); ++i) {
        int id = -1;
        LetterInt(m_inbox.GetData(i), NET_KORVEX_SEQID, &id);
        if (id > previous + 1) ++gaps;
        previous = id;
    }
    m_inboxMutex.Unlock();
    return gaps;
}

int ClientToServer::PeekNextSequenceId()
{
    int id = -1;
    m_inboxMutex.Lock();
    // -1 both when the inbox is empty and when the head has id -1 or none.
    if (m_inbox.Size() > 0) LetterInt(m_inbox.GetData(0), NET_KORVEX_SEQID, &id);
    m_inboxMutex.Unlock();
    return id;
}

void ClientToServer::SetSyncState(int clientId, bool inSync)
{
    if (inSync) {
        // Every copy of the id is removed.
        for (int i = m_outOfSyncClients.Size() - 1; i >= 0; --i) {
            if (m_outOfSyncClients.GetData(i) == clientId) m_outOfSyncClients.RemoveData(i);
        }
    } else if (m_outOfSyncClients.FindData(clientId) == -1) {
        m_outOfSyncClients.PutDataAtEnd(clientId);
    }
}

bool ClientToServer::IsSynchronised(int clientId)
{
    // Any id not listed counts as in sync, including ids never seen.
    return m_outOfSyncClients.FindData(clientId) == -1;
}
