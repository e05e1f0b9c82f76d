#ifndef _included_net_socket_listener_h
#define _included_net_socket_listener_h

// A bound IPv4 UDP socket and its receive loop. The lock-step client and
// server each own one; their sessions send through the same socket, so a
// peer sees the listener's port as the sender's and answers to it.

#include <netinet/in.h>

#include <atomic>

class NetThread;

// No letter of the game is longer: a receiver reads at most this many bytes
// of a datagram, and no sender sends more.
#define NET_MAX_DATAGRAM_SIZE 10240

// One received datagram.
struct NetPacket
{
    struct sockaddr_in m_clientAddress;
    char m_data[NET_MAX_DATAGRAM_SIZE];
    int m_length;
    // The datagram was longer than m_data: m_length stops at the buffer's
    // end and what it carried is incomplete.
    bool m_truncated;
};

// Called on the receive thread for every datagram with a positive length.
typedef void (*NetCallback)(NetPacket *packet, void *context);

class NetSocketListener
{
public:
    // A port of 0 asks the system to choose one.
    explicit NetSocketListener(unsigned short port);
    ~NetSocketListener();

    NetSocketListener(const NetSocketListener &) = delete;
    NetSocketListener &operator=(const NetSocketListener &) = delete;

    // 0 when bound (or bound already), -1 when not. A port in use fails at
    // once; other failures are retried for 1.5 s in all.
    int BindPort();
    // The socket after BindPort, -1 when binding fails.
    int GetBoundSocketHandle();
    // The port; after binding port 0, the one the system chose.
    unsigned short Port() const { return m_port.load(); }
    // The local address of a socket handle; false when the system does not
    // give it.
    static bool GetSocketAddress(int socketHandle, struct sockaddr_in *address);
    int AllowBroadcast();

    // The receive loop: runs until StopListen, or, with a thread, until the
    // thread is asked to stop. 0 when it ends, the binding error when
    // binding fails, 2 without a callback.
    int Listen(NetCallback callback, void *context, NetThread *thread);

    // Ends the loop: wakes a receive in progress, waits until the thread in
    // the handle has ended (when one is given), and only then closes the
    // socket, so that its number is not reused while the loop can still
    // read it.
    void StopListen(NetThread **thread);

private:
    std::atomic<int> m_socket;
    std::atomic<bool> m_binding;
    std::atomic<bool> m_listening;
    std::atomic<unsigned short> m_port;
};

#endif
