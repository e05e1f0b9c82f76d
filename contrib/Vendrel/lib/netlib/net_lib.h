#ifndef _included_net_lib_h
#define _included_net_lib_h

// The network library's entry points: the library object the application
// creates at start-up, and the machine's own addresses.

#include <netinet/in.h>

struct NetPacket;

class NetLib
{
public:
    NetLib() {}
    ~NetLib() {}
    bool Initialise() { return true; }
};

// The four address bytes of an IPv4 socket address as "%u.%u.%u.%u";
// buffer holds at least 16 bytes.
void AddressText(const struct sockaddr_in &address, char *buffer);
void AddressText(const NetPacket &packet, char *buffer);

// The first address of the machine's host name in host byte order, 0 when
// the name does not resolve.
unsigned int LocalAddress();

// The address this machine would use to reach the internet, as dotted text
// (at most length - 1 characters). Worked out once: later calls give the
// remembered text.
void GetLocalHostIP(char *buffer, int length);

// The host that GetLocalHostIP connects a UDP socket to (port 5000); no
// datagram is sent, the system only chooses the outgoing interface. Null
// restores the preference "NetworkLocalProbeHost", whose default is a
// documentation address that no one answers. Forgets the remembered result.
void SetLocalHostProbe(const char *host);

#endif
