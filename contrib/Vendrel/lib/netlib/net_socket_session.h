#ifndef _included_net_socket_session_h
#define _included_net_socket_session_h

// Sends datagrams to one destination through a listener's socket. The
// session does not own the socket: its listener must outlive it.

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

class NetSocketListener;

// The call that puts one datagram on the wire, with sendto's arguments and
// result (errno set on failure).
typedef ssize_t (*NetSendFunction)(int socket, const void *data, size_t length, int flags,
                                   const struct sockaddr *to, socklen_t toLength);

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
    // -1 when it did not, with a log line unless logFailure is false (a
    // caller that retries at its own pace logs a run of failures itself).
    int WriteData(const void *data, int length, int *written, bool logFailure = true);

    // For tests: every session's datagrams go through send (sendto when
    // null), so that a send can fail without a network that refuses it.
    static void SetSendFunction(NetSendFunction send);

    int GetSocketHandle() const { return m_socket; }
    const struct sockaddr_in &GetDestination() const { return m_destination; }

private:
    int m_socket;
    struct sockaddr_in m_destination;
};

#endif
