/*
 * Finds the public address of local UDP listeners through a matchmaking service and answers the
 * service's connection requests. Each listener gets an entry with a request id in a locked list. A
 * thread per entry sends identity requests through the listener's socket until it is stopped.
 * MatchMaker_ReceiveMessage routes the service's replies to ReceiveIdentity, which matches them by
 * request id and stores the public IP and port. Connection requests from the service trigger a
 * reply to the named client, limited per second. MatchMaker_SetMatchMakerAddress must run first;
 * the clock, resend period and send path can be replaced through setters.
 */
#include "metaserver/matchmaker.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "metaserver/metaserver.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/string_utils.h"
#include "netlib/net_connected_socket.h"
#include "netlib/net_lock.h"
#include "netlib/net_socket_listener.h"
#include "netlib/net_socket_session.h"
#include "netlib/net_thread.h"
#include "zorbin/darray.h"
#include "zorbin/directory.h"

namespace {

// One listener's identity request. It is owned by s_listeners until
// MatchMaker_StopRequestingIdentity removes and deletes it; the request fields are read and
// written under s_listenersLock.
class MatchMakerListener
{
public:
    explicit MatchMakerListener(NetSocketListener *listener)
        : m_listener(listener), m_publicIp(nullptr), m_requestId(-1), m_publicPort(-1),
          m_identified(false), m_thread(nullptr)
    {
    }
    ~MatchMakerListener() { delete[] m_publicIp; }
    MatchMakerListener(const MatchMakerListener &) = delete;
    MatchMakerListener &operator=(const MatchMakerListener &) = delete;

    NetSocketListener *m_listener;   // not owned
    // An owned copy of the answered address, set once when m_identified turns true and freed by
    // the destructor.
    char *m_publicIp;
    // The id sent in every request and matched against answers; it is -1 until
    // StartRequestingIdentity assigns one.
    int m_requestId;
    int m_publicPort;
    bool m_identified;
    NetThread *m_thread;             // stopped and joined by whoever stops the entry
};

// The service's host as given, and its resolved address (network order),
// both set on the main thread before any thread uses them.
char *s_matchMakerIp = nullptr;
// Used by MatchMaker_RequestConnection in host order, while s_servicePort holds the resolved port
// in network order.
int s_matchMakerPort = 0;
std::atomic<uint32_t> s_serviceAddress(0);
std::atomic<uint16_t> s_servicePort(0);
std::atomic<bool> s_serviceResolved(false);

NetLock s_listenersLock;
// Walked with ValidIndex checks, so slots that are not valid are skipped.
DArray<MatchMakerListener *> s_listeners;
// Ids are taken under their own lock, so each is unique and they rise from 0.
NetLock s_requestIdLock;
int s_nextRequestId = 0;

// The relay limit: answers sent in the current one-second window.
NetLock s_relayLock;
// A negative value means no window has started; the first relay opens one.
double s_relayWindowStart = -1.0;
int s_relaysInWindow = 0;

std::atomic<double (*)()> s_clock(&HighResTime);
std::atomic<int> s_identityPeriodMs(MATCHMAKER_IDENTITY_PERIOD_MS);
std::atomic<MatchMakerSendHook> s_sendHook(nullptr);

int SocketOf(NetSocketListener *listener)
{
    return listener ? listener->GetBoundSocketHandle() : -1;
}

// The slot of the listener's active entry, -1 without one; under the lock.
int FindSlot(NetSocketListener *listener)
{
    // A linear scan. StartRequestingIdentity keeps at most one entry per listener, so the first
    // match is the only one.
    for (int i = 0; i < s_listeners.Size(); ++i) {
        if (s_listeners.ValidIndex(i) && s_listeners.GetData(i)->m_listener == listener) return i;
    }
    return -1;
}

bool Resolve(const char *host, int port, struct sockaddr_in *out)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    struct addrinfo *found = nullptr;
    // Only the first IPv4 result is used. Its port is replaced by the requested one, in network
    // order.
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    memcpy(out, found->ai_addr, sizeof(*out));
    out->sin_port = htons((uint16_t)port);
    freeaddrinfo(found);
    return true;
}

