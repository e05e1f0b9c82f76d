/*
 * Holds the server's record for each client and the letters it keeps or sends. SeenIdWindow tracks
 * which chat or command ids a client has had taken. Check classifies an id against a sliding
 * window of bits. Mark is called only on a Fresh id: it sets that id's bit, then slides the window
 * past every taken id at its front. ServerToClient owns its queued command letters and its send
 * session, and frees both when destroyed.
 */
#include "network/server_to_client.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "netlib/net_socket_listener.h"
#include "netlib/net_socket_session.h"
#include "network/letters.h"
#include "zorbin/directory.h"

ServerToClientLetter::ServerToClientLetter(Directory *data, int receiverId, bool clientDisconnected)
    : m_receiverId(receiverId), m_clientDisconnected(clientDisconnected), m_data(data), m_byteSize(0),
      m_historyId(-1), m_nestedId(-1)
{
}

ServerToClientLetter::ServerToClientLetter(int historyId, int nestedId, int receiverId)
    : m_receiverId(receiverId), m_clientDisconnected(false), m_data(nullptr), m_byteSize(0),
      m_historyId(historyId), m_nestedId(nestedId)
{
}

// A history reference has null m_data, and deleting null does nothing.
ServerToClientLetter::~ServerToClientLetter()
{
    delete m_data;
}

SeenIdWindow::SeenIdWindow()
    : m_base(0)
{
    memset(m_bits, 0, sizeof(m_bits));
}

SeenIdWindow::Result SeenIdWindow::Check(int id) const
{
    if (id < m_base) return Repeat;
    // Widened so that id minus base cannot overflow. With base 10, id 75 gives offset 65, which is
    // bit 1 of word 1.
    const long long offset = (long long)id - m_base;
    if (offset >= SEEN_ID_WINDOW) return OutOfWindow;
    return (m_bits[offset / 64] >> (offset % 64)) & 1u ? Repeat : Fresh;
}

void SeenIdWindow::Mark(int id)
{
    if (Check(id) != Fresh) return;
    const int offset = id - m_base;
    m_bits[offset / 64] |= (uint64_t)1 << (offset % 64);
    // Slide past every taken id at the front.
    const int words = SEEN_ID_WINDOW / 64;
    // Each pass shifts the whole bit array down one place, carrying each word's low bit into the
    // top of the word below, and raises the base by one. With base 0 and id 1 already set, marking
    // 0 leaves bits 0 and 1 set, so two passes run and the base becomes 2. The INT_MAX test keeps
    // the base from overflowing.
    while ((m_bits[0] & 1u) && m_base < INT_MAX) {
        for (int w = 0; w < words; ++w) {
            m_bits[w] >>= 1;
            if (w + 1 < words) m_bits[w] |= (m_bits[w + 1] & 1u) << 63;
        }
        ++m_base;
    }
}

ServerToClient::ServerToClient(const char *ip, int port, NetSocketListener *listener)
    : m_port(port), m_clientId(-1), m_authState(AUTH_UNCHECKED), m_disconnectReason(-1),
      m_spectator(false), m_lastAckedSequenceId(-1), m_lastSentSequenceId(-1),
      m_lastMessageReceived(0.0), m_caughtUp(false), m_syncErrorSequenceId(-1),
      m_syncValues(1000), m_sendSocket(nullptr), m_host(false), m_everAdmitted(false), m_admittedAt(-1),
      m_queuedBytes(0), m_goodbyePending(false), m_droppedCommands(0), m_lastDropLog(-1.0e9), m_lastRefusalLog(-1.0e9), m_hiddenRefusals(0), m_lastSyncNotice(-1.0e9),
      m_syncAgreeRun(0), m_syncAgreeLastId(-1)
{
    snprintf(m_ip, sizeof(m_ip), "%s", ip ? ip : "");
    snprintf(m_version, sizeof(m_version), "%s", NET_KORVEX_UNKNOWN_VERSION);
    snprintf(m_platform, sizeof(m_platform), " ");
    m_password[0] = '\0';
    m_token[0] = '\0';
    m_joinKey[0] = '\0';
    m_syncValues.SetSize(1000);
    if (listener) m_sendSocket = new NetSocketSession(*listener, m_ip, (unsigned short)port);
}

ServerToClient::~ServerToClient()
{
    for (QueuedCommand &command : m_commandQueue) delete command.letter;
    delete m_sendSocket;
}
