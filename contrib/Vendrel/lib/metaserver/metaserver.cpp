/*
 * Runs the game's link to a metaserver service and to the local network over one UDP listener
 * socket, bound in MetaServer_Connect, that also carries the metaserver session and the LAN
 * broadcast session. The listener's receive thread parses each datagram into a Directory record
 * and routes it by command: LAN announcements are accepted from anyone, while list results,
 * bundles and data items are accepted only from the resolved service address and port. The results
 * go into a server list and a data cache, each owned by this module and guarded by its own lock;
 * callers always get copies that they must delete. Registration threads resend the stored server
 * properties on a steady pace over WAN and LAN. MetaServer_Initialise comes first and
 * MetaServer_Connect before anything that sends; MetaServer_Disconnect stops every writing thread
 * before it closes the socket.
 */
#include "metaserver/metaserver.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "netlib/net_bad_datagrams.h"
#include "netlib/net_lib.h"
#include "netlib/net_lock.h"
#include "netlib/net_socket_listener.h"
#include "netlib/net_socket_session.h"
#include "netlib/net_thread.h"
#include "zorbin/directory.h"

// Every datagram costs its bytes plus the UDP and IP headers.
static const int DATAGRAM_OVERHEAD = 32;
// The LAN registration thread resends the server properties every 5 s.
static const int LAN_PERIOD_MS = 5000;
// Used by MetaServer_GetServerTTL when no "ServerTTL" data item has arrived; any value below
// MIN_SERVER_TTL is raised to it.
static const int DEFAULT_SERVER_TTL = 60;
static const int MIN_SERVER_TTL = 10;

static NetLib *s_netLib = nullptr;
// Set only after the listener is bound and its thread started, and cleared first on disconnect, so
// the WAN registration loop sees it and ends.
static std::atomic<bool> s_connected(false);
static NetSocketListener *s_listener = nullptr;
static NetThread *s_listenerThread = nullptr;
// Both sessions write through s_listener's socket, so neither may outlive it.
static NetSocketSession *s_session = nullptr;
static NetSocketSession *s_lanSession = nullptr;
static NetThread *s_wanThread = nullptr;
static NetThread *s_lanThread = nullptr;

static NetLock s_serverPropertiesLock;
// Owned copy; SendRegistration renames it and sets its command in place before each send.
static Directory *s_serverProperties = nullptr;
static NetLock s_clientPropertiesLock;
static Directory *s_clientProperties = nullptr;
static NetLock s_serverListLock;
// Owned entries, keyed by "ip:port" text.
static LList<ServerListEntry *> s_serverList;
static NetLock s_dataCacheLock;
static LList<MetaServerDataItem *> s_dataCache;

// Set by MetaServer_RequestServerList and cleared by the first list result from the service.
static std::atomic<bool> s_awaitingServerList(false);
// Age in seconds after which an entry is purged; 30 until MetaServer_SetServerTTL sets another
// value.
static std::atomic<float> s_serverTTL(30.0f);
// Running total that MetaServer_GetBytesSent reads and resets.
static std::atomic<int> s_bytesSent(0);

// The metaserver's resolved address: replies are believed only from here.
// Written on the main thread while no receive thread runs.
static std::atomic<bool> s_hasService(false);
// A host was given, whether or not it resolved: the player wants internet
// games, so the lists wait for them rather than say there are none.
static std::atomic<bool> s_hostGiven(false);
// Kept in network byte order, as in sockaddr_in, so it compares directly against a datagram's
// source.
static std::atomic<uint32_t> s_serviceAddress(0);
static std::atomic<uint16_t> s_servicePort(0);

// Read only when LAN registration starts, so a new broadcast target takes effect at the next
// start.
static char s_broadcastAddress[64] = METASERVER_DEFAULT_BROADCAST;
static int s_broadcastPort = METASERVER_LAN_PORT;

// Replaceable for tests through MetaServer_SetClock; read on every Now() call.
static std::atomic<double (*)()> s_clock(&HighResTime);
static NetBadDatagramLog s_badDatagrams;

static double Now()
{
    return s_clock.load()();
}

// --- records ------------------------------------------------------------------

ServerListEntry::ServerListEntry()
    : m_receivedTime(0.0), m_seenOverWan(false), m_seenOnLan(false), m_properties(nullptr)
{
    m_key[0] = '\0';
}

ServerListEntry::~ServerListEntry()
{
    delete m_properties;
}

MetaServerDataItem::MetaServerDataItem() : m_data(nullptr), m_nextRequestTime(0.0), m_requestCount(0)
{
    m_dataType[0] = '\0';
}

MetaServerDataItem::~MetaServerDataItem()
{
    delete m_data;
}

// Always returns a new record that the caller owns; a null record yields an empty one, so callers
// of this copy never get null.
static Directory *CopyRecord(const Directory *record)
{
    Directory *copy = new Directory();
    if (record) {
        copy->SetName(record->m_name);
        copy->CopyData(record, false, true);
    }
    return copy;
}

