#ifndef _included_net_socket_session_h
#define _included_net_socket_session_h

// Sends datagrams to one destination through a listener's socket. The
// session does not own the socket: its listener must outlive it.

#include <netinet/in.h>

class NetSocketListener;

class NetSocketSession
{
public:
    // Resolves host (a name or dotted address) for IPv4; on failure the
    // session has no socket and every write fails with a log line.
    NetSocketSession(NetSocketListener &listener, const char *host, unsigned short port);
    NetSocketSession(NetSocketListener &listener, const struct sockaddr_in &destination);

    NetSocketSession(const NetSocketSession &) = delete;
    NetSocketSession &operator=(const NetSocketSession &) = delete;

    // 0 when the datagram left (written, when given, gets the bytes sent);
    // -1 with a log line when it did not.
    int WriteData(const void *data, int length, int *written);

    int GetSocketHandle() const { return m_socket; }
    const struct sockaddr_in &GetDestination() const { return m_destination; }

private:
    int m_socket;
    struct sockaddr_in m_destination;
};

#endif
