/*
 * Rate-limits the debug log's lines about unreadable datagrams. Report keeps one window for all
 * sources and one per source, each WINDOW_SECONDS long, counts what it suppresses, and writes
 * those counts with the next line it shows. The mutex lets any thread report.
 */
#include "netlib/net_bad_datagrams.h"

#include <arpa/inet.h>

#include <cstdio>

#include "misc/debug_utils.h"

bool NetBadDatagramLog::Report(const char *what, uint32_t address, int port, const char *data, int length,
                               double now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The initial window start of -1.0e9 makes the first report open a window.
    if (now - m_windowStart >= WINDOW_SECONDS) {
        m_windowStart = now;
        m_shownInWindow = 0;
    }

    Source *source = nullptr;
    for (Source &known : m_sources) {
        if (known.address == address) source = &known;
    }
    if (!source) {
        if ((int)m_sources.size() >= MAX_SOURCES) {
            // A full table forgets a source whose window has passed; with
            // none, the datagram is only counted.
            size_t stale = m_sources.size();
            for (size_t i = 0; i < m_sources.size() && stale == m_sources.size(); ++i) {
                if (now - m_sources[i].windowStart >= WINDOW_SECONDS) stale = i;
            }
            if (stale == m_sources.size()) {
                ++m_hiddenElsewhere;
                return false;
            }
            // The forgotten source's unshown count moves into the shared count, so it is still
            // written with the next shown line.
            if (m_sources[stale].hidden > 0) m_hiddenElsewhere += m_sources[stale].hidden;
            m_sources.erase(m_sources.begin() + (long)stale);
        }
        m_sources.push_back({ address, now, 0, 0 });
        source = &m_sources.back();
    }
    if (now - source->windowStart >= WINDOW_SECONDS) {
        source->windowStart = now;
        source->shown = 0;
    }
    // Example: a source's fourth datagram within its window is counted, not shown. So is any
    // datagram after 30 have been shown in the shared window.
    if (source->shown >= SHOWN_PER_SOURCE || m_shownInWindow >= SHOWN_PER_WINDOW) {
        ++source->hidden;
        return false;
    }
    ++source->shown;
    ++m_shownInWindow;

    struct in_addr shownAddress;
    shownAddress.s_addr = htonl(address);
    char ip[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &shownAddress, ip, sizeof(ip));

    LogWrite("%s", what);
    if (source->hidden > 0 || m_hiddenElsewhere > 0) {
        LogWrite("  (%d more bad datagrams from %s and %d from others were not shown)\n", source->hidden, ip,
                 m_hiddenElsewhere);
        source->hidden = 0;
        m_hiddenElsewhere = 0;
    }
    if (!data || length < 0) length = 0;
    // Example: a 100-byte datagram shows its first 64 bytes as "xx " triples, 192 characters,
    // followed by "...".
    const int excerpt = length < EXCERPT_BYTES ? length : EXCERPT_BYTES;
    char hex[EXCERPT_BYTES * 3 + 1];
    // Each snprintf writes three characters and a terminator that the next one overwrites. The
    // explicit terminator below covers an empty excerpt.
    for (int i = 0; i < excerpt; ++i) snprintf(hex + 3 * i, 4, "%02x ", (unsigned char)data[i]);
    hex[3 * excerpt] = '\0';
    LogWrite("  from %s:%d, %d bytes: %s%s\n", ip, port, length, hex, length > excerpt ? "..." : "");
    return true;
}
