// The metaserver client on a fake clock: what it files from whom, the data
// cache's back-off and expiry, and the server TTL. The metaserver is a plain
// socket of the test's own, so every request the client sends is seen.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contrib/Vendrel/lib/metaserver/metaserver_process.h"
#include "metaserver/metaserver.h"
#include "zorbin/directory.h"

namespace {

// The fake time the client reads through MetaServer_SetClock. Tests set it directly, and SetUp
// puts it back to 1000 so each test starts from the same instant.
double s_now = 1000.0;

double Clock()
{
    return s_now;
}

// Builds a message with the name and command the client requires. The malformed-datagram test
// shows that a message lacking either is dropped.
Directory *Message(const char *command)
{
    Directory *message = new Directory();
    message->SetName(NET_METASERVER_MESSAGE);
    message->CreateData(NET_METASERVER_COMMAND, command);
    return message;
}

Directory *Listing(const char *ip, int port, const char *name)
{
    Directory *message = Message(NET_METASERVER_LISTRESULT);
    message->CreateData(NET_METASERVER_IP, ip);
    message->CreateData(NET_METASERVER_PORT, port);
    message->CreateData(NET_METASERVER_SERVERNAME, name);
    return message;
}

// A ttl of INT32_MIN leaves the TTL entry out. The text is stored under a key equal to the type,
// so type MOTD carries its text under MOTD.
Directory *DataAnswer(const char *type, int ttl, const char *text)
{
    Directory *message = Message(NET_METASERVER_DATA);
    message->CreateData(NET_METASERVER_DATATYPE, type);
    if (ttl != INT32_MIN) message->CreateData(NET_METASERVER_DATATTL, ttl);
    message->CreateData(type, text);
    return message;
}

std::string Bytes(const Directory *message)
{
    int length = 0;
    char *bytes = message->WriteToBuffer(&length);
    std::string result(bytes, (size_t)length);
    delete[] bytes;
    return result;
}

// Each part is serialised and stored as raw bytes under the keys "0", "1" and so on. Parts are
// deleted here, so the caller gives up ownership. Passing a bundle as a part gives the nested
// case.
Directory *Bundle(const std::vector<Directory *> &parts)
{
    Directory *bundle = Message(NET_METASERVER_MULTIPLE);
    int index = 0;
    for (Directory *part : parts) {
        const std::string bytes = Bytes(part);
        bundle->CreateData(std::to_string(index++).c_str(), bytes.data(), (int)bytes.size());
        delete part;
    }
    return bundle;
}

class MetaServerTest : public ::testing::Test
{
protected:
    // The fake clock is installed before Initialise, and the client connects to the test's own
    // socket, so every request the client sends arrives at m_service.
    void SetUp() override
    {
        s_now = 1000.0;
        MetaServer_SetClock(&Clock);
        MetaServer_Initialise();
        MetaServer_Connect("127.0.0.1", m_service.Port(), 0);
        ASSERT_TRUE(MetaServer_HasService());
        Directory client;
        client.CreateData(NET_METASERVER_GAMENAME, "Korvex");
        client.CreateData(NET_METASERVER_GAMEVERSION, "1.63 LINUX");
        MetaServer_SetClientProperties(&client);
    }

    void TearDown() override
    {
        MetaServer_Disconnect();
        MetaServer_SetServerTTL(30);
        // A null clock sets the client back to the real clock for tests that do not install one.
        MetaServer_SetClock(nullptr);
    }

    // Hands a datagram to the client as its receive thread does.
    void Deliver(Directory *message, const struct sockaddr_in &from)
    {
        // Delivery skips the network and calls ReceiveDatagram directly. The from address alone
        // decides whether the client treats the message as coming from the metaserver.
        const std::string bytes = Bytes(message);
        delete message;
        MetaServer_ReceiveDatagram(bytes.data(), (int)bytes.size(), from);
    }
    void FromService(Directory *message) { Deliver(message, m_service.Address()); }

    // The requests for data the metaserver got, within a short wait.
    int DataRequestsSeen(const char *type, int waitMs = 150)
    {
        int count = 0;
        for (;;) {
            // Reads datagrams until a whole wait passes with none, which empties the socket. Only
            // data requests of the given type are counted; list requests and other commands are
            // read and ignored.
            std::unique_ptr<Directory> request(m_service.Receive(waitMs));
            if (!request) return count;
            if (std::string(request->GetDataString(NET_METASERVER_COMMAND)) == NET_METASERVER_REQUEST_DATA &&
                std::string(request->GetDataString(NET_METASERVER_DATATYPE)) == type) {
                EXPECT_STREQ(request->GetDataString(NET_METASERVER_GAMENAME), "Korvex");
                ++count;
            }
        }
    }