// True only when the key exists and holds a string, which guards the GetDataString calls that
// follow such checks.
static bool HasString(const Directory *record, const char *key)
{
    return record->HasData(key, DIRECTORY_TYPE_STRING);
}

static bool HasInt(const Directory *record, const char *key)
{
    return record->HasData(key, DIRECTORY_TYPE_INT);
}

// --- sending ------------------------------------------------------------------

// Sends the byte form of record on session; false on any failure, with the
// module's error line unless logFailure is false.
static bool SendRecord(NetSocketSession *session, const Directory *record, bool logFailure = true)
{
    // A record whose bytes exceed NET_MAX_DATAGRAM_SIZE is never written and counts as a failure.
    if (!session) return false;
    int length = 0;
    char *bytes = record->WriteToBuffer(&length);
    bool sent = false;
    if (length <= NET_MAX_DATAGRAM_SIZE) {
        int written = 0;
        const int result = session->WriteData(bytes, length, &written, logFailure);
        // Counted whether or not the write succeeded.
        s_bytesSent += length + DATAGRAM_OVERHEAD;
        sent = result == 0 && written == length;
    }
    delete[] bytes;
    if (!sent && logFailure) LogWrite("MetaServer encountered error sending data\n");
    return sent;
}

// Sends only through the metaserver session and never logs; false when not connected, when no
// service resolved, or when the record is null.
bool MetaServer_SendToMetaServer(Directory *record)
{
    if (!record || !s_connected || !s_session || !s_hasService) return false;
    int length = 0;
    char *bytes = record->WriteToBuffer(&length);
    bool sent = false;
    if (length <= NET_MAX_DATAGRAM_SIZE) {
        int written = 0;
        const int result = s_session->WriteData(bytes, length, &written);
        s_bytesSent += length + DATAGRAM_OVERHEAD;
        sent = result == 0 && written == length;
    }
    delete[] bytes;
    return sent;
}

int MetaServer_GetBytesSent()
{
    // Swaps in zero, so each call returns the bytes sent since the previous call.
    return s_bytesSent.exchange(0);
}

// --- receiving ----------------------------------------------------------------

static void AddServer(const char *ip, int port, bool wan, const Directory *record)
{
    char key[METASERVER_KEY_SIZE];
    snprintf(key, sizeof(key), "%s:%d", ip ? ip : "", port);
    const double now = Now();

    s_serverListLock.Lock();
    int lanOnly = 0;
    for (int i = 0; i < s_serverList.Size(); ++i) {
        ServerListEntry *entry = s_serverList.GetData(i);
        // A known server has its properties replaced; its seen flags are only ever set, so an
        // entry heard both ways stays in both lists.
        if (strcmp(entry->m_key, key) == 0) {
            delete entry->m_properties;
            entry->m_properties = CopyRecord(record);
            entry->m_receivedTime = now;
            if (wan) entry->m_seenOverWan = true;
            else entry->m_seenOnLan = true;
            s_serverListLock.Unlock();
            return;
        }
        // Counts entries never seen over WAN; the count is complete only when no match is found,
        // which is the only case that reads it.
        if (!entry->m_seenOverWan) ++lanOnly;
    }
    // Anyone on the network can announce: a flood of made-up games must not
    // grow the list without end. Stale ones make room first.
    const bool full = s_serverList.Size() >= METASERVER_MAX_SERVERS ||
                      (!wan && lanOnly >= METASERVER_MAX_LAN_SERVERS);
    if (full) {
        for (int i = s_serverList.Size() - 1; i >= 0; --i) {
            ServerListEntry *entry = s_serverList.GetData(i);
            // E.g. with now 100 and a TTL of 30, an entry received at 69 goes and one received at
            // 70 stays.
            if (now - s_serverTTL.load() > entry->m_receivedTime) {
                s_serverList.RemoveData(i);
                delete entry;
            }
        }
        // Recounted because the purge may have removed LAN-only entries.
        lanOnly = 0;
        for (int i = 0; i < s_serverList.Size(); ++i) {
            if (!s_serverList.GetData(i)->m_seenOverWan) ++lanOnly;
        }
        // Every entry counts against METASERVER_MAX_SERVERS; a LAN announcement must also find
        // room under METASERVER_MAX_LAN_SERVERS among entries not seen over WAN.
        if (s_serverList.Size() >= METASERVER_MAX_SERVERS ||
            (!wan && lanOnly >= METASERVER_MAX_LAN_SERVERS)) {
            s_serverListLock.Unlock();
            LogWrite("MetaServer : server list full, discarded %s\n", key);
            return;
        }
    }
    ServerListEntry *entry = new ServerListEntry();
    snprintf(entry->m_key, sizeof(entry->m_key), "%s", key);
    entry->m_properties = CopyRecord(record);
    entry->m_receivedTime = now;
    entry->m_seenOverWan = wan;
    entry->m_seenOnLan = !wan;
    s_serverList.PutDataAtEnd(entry);
    s_serverListLock.Unlock();
}

