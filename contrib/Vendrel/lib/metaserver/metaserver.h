#ifndef _included_metaserver_h
#define _included_metaserver_h

// The metaserver client: registers a hosted game with the metaserver and
// announces it by broadcast on the local network, gathers the internet list
// and the LAN announcements into one server list, and caches the named data
// items the metaserver hands out (message of the day, latest version, ...).
//
// Free functions over file-scope state: one instance per process. The main
// thread calls everything; the receive thread files what arrives; the
// registration threads read the server properties.
//
// Trust: list, data and bundle replies count only when they come from the
// metaserver's own resolved address and port. LAN announcements come from
// anyone, so the LAN part of the list is capped. A bundle is unpacked one
// level deep only.

#include <netinet/in.h>

#include "zorbin/llist.h"

class Directory;
class NetThread;

#define NET_METASERVER_MESSAGE          "m"
#define NET_METASERVER_COMMAND          "c"
#define NET_METASERVER_REGISTER         "ma"
#define NET_METASERVER_REQUEST_LIST     "mb"
#define NET_METASERVER_LISTRESULT       "mc"
#define NET_METASERVER_REQUEST_DATA     "mf"
#define NET_METASERVER_DATA             "mf"
#define NET_METASERVER_MULTIPLE         "mg"
#define NET_METASERVER_REQUEST_DETAILS  "mh"

#define NET_METASERVER_IP               "da"
#define NET_METASERVER_PORT             "db"
#define NET_METASERVER_FROMIP           "dc"
#define NET_METASERVER_LOCALIP          "de"
#define NET_METASERVER_LOCALPORT        "df"
#define NET_METASERVER_SERVERNAME       "dg"
#define NET_METASERVER_GAMENAME         "dh"
#define NET_METASERVER_GAMEVERSION      "di"
#define NET_METASERVER_LANGUAGE         "ec"
#define NET_METASERVER_DATATYPE         "DataType"
#define NET_METASERVER_DATATTL          "DataTTL"
#define NET_METASERVER_DATAEXPIRED      "DataExpired"

// The metaserver's own port, and the port LAN announcements go to.
#define METASERVER_PORT                 5008
#define METASERVER_LAN_PORT             5009
#define METASERVER_DEFAULT_BROADCAST    "255.255.255.255"

// Bounds on what others can make this client keep.
#define METASERVER_MAX_LAN_SERVERS      128
#define METASERVER_MAX_SERVERS          2048
#define METASERVER_MAX_DATA_ITEMS       64

#define METASERVER_KEY_SIZE             256

class ServerListEntry
{
public:
    ServerListEntry();
    ~ServerListEntry();
    ServerListEntry(const ServerListEntry &) = delete;
    ServerListEntry &operator=(const ServerListEntry &) = delete;

    char m_key[METASERVER_KEY_SIZE];
    double m_receivedTime;
    bool m_seenOverWan;
    bool m_seenOnLan;
    Directory *m_properties;   // owned
};

class MetaServerDataItem
{
public:
    MetaServerDataItem();
    ~MetaServerDataItem();
    MetaServerDataItem(const MetaServerDataItem &) = delete;
    MetaServerDataItem &operator=(const MetaServerDataItem &) = delete;

    char m_dataType[METASERVER_KEY_SIZE];
    Directory *m_data;          // owned; null until the first answer
    double m_nextRequestTime;   // <= 0: never again
    int m_requestCount;
};

// --- connection -------------------------------------------------------------
void MetaServer_Initialise();
// An empty or null host means no internet service: the listener still opens
// for the LAN, and nothing is sent to the internet.
void MetaServer_Connect(const char *host, int port, int listenPort);
void MetaServer_Disconnect();
// The listener is open (LAN announcements are heard).
bool MetaServer_IsConnected();
// A metaserver host is set and resolved.
bool MetaServer_HasService();
// A metaserver host was given to the last MetaServer_Connect, resolved or
// not; false without one (LAN play only) and after MetaServer_Disconnect.
bool MetaServer_HasHost();
// The port the listener is bound to, -1 when not connected.
int MetaServer_GetListenPort();
// Where LAN announcements go; null restores 255.255.255.255 and port 5009.
// Takes effect at the next StartRegisteringOverLAN.
void MetaServer_SetBroadcastAddress(const char *address, int port);

// --- properties -------------------------------------------------------------
void MetaServer_SetServerProperties(const Directory *record);
void MetaServer_SetClientProperties(const Directory *record);
// A copy (the caller deletes it), or null.
Directory *MetaServer_GetClientProperties();

// --- registrations ----------------------------------------------------------
void MetaServer_StartRegisteringOverWAN();
void MetaServer_StopRegisteringOverWAN();
bool MetaServer_IsRegisteringOverWAN();
void MetaServer_StartRegisteringOverLAN();
void MetaServer_StopRegisteringOverLAN();
bool MetaServer_IsRegisteringOverLAN();

// --- the server list --------------------------------------------------------
void MetaServer_RequestServerList();
void MetaServer_RequestServerDetails(const char *ip, int port);
bool MetaServer_HasReceivedServerList();
int MetaServer_GetNumServers(bool wan, bool lan);
void MetaServer_SetServerTTL(int seconds);
void MetaServer_PurgeServerList();
// Copies of the records (the caller deletes them and the list).
LList<Directory *> *MetaServer_GetServerList(bool wan, bool lan, int maximum);
Directory *MetaServer_GetServerProperties(const char *ip, int port);
void MetaServer_ClearServerList();
int MetaServer_GetSortRank(const ServerListEntry *entry);
void MetaServer_SortServerList();

// --- data items ---------------------------------------------------------------
// A copy of the cached item (the caller deletes it) or null; asks the
// metaserver for it when due. The lobby reads "MOTD", "LatestVersion" and
// "UpdateURL" through here.
Directory *MetaServer_RequestData(const char *dataType);
void MetaServer_ClearData(const char *dataType);
void MetaServer_ClearDataCache();
// The item "ServerTTL" in seconds: 60 without it, never below 10.
int MetaServer_GetServerTTL();

// --- sending ----------------------------------------------------------------
bool MetaServer_SendToMetaServer(Directory *record);
int MetaServer_GetBytesSent();

// --- receiving (the receive thread; tests and the fuzzer call it directly) ---
void MetaServer_ReceiveDatagram(const char *data, int length, const struct sockaddr_in &from);

// --- for tests ---------------------------------------------------------------
// The clock of every timer here (HighResTime when null).
void MetaServer_SetClock(double (*clock)());
// How the registration threads wait ms milliseconds between sends, or until
// they are asked to stop (NetThread::WaitForStop when null); true when the
// time ran out.
typedef bool (*MetaServerRegistrationWait)(NetThread *thread, int ms);
void MetaServer_SetRegistrationWait(MetaServerRegistrationWait wait);
// Pretends the metaserver sits at address:port (network order in the
// sockaddr), without a listener: replies are then judged against it.
void MetaServer_SetServiceAddressForTest(const struct sockaddr_in *address);

#endif
