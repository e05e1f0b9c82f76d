#include "netlib/net_socket_listener.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "misc/debug_utils.h"
#include "netlib/net_thread.h"

// How long a receive waits before the loop looks at its stop flags again;
// StopListen also wakes it at once.
static const int RECEIVE_POLL_MS = 100;
static const int RECEIVE_QUEUE_BYTES = 1024 * 1024;

NetSocketListener::NetSocketListener(unsigned short port)
    : m_socket(-1), m_binding(false), m_listening(false), m_port(port)
{
}

NetSocketListener::~NetSocketListener()
{
    int handle = m_socket.exchange(-1);
    if (handle != -1) close(handle);
}

int NetSocketListener::BindPort()
{
    if (m_socket.load() != -1) return 0;

    int handle = socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0) return -1;

    struct sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(m_port.load());

    m_binding = true;
    int waits = 0;
    for (;;) {
        if (bind(handle, (struct sockaddr *)&address, sizeof(address)) == 0) break;
        // An address in use stays in use: no point in waiting for it.
        if (errno == EADDRINUSE || waits == 5 || !m_binding) {
            m_binding = false;
            close(handle);
            return -1;
        }
        LogWrite("NETLIB: Failed to bind to port %d\n", (int)m_port.load());
        ++waits;
        usleep((useconds_t)(100000 * waits));
    }

    if (m_port.load() == 0) {
        struct sockaddr_in bound;
        if (!GetSocketAddress(handle, &bound)) {
            LogWrite("NETLIB: Failed to get system assigned port number\n");
            m_binding = false;
            close(handle);
            return -1;
        }
        m_port = ntohs(bound.sin_port);
    }

    if (!m_binding) {
        // StopListen gave up on this listener while it was binding.
        close(handle);
        return -1;
    }
    m_binding = false;

    // A receive returns now and then even without data, so that the loop
    // sees its stop flags without depending on the socket being woken.
    struct timeval timeout;
    timeout.tv_sec = 0;
    timeout.tv_usec = RECEIVE_POLL_MS * 1000;
    setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    // A client catching up is sent dozens of letters in one tick: a larger
    // queue than the system's default keeps a burst from being cut off.
    // The system may grant less.
    int queueBytes = RECEIVE_QUEUE_BYTES;
    setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &queueBytes, sizeof(queueBytes));

    m_socket = handle;
    return 0;
}

int NetSocketListener::GetBoundSocketHandle()
{
    if (BindPort() != 0) return -1;
    return m_socket.load();
}

bool NetSocketListener::GetSocketAddress(int socketHandle, struct sockaddr_in *address)
{
    socklen_t length = sizeof(*address);
    memset(address, 0, sizeof(*address));
    return getsockname(socketHandle, (struct sockaddr *)address, &length) == 0;
}

int NetSocketListener::AllowBroadcast()
{
    int handle = m_socket.load();
    if (handle == -1) return -1;
    int enable = 1;
    return setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &enable, sizeof(enable)) == 0 ? 0 : -1;
}

int NetSocketListener::Listen(NetCallback callback, void *context, NetThread *thread)
{
    int result = BindPort();
    if (result != 0) return result;
    if (!callback) return 2;

    m_listening = true;

    // One buffer for every datagram of this loop: nothing is allocated per
    // datagram.
    std::unique_ptr<NetPacket> packet(new NetPacket);
    while (m_listening) {
        if (thread && thread->IsStopRequested()) break;
        int handle = m_socket.load();
        if (handle == -1) break;

        memset(packet.get(), 0, sizeof(NetPacket));
        socklen_t addressLength = sizeof(packet->m_clientAddress);
        // MSG_TRUNC gives the datagram's real length, so that a cut one is
        // known to be cut.
        ssize_t received = recvfrom(handle, packet->m_data, sizeof(packet->m_data), MSG_TRUNC,
                                    (struct sockaddr *)&packet->m_clientAddress, &addressLength);
        if (!m_listening) break;
        if (received <= 0) continue;
        if (received > (ssize_t)sizeof(packet->m_data)) {
            packet->m_length = (int)sizeof(packet->m_data);
            packet->m_truncated = true;
        } else {
            packet->m_length = (int)received;
        }
        callback(packet.get(), context);
    }
    return 0;
}

void NetSocketListener::StopListen(NetThread **thread)
{
    m_listening = false;
    m_binding = false;
    int handle = m_socket.load();
    if (handle != -1) shutdown(handle, SHUT_RD);
    NetThread::Stop(thread);
    handle = m_socket.exchange(-1);
    if (handle != -1) close(handle);
}