void IdentityThread(NetThread *thread)
{
    MatchMakerListener *entry = static_cast<MatchMakerListener *>(thread->GetArgument());
    s_listenersLock.Lock();
    // Copied under the lock, so the loop below never touches the shared entry again.
    const int requestId = entry->m_requestId;
    NetSocketListener *listener = entry->m_listener;
    s_listenersLock.Unlock();

    struct sockaddr_in service;
    memset(&service, 0, sizeof(service));
    service.sin_family = AF_INET;
    service.sin_addr.s_addr = s_serviceAddress.load();
    service.sin_port = s_servicePort.load();
    // Sends through the listener's own socket, so each request leaves from the port whose public
    // mapping is being asked for.
    NetSocketSession session(*listener, service);

    Directory message;
    message.SetName(NET_MATCHMAKER_MESSAGE);
    message.CreateData(NET_METASERVER_COMMAND, NET_MATCHMAKER_REQUEST_IDENTITY);
    message.CreateData(NET_MATCHMAKER_UNIQUEID, requestId);

    while (!thread->IsStopRequested()) {
        Directory *client = MetaServer_GetClientProperties();
        if (client) {
            if (client->HasData(NET_METASERVER_GAMENAME, DIRECTORY_TYPE_STRING)) {
                message.CreateData(NET_METASERVER_GAMENAME, client->GetDataString(NET_METASERVER_GAMENAME));
            }
            if (client->HasData(NET_METASERVER_GAMEVERSION, DIRECTORY_TYPE_STRING)) {
                message.CreateData(NET_METASERVER_GAMEVERSION, client->GetDataString(NET_METASERVER_GAMEVERSION));
            }
            delete client;
        }
        int length = 0;
        char *bytes = message.WriteToBuffer(&length);
        int written = 0;
        const int result = session.WriteData(bytes, length, &written);
        delete[] bytes;
        // A failed or short write ends the thread. The entry stays listed, so IsRequestingIdentity
        // still reports true while no further requests go out.
        if (result != 0 || written != length) {
            LogWrite("MatchMaker encountered error sending data\n");
            break;
        }
        // The period is re-read every round, so MatchMaker_SetIdentityPeriod also affects threads
        // already running.
        thread->WaitForStop(s_identityPeriodMs.load());
    }
}

bool RelayAllowed()
{
    const double now = s_clock.load()();
    s_relayLock.Lock();
    // The window restarts when none exists, when a second has passed or when the clock went
    // backwards. With a limit of 5, calls at 0.0 to 0.4 pass, a call at 0.5 is refused and a call
    // at 1.0 passes again.
    if (s_relayWindowStart < 0.0 || now - s_relayWindowStart >= 1.0 || now < s_relayWindowStart) {
        s_relayWindowStart = now;
        s_relaysInWindow = 0;
    }
    const bool allowed = s_relaysInWindow < MATCHMAKER_MAX_RELAYS_PER_SECOND;
    // Refused calls are not counted.
    if (allowed) ++s_relaysInWindow;
    s_relayLock.Unlock();
    return allowed;
}

void ReceiveIdentity(NetSocketListener *listener, const Directory *message)
{
    if (!message->HasData(NET_MATCHMAKER_UNIQUEID, DIRECTORY_TYPE_INT) ||
        !message->HasData(NET_MATCHMAKER_YOURIP, DIRECTORY_TYPE_STRING) ||
        !message->HasData(NET_MATCHMAKER_YOURPORT, DIRECTORY_TYPE_INT)) {
        LogWrite("MatchMaker : Received badly formed identity message, discarded\n");
        return;
    }
    const int requestId = message->GetDataInt(NET_MATCHMAKER_UNIQUEID);
    const char *ip = message->GetDataString(NET_MATCHMAKER_YOURIP);
    const int port = message->GetDataInt(NET_MATCHMAKER_YOURPORT);
    struct in_addr parsed;
    // The IP must parse as a dotted IPv4 address and the port must fit 1..65535 before anything is
    // stored.
    if (inet_pton(AF_INET, ip, &parsed) != 1 || port <= 0 || port > 65535) {
        LogWrite("MatchMaker : Received badly formed identity message, discarded\n");
        return;
    }
    s_listenersLock.Lock();
    for (int i = 0; i < s_listeners.Size(); ++i) {
        if (!s_listeners.ValidIndex(i)) continue;
        MatchMakerListener *entry = s_listeners.GetData(i);
        // Answers match by request id, not by the receiving listener; the listener appears only in
        // the log line.
        if (entry->m_requestId != requestId) continue;
        // Only the first answer is stored and repeats are ignored, so m_publicIp is never
        // overwritten or leaked.
        if (!entry->m_identified) {
            entry->m_publicIp = CopyString(ip);
            entry->m_publicPort = port;
            entry->m_identified = true;
            LogWrite("Socket %d identified as public IP %s:%d\n", SocketOf(listener), ip, port);
        }
        break;
    }
    s_listenersLock.Unlock();
}

