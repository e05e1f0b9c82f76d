/*
 * Sends datagrams to one IPv4 destination through its listener's bound socket, using a
 * process-wide send function that tests can swap. A session whose socket is -1 fails every write.
 */
#include "netlib/net_socket_session.h"

#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>

#include "misc/debug_utils.h"
#include "netlib/net_socket_listener.h"

// Atomic, so the function can be swapped while other threads send.
static std::atomic<NetSendFunction> s_send(&sendto);

// GetBoundSocketHandle binds the listener if it is not bound yet and gives -1 when binding fails,
// in which case the session has no socket.
NetSocketSession::NetSocketSession(NetSocketListener &listener, const char *host, unsigned short port)
    : m_socket(listener.GetBoundSocketHandle())
{
    memset(&m_destination, 0, sizeof(m_destination));

    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    struct addrinfo *results = nullptr;
    int error = getaddrinfo(host ? host : "", nullptr, &hints, &results);
    if (error != 0) {
        LogWrite("Host address resolution failed for %s (%s)\n", host ? host : "", gai_strerror(error));
        m_socket = -1;
        return;
    }
    if (!results) {
        LogWrite("Error creating socket to %s\n", host ? host : "");
        m_socket = -1;
        return;
    }
    // The AF_INET hint makes the first result a sockaddr_in, and the caller's port replaces any
    // port in it.
    memcpy(&m_destination, results->ai_addr, sizeof(m_destination));
    m_destination.sin_port = htons(port);
    freeaddrinfo(results);
}

NetSocketSession::NetSocketSession(NetSocketListener &listener, const struct sockaddr_in &destination)
    : m_socket(listener.GetBoundSocketHandle()), m_destination(destination)
{
}

int NetSocketSession::WriteData(const void *data, int length, int *written, bool logFailure)
{
    if (m_socket == -1) {
        if (logFailure) LogWrite("NetSocketSession::WriteData invalid socket\n");
        return -1;
    }
    // A negative length is sent as an empty datagram.
    ssize_t sent = s_send.load()(m_socket, data, length > 0 ? (size_t)length : 0, 0,
                                 (const struct sockaddr *)&m_destination, sizeof(m_destination));
    if (sent < 0) {
        if (logFailure) LogWrite("NetSocketSession::WriteData write call failed\n");
        return -1;
    }
    // written is left unchanged on failure.
    if (written) *written = (int)sent;
    return 0;
}

void NetSocketSession::SetSendFunction(NetSendFunction send)
{
    s_send = send ? send : &sendto;
}
