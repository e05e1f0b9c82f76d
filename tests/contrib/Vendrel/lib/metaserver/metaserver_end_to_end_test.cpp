// Two instances on one machine: a hosting peer process advertises its game,
// and this process finds it in the internet list through the tests' service
// and by LAN broadcast, as another player's game would.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contrib/Vendrel/lib/metaserver/metaserver_process.h"
#include "metaserver/metaserver.h"
#include "misc/hi_res_time.h"
#include "test_support.h"
#include "zorbin/directory.h"

namespace {

// Scans the list and keeps only the first record whose string server name equals name. Every other
// record, including later ones with the same name, is deleted along with the list itself. The
// result is null when nothing matches.
std::unique_ptr<Directory> FindGame(bool wan, bool lan, const char *name)
{
    std::unique_ptr<Directory> found;
    LList<Directory *> *list = MetaServer_GetServerList(wan, lan, -1);
    for (int i = 0; i < list->Size(); ++i) {
        Directory *record = list->GetData(i);
        if (!found && record->HasData(NET_METASERVER_SERVERNAME, DIRECTORY_TYPE_STRING) &&
            std::string(record->GetDataString(NET_METASERVER_SERVERNAME)) == name) {
            found.reset(record);
        } else {
            delete record;
        }
    }
    delete list;
    return found;
}

class MetaServerEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override { MetaServer_Initialise(); }
    // Disconnects and sets the server TTL back to 30, so the value the LAN test sets does not
    // carry into the next test.
    void TearDown() override
    {
        MetaServer_Disconnect();
        MetaServer_SetServerTTL(30);
    }
};

TEST_F(MetaServerEndToEnd, HostedGameShowsInAnotherInstancesInternetList)
{
    TempDir dir;
    // The service reads its data items from this file. ServerTTL is given as 5 so the test below
    // can see it raised to the floor of 10.
    WriteWholeFile(dir.File("data.txt"), "DataTTL -1\nMOTD Welcome to the war room\nServerTTL 5\n");
    ChildProcess service({ ServiceProgram(), "--data", dir.File("data.txt") });
    // The service's first output line names the UDP port it bound. The result is -1 if no line
    // comes within ten seconds, which the assertion catches before anything else starts.
    const int servicePort = service.ReadNumber();
    ASSERT_GT(servicePort, 0);
    const std::string meta = "127.0.0.1:" + std::to_string(servicePort);
    // The peer registers its game with the service over loopback and keeps running for 30 seconds.
    // That is long enough for the list requests below.
    ChildProcess host({ PeerProgram(), "--meta", meta, "--internet", "1", "--name", "Far Game", "--teams", "3",
                        "--password", "hunter2", "--seconds", "30" });
    const int hostPort = host.ReadNumber();
    ASSERT_GT(hostPort, 0);

    // Client properties are set before any list request, so the requests carry this game's name
    // and version.
    MetaServer_Connect("127.0.0.1", servicePort, 0);
    Directory client;
    client.CreateData(NET_METASERVER_GAMENAME, "Korvex");
    client.CreateData(NET_METASERVER_GAMEVERSION, "1.63 LINUX");
    MetaServer_SetClientProperties(&client);

    std::unique_ptr<Directory> game;
    // The host may register after the first request, so each try asks again and scans the
    // internet-only list, for up to 8 s.
    ASSERT_TRUE(WaitFor([&] {
        MetaServer_RequestServerList();
        game = FindGame(true, false, "Far Game");
        return game != nullptr;
    }, 8000));
    // Nothing is broadcast on the LAN in this test, so the LAN-only count stays zero.
    EXPECT_EQ(MetaServer_GetNumServers(false, true), 0);

    EXPECT_STREQ(game->GetDataString(NET_METASERVER_GAMENAME), "Korvex");
    EXPECT_STREQ(game->GetDataString(NET_METASERVER_GAMEVERSION), "1.63 LINUX");
    // Both peers run on this machine, so the listed address is loopback and the local port is the
    // one the host printed.
    EXPECT_STREQ(game->GetDataString(NET_METASERVER_IP), "127.0.0.1");
    EXPECT_EQ(game->GetDataInt(NET_METASERVER_LOCALPORT), hostPort);
    EXPECT_EQ(game->GetDataChar("dj"), 3);
    EXPECT_EQ(game->GetDataChar("dl"), 4);
    EXPECT_EQ(game->GetDataChar("dv"), 0);
    EXPECT_FALSE(game->HasData("dy"));
    ASSERT_TRUE(game->HasData("dt", DIRECTORY_TYPE_STRING));
    EXPECT_STREQ(game->GetDataString("dt"), "");
    ASSERT_NE(game->GetDirectory("pn"), nullptr);
    EXPECT_EQ(game->GetDirectory("pn")->m_subDirectories.NumUsed(), 3);
    // The password itself never leaves the host.
    int length = 0;
    // The whole record is serialised and its raw bytes are searched, so the password would be
    // found in any field or subdirectory.
    char *bytes = game->WriteToBuffer(&length);
    EXPECT_EQ(std::string(bytes, (size_t)length).find("hunter2"), std::string::npos);
    delete[] bytes;

    // Data items come from the service; its "ServerTTL" of 5 reads as 10.
    std::unique_ptr<Directory> motd;
    // Each pass asks for both items. The ServerTTL answer is deleted at once because only its
    // effect on GetServerTTL matters. 60 is the value before any ServerTTL item arrives, so the
    // loop ends once both answers are in.
    ASSERT_TRUE(WaitFor([&] {
        motd.reset(MetaServer_RequestData("MOTD"));
        delete MetaServer_RequestData("ServerTTL");
        return motd != nullptr && MetaServer_GetServerTTL() != 60;
    }, 6000));
    EXPECT_STREQ(motd->GetDataString("MOTD"), "Welcome to the war room");
    EXPECT_EQ(MetaServer_GetServerTTL(), 10);
}

