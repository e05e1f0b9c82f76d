/*
 * Works out this machine's addresses. GetLocalHostIP connects a throwaway UDP socket to a probe
 * host and reads back the local address the system chose, falling back to the host name's address
 * or loopback. It caches the text under a lock, which SetLocalHostProbe also takes to change the
 * probe host and clear the cache.
 */
#include "netlib/net_lib.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "misc/debug_utils.h"
#include "misc/preferences.h"
#include "netlib/net_connected_socket.h"
#include "netlib/net_lock.h"
#include "netlib/net_socket_listener.h"

// Any address outside this machine makes the system pick the interface of
// its default route; this one belongs to no one (it is reserved for
// documentation), so the choice contacts nobody.
static const char *DEFAULT_PROBE_HOST = "192.0.2.1";
static const unsigned short PROBE_PORT = 5000;

// Guards every static below: the cached text, its flag and the probe override.
static NetLock s_localAddressLock;
// Dotted IPv4 text fits in 16 bytes: at most 15 characters plus the terminator.
static char s_localHostIp[16];
static bool s_localHostIpKnown = false;
static char s_probeHost[256];
static bool s_probeHostSet = false;

void AddressText(const struct sockaddr_in &address, char *buffer)
{
    // s_addr is in network order, so its bytes in memory order are already the dotted order.
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&address.sin_addr.s_addr);
    snprintf(buffer, 16, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
}

void AddressText(const NetPacket &packet, char *buffer)
{
    AddressText(packet.m_clientAddress, buffer);
}

static bool HostNameAddress(struct in_addr *address)
{
    char name[256];
    if (gethostname(name, sizeof(name)) != 0) return false;
    name[sizeof(name) - 1] = '\0';
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    struct addrinfo *results = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &results) != 0 || !results) {
        if (results) freeaddrinfo(results);
        return false;
    }
    *address = reinterpret_cast<struct sockaddr_in *>(results->ai_addr)->sin_addr;
    freeaddrinfo(results);
    return true;
}

unsigned int LocalAddress()
{
    struct in_addr address;
    if (!HostNameAddress(&address)) return 0;
    return ntohl(address.s_addr);
}

void SetLocalHostProbe(const char *host)
{
    s_localAddressLock.Lock();
    s_probeHostSet = host != nullptr;
    snprintf(s_probeHost, sizeof(s_probeHost), "%s", host ? host : "");
    s_localHostIpKnown = false;
    s_localAddressLock.Unlock();
}

void GetLocalHostIP(char *buffer, int length)
{
    if (!buffer || length <= 0) return;

    s_localAddressLock.Lock();
    if (!s_localHostIpKnown) {
        char probeHost[256];
        // An explicit probe host from SetLocalHostProbe wins over the preference. Without
        // preferences, the built-in default is used.
        const char *configured = s_probeHostSet ? s_probeHost
            : (g_preferences ? g_preferences->GetString("NetworkLocalProbeHost", DEFAULT_PROBE_HOST)
                             : DEFAULT_PROBE_HOST);
        snprintf(probeHost, sizeof(probeHost), "%s", configured ? configured : DEFAULT_PROBE_HOST);

        bool found = false;
        {
            NetConnectedSocket probe;
            if (probe.Connect(probeHost, PROBE_PORT) == 0) {
                struct sockaddr_in local = probe.GetLocalAddress();
                // An all-zero local address is not taken as an answer.
                if (local.sin_addr.s_addr != 0) {
                    AddressText(local, s_localHostIp);
                    found = true;
                }
            }
        }
        // Loopback stays when the host name does not resolve either.
        if (!found) {
            snprintf(s_localHostIp, sizeof(s_localHostIp), "127.0.0.1");
            struct in_addr address;
            if (HostNameAddress(&address)) {
                struct sockaddr_in named;
                memset(&named, 0, sizeof(named));
                named.sin_addr = address;
                AddressText(named, s_localHostIp);
            }
        }
        LogWrite("Local IP address is: %s\n", s_localHostIp);
        // The lock is held through the probe, so concurrent callers wait and then share one
        // result.
        s_localHostIpKnown = true;
    }
    snprintf(buffer, (size_t)length, "%s", s_localHostIp);
    s_localAddressLock.Unlock();
}