// Matches the type ignoring case; the caller must hold s_dataCacheLock.
static MetaServerDataItem *FindDataItem(const char *dataType)
{
    for (int i = 0; i < s_dataCache.Size(); ++i) {
        MetaServerDataItem *item = s_dataCache.GetData(i);
        if (strcasecmp(item->m_dataType, dataType) == 0) return item;
    }
    return nullptr;
}

// Stores a copy of the whole message under its data type; e.g. a TTL of 300 received at now 1000
// sets the next request to 1300, and a missing or negative TTL stores -1, which
// MetaServer_RequestData never treats as due.
static void ReceiveData(const Directory *message)
{
    if (!HasString(message, NET_METASERVER_DATATYPE)) {
        LogWrite("Received bogus message from the MetaServer, discarded (9)\n");
        return;
    }
    const char *dataType = message->GetDataString(NET_METASERVER_DATATYPE);
    LogWrite("Received data from MetaServer : %.64s\n", dataType);
    const double now = Now();

    s_dataCacheLock.Lock();
    MetaServerDataItem *item = FindDataItem(dataType);
    if (!item) {
        // A new type is refused once the cache holds METASERVER_MAX_DATA_ITEMS types; known types
        // are still updated.
        if (s_dataCache.Size() >= METASERVER_MAX_DATA_ITEMS) {
            s_dataCacheLock.Unlock();
            LogWrite("MetaServer : data cache full, discarded\n");
            return;
        }
        item = new MetaServerDataItem();
        snprintf(item->m_dataType, sizeof(item->m_dataType), "%s", dataType);
        s_dataCache.PutDataAtEnd(item);
    }
    delete item->m_data;
    item->m_data = CopyRecord(message);
    const int ttl = HasInt(message, NET_METASERVER_DATATTL) ? message->GetDataInt(NET_METASERVER_DATATTL) : -1;
    item->m_nextRequestTime = ttl < 0 ? -1.0 : now + ttl;
    s_dataCacheLock.Unlock();
}

// depth is 0 for a datagram and 1 for a part of a bundle; bundles are accepted only at depth 0, so
// nested bundles are refused.
static void ProcessMessage(Directory *message, bool fromService, int depth)
{
    if (!message->m_name || strcmp(message->m_name, NET_METASERVER_MESSAGE) != 0 ||
        !HasString(message, NET_METASERVER_COMMAND)) {
        LogWrite("Received bogus message, discarded (6)\n");
        return;
    }
    const char *command = message->GetDataString(NET_METASERVER_COMMAND);

    // Accepted from any sender, because LAN announcements come from other games rather than the
    // service.
    if (strcmp(command, NET_METASERVER_REGISTER) == 0) {
        // A LAN announcement: the sender's address is the game's.
        Directory *copy = CopyRecord(message);
        // FROMIP holds the sender's address, written by MetaServer_ReceiveDatagram or copied from
        // the outer bundle; a missing local port becomes -1.
        const char *ip = message->GetDataString(NET_METASERVER_FROMIP);
        const int port = HasInt(message, NET_METASERVER_LOCALPORT) ? message->GetDataInt(NET_METASERVER_LOCALPORT) : -1;
        copy->CreateData(NET_METASERVER_IP, ip);
        copy->CreateData(NET_METASERVER_PORT, port);
        // Stored as a LAN sighting.
        AddServer(ip, port, false, copy);
        delete copy;
        return;
    }

    // Everything else is the metaserver's to say.
    if (!fromService) {
        LogWrite("Received message from outside the MetaServer, discarded (10)\n");
        return;
    }

    if (strcmp(command, NET_METASERVER_LISTRESULT) == 0) {
        const char *ip = message->GetDataString(NET_METASERVER_IP);
        const int port = HasInt(message, NET_METASERVER_PORT) ? message->GetDataInt(NET_METASERVER_PORT) : -1;
        AddServer(ip, port, true, message);
        // Any list result marks the list as received, even when AddServer discards the entry.
        s_awaitingServerList = false;
    } else if (strcmp(command, NET_METASERVER_MULTIPLE) == 0) {
        if (depth > 0) {
            LogWrite("Received bogus message from the MetaServer, discarded (11)\n");
            return;
        }
        // Each part carries the bundle's sender address under FROMIP.
        const char *fromIp = message->GetDataString(NET_METASERVER_FROMIP);
        for (int i = 0; i < message->m_dataItems.Size(); ++i) {
            if (!message->m_dataItems.ValidIndex(i)) continue;
            DirectoryData *data = message->m_dataItems.GetData(i);
            // Only non-empty byte fields hold embedded messages; fields of other types are
            // skipped.
            if (data->m_type != DIRECTORY_TYPE_VOID || !data->m_void) continue;
            Directory *part = new Directory();
            if (part->ReadFromBuffer((const char *)data->m_void, data->m_voidLength)) {
                part->CreateData(NET_METASERVER_FROMIP, fromIp);
                // A part keeps the bundle's trust, so a part's REGISTER, list result or data item
                // is handled as if it came in its own datagram.
                ProcessMessage(part, fromService, depth + 1);
            } else {
                LogWrite("Received bogus message, discarded (8)\n");
            }
            delete part;
        }
    } else if (strcmp(command, NET_METASERVER_DATA) == 0) {
        ReceiveData(message);
    } else {
        LogWrite("Received bogus message from the MetaServer, discarded (7)\n");
    }
}

