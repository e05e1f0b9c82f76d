/*
 * Relays loopback datagrams between clients and a server on a background thread. Each channel owns
 * two sockets: what a client sends to the client side goes to Schedule and leaves from the server
 * side for the server, and the server's replies leave from the client side for the last client
 * address seen. Schedule applies the current faults and queues copies with release times, which
 * the thread's loop sends once due. Faults pass between threads under a lock and the counters are
 * atomic.
 */
#include "udp_relay.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

namespace {

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The zeroed address leaves port 0, so the kernel picks a free port, which PortOf reads back.
int BoundSocket()
{
    int handle = socket(AF_INET, SOCK_DGRAM, 0);
    // The relay must not lose what the faults did not choose to lose.
    int queueBytes = 4 * 1024 * 1024;
    setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &queueBytes, sizeof(queueBytes));
    struct sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(handle, (struct sockaddr *)&address, sizeof(address));
    return handle;
}

int PortOf(int handle)
{
    struct sockaddr_in address;
    socklen_t length = sizeof(address);
    getsockname(handle, (struct sockaddr *)&address, &length);
    return ntohs(address.sin_port);
}

}  // namespace

struct UdpRelay::Channel
{
    int clientSide;                // the client sends here
    int serverSide;                // the server sees this port
    struct sockaddr_in client;     // learnt from the first datagram
    // Until set, datagrams from the server are read and discarded, as there is no client to send
    // them to.
    bool clientKnown;
};

struct UdpRelay::Held
{
    // Time in Seconds() units at which this copy may be sent.
    double release;
    int socket;
    struct sockaddr_in to;
    std::string bytes;
};

UdpRelay::UdpRelay(int serverPort, int channels, RelayFaults faults, unsigned seed)
    : m_serverPort(serverPort), m_faults(faults), m_random(seed), m_stop(false), m_forwarded(0), m_dropped(0)
{
    for (int i = 0; i < channels; ++i) {
        Channel *channel = new Channel;
        channel->clientSide = BoundSocket();
        channel->serverSide = BoundSocket();
        channel->clientKnown = false;
        memset(&channel->client, 0, sizeof(channel->client));
        m_channels.push_back(channel);
    }
    // Started last, once every channel exists, because Run reads m_channels without a lock.
    m_thread = std::thread(&UdpRelay::Run, this);
}

UdpRelay::~UdpRelay()
{
    m_stop = true;
    // Run checks the flag on each pass and its 2 ms poll bounds the wait; copies still held are
    // freed unsent below.
    m_thread.join();
    for (Channel *channel : m_channels) {
        close(channel->clientSide);
        close(channel->serverSide);
        delete channel;
    }
    for (Held *held : m_held) delete held;
}

int UdpRelay::ClientPort(int channel) const
{
    return PortOf(m_channels[(size_t)channel]->clientSide);
}

void UdpRelay::SetFaults(RelayFaults faults)
{
    // Applies to datagrams scheduled afterwards; copies already held keep their release times.
    std::lock_guard<std::mutex> hold(m_faultsLock);
    m_faults = faults;
}

void UdpRelay::Schedule(int socket, const void *address, const char *data, int length)
{
    RelayFaults faults;
    {
        std::lock_guard<std::mutex> hold(m_faultsLock);
        faults = m_faults;
    }
    // Draws come in a fixed order, drop then duplicate then one delay per copy, so the same seed
    // and arrivals give the same faults. With drop 0.1 and duplicate 0.2, draws of 0.3 then 0.15
    // queue two copies, each delayed on its own, so they may leave in either order.
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(m_random) < faults.drop) {
        ++m_dropped;
        return;
    }
    const int copies = chance(m_random) < faults.duplicate ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        Held *held = new Held;
        held->release = Seconds() + chance(m_random) * faults.maxDelaySeconds;
        held->socket = socket;
        memcpy(&held->to, address, sizeof(held->to));
        held->bytes.assign(data, (size_t)length);
        m_held.push_back(held);
    }
}

void UdpRelay::Run()
{
    struct sockaddr_in server;
    memset(&server, 0, sizeof(server));
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons((uint16_t)m_serverPort);

    // Entry 2k is channel k's client side and 2k+1 its server side, which the loop below reads
    // back as i / 2 and i % 2.
    std::vector<struct pollfd> polls;
    for (Channel *channel : m_channels) {
        polls.push_back({ channel->clientSide, POLLIN, 0 });
        polls.push_back({ channel->serverSide, POLLIN, 0 });
    }
    std::vector<char> bytes(65536);
    char *buffer = bytes.data();
    while (!m_stop) {
        poll(polls.data(), polls.size(), 2);
        for (size_t i = 0; i < polls.size(); ++i) {
            if (!(polls[i].revents & POLLIN)) continue;
            Channel *channel = m_channels[i / 2];
            // Everything waiting, not one datagram per pass.
            for (;;) {
                struct sockaddr_in from;
                socklen_t fromLength = sizeof(from);
                ssize_t length = recvfrom(polls[i].fd, buffer, bytes.size(), MSG_DONTWAIT,
                                          (struct sockaddr *)&from, &fromLength);
                if (length <= 0) break;
                // Each datagram from the client side renews the address that replies go back to.
                if (i % 2 == 0) {
                    channel->client = from;
                    channel->clientKnown = true;
                    Schedule(channel->serverSide, &server, buffer, (int)length);
                } else if (channel->clientKnown) {
                    Schedule(channel->clientSide, &channel->client, buffer, (int)length);
                }
            }
        }
        // Whatever is due leaves, earliest first.
        const double now = Seconds();
        // stable_sort keeps arrival order among equal release times, so with no delay datagrams
        // leave in the order they came.
        std::stable_sort(m_held.begin(), m_held.end(), [](const Held *a, const Held *b) { return a->release < b->release; });
        size_t sent = 0;
        while (sent < m_held.size() && m_held[sent]->release <= now) {
            Held *held = m_held[sent];
            sendto(held->socket, held->bytes.data(), held->bytes.size(), 0, (struct sockaddr *)&held->to, sizeof(held->to));
            ++m_forwarded;
            delete held;
            ++sent;
        }
        m_held.erase(m_held.begin(), m_held.begin() + (long)sent);
    }
}
