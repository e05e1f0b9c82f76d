#include <gtest/gtest.h>

#include "interface/connecting_window.h"
#include "interface/resynchronise_window.h"
#include "korvex.h"
#include "network/client_to_server.h"
#include "source/interface/game_window_fixture.h"
#include "world/team.h"
#include "world/world.h"

namespace {

using ResynchroniseTest = GameWindowTest;

int Count(const std::vector<std::string> &codes, const std::string &code)
{
    int count = 0;
    for (const std::string &c : codes) count += c == code;
    return count;
}

}  // namespace

// The server named this client out of sync during a game; the player presses
// Resynchronise twice. Each press throws the world away, stops the music and
// asks for the game from update 0 once a second until update 0 comes; one
// connection window follows the catch-up, and closes when the server refuses
// the client.
TEST_F(ResynchroniseTest, PressedTwiceStartsOverWithOneConnectionWindowUntilUpdateZero)
{
    StartGame();
    ConnectingWindow::ResetEstimate();
    ClientToServer *client = m_app->m_clientToServer;
    client->SetSyncState(0, false);
    client->SetLastProcessedSeqId(250);
    // Windows that hold a fleet index or a vote id of the old world.
    WyvRegisterWindow(new InterfaceWindow("Placement"));
    WyvRegisterWindow(new InterfaceWindow("Vote"));
    WyvRegisterWindow(new InterfaceWindow("Vote"));
    ASSERT_EQ(CountWindows("Vote"), 2);
    WyvRegisterWindow(new ResynchroniseWindow());
    SentSinceLastCall();

    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        m_app->m_world->AddTeam(2, TypeRemotePlayer, 4);
        m_sound.m_stopped.clear();
        ClickButton(WyvGetWindow("Resynchronise"), "Resynchronise");

        EXPECT_EQ(m_app->m_world->m_teams.Size(), 0) << "the world is a fresh one";
        EXPECT_FALSE(m_app->m_gameRunning);
        EXPECT_EQ(m_app->m_gameStartCountdown, -1.0f);
        EXPECT_EQ(client->GetLastProcessedSeqId(), -1);
        EXPECT_EQ(m_sound.m_stopped, std::vector<std::string>{ "Music StartMusic" });
        EXPECT_EQ(CountWindows("Connection Status"), 1);
        EXPECT_EQ(CountWindows("Placement") + CountWindows("Vote"), 0);
        EXPECT_TRUE(client->m_connectingWindowOpen);
        // The player moves the connection window off the button.
        WyvSetWindowPosition("Connection Status", 10, 10);
        // Still out of sync: the window stays for another press.
        WyvUpdate();
        ASSERT_NE(WyvGetWindow("Resynchronise"), nullptr);

        int asked = 0;
        for (int second = 0; second < 3; ++second) {
            client->Advance();
            asked += Count(SentSinceLastCall(), NET_KORVEX_CLIENT_RESYNC);
            FakeNow() += 1.0;
        }
        EXPECT_EQ(asked, 3);
    }

    // The receiving stage began with the first press, at 100 s. Update 0
    // arrives with the server 400 updates on; 99 more come by 110 s: a
    // quarter of the backlog is in, so three quarters more take 30 s.
    Deliver(Update(0, 400));
    WyvUpdate();
    FakeNow() = 110.0;
    for (int id = 1; id < 100; ++id) Deliver(Update(id, 400));
    WyvUpdate();
    ConnectingWindow *connecting = static_cast<ConnectingWindow *>(WyvGetWindow("Connection Status"));
    ASSERT_NE(connecting, nullptr);
    const ConnectingFrame frame = connecting->LastFrame();
    EXPECT_TRUE(frame.m_hasEstimate);
    EXPECT_EQ(frame.m_estimateMinutes, 0);
    EXPECT_EQ(frame.m_estimateSeconds, 30);
    EXPECT_FALSE(frame.m_synchronising);

    double clock = 0.0;
    ASSERT_TRUE(ProcessNextLetter(&clock, false));
    EXPECT_EQ(client->GetLastProcessedSeqId(), 0);
    SentSinceLastCall();
    for (int second = 0; second < 3; ++second) {
        FakeNow() += 1.0;
        client->Advance();
        EXPECT_EQ(Count(SentSinceLastCall(), NET_KORVEX_CLIENT_RESYNC), 0);
    }

    // The server drops the client: the window closes, and the main loop's
    // catch-up passes end with it.
    client->m_connectionState = 0;
    WyvUpdate();
    EXPECT_EQ(WyvGetWindow("Connection Status"), nullptr);
    EXPECT_FALSE(client->m_connectingWindowOpen);
}

// Once the server stops naming the client the window goes by itself; it
// has no close button.
TEST_F(ResynchroniseTest, ClosesItselfOnceSynchronisedAndCannotBeClosedByHand)
{
    StartGame();
    ClientToServer *client = m_app->m_clientToServer;
    client->SetSyncState(0, false);
    WyvRegisterWindow(new ResynchroniseWindow());
    WyvWindow *window = WyvGetWindow("Resynchronise");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetButton("Close"), nullptr);

    WyvUpdate();
    ASSERT_NE(WyvGetWindow("Resynchronise"), nullptr);
    client->SetSyncState(0, true);
    WyvUpdate();
    EXPECT_EQ(WyvGetWindow("Resynchronise"), nullptr);
}