// Called for each datagram that reaches the listener: parses it, records the sender address as
// FROMIP, and trusts it only when both the address and the port match the service's.
void MetaServer_ReceiveDatagram(const char *data, int length, const struct sockaddr_in &from)
{
    Directory *message = new Directory();
    // Parse failures go to the bad datagram log with the sender in host byte order; it takes
    // HighResTime directly rather than the test clock.
    if (!data || length <= 0 || !message->ParseBuffer(data, length, nullptr)) {
        // Anyone on the network may send to the LAN port.
        s_badDatagrams.Report("Received bogus message, discarded (8)\n", ntohl(from.sin_addr.s_addr),
                              ntohs(from.sin_port), data, length, HighResTime());
        delete message;
        return;
    }
    // Sixteen bytes fit the longest dotted IPv4 address, 15 characters, plus its terminator.
    char ip[16];
    AddressText(from, ip);
    message->CreateData(NET_METASERVER_FROMIP, ip);
    const bool fromService = s_hasService.load() && from.sin_addr.s_addr == s_serviceAddress.load() &&
                             from.sin_port == s_servicePort.load();
    ProcessMessage(message, fromService, 0);
    delete message;
}

static void PacketCallback(NetPacket *packet, void *)
{
    // Truncated datagrams are dropped before parsing, since a cut record cannot be read whole.
    if (packet->m_truncated) {
        LogWrite("Received bogus message, discarded (8)\n");
        return;
    }
    MetaServer_ReceiveDatagram(packet->m_data, packet->m_length, packet->m_clientAddress);
}

static void ListenerThread(NetThread *thread)
{
    NetSocketListener *listener = static_cast<NetSocketListener *>(thread->GetArgument());
    // Blocks in Listen, handing each packet to PacketCallback, until StopListen is called with
    // this thread's handle.
    listener->Listen(&PacketCallback, nullptr, thread);
}

// --- connection ---------------------------------------------------------------

void MetaServer_Initialise()
{
    // Later calls do nothing while the library exists.
    if (s_netLib) return;
    s_netLib = new NetLib();
    s_netLib->Initialise();
}

void MetaServer_Connect(const char *host, int port, int listenPort)
{
    if (s_connected) return;
    // Recorded even when the bind below fails, so MetaServer_HasHost reflects the request rather
    // than the outcome.
    s_hostGiven = host && host[0];

    const unsigned short wanted = (unsigned short)listenPort;
    NetSocketListener *listener = new NetSocketListener(wanted);
    int result = listener->BindPort();
    // When the wanted port is taken, binds again on port 0 to take any free port; a wanted port of
    // 0 gets no second try.
    if (result != 0 && wanted != 0) {
        LogWrite("MetaServer failed to open listener on Port %d\n", (int)wanted);
        LogWrite("MetaServer looking for any free Port number...\n");
        delete listener;
        listener = new NetSocketListener(0);
        result = listener->BindPort();
    }
    if (result != 0) {
        LogWrite("ERROR: Failed to connect to MetaServer\n");
        delete listener;
        return;
    }
    s_listener = listener;

    // The service counts as present only when its session gets a socket; that session's
    // destination then becomes the one trusted source.
    s_hasService = false;
    if (host && host[0]) {
        s_session = new NetSocketSession(*s_listener, host, (unsigned short)port);
        if (s_session->GetSocketHandle() != -1) {
            s_serviceAddress = s_session->GetDestination().sin_addr.s_addr;
            s_servicePort = s_session->GetDestination().sin_port;
            s_hasService = true;
        } else {
            LogWrite("MetaServer : host %.128s does not resolve\n", host);
        }
    }
    // The receive thread starts after the service address is written, so it never reads it
    // half-set.
    NetThread::Start(&s_listenerThread, &ListenerThread, s_listener);
    s_connected = true;
    LogWrite("Connection established to MetaServer on port %d. Listening on Port %d\n", port,
             (int)s_listener->Port());
}

