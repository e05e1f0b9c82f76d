#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "interface/server_details.h"
#include "metaserver/metaserver.h"
#include "source/interface/server_browser_fixture.h"

// The details window on the fake clock, its metaserver a plain socket of the
// test's own: every details request the window makes is seen there, and the
// list entries and details answers come from it.

namespace {

class FakeMetaServer
{
public:
    FakeMetaServer() : m_socket(socket(AF_INET, SOCK_DGRAM, 0))
    {
        struct sockaddr_in address = Address(0);
        bind(m_socket, (struct sockaddr *)&address, sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_socket, (struct sockaddr *)&address, &length);
        m_port = ntohs(address.sin_port);
    }
    ~FakeMetaServer() { close(m_socket); }
    FakeMetaServer(const FakeMetaServer &) = delete;
    FakeMetaServer &operator=(const FakeMetaServer &) = delete;

    struct sockaddr_in Address(int port) const
    {
        struct sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons((uint16_t)port);
        return address;
    }

    // The details requests ("mh") for the server that arrived so far.
    int DetailsRequests(const char *ip, int port)
    {
        int count = 0;
        static char buffer[65536];
        for (;;) {
            struct pollfd wait = { m_socket, POLLIN, 0 };
            if (poll(&wait, 1, 1) <= 0) return count;
            const ssize_t got = recv(m_socket, buffer, sizeof(buffer), 0);
            Directory request;
            if (got <= 0 || !request.ReadFromBuffer(buffer, (int)got)) continue;
            if (std::string(request.GetDataString(NET_METASERVER_COMMAND)) == NET_METASERVER_REQUEST_DETAILS &&
                std::string(request.GetDataString(NET_METASERVER_IP)) == ip &&
                request.GetDataInt(NET_METASERVER_PORT) == port) {
                ++count;
            }
        }
    }

    // The server's list entry as the metaserver sends it; with scores, the
    // answer to a details request.
    void List(const char *ip, int port, const std::vector<int> &scores)
    {
        Directory message;
        message.SetName(NET_METASERVER_MESSAGE);
        message.CreateData(NET_METASERVER_COMMAND, NET_METASERVER_LISTRESULT);
        message.CreateData(NET_METASERVER_IP, ip);
        message.CreateData(NET_METASERVER_PORT, port);
        message.CreateData(NET_METASERVER_SERVERNAME, "Details Game");
        if (!scores.empty()) {
            Directory *players = message.AddDirectory("pn");
            for (size_t i = 0; i < scores.size(); ++i) {
                Directory *player = new Directory();
                player->SetName(std::to_string(i).c_str());
                player->CreateData("pn", ("Team " + std::to_string(i)).c_str());
                player->CreateData("ps", scores[i]);
                player->CreateData("pa", (int)i);
                players->AddDirectory(player);
            }
        }
        int length = 0;
        char *bytes = message.WriteToBuffer(&length);
        MetaServer_ReceiveDatagram(bytes, length, Address(m_port));
        delete[] bytes;
    }

    int m_socket;
    int m_port = 0;
};

class ServerDetailsTest : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        MetaServer_SetClock(&FakeClock);
        MetaServer_Initialise();
        MetaServer_Connect("127.0.0.1", m_service.m_port, 0);
        Directory client;
        client.CreateData(NET_METASERVER_GAMENAME, "Korvex");
        client.CreateData(NET_METASERVER_GAMEVERSION, "1.63 LINUX");
        MetaServer_SetClientProperties(&client);
    }

    void TearDown() override
    {
        MetaServer_ClearServerList();
        MetaServer_Disconnect();
        MetaServer_SetClock(nullptr);
        BrowserFixture::TearDown();
    }

    static std::vector<int> ScoresShown(const ServerDetailsWindow *window)
    {
        std::vector<int> scores;
        const Directory *players = window->m_details ? window->m_details->GetDirectory("pn") : nullptr;
        if (!players) return scores;
        for (int i = 0; i < players->m_subDirectories.Size(); ++i) {
            if (players->m_subDirectories.ValidIndex(i)) scores.push_back(players->m_subDirectories[i]->GetDataInt("ps"));
        }
        return scores;
    }

    FakeMetaServer m_service;
};

TEST_F(ServerDetailsTest, RefreshesAtOnceAfterASecondThenEveryTenSecondsKeepingTheScores)
{
    const char *ip = "10.1.2.3";
    m_service.List(ip, 5010, {});
    ServerDetailsWindow *window = new ServerDetailsWindow(ip, 5010);
    WyvRegisterWindow(window);
    const std::string name = window->m_name;

    // What the metaserver has listed by a time after the window opened: the
    // scores arrive before the second refresh, a plain entry replaces them
    // in the list before the third, new scores before the fourth.
    struct Listing { double at; std::vector<int> scores; };
    const Listing listings[] = { { 0.5, { 40, 12 } }, { 5.0, {} }, { 15.0, { 55, 30 } }, { 25.0, {} } };
    // What the window shows after each refresh.
    const std::vector<int> shown[] = { {}, { 40, 12 }, { 40, 12 }, { 55, 30 }, { 55, 30 } };

    const double start = FakeNow();
    std::vector<double> refreshes;
    size_t nextListing = 0;
    for (double t = 0.0; t < 35.0; t += 0.05) {
        FakeNow() = start + t;
        if (nextListing < sizeof(listings) / sizeof(listings[0]) && t >= listings[nextListing].at) {
            m_service.List(ip, 5010, listings[nextListing].scores);
            ++nextListing;
        }
        window->Update();
        const int requests = m_service.DetailsRequests(ip, 5010);
        ASSERT_LE(requests, 1) << "at " << t;
        if (requests == 0) continue;
        ASSERT_LT(refreshes.size(), sizeof(shown) / sizeof(shown[0])) << "at " << t;
        EXPECT_EQ(ScoresShown(window), shown[refreshes.size()]) << "refresh at " << t;
        refreshes.push_back(t);
    }
    const double expected[] = { 0.0, 1.0, 11.0, 21.0, 31.0 };
    ASSERT_EQ(refreshes.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < refreshes.size(); ++i) EXPECT_NEAR(refreshes[i], expected[i], 0.15) << "refresh " << i;

    // Once the server is no longer listed the next refresh closes the window.
    MetaServer_ClearServerList();
    FakeNow() = start + 41.2;
    window->Update();
    EXPECT_EQ(WyvGetWindow(name.c_str()), nullptr);
}

}  // namespace
