/*
 * Drives the server's tick with a fake clock and a hook that captures each outgoing datagram, then
 * checks what each client is sent and what enters the update history. A test joins clients through
 * the fixture, feeds letters in with From, ReceiveLetter or ReceiveSyncValue, and calls Advance to
 * run one tick. It then reads the results with SentTo, History or HistoryCodes. Tests clear m_sent
 * before the tick whose output they read, so earlier datagrams do not mix in. Several tests build
 * a private Server with its own clock and hook and switch the harness's shared m_gameRunning flag,
 * setting it back to false at the end so later tests start in the lobby.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "source/network/server_fixture.h"

namespace {

// Empty subclass so these tests share one suite name over ServerFixture's setup.
class ServerTick : public ServerFixture
{
};

// Reads the sequence id of each parsed letter in order, so a whole window can be compared against
// one expected vector.
std::vector<int> SequenceIds(const std::vector<std::unique_ptr<Directory>> &letters)
{
    std::vector<int> ids;
    for (const auto &letter : letters) ids.push_back(IntOf(letter.get(), NET_KORVEX_SEQID));
    return ids;
}

}  // namespace

TEST_F(ServerTick, ANewClientInTheLobbyIsSentFiftyLettersAndAgainFromItsAcknowledgement)
{
    // Puts 98 letters into the history before anyone joins, so the window below starts well short
    // of the history's end.
    FillHistory(98, true);
    const int client = Join(6000);
    ASSERT_GE(client, 0);
    ASSERT_EQ(m_server->m_sequenceId, 100) << "98 letters, its hello and the tick's update";

    std::vector<int> expected;
    // A client that has acknowledged nothing gets ids 0 to 49: a window of 50 from the start,
    // although 100 ids exist.
    for (int id = 0; id < 50; ++id) expected.push_back(id);
    std::vector<std::unique_ptr<Directory>> sent = SentTo(client);
    ASSERT_EQ(sent.size(), 51u) << "its id, then the window";
    EXPECT_EQ(Command(sent[0].get()), NET_KORVEX_CLIENT_ID);
    // Drops the id letter so that only the window's sequence ids are compared.
    sent.erase(sent.begin());
    EXPECT_EQ(SequenceIds(sent), expected);

    // Still no acknowledgement: the same letters again.
    m_sent.clear();
    m_server->Advance();
    EXPECT_EQ(SequenceIds(SentTo(client)), expected);

    // Acknowledged up to 10: from 11 on.
    m_sent.clear();
    From(6000, SyncReport(10, 1, 10));
    m_server->Advance();
    expected.clear();
    // Still fifty ids: starting at 11, the exclusive end is 11 + 50 = 61.
    for (int id = 11; id < 61; ++id) expected.push_back(id);
    EXPECT_EQ(SequenceIds(SentTo(client)), expected);
}

TEST_F(ServerTick, ACaughtUpClientGetsTheNextLettersEachCarryingTheUpdateAfterItsAcknowledgement)
{
    // Runs the same checks once in the lobby and once in a game, to show the nesting rule holds in
    // both.
    for (bool game : { false, true }) {
        SCOPED_TRACE(game ? "game" : "lobby");
        // A private server, so its clock, hook and history are independent of the fixture's
        // m_server.
        Server server;
        server.SetClock(&FakeClock);
        std::vector<SentDatagram> sent;
        server.SetSendHook([&](int id, const char *data, int length) { sent.push_back({ id, std::string(data, (size_t)length) }); });
        // The join always happens in the lobby; the game flag is switched only after the history
        // has been filled.
        m_harness.m_app.m_gameRunning = false;
        server.ReceiveLetter(JoinRequest(), "10.0.0.5", 6000);
        server.Advance();
        // Pads the history with updates carrying one command each up to id 59; the next Advance
        // adds id 60, so m_sequenceId ends at 61.
        for (int i = server.m_sequenceId; i < 60; ++i) {
            Directory *update = Letter(NET_KORVEX_UPDATE);
            update->AddDirectory(Letter("cp"));
            server.AddToHistory(update);
        }
        m_harness.m_app.m_gameRunning = game;
        ServerToClient *client = server.GetClient(0);
        // Acknowledged 57 and already sent 58 while caught up: the tick is expected to send only
        // 59 and 60.
        client->m_lastAckedSequenceId = 57;
        client->m_lastSentSequenceId = 58;
        client->m_caughtUp = true;
        // Marks the client as heard from at the current fake time.
        client->m_lastMessageReceived = FakeNow();
        sent.clear();
        server.Advance();
        ASSERT_EQ(server.m_sequenceId, 61);

        ASSERT_EQ(sent.size(), 2u);
        struct Expect { int id; int nested; };
        // Each sent letter nests the update before it, so 59 carries 58 and 60 carries 59, and
        // both report 61 as the latest id.
        const Expect expects[] = { { 59, 58 }, { 60, 59 } };
        for (size_t i = 0; i < 2; ++i) {
            std::unique_ptr<Directory> letter = Parse(sent[i].bytes);
            EXPECT_EQ(IntOf(letter.get(), NET_KORVEX_SEQID), expects[i].id);
            EXPECT_EQ(IntOf(letter.get(), NET_KORVEX_LASTSEQID), 61);
            const Directory *nested = letter->GetDirectory(NET_KORVEX_PREVUPDATE);
            ASSERT_NE(nested, nullptr);
            EXPECT_EQ(IntOf(nested, NET_KORVEX_SEQID), expects[i].nested);
        }
    }
    // Restores the shared harness flag for the tests that follow.
    m_harness.m_app.m_gameRunning = false;
}

TEST_F(ServerTick, AClientBehindARunOfEmptyUpdatesGetsOneLetter)
{
    m_harness.m_app.m_gameRunning = true;
    const int client = Join(6000);
    // The last id before the empty run; the client is set up as having both acknowledged it and
    // been sent it.
    const int acknowledged = m_server->m_sequenceId - 1;
    // 29 empty updates; with the tick's own update the client falls 30 updates behind.
    FillHistory(29, false);
    ServerToClient *record = m_server->GetClient(client);
    record->m_lastAckedSequenceId = acknowledged;
    record->m_lastSentSequenceId = acknowledged;
    FakeNow() += 4.9;
    m_sent.clear();
    m_server->Advance();
    std::vector<std::unique_ptr<Directory>> sent = SentTo(client);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(IntOf(sent[0].get(), NET_KORVEX_SEQID), acknowledged + 1);
    // One letter stands for the whole run: its id is the first unacknowledged one, its count is 30
    // (29 filled plus the tick's), and it holds no sub-letters.
    EXPECT_EQ(IntOf(sent[0].get(), NET_KORVEX_NUMEMPTYUPDATES), 30);
    EXPECT_EQ(CountSubLetters(sent[0].get()), 0);
    m_harness.m_app.m_gameRunning = false;
}

TEST_F(ServerTick, TwentySecondsOfSilenceDropAClientExceptDuringAReplay)
{
    m_harness.m_app.m_gameRunning = true;
    // The same timeline runs with and without a recording loaded; only the replay case keeps the
    // client.
    for (bool replay : { true, false }) {
        SCOPED_TRACE(replay ? "replay" : "game");
        Server server;
        server.SetClock(&FakeClock);
        std::vector<int> reasons;
        // Collects only the reasons carried by disconnect letters and ignores every other
        // datagram.
        server.SetSendHook([&](int, const char *data, int length) {
            std::unique_ptr<Directory> letter = Parse(std::string(data, (size_t)length));
            if (Command(letter.get()) == NET_KORVEX_DISCONNECT) reasons.push_back(IntOf(letter.get(), NET_KORVEX_DISCONNECT));
        });
        server.ReceiveLetter(JoinRequest(), "10.0.0.5", 6000);
        server.Advance();
        server.m_recordingLoaded = replay;
        // At 19.9 s after joining the client is still kept; 0.2 s more crosses 20 s, and outside a
        // replay it is dropped and told why.
        FakeNow() += 19.9;
        server.Advance();
        ASSERT_NE(server.GetClient(0), nullptr);
        FakeNow() += 0.2;
        server.Advance();
        EXPECT_EQ(server.GetClient(0) == nullptr, !replay);
        EXPECT_EQ(reasons, replay ? std::vector<int>{} : std::vector<int>{ DISCONNECT_CLIENT_DROPPED });
    }
    m_harness.m_app.m_gameRunning = false;
}

TEST_F(ServerTick, EachClientsCommandsComeOnceInItsOwnOrderAndNoDatagramIsTooLong)
{
    const int first = Join(6000);
    const int second = Join(6001);
    // The first id to scan for the commands queued below.
    const int startUpdate = m_server->m_sequenceId;
    // 60 names from two clients in one tick: more than one tick takes.
    std::vector<std::string> expected[2];
    for (int i = 0; i < 30; ++i) {
        for (int port : { 6000, 6001 }) {
            Directory *letter = GameCommand("cq", i);
            // Each name is its index followed by 500 filler characters, so 60 of them do not fit
            // in one update and must spill over later ticks.
            const std::string name = std::to_string(i) + std::string(500, 'n');
            letter->CreateData("do", name.c_str());
            letter->CreateData(NET_KORVEX_LASTSEQID, 0);
            From(port, letter);
            expected[port - 6000].push_back(std::to_string(i));
        }
    }
    // Six ticks leave room for the spill-over; the test only requires that at least three updates
    // hold commands.
    for (int tick = 0; tick < 6; ++tick) m_server->Advance();

    std::vector<std::string> names[2];
    int updatesWithCommands = 0;
    for (int id = startUpdate; id < m_server->m_sequenceId; ++id) {
        const Directory *update = History(id);
        if (CountSubLetters(update) > 0) ++updatesWithCommands;
        for (int i = 0; i < update->m_subDirectories.Size(); ++i) {
            // Skips freed slots in the sub-directory array.
            if (!update->m_subDirectories.ValidIndex(i)) continue;
            const Directory *command = update->m_subDirectories.GetData(i);
            const int sender = IntOf(command, NET_KORVEX_SENDERID);
            ASSERT_TRUE(sender == first || sender == second);
            // atoi stops at the first 'n', recovering the index from the padded name.
            names[sender == first ? 0 : 1].push_back(std::to_string(atoi(command->GetDataString("do"))));
        }
    }
    EXPECT_EQ(names[0], expected[0]) << "every command once, in its sender's order";
    EXPECT_EQ(names[1], expected[1]);
    EXPECT_GE(updatesWithCommands, 3);
    bool nestedSeen = false;
    for (const SentDatagram &sent : m_sent) {
        // No captured datagram may exceed 10240 bytes, even with 500-byte names and nested older
        // updates.
        EXPECT_LE(sent.bytes.size(), 10240u);
        std::unique_ptr<Directory> letter = Parse(sent.bytes);
        ASSERT_NE(letter, nullptr);
        if (letter->GetDirectory(NET_KORVEX_PREVUPDATE)) nestedSeen = true;
    }
    EXPECT_TRUE(nestedSeen) << "small letters still carry an older update";
}

TEST_F(ServerTick, TwoClientsThatDifferAreBothNamedAndBothClearedWhenTheyAgreeAgain)
{
    const int a = Join(6000), b = Join(6001);
    FillHistory(50, true);
    auto report = [&](int port, int id, char value) {
        Directory *letter = Letter(NET_KORVEX_SYNC);
        letter->CreateData("z", id);
        letter->CreateData("v", value);
        letter->CreateData(NET_KORVEX_FROMIP, "10.0.0.5");
        letter->CreateData(NET_KORVEX_FROMPORT, port);
        m_server->ReceiveSyncValue(letter);
        delete letter;
    };
    // Codes added from here on are the ones the reports caused.
    const int from = m_server->m_sequenceId;
    report(6000, 40, 5);
    EXPECT_EQ(HistoryCodes(from), std::vector<std::string>{}) << "one report does not decide";
    report(6001, 40, 6);
    // Values 5 and 6 for id 40 disagree, so both clients are named, each with its id appended.
    EXPECT_EQ(HistoryCodes(from), (std::vector<std::string>{ "sf:" + std::to_string(a), "sf:" + std::to_string(b) }));
    report(6000, 41, 1);
    report(6001, 41, 2);
    EXPECT_EQ(HistoryCodes(from).size(), 2u) << "named once";
    // Back in sync after a run of ten agreeing updates, not before.
    for (int id = 42; id < 51; ++id) {
        report(6000, id, 9);
        report(6001, id, 9);
    }
    // Nine agreeing ids, 42 to 50, are not yet enough; from + 2 skips the two codes already
    // checked.
    EXPECT_EQ(HistoryCodes(from + 2), std::vector<std::string>{});
    report(6000, 51, 9);
    report(6001, 51, 9);
    // The tenth agreeing id, 51, clears both clients with one code per client.
    EXPECT_EQ(HistoryCodes(from + 2), (std::vector<std::string>{ "sg:" + std::to_string(a), "sg:" + std::to_string(b) }));
}

TEST_F(ServerTick, OfThreeClientsTheOneThatDiffersIsNamedAndLaterDivergingPairsToo)
{
    const int a = Join(6000), b = Join(6001), c = Join(6002);
    FillHistory(30, true);
    auto report = [&](int port, int id, char value) {
        Directory *letter = Letter(NET_KORVEX_SYNC);
        letter->CreateData("z", id);
        letter->CreateData("v", value);
        letter->CreateData(NET_KORVEX_FROMIP, "10.0.0.5");
        letter->CreateData(NET_KORVEX_FROMPORT, port);
        m_server->ReceiveSyncValue(letter);
        delete letter;
    };
    struct Step { int id; char values[3]; std::vector<std::string> named; };
    // With 7, 7, 9 only c, the odd one out, is named; at id 20 all three differ, and the test
    // expects a and b to be named but not c.
    const std::vector<Step> steps = {
        { 12, { 7, 7, 9 }, { "sf:" + std::to_string(c) } },
        { 20, { 1, 2, 3 }, { "sf:" + std::to_string(a), "sf:" + std::to_string(b) } },
    };
    for (const Step &step : steps) {
        const int from = m_server->m_sequenceId;
        for (int k = 0; k < 3; ++k) report(6000 + k, step.id, step.values[k]);
        EXPECT_EQ(HistoryCodes(from), step.named) << step.id;
    }
    // Reports for ids outside the history and from strangers change nothing.
    const int from = m_server->m_sequenceId;
    // Id -1 lies before the history, m_sequenceId is one past its end, and port 7000 belongs to no
    // client.
    report(6000, -1, 1);
    report(6000, m_server->m_sequenceId, 1);
    report(7000, 12, 1);
    EXPECT_EQ(HistoryCodes(from), std::vector<std::string>{});
}

// A catching-up client reports the values of many consecutive ids in one
// letter: each is checked at its own id, within the history and up to the
// length an honest client sends.
TEST_F(ServerTick, AReportOfARunOfIdsIsCheckedIdById)
{
    const int a = Join(6000), b = Join(6001);
    FillHistory(500, false);
    // The first value goes under "v" and the rest of the run, if there is any, under
    // NET_KORVEX_SYNCVALUES, all counted from firstId.
    auto report = [&](int port, int firstId, const std::vector<unsigned char> &values) {
        Directory *letter = Letter(NET_KORVEX_SYNC);
        letter->CreateData("z", firstId);
        letter->CreateData("v", (char)values[0]);
        if (values.size() > 1) letter->CreateData(NET_KORVEX_SYNCVALUES, values.data() + 1, (int)values.size() - 1);
        letter->CreateData(NET_KORVEX_FROMIP, "10.0.0.5");
        letter->CreateData(NET_KORVEX_FROMPORT, port);
        m_server->ReceiveSyncValue(letter);
        delete letter;
    };
    const ServerToClient *second = m_server->GetClient(b);

    // Ids 10 to 19 one by one from the first client; the second's run
    // differs at id 15 alone.
    const int from = m_server->m_sequenceId;
    for (int id = 10; id < 20; ++id) report(6000, id, { 3 });
    std::vector<unsigned char> run(10, 3);
    // Index 5 of a run that starts at 10 is id 15, the only id that differs from the first
    // client's 3s.
    run[5] = 9;
    report(6001, 10, run);
    EXPECT_EQ(HistoryCodes(from), (std::vector<std::string>{ "sf:" + std::to_string(a), "sf:" + std::to_string(b) }));
    EXPECT_EQ(second->m_syncErrorSequenceId, 15);
    // Every value of the run is stored at its own id, the differing one included.
    for (int id = 10; id < 20; ++id) EXPECT_EQ((unsigned char)second->m_syncValues.GetData(id), run[id - 10]) << id;

    // A run past the end of the history keeps what lies within it.
    const int end = m_server->m_sequenceId;
    // Five ids from end - 2 reach end + 2; only end - 2 and end - 1 lie in the history and are
    // kept.
    report(6001, end - 2, std::vector<unsigned char>(5, 1));
    EXPECT_TRUE(second->m_syncValues.ValidIndex(end - 1));
    EXPECT_FALSE(second->m_syncValues.ValidIndex(end));
    // A run longer than a client sends is read no further.
    report(6001, 100, std::vector<unsigned char>(400, 1));
    // 400 values are sent, but only NET_KORVEX_SYNC_VALUES_PER_LETTER are stored from id 100 on.
    EXPECT_TRUE(second->m_syncValues.ValidIndex(100 + NET_KORVEX_SYNC_VALUES_PER_LETTER - 1));
    EXPECT_FALSE(second->m_syncValues.ValidIndex(100 + NET_KORVEX_SYNC_VALUES_PER_LETTER));
}

TEST_F(ServerTick, AWrongPasswordIsRefusedWithoutTraceAndItsCommandIgnored)
{
    m_harness.m_game->SetServerPassword("secret");
    const int from = m_server->m_sequenceId;
    From(6000, JoinRequest("guess"));
    From(6000, GameCommand("cp", 0));
    m_server->Advance();
    EXPECT_EQ(HistoryCodes(from), (std::vector<std::string>{ "sn", "sh" })) << "no hello, no goodbye";
    EXPECT_EQ(UpdateCommands(0), std::vector<std::string>{});
    EXPECT_EQ(DisconnectsToOthers(), (std::vector<int>{ DISCONNECT_INVALID_PASSWORD, DISCONNECT_INVALID_PASSWORD }))
        << "told at once, and again for the command";

    // Told again while it keeps sending, once a second at most; after 3 s
    // of silence it may try again.
    m_sent.clear();
    // Less than a second after the last refusal, so no new notice is expected.
    From(6000, JoinRequest("guess"));
    m_server->Advance();
    EXPECT_EQ(DisconnectsToOthers(), std::vector<int>{});
    FakeNow() += 1.0;
    From(6000, JoinRequest("guess"));
    m_server->Advance();
    EXPECT_EQ(DisconnectsToOthers(), (std::vector<int>{ DISCONNECT_INVALID_PASSWORD }));
    // 3.5 s of silence passes the 3 s limit, so a join with the right password from the same port
    // is accepted.
    FakeNow() += 3.5;
    m_server->Advance();
    EXPECT_GE(Join(6000, "secret"), 0);
}

TEST_F(ServerTick, WhenTeamsAreFullJoinersWatchUntilTheSpectatorPlacesAreTakenToo)
{
    m_harness.m_game->SetOptionValue("MaxTeams", 2);
    m_harness.m_game->SetOptionValue("MaxSpectators", 1);
    m_harness.AddTeam(0, 50);
    m_harness.AddTeam(1, 51);
    const int from = m_server->m_sequenceId + 1;   // after the mod path
    const int watcher = Join(6000);
    ASSERT_GE(watcher, 0);
    // Two teams already fill MaxTeams, so the first joiner becomes a spectator and takes the one
    // spectator place.
    EXPECT_TRUE(m_server->GetClient(watcher)->m_spectator);
    // The second joiner finds no place left and gets -1 and a game-full notice.
    EXPECT_EQ(Join(6001), -1);
    EXPECT_EQ(DisconnectsToOthers(), (std::vector<int>{ DISCONNECT_GAME_FULL }));
    EXPECT_EQ(HistoryCodes(from), (std::vector<std::string>{ "sb:0", "sk:0", "sh", "sh" }));
}

TEST_F(ServerTick, OlderPeersAreAdmittedAndGetTheModPathAsAnEmptyUpdate)
{
    struct Case { const char *version; const char *logged; const char *firstLetter; };
    // Peers that claim 1.1 or give no version are expected to get "sh" as their id 0 letter, while
    // the current version gets "sn"; each is logged with its version text.
    const Case cases[] = {
        { "1.1", "(version 1.1)", "sh" },
        { nullptr, "(version unknown, v1.0 assumed)", "sh" },
        { APP_VERSION, "(version " APP_VERSION ")", "sn" },
    };
    int port = 6000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logged);
        From(port, JoinRequest(nullptr, c.version));
        m_server->Advance();
        const int client = m_server->GetClientId("10.0.0.5", port);
        ASSERT_GE(client, 0);
        std::vector<std::unique_ptr<Directory>> sent = SentTo(client);
        ASSERT_GE(sent.size(), 2u);
        // sent[0] is the client id letter, so sent[1] is the first history letter.
        EXPECT_EQ(IntOf(sent[1].get(), NET_KORVEX_SEQID), 0);
        EXPECT_EQ(Command(sent[1].get()), c.firstLetter);
        ++port;
    }
    // A white board and a score command reach each peer as far as it knows
    // them, the nested copies included.
    Directory *board = GameCommand("c1", 0);
    for (const char *key : { "dj", "dk", "dx", "dy" }) board->CreateData(key, Fixed(0));
    From(6002, board);
    From(6002, GameCommand("c2", 1));
    m_server->Advance();
    // The update made by the tick just run holds both commands.
    const int update = m_server->m_sequenceId - 1;
    m_sent.clear();
    m_server->Advance();
    struct Peer { int port; std::vector<std::string> commands; };
    // The older peers on 6000 and 6001 get that update with no commands; the current peer gets
    // both.
    const Peer peers[] = { { 6000, {} }, { 6001, {} }, { 6002, { "c1:2", "c2:2" } } };
    for (const Peer &peer : peers) {
        bool seen = false;
        for (auto &letter : SentTo(m_server->GetClientId("10.0.0.5", peer.port))) {
            // The update may arrive as a letter of its own or nested in a later one, so both
            // places are checked.
            const Directory *candidates[] = { letter.get(), letter->GetDirectory(NET_KORVEX_PREVUPDATE) };
            for (const Directory *candidate : candidates) {
                if (!candidate || IntOf(candidate, NET_KORVEX_SEQID) != update) continue;
                EXPECT_EQ(CommandsOf(candidate), peer.commands) << peer.port;
                seen = true;
            }
        }
        EXPECT_TRUE(seen) << peer.port;
    }
    EXPECT_NE(m_log.Text().find("(version 1.1)"), std::string::npos);
    EXPECT_NE(m_log.Text().find("(version unknown, v1.0 assumed)"), std::string::npos);
}