void ReceiveConnectRequest(NetSocketListener *listener, const Directory *message)
{
    if (!message->HasData(NET_METASERVER_IP, DIRECTORY_TYPE_STRING) ||
        !message->HasData(NET_METASERVER_PORT, DIRECTORY_TYPE_INT)) {
        LogWrite("MatchMaker : Received badly formed connection request, discarded\n");
        return;
    }
    const char *ip = message->GetDataString(NET_METASERVER_IP);
    const int port = message->GetDataInt(NET_METASERVER_PORT);
    // Only a dotted address: a name would make this thread ask the DNS.
    struct sockaddr_in target;
    memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, ip, &target.sin_addr) != 1 || port <= 0 || port > 65535) {
        LogWrite("MatchMaker : Received badly formed connection request, discarded\n");
        return;
    }
    target.sin_port = htons((uint16_t)port);
    // Checked after validation, so malformed requests never use up the per-second allowance.
    if (!RelayAllowed()) {
        LogWrite("MatchMaker : too many connection requests, discarded\n");
        return;
    }
    LogWrite("MatchMaker : SERVER Received request to allow client to join from %s:%d\n", ip, port);

    Directory reply;
    reply.SetName(NET_MATCHMAKER_MESSAGE);
    reply.CreateData(NET_METASERVER_COMMAND, NET_MATCHMAKER_RECEIVED_CONNECT);
    int length = 0;
    char *bytes = reply.WriteToBuffer(&length);
    MatchMakerSendHook hook = s_sendHook.load();
    // A set hook replaces the socket send. Otherwise the reply goes through the listener's socket
    // to the client's address, and its result is not checked.
    if (hook) {
        hook(target, bytes, length);
    } else {
        NetSocketSession session(*listener, target);
        session.WriteData(bytes, length, nullptr);
    }
    delete[] bytes;
}

} // namespace

void MatchMaker_SetMatchMakerAddress(const char *host, int port)
{
    delete[] s_matchMakerIp;
    s_matchMakerIp = nullptr;
    // Cleared first, so an empty or unresolvable new host never leaves the old resolved address
    // accepted.
    s_serviceResolved = false;
    // A null or empty host leaves no address: HasAddress turns false and s_matchMakerPort keeps
    // its old value.
    if (!host || !host[0]) return;
    s_matchMakerIp = CopyString(host);
    s_matchMakerPort = port;
    struct sockaddr_in address;
    // A host that fails to resolve is still kept. HasAddress is then true, but identity threads
    // never start and IsFromService rejects every sender.
    if (Resolve(host, port, &address)) {
        s_serviceAddress = address.sin_addr.s_addr;
        s_servicePort = address.sin_port;
        s_serviceResolved = true;
    } else {
        LogWrite("MatchMaker : host %.128s does not resolve\n", host);
    }
}

bool MatchMaker_HasAddress()
{
    return s_matchMakerIp != nullptr;
}

bool MatchMaker_IsFromService(const struct sockaddr_in &from)
{
    // Compares address and port in network order; this is always false until a resolve succeeds.
    return s_serviceResolved.load() && from.sin_addr.s_addr == s_serviceAddress.load() &&
           from.sin_port == s_servicePort.load();
}

void MatchMaker_StartRequestingIdentity(NetSocketListener *listener)
{
    EngineAssert(s_matchMakerIp);
    if (!listener) return;
    s_listenersLock.Lock();
    // A listener already listed is left as it is, keeping its id and any known identity.
    if (FindSlot(listener) != -1) {
        s_listenersLock.Unlock();
        return;
    }
    LogWrite("Started requesting public IP:port for socket %d\n", SocketOf(listener));
    MatchMakerListener *entry = new MatchMakerListener(listener);
    s_requestIdLock.Lock();
    entry->m_requestId = s_nextRequestId++;
    s_requestIdLock.Unlock();
    s_listeners.PutData(entry);
    // Without a resolved service the entry is listed but no thread runs. The new thread's first
    // step takes s_listenersLock, so it waits until this call unlocks.
    if (s_serviceResolved) NetThread::Start(&entry->m_thread, &IdentityThread, entry);
    s_listenersLock.Unlock();
}

void MatchMaker_StopRequestingIdentity(NetSocketListener *listener)
{
    s_listenersLock.Lock();
    const int slot = FindSlot(listener);
    if (slot == -1) {
        s_listenersLock.Unlock();
        return;
    }
    MatchMakerListener *entry = s_listeners.GetData(slot);
    s_listeners.RemoveData(slot);
    LogWrite("Stopped requesting public IP:port for socket %d\n", SocketOf(listener));
    // Unlocked before stopping because the thread takes s_listenersLock at its start; waiting for
    // that thread while holding the lock could deadlock.
    s_listenersLock.Unlock();
    // The thread writes through the listener's socket: it ends here, not
    // some seconds later when the socket may be gone.
    NetThread::Stop(&entry->m_thread);
    delete entry;
}

