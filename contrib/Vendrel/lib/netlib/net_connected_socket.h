#ifndef _included_net_connected_socket_h
#define _included_net_connected_socket_h

// A UDP socket of its own, connected to one host, with time-outs: the
// local-address probe and the metaserver use it.

#include <netinet/in.h>
#include <sys/select.h>

class NetConnectedSocket
{
public:
    NetConnectedSocket();
    ~NetConnectedSocket();

    NetConnectedSocket(const NetConnectedSocket &) = delete;
    NetConnectedSocket &operator=(const NetConnectedSocket &) = delete;

    // 0 connected, 1 timed out, -1 failed.
    int Connect(const char *host, unsigned short port);

    // 0 all sent, 1 timed out before anything was sent, 3 timed out part
    // way, 4 the peer is gone, -1 failed.
    int WriteData(const void *data, int length, int *written);

    struct sockaddr_in GetLocalAddress() const { return m_localAddress; }
    struct sockaddr_in GetRemoteAddress() const { return m_remoteAddress; }

    // Adds one poll interval to elapsed; true (with done set) once the
    // time-out is reached.
    bool CheckWriteTimeout(int *elapsed, bool *done, int state);

    void Close();

private:
    int m_socket;
    fd_set m_writeSet;
    struct sockaddr_in m_localAddress;
    struct sockaddr_in m_remoteAddress;
    int m_timeoutMs;
    int m_pollIntervalMs;
    unsigned short m_port;
    bool m_connected;
    char m_hostName[256];
};

#endif
