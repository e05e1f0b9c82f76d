// The matchmaker against the tests' service on 127.0.0.1: a client's
// listener learns its public address, a joiner's request reaches a server
// that answers it, and the same datagrams from anyone else change nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contrib/Vendrel/lib/metaserver/metaserver_process.h"
#include "metaserver/matchmaker.h"
#include "metaserver/metaserver.h"
#include "misc/hi_res_time.h"
#include "netlib/net_socket_listener.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "zorbin/directory.h"

namespace {

Directory *Match(const char *command)
{
    Directory *message = new Directory();
    message->SetName(NET_MATCHMAKER_MESSAGE);
    message->CreateData(NET_METASERVER_COMMAND, command);
    return message;
}

class MatchMakerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_service.reset(new ChildProcess({ ServiceProgram() }));
        m_servicePort = m_service->ReadNumber();
        ASSERT_GT(m_servicePort, 0);
        MatchMaker_SetMatchMakerAddress("127.0.0.1", m_servicePort);
    }

    void TearDown() override
    {
        MatchMaker_SetMatchMakerAddress(nullptr, 0);
        MatchMaker_SetClock(nullptr);
    }

    std::unique_ptr<ChildProcess> m_service;
    int m_servicePort = -1;
};

TEST_F(MatchMakerTest, ListenerLearnsItsPublicAddressFromTheServiceOnly)
{
    ClientToServer client;
    client.OpenConnections();
    ASSERT_GT(client.GetLocalPort(), 0);

    // Before the service is asked, answers for every plausible request id
    // from a stranger, and from the service's machine on another port, are
    // ignored.
    LocalSocket stranger;
    for (int id = 0; id < 64; ++id) {
        std::unique_ptr<Directory> forged(Match(NET_MATCHMAKER_IDENTIFY));
        forged->CreateData(NET_MATCHMAKER_UNIQUEID, id);
        forged->CreateData(NET_MATCHMAKER_YOURIP, "6.6.6.6");
        forged->CreateData(NET_MATCHMAKER_YOURPORT, 666);
        stranger.SendTo(client.GetLocalPort(), *forged);
    }
    client.StartIdentifying();
    // A second start changes nothing.
    client.StartIdentifying();

    char ip[64] = "untouched";
    int port = -7;
    ASSERT_TRUE(WaitFor([&] { return client.GetIdentity(ip, sizeof(ip), &port); }, 5000));
    EXPECT_STREQ(ip, "127.0.0.1");
    EXPECT_EQ(port, client.GetLocalPort());

    const double before = HighResTime();
    client.StopIdentifying();
    // The thread ends with the stop, not at its next wake-up.
    EXPECT_LT(HighResTime() - before, 1.0);
    EXPECT_FALSE(client.GetIdentity(ip, sizeof(ip), &port));
}

TEST_F(MatchMakerTest, ForeignIdentityRepliesAreRefused)
{
    NetSocketListener own(0);
    ASSERT_EQ(own.BindPort(), 0);
    NetSocketListener *listener = &own;
    MatchMaker_SetIdentityPeriod(60000);
    MatchMaker_SetMatchMakerAddress("127.0.0.1", 9);   // nobody answers there
    MatchMaker_StartRequestingIdentity(listener);

    struct sockaddr_in service = LocalSocket::Loopback(9);
    struct sockaddr_in otherPort = LocalSocket::Loopback(10);
    for (int id = 0; id < 1000; ++id) {
        Directory *reply = Match(NET_MATCHMAKER_IDENTIFY);
        reply->CreateData(NET_MATCHMAKER_UNIQUEID, id);
        reply->CreateData(NET_MATCHMAKER_YOURIP, "6.6.6.6");
        reply->CreateData(NET_MATCHMAKER_YOURPORT, 666);
        MatchMaker_ReceiveMessage(listener, reply, otherPort);
        delete reply;
    }
    EXPECT_FALSE(MatchMaker_IsIdentityKnown(listener));

    // From the service: the first answer for the id counts, a second does
    // not change it, a malformed one is dropped.
    for (int id = 0; id < 1000; ++id) {
        Directory *reply = Match(NET_MATCHMAKER_IDENTIFY);
        reply->CreateData(NET_MATCHMAKER_UNIQUEID, id);
        reply->CreateData(NET_MATCHMAKER_YOURIP, "203.0.113.7");
        reply->CreateData(NET_MATCHMAKER_YOURPORT, 4000 + (id % 7));
        MatchMaker_ReceiveMessage(listener, reply, service);
        delete reply;
    }
    char ip[64];
    int port = -1;
    ASSERT_TRUE(MatchMaker_GetIdentity(listener, ip, sizeof(ip), &port));
    EXPECT_STREQ(ip, "203.0.113.7");
    const int first = port;
    for (int id = 0; id < 1000; ++id) {
        Directory *reply = Match(NET_MATCHMAKER_IDENTIFY);
        reply->CreateData(NET_MATCHMAKER_UNIQUEID, id);
        reply->CreateData(NET_MATCHMAKER_YOURIP, "198.51.100.1");
        reply->CreateData(NET_MATCHMAKER_YOURPORT, 5000);
        MatchMaker_ReceiveMessage(listener, reply, service);
        delete reply;
    }
    ASSERT_TRUE(MatchMaker_GetIdentity(listener, ip, sizeof(ip), &port));
    EXPECT_STREQ(ip, "203.0.113.7");
    EXPECT_EQ(port, first);

    // Stopped and started again: a new entry that knows nothing yet.
    MatchMaker_StopRequestingIdentity(listener);
    MatchMaker_StartRequestingIdentity(listener);
    EXPECT_TRUE(MatchMaker_IsRequestingIdentity(listener));
    EXPECT_FALSE(MatchMaker_IsIdentityKnown(listener));
    MatchMaker_StopRequestingIdentity(listener);
    MatchMaker_SetIdentityPeriod(0);
}

