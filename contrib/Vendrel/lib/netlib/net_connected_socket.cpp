/*
 * A non-blocking UDP socket that connect()s to one resolved IPv4 host, so the system fixes its
 * local address, and then sends to it with polling. Connect and WriteData count time in poll
 * intervals against one time-out. WriteData reconnects to the remembered host and port whenever
 * the socket is not connected.
 */
#include "netlib/net_connected_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "misc/debug_utils.h"

// Defaults: a 10000 ms time-out counted in 100 ms poll intervals, so about a hundred polls pass
// before a time-out.
NetConnectedSocket::NetConnectedSocket()
    : m_socket(-1), m_timeoutMs(10000), m_pollIntervalMs(100), m_port(0), m_connected(false)
{
    FD_ZERO(&m_writeSet);
    memset(&m_localAddress, 0, sizeof(m_localAddress));
    memset(&m_remoteAddress, 0, sizeof(m_remoteAddress));
    m_hostName[0] = '\0';
}

NetConnectedSocket::~NetConnectedSocket()
{
    Close();
}

void NetConnectedSocket::Close()
{
    if (m_socket != -1) close(m_socket);
    m_socket = -1;
    m_connected = false;
}

int NetConnectedSocket::Connect(const char *host, unsigned short port)
{
    if (!host || port == 0) return -1;
    // The port and host name are stored before the socket is made, so a later WriteData retries
    // the same destination.
    m_port = port;
    snprintf(m_hostName, sizeof(m_hostName), "%s", host);

    // Any previous socket is closed first, so a repeated Connect never leaks a handle.
    Close();
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket < 0) {
        m_socket = -1;
        return -1;
    }

    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    struct addrinfo *results = nullptr;
    if (getaddrinfo(m_hostName, nullptr, &hints, &results) != 0 || !results) {
        if (results) freeaddrinfo(results);
        LogWrite("Host address resolution failed for %s\n", m_hostName);
        Close();
        return -1;
    }
    // Only the first IPv4 result is used, and its port is replaced by the requested one.
    memcpy(&m_remoteAddress, results->ai_addr, sizeof(m_remoteAddress));
    m_remoteAddress.sin_port = htons(port);
    freeaddrinfo(results);

    int flags = fcntl(m_socket, F_GETFL, 0);
    fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);

    int waited = 0;
    // Each pending attempt counts one poll interval and sleeps 0.1 s. With the defaults, the 101st
    // pending attempt brings waited to 10100, past 10000, and Connect returns 1.
    while (connect(m_socket, (struct sockaddr *)&m_remoteAddress, sizeof(m_remoteAddress)) != 0) {
        int error = errno;
        LogWrite("Connection error: ");
        if (error != EAGAIN && error != EINPROGRESS && error != EALREADY) {
            LogWrite("Connect to host failed: %d\n", error);
            Close();
            return -1;
        }
        waited += m_pollIntervalMs;
        if (waited > m_timeoutMs) {
            LogWrite("Time out connecting to host\n");
            return 1;
        }
        usleep(100000);
    }

    m_connected = true;
    socklen_t length = sizeof(m_localAddress);
    // This records the local address the system chose for this destination, which GetLocalAddress
    // returns.
    getsockname(m_socket, (struct sockaddr *)&m_localAddress, &length);
    return 0;
}

// Example with the defaults: elapsed 9900 becomes 10000, which reaches the time-out, so done is
// set and true is returned.
bool NetConnectedSocket::CheckWriteTimeout(int *elapsed, bool *done, int state)
{
    (void)state;
    *elapsed += m_pollIntervalMs;
    if (*elapsed >= m_timeoutMs) {
        *done = true;
        return true;
    }
    return false;
}

int NetConnectedSocket::WriteData(const void *data, int length, int *written)
{
    if (!m_connected) {
        int result = Connect(m_hostName, m_port);
        if (result != 0) return result;
    }
    // Empty or negative data succeeds without sending anything.
    if (length <= 0) return 0;

    const char *bytes = static_cast<const char *>(data);
    int remaining = length;
    int sentTotal = 0;
    int waited = 0;
    while (remaining > 0) {
        // FD_SET is only defined for handles below FD_SETSIZE, so larger handles fail here
        // instead.
        if (m_socket < 0 || m_socket >= FD_SETSIZE) return -1;
        FD_ZERO(&m_writeSet);
        FD_SET(m_socket, &m_writeSet);
        struct timeval timeout;
        timeout.tv_sec = m_pollIntervalMs / 1000;
        timeout.tv_usec = (m_pollIntervalMs % 1000) * 1000;
        int ready = select(m_socket + 1, nullptr, &m_writeSet, nullptr, &timeout);
        if (ready < 0) {
            LogWrite("WriteData select call failed");
            return -1;
        }
        if (ready == 0) {
            waited += m_pollIntervalMs;
            // If the socket never becomes writable within the time-out, the result is 1 when
            // nothing has gone yet and 3 otherwise.
            if (waited >= m_timeoutMs) return sentTotal == 0 ? 1 : 3;
            continue;
        }
        if (!FD_ISSET(m_socket, &m_writeSet)) return -1;

        ssize_t sent = send(m_socket, bytes, (size_t)remaining, 0);
        if (sent < 0) {
            int error = errno;
            if (error == ECONNRESET || error == EPIPE) {
                shutdown(m_socket, SHUT_WR);
                return 4;
            }
            if (error != EAGAIN && error != EINPROGRESS && error != EALREADY) {
                LogWrite("WriteData write call failed");
                shutdown(m_socket, SHUT_WR);
                return -1;
            }
            // A send that would block counts as zero bytes, so the loop polls again and the time
            // spent is charged below.
            sent = 0;
        }
        sentTotal += (int)sent;
        // written is updated after every send, so on a partial time-out it holds the bytes that
        // did go.
        if (written) *written = sentTotal;
        bytes += sent;
        remaining -= (int)sent;
        if (remaining > 0) {
            waited += m_pollIntervalMs;
            if (waited >= m_timeoutMs) return 3;
        }
    }
    return 0;
}