    LocalSocket m_service;
};

TEST_F(MetaServerTest, UnansweredDataRequestsBackOffToOncePerMinute)
{
    // The ask at the connect instant sends nothing, so the count of one request per second starts
    // with the next call.
    EXPECT_EQ(MetaServer_RequestData("MOTD"), nullptr);
    EXPECT_EQ(DataRequestsSeen("MOTD"), 0);

    // Eleven requests, one per second, go unanswered.
    for (int i = 1; i <= 11; ++i) {
        s_now = 1000.0 + i;
        EXPECT_EQ(MetaServer_RequestData("MOTD"), nullptr);
    }
    EXPECT_EQ(DataRequestsSeen("MOTD"), 11);

    // The twelfth goes a second later; from then on once a minute.
    s_now = 1012.0;
    MetaServer_RequestData("MOTD");
    EXPECT_EQ(DataRequestsSeen("MOTD"), 1);
    s_now = 1071.0;
    MetaServer_RequestData("MOTD");
    EXPECT_EQ(DataRequestsSeen("MOTD"), 0);
    s_now = 1072.0;
    MetaServer_RequestData("MOTD");
    EXPECT_EQ(DataRequestsSeen("MOTD"), 1);
}

TEST_F(MetaServerTest, DataTimeToLiveDecidesWhenToAskAgain)
{
    struct Case {
        int ttl;           // INT32_MIN: the answer carries none
        double askedAt;    // seconds after the answer
        bool asksAgain;
    };
    // A TTL of -1 and a missing TTL both mean the answer is never asked for again, even 100000 s
    // later. A TTL of 300 holds through 299 s and triggers a new request at 300 s. In every case
    // the cached text is still returned.
    const Case cases[] = {
        { -1, 100000.0, false },
        { INT32_MIN, 100000.0, false },
        { 300, 299.0, false },
        { 300, 300.0, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ttl);
        // Each case starts from an empty cache.
        MetaServer_ClearDataCache();
        s_now = 2000.0;
        MetaServer_RequestData("MOTD");
        FromService(DataAnswer("MOTD", c.ttl, "Hello"));
        // A short wait empties the socket so only the later request is counted.
        DataRequestsSeen("MOTD", 20);

        s_now = 2000.0 + c.askedAt;
        std::unique_ptr<Directory> item(MetaServer_RequestData("MOTD"));
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->GetDataString("MOTD"), "Hello");
        EXPECT_EQ(DataRequestsSeen("MOTD"), c.asksAgain ? 1 : 0);
    }
}

// The ask at 1000 sends nothing, as in the back-off test, so the two requests counted come from
// 1010 and 1011. At 1011 the stale text is still readable, with its expired flag set to 1.
TEST_F(MetaServerTest, ExpiredItemKeepsItsAnswerMarkedExpired)
{
    MetaServer_RequestData("LatestVersion");
    FromService(DataAnswer("LatestVersion", 10, "1.70"));
    s_now = 1010.0;
    std::unique_ptr<Directory> first(MetaServer_RequestData("LatestVersion"));
    s_now = 1011.0;
    std::unique_ptr<Directory> second(MetaServer_RequestData("LatestVersion"));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetDataString("LatestVersion"), "1.70");
    EXPECT_EQ(second->GetDataInt(NET_METASERVER_DATAEXPIRED), 1);
    EXPECT_EQ(DataRequestsSeen("LatestVersion"), 2);
}

TEST_F(MetaServerTest, ServerTimeToLiveHasAFloor)
{
    const struct {
        const char *value;   // null: no item
        int expected;
    } cases[] = { { nullptr, 60 }, { "5", 10 }, { "-40", 10 }, { "90", 90 }, { "rubbish", 10 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "none");
        MetaServer_ClearDataCache();
        if (c.value) FromService(DataAnswer("ServerTTL", -1, c.value));
        EXPECT_EQ(MetaServer_GetServerTTL(), c.expected);
    }
}

TEST_F(MetaServerTest, RepliesFromAnyoneButTheMetaServerChangeNothing)
{
    // One address differs from the service only in port and the other only in host. Each must be
    // treated as a stranger.
    struct sockaddr_in otherPort = m_service.Address();
    otherPort.sin_port = htons((uint16_t)(m_service.Port() + 1));
    struct sockaddr_in otherHost = m_service.Address();
    otherHost.sin_addr.s_addr = htonl(0x0a000001);

    MetaServer_RequestData("MOTD");
    MetaServer_RequestServerList();
    for (const struct sockaddr_in &from : { otherPort, otherHost }) {
        Deliver(Listing("10.1.1.1", 5010, "Fake"), from);
        Deliver(DataAnswer("MOTD", -1, "Click here"), from);
        Deliver(Bundle({ Listing("10.1.1.2", 5010, "Fake too") }), from);
    }
    // None of the forged listings, answers or bundles was filed, and the list does not count as
    // received.
    EXPECT_EQ(MetaServer_GetNumServers(true, true), 0);
    EXPECT_FALSE(MetaServer_HasReceivedServerList());
    s_now = 1000.5;
    EXPECT_EQ(MetaServer_RequestData("MOTD"), nullptr);

    // The same listing and answer from the service's own address and port are accepted.
    FromService(Listing("10.1.1.1", 5010, "Real"));
    FromService(DataAnswer("MOTD", -1, "Welcome"));
    EXPECT_EQ(MetaServer_GetNumServers(true, false), 1);
    EXPECT_TRUE(MetaServer_HasReceivedServerList());
    std::unique_ptr<Directory> motd(MetaServer_RequestData("MOTD"));
    ASSERT_NE(motd, nullptr);
    EXPECT_STREQ(motd->GetDataString("MOTD"), "Welcome");
}