void MetaServer_Disconnect()
{
    // Cleared first so the WAN registration loop, which tests it, ends.
    s_connected = false;
    // Every thread that writes through the listener's socket ends before
    // the socket closes.
    NetThread::Stop(&s_wanThread);
    NetThread::Stop(&s_lanThread);
    // Each session is deleted only after the thread that writes through it has stopped.
    delete s_lanSession;
    s_lanSession = nullptr;
    delete s_session;
    s_session = nullptr;
    s_hasService = false;
    s_hostGiven = false;
    if (s_listener) {
        // The receive thread is stopped and joined through its handle before the listener is
        // deleted.
        s_listener->StopListen(&s_listenerThread);
        delete s_listener;
        s_listener = nullptr;
    }
    // Emptied so a later connect starts with no stale servers or data.
    MetaServer_ClearServerList();
    MetaServer_ClearDataCache();
    LogWrite("Disconnected from MetaServer\n");
}

bool MetaServer_IsConnected()
{
    return s_connected;
}

bool MetaServer_HasService()
{
    return s_connected && s_hasService;
}

bool MetaServer_HasHost()
{
    return s_hostGiven;
}

int MetaServer_GetListenPort()
{
    // -1 while not connected.
    return s_connected && s_listener ? (int)s_listener->Port() : -1;
}

void MetaServer_SetBroadcastAddress(const char *address, int port)
{
    // A null or empty address restores both defaults; a port is kept only with an address and
    // within 1 to 65535, so ("", 5000) still gives METASERVER_LAN_PORT.
    snprintf(s_broadcastAddress, sizeof(s_broadcastAddress), "%s",
             address && address[0] ? address : METASERVER_DEFAULT_BROADCAST);
    s_broadcastPort = address && address[0] && port > 0 && port < 65536 ? port : METASERVER_LAN_PORT;
}

// --- properties -------------------------------------------------------------------

void MetaServer_SetServerProperties(const Directory *record)
{
    // Copied before locking so the lock covers only the swap; a null record stores an empty one.
    Directory *copy = CopyRecord(record);
    s_serverPropertiesLock.Lock();
    delete s_serverProperties;
    s_serverProperties = copy;
    s_serverPropertiesLock.Unlock();
}

void MetaServer_SetClientProperties(const Directory *record)
{
    Directory *copy = CopyRecord(record);
    s_clientPropertiesLock.Lock();
    delete s_clientProperties;
    s_clientProperties = copy;
    s_clientPropertiesLock.Unlock();
}

Directory *MetaServer_GetClientProperties()
{
    s_clientPropertiesLock.Lock();
    // The caller owns the copy; null when no properties were set.
    Directory *copy = s_clientProperties ? CopyRecord(s_clientProperties) : nullptr;
    s_clientPropertiesLock.Unlock();
    return copy;
}

// --- registrations ----------------------------------------------------------------

// The register message is sent while the lock is held, so a new record set
// meanwhile waits for the send.
static bool SendRegistration(NetSocketSession *session, bool logFailure)
{
    // With no properties stored nothing is sent and the result is true, so FailedSendRun does not
    // count it as a failure.
    bool ok = true;
    s_serverPropertiesLock.Lock();
    if (s_serverProperties) {
        s_serverProperties->SetName(NET_METASERVER_MESSAGE);
        s_serverProperties->CreateData(NET_METASERVER_COMMAND, NET_METASERVER_REGISTER);
        ok = SendRecord(session, s_serverProperties, logFailure);
    }
    s_serverPropertiesLock.Unlock();
    return ok;
}

static bool WaitForStop(NetThread *thread, int ms)
{
    return thread->WaitForStop(ms);
}

static std::atomic<MetaServerRegistrationWait> s_registrationWait(&WaitForStop);

// A registration whose sends fail keeps its pace and tries again at its next
// turn: a failure that lasts (no route to the broadcast address, a
// metaserver out of reach) is no reason to end it, and an ended one would be
// started again by the server on its next tick. Such a run of failures is
// logged when it begins and once more, with its length, when it ends.
class FailedSendRun
{
public:
    // m_what is kept as a pointer and must outlive the object; the shown callers pass string
    // literals.
    explicit FailedSendRun(const char *what) : m_what(what), m_count(0) {}

    // The first failure of a run writes its log lines; the rest send quietly.
    bool LogsFailure() const { return m_count == 0; }

    // E.g. fail, fail, fail, then success: the first failure logs through SendRecord, the next two
    // are quiet, and the success writes "failed to send 3 times in a row".
    void Record(bool sent)
    {
        if (sent) End();
        else ++m_count;
    }

    void End()
    {
        if (m_count > 0) LogWrite("MetaServer : %s failed to send %d times in a row\n", m_what, m_count);
        m_count = 0;
    }

private:
    const char *m_what;
    int m_count;
};

