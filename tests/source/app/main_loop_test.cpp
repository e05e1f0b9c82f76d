#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <map>
#include <string>
#include <vector>

#include "korvex.h"
#include "network/letters.h"
#include "network/server.h"
#include "network/server_to_client.h"
#include "source/app/app_fixture.h"

namespace {

class MainLoop : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        FakeNow() = 100.0;
        SetMainLoopClock(&FakeClock);
        g_lastFrameTime = 0.0;
        g_advanceTime = 0.0f;
        g_lastServerUpdateTime = 0.0;
        g_predictionTime = 0.0f;
    }

    void TearDown() override
    {
        SetMainLoopClock(nullptr);
        AppFixture::TearDown();
    }

    // One pass at that time; true when the hosted server ticked.
    bool PassAt(double time)
    {
        FakeNow() = time;
        const int before = m_app->m_server->m_sequenceId;
        AppMainLoopPass(m_state);
        return m_app->m_server->m_sequenceId != before;
    }

    // The client joined to a server at 127.0.0.1:5010 and admitted.
    ClientToServer *JoinedClient()
    {
        ClientToServer *client = m_app->m_clientToServer;
        EXPECT_TRUE(client->ClientJoin("127.0.0.1", 5010));
        client->m_connectionState = 3;
        client->SetLastProcessedSeqId(-1);
        return client;
    }

    void FromServer(Directory *letter)
    {
        m_app->m_clientToServer->ReceiveLetter(letter, Address("127.0.0.1"), htons(5010));
    }

    MainLoopState m_state;
};

TEST_F(MainLoop, HostedServerTicksOnItsOwnClockOncePerPassWithoutCatchingUp)
{
    ASSERT_TRUE(m_app->StartServer());
    m_app->m_server->SetClock(&FakeClock);

    struct Step { double time; bool ticks; bool gameRunning; };
    const Step steps[] = {
        // The lobby: the clock starts at the first pass, then every 0.5 s.
        { 100.00, false, false },
        { 100.30, true, false },
        { 100.45, false, false },
        { 100.51, true, false },
        { 100.90, false, false },
        { 101.01, true, false },
        // The game: every 0.1 s.
        { 101.45, false, true },
        { 101.51, true, true },
        { 101.55, false, true },
        { 101.61, true, true },
        // A frame of 0.35 s: one tick, and the next one 0.1 s after it.
        { 101.96, true, true },
        { 102.00, false, true },
        { 102.05, false, true },
        { 102.07, true, true },
    };
    for (const Step &step : steps) {
        m_app->m_gameRunning = step.gameRunning;
        EXPECT_EQ(PassAt(step.time), step.ticks) << "pass at " << step.time;
    }
    m_app->m_gameRunning = false;
}

TEST_F(MainLoop, FrameTimesFollowTheLoopClockWithTheirLimits)
{
    m_app->m_server = nullptr;
    struct Step { double time; float advance; float prediction; };
    // The last update was applied at 100.0 on the client's clock.
    g_lastServerUpdateTime = 100.0;
    const Step steps[] = {
        { 100.05, 0.25f, -0.05f },   // the first frame: the previous one is at 0
        { 100.25, 0.2f, 0.15f },
        { 100.85, 0.25f, 0.75f },    // a long frame counts 0.25 s
        { 101.05, 0.2f, 0.95f },
        { 103.00, 0.25f, 1.0f },     // no letter: the prediction stops at 1 s
    };
    for (const Step &step : steps) {
        FakeNow() = step.time;
        AppMainLoopPass(m_state);
        EXPECT_NEAR(g_advanceTime, step.advance, 1e-4) << step.time;
        EXPECT_NEAR(g_predictionTime, step.prediction, 1e-4) << step.time;
        EXPECT_EQ(g_lastFrameTime, step.time);
    }
    EXPECT_EQ(g_lastServerUpdateTime, 100.0);
}

TEST_F(MainLoop, EachSequencedLetterMovesTheClientClockAndIsAnsweredWithItsSyncValue)
{
    ClientToServer *client = JoinedClient();
    FromServer(Update(0));
    FromServer(Update(1));
    // The receive side's estimate of when update 0 was issued.
    const double gameStart = client->GetGameStartTime();
    m_clientSent.clear();

    FakeNow() = 100.0;
    AppMainLoopPass(m_state);
    EXPECT_EQ(client->GetLastProcessedSeqId(), 0);
    EXPECT_EQ(g_lastServerUpdateTime, gameStart);

    FakeNow() = 100.01;
    AppMainLoopPass(m_state);
    EXPECT_EQ(client->GetLastProcessedSeqId(), 1);
    EXPECT_EQ(g_lastServerUpdateTime, 0.09999999999999987 + gameStart);

    // One letter per pass: nothing is left for a third.
    AppMainLoopPass(m_state);
    EXPECT_EQ(client->GetLastProcessedSeqId(), 1);

    // Both ids are reported; a client that has applied several updates by
    // the time it sends reports them together.
    std::vector<int> reported;
    for (const std::string &bytes : m_clientSent) {
        std::unique_ptr<Directory> letter = Parse(bytes);
        if (!letter || Command(letter.get()) != NET_KORVEX_SYNC) continue;
        unsigned char values[NET_KORVEX_SYNC_VALUES_PER_LETTER];
        int firstId = -1;
        const int count = ReadSyncReport(letter.get(), &firstId, values, NET_KORVEX_SYNC_VALUES_PER_LETTER);
        for (int i = 0; i < count; ++i) reported.push_back(firstId + i);
    }
    EXPECT_EQ(reported, (std::vector<int>{ 0, 1 }));
}

