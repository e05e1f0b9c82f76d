#ifndef _included_net_bad_datagrams_h
#define _included_net_bad_datagrams_h

// The debug log's account of received datagrams that could not be read.
// Anyone may send them, as fast as the network carries them, so each
// source address is shown a few times a minute at most (and all sources
// together a few dozen times), each time with a short hex excerpt; the
// ones not shown are counted and the count is written with the source's
// next line. A receiver owns one; its receive thread reports to it.

#include <cstdint>
#include <mutex>
#include <vector>

class NetBadDatagramLog
{
public:
    static const int SHOWN_PER_SOURCE = 3;       // per window and source address
    static const int SHOWN_PER_WINDOW = 30;      // per window, every source together
    static constexpr double WINDOW_SECONDS = 60.0;
    static const int EXCERPT_BYTES = 64;
    static const int MAX_SOURCES = 64;

    // what is the receiver's own log line (ended by a newline); address
    // and port in host order; now in seconds of any steady clock. True
    // when the datagram was shown.
    bool Report(const char *what, uint32_t address, int port, const char *data, int length, double now);

private:
    struct Source
    {
        uint32_t address;
        double windowStart;
        int shown;
        int hidden;
    };

    std::mutex m_mutex;
    std::vector<Source> m_sources;
    double m_windowStart = -1.0e9;
    int m_shownInWindow = 0;
    int m_hiddenElsewhere = 0;   // not shown for want of room for their source
};

#endif