static void WanRegistrationThread(NetThread *thread)
{
    LogWrite("MetaServer : WAN registration enabled\n");
    // A jitter of its own: the shared presentation stream belongs to the
    // main thread.
    FastRandom jitter;
    // Seeded from the clock in milliseconds.
    jitter.SetSeed((uint64_t)(Now() * 1000.0) + 1);
    FailedSendRun failures("WAN registration");
    // Ends when the module disconnects or a stop is requested.
    while (s_connected && !thread->IsStopRequested()) {
        failures.Record(SendRegistration(s_session, failures.LogsFailure()));
        // The TTL is read again each turn, so a new "ServerTTL" data item changes the pace; with
        // the default of 60 the base wait is 20 s, plus the jitter from GetSignedFloat(3.0f).
        const float seconds = MetaServer_GetServerTTL() / 3.0f + jitter.GetSignedFloat(3.0f);
        s_registrationWait.load()(thread, (int)(seconds * 1000.0f));
    }
    failures.End();
    LogWrite("MetaServer : WAN registration disabled\n");
}

static void LanRegistrationThread(NetThread *thread)
{
    LogWrite("MetaServer : LAN registration enabled\n");
    FailedSendRun failures("LAN registration");
    // MetaServer_StopRegisteringOverLAN stops this thread before it clears s_lanSession, so the
    // session stays valid for each send.
    while (s_lanSession && !thread->IsStopRequested()) {
        failures.Record(SendRegistration(s_lanSession, failures.LogsFailure()));
        s_registrationWait.load()(thread, LAN_PERIOD_MS);
    }
    failures.End();
    LogWrite("MetaServer : LAN registration disabled\n");
}

// A thread that has returned counts as not running, so the start functions can start another.
static bool ThreadRuns(NetThread **handle)
{
    return NetThread::IsValid(handle) && (*handle)->IsRunning();
}

void MetaServer_StartRegisteringOverWAN()
{
    // Requires a resolved service and does nothing while a WAN thread already runs.
    if (!s_connected || !s_hasService || ThreadRuns(&s_wanThread)) return;
    NetThread::Start(&s_wanThread, &WanRegistrationThread, nullptr);
}

void MetaServer_StopRegisteringOverWAN()
{
    NetThread::Stop(&s_wanThread);
}

bool MetaServer_IsRegisteringOverWAN()
{
    return s_connected && s_hasService && ThreadRuns(&s_wanThread);
}

void MetaServer_StartRegisteringOverLAN()
{
    // s_listener exists only after a successful connect.
    if (!s_listener || ThreadRuns(&s_lanThread)) return;
    // A thread that ended on a send error still holds the old session.
    NetThread::Stop(&s_lanThread);
    delete s_lanSession;
    s_lanSession = nullptr;

    LogWrite("MetaServer enabling UDP broadcast for LAN discovery...\n");
    // Failure is only logged; the broadcast session is created either way.
    LogWrite(s_listener->AllowBroadcast() == 0 ? "SUCCESS\n" : "FAILED\n");
    s_lanSession = new NetSocketSession(*s_listener, s_broadcastAddress, (unsigned short)s_broadcastPort);
    NetThread::Start(&s_lanThread, &LanRegistrationThread, nullptr);
}

void MetaServer_StopRegisteringOverLAN()
{
    // Stopped before the session is deleted, so the thread never writes through a deleted session.
    NetThread::Stop(&s_lanThread);
    delete s_lanSession;
    s_lanSession = nullptr;
}

bool MetaServer_IsRegisteringOverLAN()
{
    return ThreadRuns(&s_lanThread);
}

// --- the server list --------------------------------------------------------------

void MetaServer_RequestServerList()
{
    // Set even when nothing can be sent, so MetaServer_HasReceivedServerList stays false until a
    // reply arrives.
    s_awaitingServerList = true;
    if (!s_connected || !s_hasService) return;
    s_clientPropertiesLock.Lock();
    if (!s_clientProperties) {
        s_clientPropertiesLock.Unlock();
        LogWrite("MetaServer failed to RequestServerList over WAN : client properties not set\n");
        return;
    }
    // The stored client record is renamed and tagged in place, and sent while the lock is held.
    s_clientProperties->SetName(NET_METASERVER_MESSAGE);
    s_clientProperties->CreateData(NET_METASERVER_COMMAND, NET_METASERVER_REQUEST_LIST);
    MetaServer_SendToMetaServer(s_clientProperties);
    s_clientPropertiesLock.Unlock();
}

void MetaServer_RequestServerDetails(const char *ip, int port)
{
    if (!s_connected || !s_hasService) return;
    s_clientPropertiesLock.Lock();
    if (!s_clientProperties) {
        s_clientPropertiesLock.Unlock();
        LogWrite("MetaServer failed to RequestServerDetails over WAN : client properties not set\n");
        return;
    }
    // Sent from a copy, so the lock is not held during the send and the stored record keeps its
    // fields.
    Directory *request = CopyRecord(s_clientProperties);
    s_clientPropertiesLock.Unlock();
    request->SetName(NET_METASERVER_MESSAGE);
    request->CreateData(NET_METASERVER_COMMAND, NET_METASERVER_REQUEST_DETAILS);
    request->CreateData(NET_METASERVER_IP, ip ? ip : "");
    request->CreateData(NET_METASERVER_PORT, port);
    MetaServer_SendToMetaServer(request);
    delete request;
}

