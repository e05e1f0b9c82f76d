#ifndef _included_udp_relay_h
#define _included_udp_relay_h

// A UDP relay on 127.0.0.1 between lock-step clients and a server that
// loses, repeats, delays and so reorders datagrams, the way a poor network
// does. Each client joins a port of its own on the relay, and the relay
// speaks to the server from a port of its own per client, so the server sees
// each client at its own address. Every fault comes from a seeded generator:
// a run can be repeated.

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

struct RelayFaults
{
    double drop = 0.0;            // chance a datagram is lost
    double duplicate = 0.0;       // chance it arrives twice
    double maxDelaySeconds = 0.0; // each copy is held a random time up to this
};

class UdpRelay
{
public:
    UdpRelay(int serverPort, int channels, RelayFaults faults, unsigned seed);
    ~UdpRelay();
    UdpRelay(const UdpRelay &) = delete;
    UdpRelay &operator=(const UdpRelay &) = delete;

    // The port the client of that channel joins.
    int ClientPort(int channel) const;
    void SetFaults(RelayFaults faults);
    long long Forwarded() const { return m_forwarded.load(); }
    long long Dropped() const { return m_dropped.load(); }

private:
    struct Channel;
    struct Held;
    void Run();
    void Schedule(int socket, const void *address, const char *data, int length);

    std::vector<Channel *> m_channels;
    std::vector<Held *> m_held;
    int m_serverPort;
    std::mutex m_faultsLock;
    RelayFaults m_faults;
    std::mt19937 m_random;
    std::atomic<bool> m_stop;
    std::atomic<long long> m_forwarded;
    std::atomic<long long> m_dropped;
    std::thread m_thread;
};

#endif
