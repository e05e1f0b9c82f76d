/*
 * Runs two real clients against a real server through a UDP relay that drops, duplicates and
 * delays datagrams, and checks the lock-step protocol end to end. Each Peer advances its
 * ClientToServer, drains the letters it queued, and reacts to them the way the main loop does. It
 * takes its client id from the out-of-band answer, marks itself in the game on its own hello,
 * expands runs of empty updates, records each update's commands, and acknowledges each letter with
 * a sync value. The fixture swaps in a preference store for the test and restores the previous one
 * afterwards. The test waits until both peers have executed enough updates carrying all commands,
 * then checks order, agreement and once-only delivery, and finally a leave.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "misc/preferences.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "network/server.h"
#include "source/network/net_harness.h"
#include "test_support.h"
#include "udp_relay.h"

namespace {

// Monotonic seconds from steady_clock, so the timeouts and the 10 ms tick spacing are not
// disturbed by changes to the wall clock.
double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One client with the main loop's handling of the server's letters, reduced
// to what the protocol needs: the client id, admission, the runs of empty
// updates, the executed sequence and a sync report per update.
struct Peer
{
    ClientToServer client;
    // Sequence ids in the order Handle processed them, including ids taken from runs of empty
    // updates; the test requires this to read 0, 1, 2, … with no gap.
    std::vector<int> executed;
    std::map<int, std::vector<std::string>> updates;   // id -> "code:sender:command id"
    // Count per command string across all updates; the final comparison with a map of ones rejects
    // any command seen twice.
    std::map<std::string, int> commandsSeen;
    std::vector<std::pair<int, int>> goodbyes;         // client id, reason
    // Game-speed requests issued so far and when the last one went out, used to space commands at
    // least 30 ms apart until COMMANDS are sent.
    int commandsSent = 0;
    double lastCommand = 0.0;

    // The client does its network work first; then every queued letter is handled and deleted,
    // including the copies Handle pushes back to the head, which come out in this same loop.
    void Step()
    {
        client.Advance();
        while (Directory *letter = client.GetNextLetter()) {
            Handle(letter);
            delete letter;
        }
    }

    void Handle(Directory *letter)
    {
        const std::string code = Command(letter);
        const int id = IntOf(letter, NET_KORVEX_SEQID);
        // Out-of-band letters carry sequence id -1 and are not part of the executed sequence. Only
        // the first client-id answer is taken: it moves the client to state 2 and resets its last
        // processed id to -1 before any update is handled.
        if (id == -1) {
            if (code == NET_KORVEX_CLIENT_ID && client.m_clientId == -1) {
                client.m_clientId = IntOf(letter, NET_KORVEX_SENDERID);
                client.m_connectionState = 2;
                client.SetLastProcessedSeqId(-1);
            }
            return;
        }
        // The server's hello naming this client marks it as in the game (state 3), which is the
        // condition the test waits for before sending commands.
        if (code == NET_KORVEX_CLIENT_HELLO && IntOf(letter, NET_KORVEX_SENDERID) == client.m_clientId) {
            client.m_connectionState = 3;
        }
        // Goodbyes are kept with the leaving client's id and its disconnect reason for the check
        // at the end.
        if (code == NET_KORVEX_CLIENT_GOODBYE) {
            goodbyes.push_back({ IntOf(letter, NET_KORVEX_SENDERID), IntOf(letter, NET_KORVEX_DISCONNECT) });
        }
        if (code == NET_KORVEX_UPDATE) {
            int run = 0;
            // An empty update with run count n stands for n consecutive empty updates. A copy with
            // id + 1 and count n - 1 is put at the head of the queue, so Step handles it next.
            // Example: id 10 with count 3 gives 10, then 11 with count 2, then 12 with count 1,
            // which ends the chain.
            if (CountSubLetters(letter) == 0 && LetterInt(letter, NET_KORVEX_NUMEMPTYUPDATES, &run) && run >= 2) {
                Directory *rest = new Directory(*letter);
                rest->CreateData(NET_KORVEX_SEQID, id + 1);
                rest->CreateData(NET_KORVEX_NUMEMPTYUPDATES, run - 1);
                client.PutLetterAtHead(rest);
            }
            // Indexing updates[id] creates an entry even for an empty update, so both peers have
            // an entry for every executed id and can be compared id by id.
            std::vector<std::string> &commands = updates[id];
            for (int i = 0; i < letter->m_subDirectories.Size(); ++i) {
                if (!letter->m_subDirectories.ValidIndex(i)) continue;
                const Directory *sub = letter->m_subDirectories.GetData(i);
                commands.push_back(Command(sub) + ":" + std::to_string(IntOf(sub, NET_KORVEX_SENDERID)) + ":" +
                                   std::to_string(IntOf(sub, NET_KORVEX_COMMANDID)));
                ++commandsSeen[commands.back()];
            }
        }
        // Every sequenced letter, not only updates, is executed and acknowledged. The sync value
        // is the id's low byte, so both peers report the same value for each id, and the log must
        // stay free of SYNCERROR.
        executed.push_back(id);
        client.SetLastProcessedSeqId(id);
        client.SendSyncValue(id, (unsigned char)(id & 0xff));
    }
};

// Replaces the global preferences with a fresh store that asks for port 0 for both server and
// client; the actual ports are read back with GetLocalPort. TearDown deletes that store and puts
// back the previous pointer.
class Loopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousPreferences = g_preferences;
        g_preferences = new PreferenceStore();
        g_preferences->AddLine("NetworkServerPort = 0");
        g_preferences->AddLine("NetworkClientPort = 0");
    }

    void TearDown() override
    {
        delete g_preferences;
        g_preferences = m_previousPreferences;
    }

    // Captures log output so the test can check that no SYNCERROR line was written.
    LogCapture m_log;
    PreferenceStore *m_previousPreferences = nullptr;
};

}  // namespace

TEST_F(Loopback, TwoClientsThroughALossyRelayGetEveryUpdateInOrderAndEveryCommandOnce)
{
    // The 60 s cap below only bounds the wait if delivery stalls.
    const int UPDATES = 300, COMMANDS = 40;
    Server server;
    ASSERT_TRUE(server.StartServer());
    RelayFaults faults;
    // One datagram in five is dropped and one in ten is duplicated, each with up to 20 ms of
    // delay. Each client joins through its own relay port, ClientPort(0) or ClientPort(1), so
    // traffic in both directions passes these faults.
    faults.drop = 0.2;
    faults.duplicate = 0.1;
    faults.maxDelaySeconds = 0.02;
    UdpRelay relay(server.GetLocalPort(), 2, faults, 18);

    Peer peers[2];
    for (int i = 0; i < 2; ++i) {
        // Each client opens its socket before joining, and joins the relay port rather than the
        // server's own port.
        peers[i].client.OpenConnections();
        ASSERT_NE(peers[i].client.GetLocalPort(), -1);
        ASSERT_TRUE(peers[i].client.ClientJoin("127.0.0.1", relay.ClientPort(i)));
    }

    // The server ticks every 10 ms: the game depends only on the order of
    // updates.
    const double start = Seconds();
    double lastTick = 0.0;
    bool done = false;
    while (!done && Seconds() - start < 60.0) {
        const double now = Seconds();
        // The server advances at most once per 10 ms, while the peers are stepped on every pass,
        // about 1 ms apart because of usleep.
        if (now - lastTick >= 0.01) {
            server.Advance();
            lastTick = now;
        }
        done = true;
        for (Peer &peer : peers) {
            peer.Step();
            // Commands go out only once the client is in the game, at most one per 30 ms, with the
            // speed cycling 0 to 19 through commandsSent % 20.
            if (peer.client.m_connectionState == 3 && peer.commandsSent < COMMANDS && now - peer.lastCommand > 0.03) {
                peer.client.RequestGameSpeed(peer.client.m_clientId, peer.commandsSent % 20);
                ++peer.commandsSent;
                peer.lastCommand = now;
            }
            // Done once each has executed the updates that carry every
            // command of both.
            if ((int)peer.executed.size() < UPDATES || peer.commandsSent < COMMANDS ||
                peer.client.CountPendingCommands() > 0 || (int)peer.commandsSeen.size() < 2 * COMMANDS) {
                done = false;
            }
        }
        usleep(1000);
    }
    ASSERT_TRUE(done) << "executed " << peers[0].executed.size() << " and " << peers[1].executed.size();
    // With 20% loss over hundreds of datagrams, some drops are expected; this shows the faults
    // were in play.
    EXPECT_GT(relay.Dropped(), 0);

    for (Peer &peer : peers) {
        for (size_t k = 0; k < peer.executed.size(); ++k) {
            // executed[k] == k rules out gaps, repeats and reordering in spite of dropped,
            // duplicated and delayed datagrams.
            ASSERT_EQ(peer.executed[k], (int)k) << "no gap, no repeat, in order";
        }
    }
    // Both executed the same updates, and each command of each client is in
    // exactly one of them.
    const size_t common = std::min(peers[0].executed.size(), peers[1].executed.size());
    // Only ids that both peers executed are compared, since one peer may have run ahead before the
    // loop stopped.
    for (size_t id = 0; id < common; ++id) {
        ASSERT_EQ(peers[0].updates[(int)id], peers[1].updates[(int)id]) << id;
    }
    for (Peer &peer : peers) {
        std::map<std::string, int> expected;
        for (Peer &sender : peers) {
            for (int id = 0; id < COMMANDS; ++id) {
                // Each key is the code the test expects for a game-speed request, the sender's
                // client id and a command id from 0 to 39, each with count 1; map equality also
                // rejects any extra command.
                expected["cp:" + std::to_string(sender.client.m_clientId) + ":" + std::to_string(id)] = 1;
            }
        }
        EXPECT_EQ(peer.commandsSeen, expected);
    }

    // A client that leaves is announced with reason 0 to the other.
    relay.SetFaults(RelayFaults());
    const int leaver = peers[1].client.m_clientId;
    peers[1].client.ClientLeave(true);
    const double leaveStart = Seconds();
    bool announced = false;
    // Only peer 0 is stepped here; the goodbye for the leaver must carry DISCONNECT_CLIENT_LEFT as
    // its reason.
    while (!announced && Seconds() - leaveStart < 10.0) {
        server.Advance();
        peers[0].Step();
        for (const auto &goodbye : peers[0].goodbyes) {
            if (goodbye.first == leaver) {
                EXPECT_EQ(goodbye.second, DISCONNECT_CLIENT_LEFT);
                announced = true;
            }
        }
        usleep(5000);
    }
    EXPECT_TRUE(announced);
    // No sync mismatch may have been logged at any point in the run.
    EXPECT_EQ(m_log.Text().find("SYNCERROR"), std::string::npos);
    server.Shutdown();
}