bool MetaServer_HasReceivedServerList()
{
    return !s_awaitingServerList;
}

// Purges first; an entry seen both ways counts once.
int MetaServer_GetNumServers(bool wan, bool lan)
{
    if (!wan && !lan) return 0;
    MetaServer_PurgeServerList();
    int count = 0;
    s_serverListLock.Lock();
    for (int i = 0; i < s_serverList.Size(); ++i) {
        const ServerListEntry *entry = s_serverList.GetData(i);
        if ((wan && entry->m_seenOverWan) || (lan && entry->m_seenOnLan)) ++count;
    }
    s_serverListLock.Unlock();
    return count;
}

void MetaServer_SetServerTTL(int seconds)
{
    s_serverTTL = (float)seconds;
}

void MetaServer_PurgeServerList()
{
    const double now = Now();
    const float ttl = s_serverTTL.load();
    s_serverListLock.Lock();
    for (int i = s_serverList.Size() - 1; i >= 0; --i) {
        ServerListEntry *entry = s_serverList.GetData(i);
        // The same staleness rule as AddServer applies: older than the TTL by the current clock.
        if (now - ttl > entry->m_receivedTime) {
            s_serverList.RemoveData(i);
            delete entry;
        }
    }
    s_serverListLock.Unlock();
}

// A negative maximum means no limit, and 0 returns an empty list; the caller owns the list and
// each record in it.
LList<Directory *> *MetaServer_GetServerList(bool wan, bool lan, int maximum)
{
    MetaServer_PurgeServerList();
    LList<Directory *> *result = new LList<Directory *>();
    s_serverListLock.Lock();
    for (int i = 0; i < s_serverList.Size(); ++i) {
        if (maximum >= 0 && result->Size() >= maximum) break;
        const ServerListEntry *entry = s_serverList.GetData(i);
        if ((lan && entry->m_seenOnLan) || (wan && entry->m_seenOverWan)) {
            result->PutDataAtEnd(CopyRecord(entry->m_properties));
        }
    }
    s_serverListLock.Unlock();
    return result;
}

Directory *MetaServer_GetServerProperties(const char *ip, int port)
{
    char key[METASERVER_KEY_SIZE];
    // The key is built as in AddServer and matched ignoring case; null when no entry matches.
    snprintf(key, sizeof(key), "%s:%d", ip ? ip : "", port);
    Directory *copy = nullptr;
    s_serverListLock.Lock();
    for (int i = 0; i < s_serverList.Size(); ++i) {
        const ServerListEntry *entry = s_serverList.GetData(i);
        if (strcasecmp(entry->m_key, key) == 0) {
            copy = CopyRecord(entry->m_properties);
            break;
        }
    }
    s_serverListLock.Unlock();
    return copy;
}

void MetaServer_ClearServerList()
{
    s_serverListLock.Lock();
    while (s_serverList.Size() > 0) {
        delete s_serverList.GetData(0);
        s_serverList.RemoveData(0);
    }
    s_serverListLock.Unlock();
}

// A lower rank sorts earlier, and it comes from three char fields of the properties; e.g. state 0
// with teams below slots gives 0, state 1 with teams 2 and slots 4 gives 28, state 1 with teams at
// slots gives 40, and other states or missing properties give 50.
int MetaServer_GetSortRank(const ServerListEntry *entry)
{
    if (!entry || !entry->m_properties) return 50;
    const Directory *record = entry->m_properties;
    const int state = record->GetDataChar("dv");
    const int teams = record->GetDataChar("dj");
    const int slots = record->GetDataChar("dl");
    if (state == 0) return teams < slots ? 0 : 20;
    if (state == 1) return teams < slots ? 30 - teams : 40;
    return 50;
}

// One pass: an entry whose rank is below the highest seen so far moves up one place; e.g. ranks
// 20, 0 become 0, 20.
void MetaServer_SortServerList()
{
    s_serverListLock.Lock();
    int highest = -1;
    for (int i = 0; i < s_serverList.Size(); ++i) {
        ServerListEntry *entry = s_serverList.GetData(i);
        const int rank = MetaServer_GetSortRank(entry);
        if (rank < highest && i > 0) {
            s_serverList.RemoveData(i);
            s_serverList.PutDataAtIndex(entry, i - 1);
        } else if (rank > highest) {
            highest = rank;
        }
    }
    s_serverListLock.Unlock();
}

// --- data items -----------------------------------------------------------------------

