/*
 * Drives the interface through InterfaceHarness with a fake clock. Each test sets state on the
 * app, the game or a network snapshot, calls Compose or Frame, and reads back the overlay items,
 * the open windows, the preferences or the client's sent letters. Timed behaviour is checked by
 * moving FakeNow between composes, so each check depends on the clock value at the moment Compose
 * runs: the typed-out large message, the countdowns, the connection watch's delays and double
 * presses of ESC. The fixtures differ only in setup: a world and running game, a status window
 * factory, or a replaceable screenshot saver that counts its calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "interface/chat_window.h"
#include "interface/interface.h"
#include "interface/main_menu.h"
#include "network/server.h"
#include "source/interface/interface_harness.h"
#include "world/world.h"

namespace {

// --- the large message -------------------------------------------------------------

class LargeMessageTest : public InterfaceHarness
{
protected:
    // The large message's item at an age, or null when none is drawn.
    const OverlayItem *At(double age)
    {
        // Ages count from m_shownAt, so callers set it just before ShowMessage; the clock is set
        // outright rather than advanced, so each call composes exactly at the age asked for.
        FakeNow() = m_shownAt + age;
        Compose();
        for (int i = 0; i < m_interface->m_numOverlay; ++i) {
            // The large message is recognised only by its row, 0.8 of the screen height, compared
            // exactly; the first item on that row is taken.
            if (m_interface->m_overlay[i].m_y == 0.8f * SCREEN_H) return &m_interface->m_overlay[i];
        }
        return nullptr;
    }

    // Clock value at the ShowMessage call; each test resets it before showing another message.
    double m_shownAt = 0.0;
};

TEST_F(LargeMessageTest, IsTypedOutHeldAndFadedOverFiveSeconds)
{
    m_shownAt = FakeNow();
    m_interface->ShowMessage(0.0f, 0.0f, -1, "ABCDEFGHIJ", true);

    struct Case { double age; const char *text; int alpha; };
    // Ten letters are typed out at five per 0.75 s, so the whole text shows from 1.5 s. It holds
    // at full alpha until 4 s, then fades: at 4.5 s it is half of 255, read as 127, and by 5 s it
    // is gone.
    const Case cases[] = {
        { 0.0, "", 255 },
        { 0.75, "ABCDE", 255 },
        { 1.5, "ABCDEFGHIJ", 255 },
        { 4.0, "ABCDEFGHIJ", 255 },
        { 4.5, "ABCDEFGHIJ", 127 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.age);
        const OverlayItem *item = At(c.age);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->m_text, c.text);
        EXPECT_EQ(item->m_colour.m_a, c.alpha);
        // Always placed for the whole text, so the typing does not move it.
        EXPECT_FLOAT_EQ(item->m_x, 0.5f * SCREEN_W - HalfSizePerByte("ABCDEFGHIJ", SCREEN_W / 12.0f) / 2);
    }
    // Past five seconds the composed overlay has no item on the row, and the interface has also
    // released its pointer to the text.
    EXPECT_EQ(At(5.0), nullptr);
    EXPECT_EQ(m_interface->m_largeMessage, nullptr) << "freed once gone";
}

TEST_F(LargeMessageTest, NeverSplitsACharacterAndFitsTheScreen)
{
    m_shownAt = FakeNow();
    // Five two-byte characters: 30 % of ten bytes is three, inside the second.
    m_interface->ShowMessage(0.0f, 0.0f, -1, "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", true);
    // 0.45 s is 30 % of the 1.5 s typing time. The expected text is one whole two-byte character,
    // so the cut backs off to the last complete character rather than stopping at byte three.
    const OverlayItem *item = At(0.45);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->m_text, "\xC3\x84");

    // Wider than the screen at its normal size: drawn at 95 % of the width.
    const std::string wide(40, 'W');
    m_shownAt = FakeNow();
    m_interface->ShowMessage(0.0f, 0.0f, -1, wide.c_str(), true);
    item = At(2.0);
    ASSERT_NE(item, nullptr);
    // The width at the drawn size, measured as in the first test, must equal 95 % of SCREEN_W, so
    // the size was scaled down to fit.
    EXPECT_NEAR(HalfSizePerByte(wide.c_str(), item->m_size), 0.95f * SCREEN_W, 0.01f);

    // Longer than any overlay text: cut, at a whole character.
    std::string endless;
    // 400 characters of two bytes give 800 bytes. The checks below accept any even length between
    // 400 and the item's buffer size; an odd length would mean the cut fell inside a character.
    for (int i = 0; i < 400; ++i) endless += "\xC3\x84";
    m_shownAt = FakeNow();
    m_interface->ShowMessage(0.0f, 0.0f, -1, endless.c_str(), true);
    item = At(2.0);
    ASSERT_NE(item, nullptr);
    const size_t length = strlen(item->m_text);
    EXPECT_LT(length, (size_t)INTERFACE_OVERLAY_TEXT_SIZE);
    EXPECT_GT(length, 400u);
    EXPECT_EQ(length % 2, 0u) << "the last character was split";

    // Small messages are the world's map messages, not this one.
    m_interface->ShowMessage(0.0f, 0.0f, -1, "small", false);
    // ShowMessage with its last argument false leaves the large message as it was, still the
    // endless text.
    EXPECT_STREQ(m_interface->m_largeMessage, endless.c_str());
}

// --- game texts ------------------------------------------------------------------------

class GameTextsTest : public InterfaceHarness
{
protected:
    // A world and a running game are what make Compose draw the alert countdown and the victory
    // timer.
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        m_app->m_world = new World();
        m_app->m_gameRunning = true;
    }

    // Sets game time to whole seconds on day zero, so 12 minutes 59 seconds gives 779 seconds.
    void SetClock(int minutes, int seconds)
    {
        m_app->m_world->m_theDate.m_days = 0;
        m_app->m_world->m_theDate.m_seconds = Fixed(minutes * 60 + seconds);
    }
};

TEST_F(GameTextsTest, AlertCountdownAndVictoryTimerReadAsClocks)
{
    struct Case { int minutes, seconds; const char *text; };
    // The cases count down to 6:00, 20:00 and 30:00 of game time: at 12:59 the next alert is 7:01
    // away, at 29:00 one minute away, and the number after KORVEX drops from 4 to 1 along the way.
    const Case cases[] = {
        { 0, 0, "KORVEX 4 IN 6:00" },
        { 0, 1, "KORVEX 4 IN 5:59" },
        { 12, 59, "KORVEX 2 IN 7:01" },
        { 29, 0, "KORVEX 1 IN 1:00" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SetClock(c.minutes, c.seconds);
        Compose();
        EXPECT_NE(FindText(c.text), nullptr);
    }
    SetClock(30, 0);
    Compose();
    EXPECT_EQ(FindText("KORVEX"), nullptr) << "no countdown at the last level";

    // 125.7 s reads as 2:05: the fraction is dropped, and 125 s is two minutes and five seconds.
    m_app->m_game->m_victoryTimer = Fixed(125.7);
    Compose();
    EXPECT_NE(FindText("TIME REMAINING 2:05"), nullptr);
    // A timer of exactly zero replaces the remaining time with GAME OVER; a negative timer shows
    // neither text.
    m_app->m_game->m_victoryTimer = Fixed(0);
    Compose();
    EXPECT_EQ(FindText("TIME REMAINING"), nullptr);
    EXPECT_NE(FindText("GAME OVER"), nullptr);
    m_app->m_game->m_victoryTimer = Fixed(-1);
    Compose();
    EXPECT_EQ(FindText("GAME OVER"), nullptr);
}

TEST_F(GameTextsTest, TheLargeMessageHidesTheCountdown)
{
    SetClock(0, 0);
    // While the large message is drawn the countdown is left out. Five seconds later the message
    // is gone and the countdown is back, still at 6:00 because FakeNow does not move the game
    // date.
    m_interface->ShowMessage(0.0f, 0.0f, -1, "KORVEX 3", true);
    Compose();
    EXPECT_EQ(FindText("IN 6:00"), nullptr);
    FakeNow() += 5.0;
    Compose();
    EXPECT_NE(FindText("IN 6:00"), nullptr);
}

// --- the connection watch ----------------------------------------------------------------

WyvWindow *MakeStatusWindow()
{
    // The watch opens its status window through this factory; the title is what CountWindows and
    // WyvRemoveWindow look up below.
    return new InterfaceWindow("Connection Status");
}

class ConnectionWatchTest : public InterfaceHarness
{
protected:
    // The factory is set before any Compose, so the watch can open the status window on the frame
    // the backlog shrinks.
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        SetConnectionStatusFactory(&MakeStatusWindow);
        m_app->m_gameRunning = true;
    }

    // One frame of a watched, hosting connection at the given latency; the clock then moves 0.1 s,
    // so ten passes make one second.
    void Pass(float latency)
    {
        OverlayNetState net = {};
        net.m_watched = true;
        net.m_latency = latency;
        net.m_hosting = true;
        Compose(net);
        FakeNow() += 0.1;
    }
};

TEST_F(ConnectionWatchTest, ProblemShownAfterTwoSecondsAndStatusOpenedOnceTheBacklogShrinks)
{
    // The first frame with six seconds of latency already puts the watch in state 1, with no text
    // yet.
    Pass(6.0f);
    EXPECT_EQ(GetConnectionWatchState(), 1);
    // The first frame of the problem starts its clock; the text waits 2 s
    // and fades in over 1 s.
    for (int i = 0; i < 21; ++i) {
        Pass(6.0f);
        EXPECT_EQ(FindText("CONNECTION PROBLEM"), nullptr) << i;
    }
    // The 23rd frame, 2.2 s after the first, is the first with the text, faint at alpha below 60.
    // Ten frames later, 3.2 s in, it is fully opaque. The text gives the latency in whole seconds.
    Pass(6.0f);
    const OverlayItem *problem = FindText("CONNECTION PROBLEM: 6 SECONDS");
    ASSERT_NE(problem, nullptr);
    EXPECT_LT(problem->m_colour.m_a, 60);
    for (int i = 0; i < 10; ++i) Pass(6.0f);
    ASSERT_NE(FindText("CONNECTION PROBLEM"), nullptr);
    EXPECT_EQ(FindText("CONNECTION PROBLEM")->m_colour.m_a, 255);

    // With a peak of 6 s, 5.0 is not yet below the peak minus one. 4.9 is below it, and that frame
    // opens the status window and moves the watch to state 2.
    Pass(5.0f);
    EXPECT_EQ(CountWindows("Connection Status"), 0) << "not below the peak - 1 yet";
    Pass(4.9f);
    EXPECT_EQ(CountWindows("Connection Status"), 1);
    EXPECT_EQ(GetConnectionWatchState(), 2);
    // Further frames at lower latency open no second window and draw no overlay at all.
    for (int i = 0; i < 20; ++i) Pass(4.0f);
    EXPECT_EQ(CountWindows("Connection Status"), 1);
    EXPECT_EQ(m_interface->m_numOverlay, 0) << "the status window is all a catching-up client shows";

    // Closing the status window by hand returns the watch to state 0 on the next frame, and it
    // does not reopen the window there.
    WyvRemoveWindow("Connection Status");
    Pass(4.0f);
    EXPECT_EQ(GetConnectionWatchState(), 0);
    EXPECT_EQ(CountWindows("Connection Status"), 0);
}

TEST_F(ConnectionWatchTest, AHostReplayingARecordingIsNeverBehind)
{
    ClientToServer *client = m_app->m_clientToServer;
    // Connection state 3, a game started ten seconds ago and nothing processed make ReadNetState
    // report over five seconds of latency.
    client->m_connectionState = 3;
    client->SetGameStartTime(FakeNow() - 10.0);
    client->SetLastProcessedSeqId(0);
    EXPECT_GT(m_interface->ReadNetState().m_latency, 5.0f) << "the fixture is behind";

    // With a server that has a recording loaded, the same client state reads as zero latency. The
    // start time moves with the clock each frame, so the client stays ten seconds behind for all
    // 60 frames.
    m_app->m_server = new Server();
    m_app->m_server->m_recordingLoaded = true;
    for (int i = 0; i < 60; ++i) {
        const OverlayNetState net = m_interface->ReadNetState();
        EXPECT_EQ(net.m_latency, 0.0f);
        Compose(net);
        FakeNow() += 0.1;
        client->SetGameStartTime(FakeNow() - 10.0);
    }
    EXPECT_EQ(GetConnectionWatchState(), 0);
    EXPECT_EQ(FindText("CONNECTION PROBLEM"), nullptr);
}

TEST_F(ConnectionWatchTest, QualitySquareGoesFromGreenToRed)
{
    struct Case { float latency; int gaps; int red; int green; bool latencyText; bool lossText; };
    // In every case red and green add up to 255. Zero latency is pure green and half a second
    // gives 60 red; 1.5 s with three sequence gaps, or nine gaps alone, reach 240 red. Only the
    // 1.5 s case draws the latency text, and only the cases with gaps draw the loss text.
    const Case cases[] = {
        { 0.0f, 0, 0, 255, false, false },
        { 0.5f, 0, 60, 195, false, false },
        { 1.5f, 3, 240, 15, true, true },
        { 0.0f, 9, 240, 15, false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.latency);
        OverlayNetState net = {};
        net.m_watched = true;
        net.m_latency = c.latency;
        net.m_sequenceGaps = c.gaps;
        Compose(net);
        ASSERT_GT(m_interface->m_numOverlay, 0);
        // The quality square is expected as the first overlay item.
        const OverlayItem &square = m_interface->m_overlay[0];
        EXPECT_EQ(square.m_kind, OverlayItem::SQUARE);
        EXPECT_EQ(square.m_colour.m_r, c.red);
        EXPECT_EQ(square.m_colour.m_g, c.green);
        EXPECT_EQ(FindText("High latency") != nullptr, c.latencyText);
        const OverlayItem *loss = FindText("High packet loss");
        EXPECT_EQ(loss != nullptr, c.lossText);
        if (loss) {
            // The loss text sits at y 33 when the latency text is above it and at 20 when it is
            // alone.
            EXPECT_EQ(loss->m_y, c.latencyText ? 33.0f : 20.0f);
        }
    }
}

// --- keys --------------------------------------------------------------------------------

class InterfaceKeysTest : public InterfaceHarness
{
protected:
    // Counts calls of the screenshot saver; being static, it is zeroed by the test that uses it.
    static int s_screenshots;
    // Returns true, which the interface takes as a saved screenshot.
    static bool Screenshot()
    {
        ++s_screenshots;
        return true;
    }
};

int InterfaceKeysTest::s_screenshots = 0;

TEST_F(InterfaceKeysTest, MenuComesBackWhenNothingIsOpenOutsideAGame)
{
    // Outside a game, a frame with no windows open brings the main menu back; the first Frame
    // already has it open.
    Frame();
    EXPECT_NE(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    WyvRemoveAllWindows();
    Frame();
    EXPECT_EQ(CountWindows(MAIN_MENU_NAME), 1);

    m_app->m_gameRunning = true;
    WyvRemoveAllWindows();
    Frame();
    EXPECT_EQ(CountWindows(MAIN_MENU_NAME), 0) << "a game shows the map, not the menu";
}

TEST_F(InterfaceKeysTest, EscapeTogglesTheMenuAndTwiceHidesWhenThePanicKeyIsOn)
{
    struct Case { int panicKey; int gameMode; bool hides; };
    // The trace value 0, 10 or 1 names the case. Either the panic key preference or game mode 1
    // makes a quick second ESC hide the game.
    const Case cases[] = { { 0, 0, false }, { 1, 0, true }, { 0, 1, true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.panicKey * 10 + c.gameMode);
        WyvRemoveAllWindows();
        m_app->m_dockAttention = false;
        // Each case starts with the escape timer cleared and dock attention off, so presses from
        // the last case cannot count as the first of a double press.
        m_interface->m_escTimer = 0.0f;
        m_app->m_gameRunning = true;
        g_preferences->SetInt("InterfacePanicKey", c.panicKey);
        m_app->m_game->SetOptionValue("GameMode", c.gameMode);

        Frame({}, { KEY_ESC });
        EXPECT_EQ(CountWindows(MAIN_MENU_NAME), 1);
        // Releasing and running one idle frame makes the next ESC a fresh press that is still
        // inside the double-press window.
        ReleaseAll();
        Frame();
        Frame({}, { KEY_ESC });
        EXPECT_EQ(CountWindows(MAIN_MENU_NAME), 0);
        // A double press in a case that hides sets dock attention; otherwise the second press only
        // closes the menu again.
        EXPECT_EQ(m_app->m_dockAttention, c.hides);
        if (c.hides) {
            EXPECT_EQ(g_keys[KEY_ESC], 0) << "the hidden game must not see ESC held";
        }
        ReleaseAll();

        // Slower than 0.5 s apart is never a double press.
        m_app->m_dockAttention = false;
        // Six idle frames push the next press past the double-press window, so ESC only reopens
        // the menu.
        for (int i = 0; i < 6; ++i) Frame();
        Frame({}, { KEY_ESC });
        EXPECT_EQ(CountWindows(MAIN_MENU_NAME), 1);
        EXPECT_FALSE(m_app->m_dockAttention);
        ReleaseAll();
    }
}

TEST_F(InterfaceKeysTest, OneFullScreenTogglePerPress)
{
    g_preferences->SetInt("ScreenWindowed", 1);
    // Ctrl held with F pressed flips ScreenWindowed from 1 to 0 and recreates the window once.
    Frame({ KEY_CONTROL }, { KEY_F });
    EXPECT_EQ(g_preferences->GetInt("ScreenWindowed", -1), 0);
    EXPECT_EQ(m_windowManager->m_windowsCreated, 1);
    // The keys stay down over the next frames: no more toggles.
    for (int i = 0; i < 3; ++i) Frame({ KEY_CONTROL, KEY_F });
    EXPECT_EQ(g_preferences->GetInt("ScreenWindowed", -1), 0);
    EXPECT_EQ(m_windowManager->m_windowsCreated, 1);
    ReleaseAll();

    Frame({}, { KEY_F });
    EXPECT_EQ(m_windowManager->m_windowsCreated, 1) << "F alone is no toggle";

    // A toggle requested from code is carried out by the frames that follow: the preference flips
    // back to 1, a second window is made and the request flag clears.
    RequestFullscreenToggle();
    Frame();
    Frame();
    EXPECT_EQ(g_preferences->GetInt("ScreenWindowed", -1), 1);
    EXPECT_EQ(m_windowManager->m_windowsCreated, 2);
    EXPECT_FALSE(IsFullscreenToggleRequested());
}

TEST_F(InterfaceKeysTest, ScreenshotOnlyDuringAGameAndAnnouncedOnlyWhenSaved)
{
    // Connection state 3 is set so the first press is refused only for being outside a game.
    s_screenshots = 0;
    SetScreenshotSaver(&Screenshot);
    ClientToServer *client = m_app->m_clientToServer;
    client->m_connectionState = 3;

    Frame({}, { KEY_P });
    EXPECT_EQ(s_screenshots, 0) << "none in the lobby";

    // A world, a team id and a running game are set before the next press, which saves one
    // screenshot.
    m_app->m_world = new World();
    m_app->m_world->m_myTeamId = 2;
    m_app->m_gameRunning = true;
    ReleaseAll();
    Frame({}, { KEY_P });
    EXPECT_EQ(s_screenshots, 1);
    Frame({ KEY_P });
    EXPECT_EQ(s_screenshots, 1) << "one per press";
    // Flushing the sender shows the one letter the saved screenshot produced, a chat command.
    client->AdvanceSender();
    EXPECT_EQ(ClientCommands(), std::vector<std::string>{ NET_KORVEX_CHAT });

    // P typed into the chat is a letter of the message.
    OpenChatWindow()->m_typing = true;
    ReleaseAll();
    Frame({}, { KEY_P });
    EXPECT_EQ(s_screenshots, 1) << "none while typing";
    WyvRemoveWindow(CHAT_WINDOW_NAME);

    // A screenshot that could not be written is not announced.
    m_clientSent.clear();
    // A saver returning false means nothing was saved, and no letter goes out after the flush.
    SetScreenshotSaver([]() { return false; });
    ReleaseAll();
    Frame({}, { KEY_P });
    client->AdvanceSender();
    EXPECT_TRUE(m_clientSent.empty());
}

TEST_F(InterfaceKeysTest, ADisconnectedGameGivesWayToTheMenuAndSaysWhy)
{
    m_app->m_world = new World();
    m_app->m_gameRunning = true;
    m_app->m_clientToServer->m_connectionState = 3;
    WyvRegisterWindow(new InterfaceWindow("Comms Window"));

    Directory *letter = Letter(NET_KORVEX_DISCONNECT);
    // A disconnect letter with sequence id -1 and "sa" set to 4 is handed to ProcessServerLetters,
    // which reports it handled.
    letter->CreateData(NET_KORVEX_SEQID, -1);
    letter->CreateData("sa", 4);
    EXPECT_TRUE(ProcessServerLetters(letter));
    delete letter;

    // The game stops, the in-game Comms Window goes, and the main menu opens along with a
    // Disconnected window.
    EXPECT_FALSE(m_app->m_gameRunning);
    EXPECT_EQ(WyvGetWindow("Comms Window"), nullptr);
    EXPECT_EQ(CountWindows(MAIN_MENU_NAME), 1);
    EXPECT_EQ(CountWindows("Disconnected"), 1);
    EXPECT_NE(WyvGetWindow(MAIN_MENU_NAME)->GetButton("New Game"), nullptr) << "a menu for outside a game";
}

TEST(InterfaceCursor, BitmapFollowsTheCursorTypeAndTheCustomCursor)
{
    // A fresh Interface uses the arrow bitmap. A custom cursor applies only to WYV_CURSOR_NONE,
    // and null drops it again.
    Interface ui;
    EXPECT_STREQ(ui.MouseCursorBitmap(WYV_CURSOR_NONE), "gui/mouse.bmp");
    ui.SetMouseCursor("gui/pen.bmp");
    EXPECT_STREQ(ui.MouseCursorBitmap(WYV_CURSOR_NONE), "gui/pen.bmp");
    EXPECT_STREQ(ui.MouseCursorBitmap(WYV_CURSOR_BUTTON), "gui/mouse.bmp") << "buttons keep the arrow";
    EXPECT_STREQ(ui.MouseCursorBitmap(WYV_CURSOR_RESIZE_CORNER), "gui/resize_hv.bmp");
    ui.SetMouseCursor(nullptr);
    EXPECT_STREQ(ui.MouseCursorBitmap(WYV_CURSOR_NONE), "gui/mouse.bmp");
}

TEST(InterfaceTooltip, FlipsToStayOnTheScreen)
{
    float x = 0.0f, y = 0.0f;
    // Normally the tooltip sits 10 right of and 20 below the point, so (100,100) gives (110,120).
    // At (1000,750) a 50 x 30 tooltip would pass 1024 x 768, so it flips to the other side: 1000 -
    // 50 - 10 = 940 and 750 - 30 - 10 = 710.
    PlaceTooltip(100, 100, 50.0f, 30.0f, 1024.0f, 768.0f, &x, &y);
    EXPECT_EQ(x, 110.0f);
    EXPECT_EQ(y, 120.0f);
    PlaceTooltip(1000, 750, 50.0f, 30.0f, 1024.0f, 768.0f, &x, &y);
    EXPECT_EQ(x, 940.0f);
    EXPECT_EQ(y, 710.0f);
}

}  // namespace