bool MatchMaker_IsRequestingIdentity(NetSocketListener *listener)
{
    s_listenersLock.Lock();
    const bool found = FindSlot(listener) != -1;
    s_listenersLock.Unlock();
    return found;
}

bool MatchMaker_IsIdentityKnown(NetSocketListener *listener)
{
    s_listenersLock.Lock();
    const int slot = FindSlot(listener);
    const bool known = slot != -1 && s_listeners.GetData(slot)->m_identified;
    s_listenersLock.Unlock();
    return known;
}

bool MatchMaker_GetIdentity(NetSocketListener *listener, char *ip, int ipSize, int *port)
{
    bool known = false;
    s_listenersLock.Lock();
    const int slot = FindSlot(listener);
    if (slot != -1) {
        const MatchMakerListener *entry = s_listeners.GetData(slot);
        if (entry->m_identified) {
            known = true;
            // snprintf truncates to ipSize and always terminates the string; with a null buffer or
            // an ipSize of 0 only the port is written.
            if (ip && ipSize > 0) snprintf(ip, (size_t)ipSize, "%s", entry->m_publicIp);
            if (port) *port = entry->m_publicPort;
        }
    }
    s_listenersLock.Unlock();
    return known;
}

void MatchMaker_RequestConnection(const char *serverIp, int serverPort, const Directory *clientRecord)
{
    LogWrite("Requesting connection to %s:%d via matchmaker\n", serverIp ? serverIp : "", serverPort);
    // The request is logged even with no address set; without one nothing is sent.
    if (!s_matchMakerIp) return;
    Directory message;
    message.SetName(NET_MATCHMAKER_MESSAGE);
    // The client record's fields are copied first, then the command and target fields are written
    // onto the message.
    if (clientRecord) message.CopyData(clientRecord, false, true);
    message.CreateData(NET_METASERVER_COMMAND, NET_MATCHMAKER_REQUEST_CONNECT);
    message.CreateData(NET_MATCHMAKER_TARGETIP, serverIp ? serverIp : "");
    message.CreateData(NET_MATCHMAKER_TARGETPORT, serverPort);

    NetConnectedSocket socket;
    // A failed connect sends nothing, and the result of the write is not checked.
    if (socket.Connect(s_matchMakerIp, (unsigned short)s_matchMakerPort) != 0) return;
    int length = 0;
    char *bytes = message.WriteToBuffer(&length);
    int written = 0;
    socket.WriteData(bytes, length, &written);
    delete[] bytes;
}

// Returns true in every case, so the message is always treated as handled.
bool MatchMaker_ReceiveMessage(NetSocketListener *listener, Directory *message, const struct sockaddr_in &from)
{
    if (!message || !message->HasData(NET_METASERVER_COMMAND, DIRECTORY_TYPE_STRING)) {
        LogWrite("unrecognised matchmaker message\n");
        return true;
    }
    const char *command = message->GetDataString(NET_METASERVER_COMMAND);
    if (strcmp(command, NET_MATCHMAKER_IDENTIFY) == 0) {
        if (!MatchMaker_IsFromService(from)) {
            LogWrite("MatchMaker : identity message from outside the service, discarded\n");
            return true;
        }
        ReceiveIdentity(listener, message);
    } else if (strcmp(command, NET_MATCHMAKER_REQUEST_CONNECT) == 0) {
        if (!MatchMaker_IsFromService(from)) {
            LogWrite("MatchMaker : connection request from outside the service, discarded\n");
            return true;
        }
        // A connect request is handled only when there is a socket to reply through or a hook to
        // send with.
        if (listener || s_sendHook.load()) ReceiveConnectRequest(listener, message);
    } else if (strcmp(command, NET_MATCHMAKER_RECEIVED_CONNECT) == 0) {
        LogWrite("MatchMaker : CLIENT received confirmation from Server that Hole Punch is set up\n");
    } else {
        LogWrite("unrecognised matchmaker message\n");
    }
    return true;
}

void MatchMaker_SetClock(double (*clock)())
{
    // A null clock restores HighResTime.
    s_clock = clock ? clock : &HighResTime;
}

void MatchMaker_SetIdentityPeriod(int milliseconds)
{
    // Zero or a negative value restores MATCHMAKER_IDENTITY_PERIOD_MS.
    s_identityPeriodMs = milliseconds > 0 ? milliseconds : MATCHMAKER_IDENTITY_PERIOD_MS;
}

void MatchMaker_SetSendHook(MatchMakerSendHook hook)
{
    // A null hook makes ReceiveConnectRequest send through the listener's socket again.
    s_sendHook = hook;
}