TEST_F(MetaServerEndToEnd, LanGameIsFoundByBroadcastAndPurgedAfterTheHostQuits)
{
    // An empty host with port 0 connects for LAN listening only, with no metaserver service.
    MetaServer_Connect("", 0, 0);
    ASSERT_TRUE(MetaServer_IsConnected());
    EXPECT_FALSE(MetaServer_HasService());
    const int listenPort = MetaServer_GetListenPort();
    ASSERT_GT(listenPort, 0);
    // A 7 s TTL bounds how long the record may stay after the host quits.
    MetaServer_SetServerTTL(7);

    // Loopback's broadcast address reaches every socket of this machine
    // bound to the port, where no other broadcast route exists.
    const std::string broadcast = "127.255.255.255:" + std::to_string(listenPort);
    // The host broadcasts to every loopback socket on the client's listen port for 3 seconds and
    // then exits by itself.
    ChildProcess host({ PeerProgram(), "--lan", "1", "--broadcast", broadcast, "--name", "Lan Party",
                        "--seconds", "3" });
    const int hostPort = host.ReadNumber();
    ASSERT_GT(hostPort, 0);

    const double start = HighResTime();
    std::unique_ptr<Directory> game;
    ASSERT_TRUE(WaitFor([&] {
        game = FindGame(false, true, "Lan Party");
        return game != nullptr;
    }, 6000));
    EXPECT_LT(HighResTime() - start, 6.0);
    EXPECT_EQ(game->GetDataInt(NET_METASERVER_PORT), hostPort);
    EXPECT_EQ(MetaServer_GetNumServers(true, false), 0);

    // Wait returns the exit status, so 0 means the host ended its 3 s run normally rather than
    // timing out.
    ASSERT_EQ(host.Wait(10000), 0);
    const double quit = HighResTime();
    // The record must go by expiry, not the moment the host stops. It must still be listed for
    // over a second after the host quits and be gone within 12 s, given the 7 s TTL.
    ASSERT_TRUE(WaitFor([&] { return MetaServer_GetNumServers(false, true) == 0; }, 12000));
    EXPECT_GT(HighResTime() - quit, 1.0);
}

} // namespace