Directory *MetaServer_RequestData(const char *dataType)
{
    // The first request for an unknown type only creates a placeholder, due 1 s later, and returns
    // null without sending.
    if (!dataType) return nullptr;
    const double now = Now();
    bool due = false;
    Directory *result = nullptr;

    s_dataCacheLock.Lock();
    MetaServerDataItem *item = FindDataItem(dataType);
    if (!item) {
        if (s_dataCache.Size() < METASERVER_MAX_DATA_ITEMS) {
            item = new MetaServerDataItem();
            snprintf(item->m_dataType, sizeof(item->m_dataType), "%s", dataType);
            item->m_nextRequestTime = now + 1.0;
            s_dataCache.PutDataAtEnd(item);
        }
        s_dataCacheLock.Unlock();
        return nullptr;
    }
    // Returns a copy when data exists, and resets the retry count.
    if (item->m_data) {
        result = CopyRecord(item->m_data);
        item->m_requestCount = 0;
    }
    // A stored next time of -1 means no TTL arrived, so the type is never requested again.
    if (item->m_nextRequestTime > 0.0 && (float)now >= item->m_nextRequestTime) {
        due = true;
        // Without data, requests go out once a second for the first 11 due turns, counts 0 to 10,
        // and then every 60 s.
        const int interval = item->m_requestCount <= 10 ? 1 : 60;
        item->m_nextRequestTime = now + interval;
        if (item->m_data) {
            const int expired = HasInt(item->m_data, NET_METASERVER_DATAEXPIRED)
                                    ? item->m_data->GetDataInt(NET_METASERVER_DATAEXPIRED) : 0;
            // With data, each due turn adds its interval to the expired field; e.g. two one-second
            // turns add 2.
            item->m_data->CreateData(NET_METASERVER_DATAEXPIRED, expired + interval);
        } else {
            ++item->m_requestCount;
        }
    }
    s_dataCacheLock.Unlock();

    // Built and sent outside the cache lock, with the language and the client's game name and
    // version added when they are known.
    if (due && s_connected && s_hasService) {
        Directory request;
        request.SetName(NET_METASERVER_MESSAGE);
        request.CreateData(NET_METASERVER_COMMAND, NET_METASERVER_REQUEST_DATA);
        request.CreateData(NET_METASERVER_DATATYPE, dataType);
        if (g_languageTable && g_languageTable->GetCurrentLanguage()) {
            request.CreateData(NET_METASERVER_LANGUAGE, g_languageTable->GetCurrentLanguage()->m_name);
        }
        Directory *client = MetaServer_GetClientProperties();
        if (client) {
            if (HasString(client, NET_METASERVER_GAMENAME)) {
                request.CreateData(NET_METASERVER_GAMENAME, client->GetDataString(NET_METASERVER_GAMENAME));
            }
            if (HasString(client, NET_METASERVER_GAMEVERSION)) {
                request.CreateData(NET_METASERVER_GAMEVERSION, client->GetDataString(NET_METASERVER_GAMEVERSION));
            }
            delete client;
        }
        MetaServer_SendToMetaServer(&request);
        LogWrite("Requesting data from MetaServer : %.64s\n", dataType);
    }
    return result;
}

// Removes every entry matching the type, ignoring case, so the next MetaServer_RequestData starts
// again from a placeholder.
void MetaServer_ClearData(const char *dataType)
{
    if (!dataType) return;
    s_dataCacheLock.Lock();
    for (int i = s_dataCache.Size() - 1; i >= 0; --i) {
        MetaServerDataItem *item = s_dataCache.GetData(i);
        if (strcasecmp(item->m_dataType, dataType) == 0) {
            s_dataCache.RemoveData(i);
            delete item;
        }
    }
    s_dataCacheLock.Unlock();
}

void MetaServer_ClearDataCache()
{
    s_dataCacheLock.Lock();
    while (s_dataCache.Size() > 0) {
        delete s_dataCache.GetData(0);
        s_dataCache.RemoveData(0);
    }
    s_dataCacheLock.Unlock();
}

// E.g. "3" gives 10, "100000" gives 86400, and a non-numeric string parses as 0 and gives 10.
int MetaServer_GetServerTTL()
{
    int ttl = DEFAULT_SERVER_TTL;
    s_dataCacheLock.Lock();
    const MetaServerDataItem *item = FindDataItem("ServerTTL");
    if (item && item->m_data && HasString(item->m_data, "ServerTTL")) {
        const long value = strtol(item->m_data->GetDataString("ServerTTL"), nullptr, 10);
        ttl = value > 86400 ? 86400 : (int)value;
    }
    s_dataCacheLock.Unlock();
    return ttl < MIN_SERVER_TTL ? MIN_SERVER_TTL : ttl;
}

// --- for tests -----------------------------------------------------------------------

void MetaServer_SetClock(double (*clock)())
{
    // Null restores HighResTime.
    s_clock = clock ? clock : &HighResTime;
}

void MetaServer_SetRegistrationWait(MetaServerRegistrationWait wait)
{
    // Null restores WaitForStop.
    s_registrationWait = wait ? wait : &WaitForStop;
}

// Sets the trusted source with no session behind it; a null address withdraws trust from every
// sender.
void MetaServer_SetServiceAddressForTest(const struct sockaddr_in *address)
{
    if (!address) {
        s_hasService = false;
        return;
    }
    s_serviceAddress = address->sin_addr.s_addr;
    s_servicePort = address->sin_port;
    s_hasService = true;
}
