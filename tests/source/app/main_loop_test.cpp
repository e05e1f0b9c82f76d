#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "korvex.h"
#include "network/letters.h"
#include "network/server.h"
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

    int syncReports = 0;
    for (const std::string &code : ClientCommands()) syncReports += code == NET_KORVEX_SYNC ? 1 : 0;
    EXPECT_EQ(syncReports, 2);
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

} // namespace