TEST_F(MetaServerTest, BundlesAreOpenedOneLevelDeep)
{
    Directory *inner = Bundle({ Listing("10.2.0.9", 5010, "Hidden") });
    // Listings directly inside the bundle are filed. The bundle nested as a part is not opened, so
    // "Hidden" never appears.
    FromService(Bundle({ Listing("10.2.0.1", 5010, "One"), Listing("10.2.0.2", 5010, "Two"), inner }));
    EXPECT_EQ(MetaServer_GetNumServers(true, false), 2);
    EXPECT_EQ(MetaServer_GetServerProperties("10.2.0.9", 5010), nullptr);
    std::unique_ptr<Directory> two(MetaServer_GetServerProperties("10.2.0.2", 5010));
    ASSERT_NE(two, nullptr);
    EXPECT_STREQ(two->GetDataString(NET_METASERVER_SERVERNAME), "Two");
}

TEST_F(MetaServerTest, LanAnnouncementsJoinTheListCappedAndExpire)
{
    struct sockaddr_in host = m_service.Address();
    host.sin_addr.s_addr = htonl(0xc0a80105);   // 192.168.1.5
    Directory *announcement = Message(NET_METASERVER_REGISTER);
    announcement->CreateData(NET_METASERVER_LOCALPORT, 5010);
    announcement->CreateData(NET_METASERVER_SERVERNAME, "Lan Game");
    Deliver(announcement, host);

    // The same game listed by the metaserver is one entry, seen both ways.
    FromService(Listing("192.168.1.5", 5010, "Wan Game"));
    EXPECT_EQ(MetaServer_GetNumServers(true, true), 1);
    EXPECT_EQ(MetaServer_GetNumServers(false, true), 1);
    EXPECT_EQ(MetaServer_GetNumServers(true, false), 1);
    std::unique_ptr<Directory> record(MetaServer_GetServerProperties("192.168.1.5", 5010));
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetDataString(NET_METASERVER_SERVERNAME), "Wan Game");

    // Strangers announcing made-up games cannot grow the list without end.
    for (int i = 0; i < 3 * METASERVER_MAX_LAN_SERVERS; ++i) {
        struct sockaddr_in stranger = host;
        stranger.sin_addr.s_addr = htonl(0x0a000000 + (uint32_t)i);
        Directory *flood = Message(NET_METASERVER_REGISTER);
        flood->CreateData(NET_METASERVER_LOCALPORT, 5010);
        Deliver(flood, stranger);
    }
    EXPECT_EQ(MetaServer_GetNumServers(false, true), METASERVER_MAX_LAN_SERVERS + 1);

    // The default TTL is 30 s.
    s_now = 1029.0;
    EXPECT_EQ(MetaServer_GetNumServers(true, true), METASERVER_MAX_LAN_SERVERS + 1);
    s_now = 1031.0;
    EXPECT_EQ(MetaServer_GetNumServers(true, true), 0);
}

TEST_F(MetaServerTest, MalformedDatagramsAreDropped)
{
    // Empty input, zero bytes, plain text and a long run of '<' must each be dropped without
    // filing anything.
    const std::string garbage[] = { "", std::string("\0\0\0", 3), "<not a record>", std::string(300, '<') };
    for (const std::string &bytes : garbage) {
        MetaServer_ReceiveDatagram(bytes.data(), (int)bytes.size(), m_service.Address());
    }
    // These parse as records but are still dropped: one without the message name, one with an
    // unknown command, and one with no command.
    Directory *unnamed = new Directory();
    unnamed->CreateData(NET_METASERVER_COMMAND, NET_METASERVER_LISTRESULT);
    FromService(unnamed);
    FromService(Message("zz"));
    Directory *noCommand = new Directory();
    noCommand->SetName(NET_METASERVER_MESSAGE);
    FromService(noCommand);
    EXPECT_EQ(MetaServer_GetNumServers(true, true), 0);
}

} // namespace
