#include <gtest/gtest.h>

#include "interface/connecting_window.h"
#include "interface/lobby_window.h"
#include "korvex.h"
#include "network/client_to_server.h"
#include "source/interface/game_window_fixture.h"
#include "world/world.h"

namespace {

using ConnectingTest = GameWindowTest;

ConnectingWindow *Connecting()
{
    return static_cast<ConnectingWindow *>(WyvGetWindow(CONNECTING_WINDOW_NAME));
}

}  // namespace

// The remaining time is the stage so far stretched to the whole, worked out
// again at most twice a second; a stage that has not moved, or is done,
// shows none.
TEST(ConnectingEstimate, ExtrapolatesTheStageAtMostTwiceASecond)
{
    struct Case
    {
        float progress;
        float now;
        bool shown;
        float seconds;
    };
    const Case cases[] = {
        { 0.25f, 110.0f, true, 30.0f },   // a quarter in 10 s
        { 0.5f, 110.3f, true, 30.0f },    // too soon: the last estimate again
        { 0.5f, 110.6f, true, 10.6f },
        { 0.0f, 120.0f, false, 0.0f },    // nothing known yet
        { 1.0f, 121.0f, false, 0.0f },    // done
    };
    ConnectingWindow::ResetEstimate();
    for (const Case &c : cases) {
        float seconds = -1.0f;
        EXPECT_EQ(ConnectingWindow::EstimateTimeRemaining(c.progress, 100.0f, c.now, &seconds), c.shown) << c.now;
        if (c.shown) {
            EXPECT_NEAR(seconds, c.seconds, 0.01f) << c.now;
        }
    }
}

// Joining a game 600 updates on: the receiving bar starts empty; once
// everything is received the window stays while the updates are applied,
// shows the synchronising bar from update 1 on, and closes when at most 4
// wait.
TEST_F(ConnectingTest, StaysUntilTheReceivedUpdatesHaveBeenApplied)
{
    StartGame();
    m_app->m_gameRunning = false;
    ClientToServer *client = m_app->m_clientToServer;
    client->SetLastProcessedSeqId(-1);
    ConnectingWindow *window = OpenConnectingWindow(false);
    ASSERT_EQ(window, Connecting());
    EXPECT_EQ(OpenConnectingWindow(false), window) << "one window at a time";
    EXPECT_FALSE(Connecting()->m_openLobby);
    EXPECT_TRUE(client->m_connectingWindowOpen);

    Deliver(Update(0, 600));
    WyvUpdate();
    ConnectingFrame frame = Connecting()->LastFrame();
    EXPECT_EQ(frame.m_unreceived, 599);
    EXPECT_EQ(frame.m_receiveProgress, 0.0f);

    for (int id = 1; id < 600; ++id) Deliver(Update(id, 600));
    WyvUpdate();
    ASSERT_NE(Connecting(), nullptr) << "600 updates still wait to be applied";
    frame = Connecting()->LastFrame();
    EXPECT_EQ(frame.m_receiveProgress, 1.0f);
    EXPECT_FALSE(frame.m_synchronising);

    double clock = 0.0;
    int applied = 0;
    while (Connecting() && applied < 600) {
        ASSERT_TRUE(ProcessNextLetter(&clock, false));
        ++applied;
        WyvUpdate();
        if (Connecting() && client->GetLastProcessedSeqId() >= 1) {
            EXPECT_TRUE(Connecting()->LastFrame().m_synchronising);
        }
    }
    EXPECT_EQ(Connecting(), nullptr);
    EXPECT_EQ(client->GetLastProcessedSeqId(), 595);
    EXPECT_FALSE(client->m_connectingWindowOpen);
}

// Abort while connecting: the lobby window and the connection window go and
// the game being joined ends.
TEST_F(ConnectingTest, AbortEndsTheAttempt)
{
    StartGame();
    m_app->m_gameRunning = false;
    ClientToServer *client = m_app->m_clientToServer;
    client->m_connectionState = 1;
    WyvRegisterWindow(new InterfaceWindow("LOBBY"));
    OpenConnectingWindow(true);
    WyvUpdate();
    ASSERT_NE(Connecting(), nullptr) << "still connecting";

    ClickButton(Connecting(), "Abort");
    EXPECT_EQ(Connecting(), nullptr);
    EXPECT_EQ(WyvGetWindow("LOBBY"), nullptr);
    EXPECT_EQ(m_app->m_world, nullptr);
    EXPECT_EQ(client->m_connectionState, 0);
    EXPECT_FALSE(client->m_connectingWindowOpen);
}

// A caller that wants the lobby finds the window already open without that
// wish (still connecting for another caller): the window takes the wish on,
// a later caller without it does not take it back, and once connected the
// lobby opens.
TEST_F(ConnectingTest, AnOpenWindowTakesOnALaterRequestForTheLobby)
{
    StartGame();
    m_app->m_gameRunning = false;
    ClientToServer *client = m_app->m_clientToServer;
    client->m_connectionState = 1;
    ConnectingWindow *window = OpenConnectingWindow(false);
    WyvUpdate();
    ASSERT_EQ(Connecting(), window) << "still connecting";

    EXPECT_EQ(OpenConnectingWindow(true), window);
    EXPECT_EQ(OpenConnectingWindow(false), window);
    EXPECT_TRUE(window->m_openLobby);
    WyvUpdate();
    EXPECT_EQ(WyvGetWindow(LOBBY_WINDOW_NAME), nullptr) << "not before the connection";

    client->m_connectionState = 3;
    WyvUpdate();
    EXPECT_NE(WyvGetWindow(LOBBY_WINDOW_NAME), nullptr);
}

// A joiner whose address the server keeps out for a while sees why and how
// long in the window, which stays while the client asks again.
TEST_F(ConnectingTest, ShowsHowLongTheServerKeepsTheAddressOut)
{
    StartGame();
    m_app->m_gameRunning = false;
    ClientToServer *client = m_app->m_clientToServer;
    client->m_connectionState = 1;
    OpenConnectingWindow(false);
    WyvUpdate();
    ASSERT_NE(Connecting(), nullptr);
    EXPECT_EQ(Connecting()->LastFrame().m_keptOutSeconds, 0);

    client->NoteKeptOut(45);
    WyvUpdate();
    ASSERT_NE(Connecting(), nullptr) << "still connecting";
    EXPECT_GE(Connecting()->LastFrame().m_keptOutSeconds, 44);
    EXPECT_LE(Connecting()->LastFrame().m_keptOutSeconds, 45);
}