TEST_F(MainLoop, UpdateZeroEndsAResynchronisationOnce)
{
    ClientToServer *client = JoinedClient();
    client->m_resyncTime = 1000.0f;
    FromServer(Update(0));
    FromServer(Update(1));

    ScopedLogFile log;
    AppMainLoopPass(m_state);
    AppMainLoopPass(m_state);

    EXPECT_EQ(client->m_resyncTime, -1.0f);
    const std::string text = log.Text();
    const std::string line = "Client successfully began Resynchronising\n";
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
}

TEST_F(MainLoop, PrintedLettersLogTheSyncValueAsASignedByte)
{
    m_app->m_printClientLetters = true;
    JoinedClient();
    FromServer(Update(0));

    ScopedLogFile log;
    AppMainLoopPass(m_state);

    const std::string text = log.Text();
    EXPECT_NE(text.find("+===d\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Sync 0 = "), std::string::npos) << text;
}

TEST_F(MainLoop, CatchUpPassesLastFiftyMillisecondsWhileTheConnectionWindowIsOpen)
{
    struct Case { bool windowOpen; double elapsed; bool timeUp; };
    const Case cases[] = {
        { false, 0.0, true },
        { true, 0.01, false },
        { true, 0.045, false },
        { true, 0.055, true },
    };
    for (const Case &c : cases) {
        m_app->m_clientToServer->m_connectingWindowOpen = c.windowOpen;
        FakeNow() = 200.0 + c.elapsed;
        EXPECT_EQ(IsCatchUpTimeUp(200.0), c.timeUp) << c.windowOpen << " " << c.elapsed;
    }
}

// The sync values a joining client drew, by sequence id.
std::map<int, unsigned char> s_drawnSyncValues;

void NoteDrawnSyncValue(int sequenceId, unsigned char syncValue)
{
    s_drawnSyncValues[sequenceId] = syncValue;
}

// A spectator joins a quiet game of five and a half minutes and catches up
// through the main loop's passes while its "Connection Status" window is
// open, as fast as a quick machine applies empty updates. The server ticks
// on the game's own 0.1 s; the joiner's datagrams reach its inbox between
// ticks, as its receive thread would file them.
TEST_F(MainLoop, AJoinerCatchingUpALongGameStaysWithinItsShareOfTheServersInbox)
{
    const int GAME_UPDATES = 3300;
    const double TICK = 0.1;
    // One pass with an empty update: 50 microseconds, some 2000 passes in
    // a tick.
    const double PASS = 0.00005;

    m_app->InitWorld();
    m_app->m_gameRunning = true;
    ClientToServer *joiner = m_app->m_clientToServer;

    Server server;
    server.SetClock(&FakeClock);
    server.SetSendHook([&](int, const char *data, int length) {
        joiner->ReceiveDatagram(data, length, false, Address("127.0.0.1"), htons(5010));
    });
    joiner->SetSendHook([&](const char *data, int length) {
        server.ReceiveDatagram(data, length, false, "127.0.0.1", 6000);
    });
    s_drawnSyncValues.clear();
    SetSyncValueObserver(&NoteDrawnSyncValue);

    ScopedLogFile log;
    for (int i = 0; i < GAME_UPDATES; ++i) {
        server.Advance();
        FakeNow() += TICK;
    }

    ASSERT_TRUE(joiner->ClientJoin("127.0.0.1", 5010));
    joiner->m_connectingWindowOpen = true;
    double nextTick = FakeNow();
    const double giveUp = FakeNow() + 120.0;
    while (FakeNow() < giveUp) {
        if (FakeNow() >= nextTick) {
            server.Advance();
            nextTick += TICK;
        }
        const double frameStart = FakeNow();
        do {
            AppMainLoopPass(m_state);
            FakeNow() += PASS;
        } while (!IsCatchUpTimeUp(frameStart) && FakeNow() < nextTick);
        if (joiner->m_connectionState == 3 && joiner->GetLastProcessedSeqId() >= server.m_sequenceId - 2) break;
    }
    SetSyncValueObserver(nullptr);
    ASSERT_EQ(joiner->m_connectionState.load(), 3);
    ASSERT_GE(joiner->GetLastProcessedSeqId(), GAME_UPDATES);

    // A few more ticks: the server logs what it discarded at most every
    // 10 s.
    for (int i = 0; i < 120; ++i) {
        server.Advance();
        FakeNow() += TICK;
        for (int pass = 0; pass < 3; ++pass) AppMainLoopPass(m_state);
    }
    const std::string text = log.Text();
    EXPECT_EQ(text.find("Server inbox was full"), std::string::npos) << text.substr(0, 4000);

    // Every update the joiner applied was reported with the value it drew.
    const int joinerId = server.GetClientId("127.0.0.1", 6000);
    ASSERT_NE(joinerId, -1);
    const ServerToClient *record = server.GetClient(joinerId);
    int missing = 0, differing = 0;
    for (const auto &drawn : s_drawnSyncValues) {
        if (!record->m_syncValues.ValidIndex(drawn.first)) {
            ++missing;
        } else if ((unsigned char)record->m_syncValues.GetData(drawn.first) != drawn.second) {
            ++differing;
        }
    }
    EXPECT_GE((int)s_drawnSyncValues.size(), GAME_UPDATES);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(text.find("SYNCERROR"), std::string::npos);
    m_app->m_gameRunning = false;
}

} // namespace
