/*
 * Exercises the UDP listener, the session that sends through a listener's socket, NetThread and
 * the address helpers over the loopback interface. A listener bound with BindPort runs Listen on a
 * NetThread through ListenThread, which hands each datagram to Record. Record stores what it saw
 * in a Received under that struct's mutex. The test thread polls the same struct under the same
 * mutex, then calls StopListen to end the thread. Datagrams are sent by SendTo from a fresh
 * unbound socket each time.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netlib/net_lib.h"
#include "netlib/net_socket_listener.h"
#include "netlib/net_socket_session.h"
#include "netlib/net_thread.h"
#include "test_support.h"

namespace {

// Elapsed seconds since a steady-clock point; the steady clock is monotonic, so wall-clock changes
// cannot distort the timing checks.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// What a receive thread saw, read by the test thread under the lock.
struct Received
{
    // Guards every field below, because Record runs on the receive thread while the test reads the
    // fields on its own thread.
    std::mutex lock;
    std::vector<int> lengths;
    std::vector<bool> truncated;
    std::vector<unsigned short> ports;
    std::string firstBytes;
};

void Record(NetPacket *packet, void *context)
{
    Received *received = static_cast<Received *>(context);
    std::lock_guard<std::mutex> hold(received->lock);
    received->lengths.push_back(packet->m_length);
    received->truncated.push_back(packet->m_truncated);
    // The port is converted from network byte order so that it can be compared with Port().
    received->ports.push_back(ntohs(packet->m_clientAddress.sin_port));
    // Only the first packet's first four bytes are kept, which is what the session test compares
    // its payload against.
    if (received->firstBytes.empty()) received->firstBytes.assign(packet->m_data, 4);
}

struct ListenerRun
{
    NetSocketListener *listener;
    Received *received;
    // Set only after Listen has returned and a further 50 ms pause, so reading true right after
    // StopListen shows that StopListen waited for the thread to finish.
    std::atomic<bool> ended{ false };
};

void ListenThread(NetThread *thread)
{
    ListenerRun *run = static_cast<ListenerRun *>(thread->GetArgument());
    run->listener->Listen(&Record, run->received, thread);
    // Give a Stop that returned too early the chance to be caught.
    usleep(50000);
    run->ended = true;
}

// Sends from an unbound socket to the loopback address and returns sendto's byte count, or -1 on
// failure, so callers can check that the whole datagram left.
int SendTo(unsigned short port, const std::string &bytes)
{
    int handle = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in to;
    memset(&to, 0, sizeof(to));
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ssize_t sent = sendto(handle, bytes.data(), bytes.size(), 0, (struct sockaddr *)&to, sizeof(to));
    close(handle);
    return (int)sent;
}

}  // namespace

TEST(NetSocketListener, PortInUseFailsAtOnceAndPortZeroFallsBack)
{
    NetSocketListener first(0);
    // Port 0 lets the system choose a free port, which Port() then reports as non-zero.
    ASSERT_EQ(first.BindPort(), 0);
    ASSERT_NE(first.Port(), 0);

    // Captures the log so the test can check that the expected bind failure writes no "Failed to
    // bind" message.
    ScopedLogFile log;
    NetSocketListener second(first.Port());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.BindPort(), -1);
    EXPECT_LT(Seconds(start), 0.05) << "an address in use is not waited for";
    EXPECT_EQ(second.GetBoundSocketHandle(), -1);
    EXPECT_EQ(log.Text().find("Failed to bind"), std::string::npos);

    // What the client and the server do then: a listener on port 0.
    NetSocketListener fallback(0);
    EXPECT_EQ(fallback.BindPort(), 0);
    EXPECT_NE(fallback.Port(), 0);
    EXPECT_NE(fallback.Port(), first.Port());
}

TEST(NetSocketListener, DatagramsLongerThanTheBufferArriveCutAndMarked)
{
    NetSocketListener listener(0);
    ASSERT_EQ(listener.BindPort(), 0);
    Received received;
    ListenerRun run{ &listener, &received };
    NetThread *thread = nullptr;
    NetThread::Start(&thread, &ListenThread, &run);

    struct Case { int size; int expectedLength; bool truncated; };
    // The receive buffer holds 10240 bytes. A datagram of exactly 10240 arrives whole, while 10241
    // or 20000 bytes arrive as 10240 with m_truncated set.
    const Case cases[] = {
        { 1, 1, false },
        { 10240, 10240, false },
        { 10241, 10240, true },
        { 20000, 10240, true },
    };
    for (const Case &c : cases) {
        ASSERT_EQ(SendTo(listener.Port(), std::string((size_t)c.size, 'x')), c.size);
    }
    // Polls for up to 200 × 10 ms, about two seconds, for all four datagrams before stopping. The
    // index comparison below assumes they arrive in sending order.
    for (int wait = 0; wait < 200; ++wait) {
        {
            std::lock_guard<std::mutex> hold(received.lock);
            if (received.lengths.size() == 4) break;
        }
        usleep(10000);
    }
    listener.StopListen(&thread);

    ASSERT_EQ(received.lengths.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(received.lengths[i], cases[i].expectedLength) << cases[i].size;
        EXPECT_EQ(received.truncated[i], cases[i].truncated) << cases[i].size;
    }
}

TEST(NetSocketListener, StopListenReturnsAfterTheBlockedReceiveThreadHasEnded)
{
    NetSocketListener listener(0);
    ASSERT_EQ(listener.BindPort(), 0);
    Received received;
    ListenerRun run{ &listener, &received };
    NetThread *thread = nullptr;
    NetThread::Start(&thread, &ListenThread, &run);
    usleep(30000);   // the thread now waits in its receive

    auto start = std::chrono::steady_clock::now();
    // StopListen has to wake the thread out of its blocked receive, wait for it to end and clear
    // the handle, all within a second.
    listener.StopListen(&thread);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(thread, nullptr);
    EXPECT_LT(Seconds(start), 1.0);
    // A second stop finds nothing left to close.
    listener.StopListen(&thread);
}

TEST(NetSocketSession, SendsFromTheListenersPortAndFailsWithoutAnAddress)
{
    NetSocketListener receiver(0), sender(0);
    ASSERT_EQ(receiver.BindPort(), 0);
    ASSERT_EQ(sender.BindPort(), 0);
    Received received;
    ListenerRun run{ &receiver, &received };
    NetThread *thread = nullptr;
    NetThread::Start(&thread, &ListenThread, &run);

    // The session writes through the sender listener's bound socket, so the datagram's source port
    // is sender.Port().
    NetSocketSession session(sender, "127.0.0.1", receiver.Port());
    int written = 0;
    EXPECT_EQ(session.WriteData("abcd", 4, &written), 0);
    EXPECT_EQ(written, 4);
    for (int wait = 0; wait < 200; ++wait) {
        {
            std::lock_guard<std::mutex> hold(received.lock);
            if (!received.lengths.empty()) break;
        }
        usleep(10000);
    }
    receiver.StopListen(&thread);
    ASSERT_EQ(received.ports.size(), 1u);
    // The peer answers to the port it sees: the sender's listener.
    EXPECT_EQ(received.ports[0], sender.Port());
    EXPECT_EQ(received.firstBytes, "abcd");

    ScopedLogFile log;
    // A name in the reserved .invalid domain can never resolve, so the session has no socket and
    // both the resolution failure and the write failure are logged.
    NetSocketSession nowhere(sender, "no-such-host.invalid", 4000);
    EXPECT_EQ(nowhere.GetSocketHandle(), -1);
    EXPECT_EQ(nowhere.WriteData("abcd", 4, nullptr), -1);
    EXPECT_NE(log.Text().find("Host address resolution failed for no-such-host.invalid"), std::string::npos);
    EXPECT_NE(log.Text().find("NetSocketSession::WriteData invalid socket\n"), std::string::npos);
}

TEST(NetThread, StartStopsTheThreadAlreadyInTheHandleAndWaitForStopTimesOut)
{
    struct Waiter
    {
        std::atomic<int> results{ 0 };   // 1 timed out, 2 stopped
    };
    Waiter first, second;
    auto body = [](NetThread *thread) {
        Waiter *waiter = static_cast<Waiter *>(thread->GetArgument());
        // True means the wait timed out and false that Stop ended it. With -1 the body waits until
        // it is stopped, so a stopped thread records 2.
        waiter->results = thread->WaitForStop(-1) ? 1 : 2;
    };
    NetThread *thread = nullptr;
    NetThread::Start(&thread, body, &first);
    // Starting into a handle that already holds a thread stops that thread and waits for it first,
    // so first.results is already 2 when Start returns.
    NetThread::Start(&thread, body, &second);
    EXPECT_EQ(first.results, 2) << "the first thread was stopped before the second started";
    EXPECT_NE(thread, nullptr);
    NetThread::Stop(&thread);
    EXPECT_EQ(second.results, 2);
    EXPECT_FALSE(NetThread::IsValid(&thread));

    NetThread *idle = NetThread::Initialise(body, nullptr);
    auto start = std::chrono::steady_clock::now();
    // Nothing stops idle, so WaitForStop(150) runs out its timeout and returns true after about
    // 150 ms.
    EXPECT_TRUE(idle->WaitForStop(150));
    EXPECT_GE(Seconds(start), 0.14);
    NetThread::Stop(&idle);
}

TEST(NetAddresses, ProbeOfTheLoopbackGivesTheLoopbackAddress)
{
    // The probe is reset to nullptr afterwards so that later tests get the default behaviour.
    SetLocalHostProbe("127.0.0.1");
    char address[32];
    GetLocalHostIP(address, sizeof(address));
    EXPECT_STREQ(address, "127.0.0.1");
    char shortBuffer[4];
    // A four-byte buffer keeps three characters and the terminator, giving "127".
    GetLocalHostIP(shortBuffer, sizeof(shortBuffer));
    EXPECT_STREQ(shortBuffer, "127");
    SetLocalHostProbe(nullptr);

    struct sockaddr_in raw;
    memset(&raw, 0, sizeof(raw));
    // 0xC0A80A01 in network order prints byte by byte as 192.168.10.1. Sixteen bytes fit the
    // longest dotted address plus its terminator.
    raw.sin_addr.s_addr = htonl(0xC0A80A01);
    char text[16];
    AddressText(raw, text);
    EXPECT_STREQ(text, "192.168.10.1");
}