TEST_F(MatchMakerTest, ConnectionRequestReachesTheServerWhichOpensTheWay)
{
    Server server;
    ASSERT_TRUE(server.StartServer());
    MatchMaker_StartRequestingIdentity(server.GetListener());
    char ip[64];
    int port = -1;
    ASSERT_TRUE(WaitFor([&] { return server.GetIdentity(ip, sizeof(ip), &port); }, 5000));
    EXPECT_EQ(port, server.GetLocalPort());

    // The joiner's public address is a socket of the test's own.
    LocalSocket joiner;
    Directory record;
    record.CreateData(NET_METASERVER_GAMENAME, "Korvex");
    record.CreateData(NET_METASERVER_IP, "127.0.0.1");
    record.CreateData(NET_METASERVER_PORT, joiner.Port());
    MatchMaker_RequestConnection("127.0.0.1", server.GetLocalPort(), &record);
    std::unique_ptr<Directory> opened(joiner.Receive(5000));
    ASSERT_NE(opened, nullptr);
    EXPECT_STREQ(opened->m_name, NET_MATCHMAKER_MESSAGE);
    EXPECT_STREQ(opened->GetDataString(NET_METASERVER_COMMAND), NET_MATCHMAKER_RECEIVED_CONNECT);

    // The same relay from anyone but the service is not answered.
    LocalSocket stranger;
    std::unique_ptr<Directory> forged(Match(NET_MATCHMAKER_REQUEST_CONNECT));
    forged->CreateData(NET_METASERVER_IP, "127.0.0.1");
    forged->CreateData(NET_METASERVER_PORT, joiner.Port());
    stranger.SendTo(server.GetLocalPort(), *forged);
    std::unique_ptr<Directory> none(joiner.Receive(500));
    EXPECT_EQ(none, nullptr);

    server.Shutdown();
}

TEST_F(MatchMakerTest, RelayedRequestsAreAnsweredAtALimitedRate)
{
    static double now = 50.0;
    MatchMaker_SetClock([] { return now; });
    NetSocketListener own(0);
    ASSERT_EQ(own.BindPort(), 0);
    LocalSocket target;
    struct sockaddr_in service = LocalSocket::Loopback(m_servicePort);

    auto relayBurst = [&](int count) {
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<Directory> relay(Match(NET_MATCHMAKER_REQUEST_CONNECT));
            relay->CreateData(NET_METASERVER_IP, "127.0.0.1");
            relay->CreateData(NET_METASERVER_PORT, target.Port());
            MatchMaker_ReceiveMessage(&own, relay.get(), service);
        }
        int answered = 0;
        while (std::unique_ptr<Directory>(target.Receive(100))) ++answered;
        return answered;
    };
    EXPECT_EQ(relayBurst(100), MATCHMAKER_MAX_RELAYS_PER_SECOND);
    now += 1.0;
    EXPECT_EQ(relayBurst(100), MATCHMAKER_MAX_RELAYS_PER_SECOND);

    // A name in place of an address is never looked up.
    std::unique_ptr<Directory> named(Match(NET_MATCHMAKER_REQUEST_CONNECT));
    named->CreateData(NET_METASERVER_IP, "localhost");
    named->CreateData(NET_METASERVER_PORT, target.Port());
    now += 1.0;
    MatchMaker_ReceiveMessage(&own, named.get(), service);
    EXPECT_EQ(std::unique_ptr<Directory>(target.Receive(200)), nullptr);
}

} // namespace
