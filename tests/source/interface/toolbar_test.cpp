#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interface/components/interface_window.h"
#include "interface/interface.h"
#include "interface/toolbar.h"
#include "interface/whiteboard_panel.h"
#include "interface/world_status_window.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "source/network/net_harness.h"
#include "renderer/map_renderer.h"
#include "source/interface/game_window_fixture.h"
#include "world/chat_message.h"
#include "world/team.h"
#include "world/world_object.h"
#include "world_seams/client_seam.h"
#include "world/world.h"
#include "jorrel/key_ids.h"

namespace {

class ToolbarTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        StartGame();
        m_app->m_mapRenderer = new MapRenderer();
    }

    // The buttons' names and x positions, left to right.
    std::vector<std::pair<std::string, int>> Layout()
    {
        WyvRegisterWindow(new Toolbar());
        WyvWindow *toolbar = WyvGetWindow(TOOLBAR_NAME);
        std::vector<std::pair<std::string, int>> out;
        for (int i = toolbar->m_buttons.Size() - 1; i >= 0; --i) {
            WyvButton *button = toolbar->m_buttons.GetData(i);
            out.push_back({ button->m_name, button->m_x });
        }
        WyvRemoveWindow(TOOLBAR_NAME);
        return out;
    }
};

}  // namespace

// A player in a game with a remote player has eleven slots 57 pixels
// apart; a spectator keeps the first slot empty and has no alliances or
// white-board button.
TEST_F(ToolbarTest, SlotsForAPlayerAndASpectator)
{
    m_app->m_world->AddTeam(2, TypeRemotePlayer, 1);
    const std::vector<std::pair<std::string, int>> player = Layout();
    const std::vector<std::pair<std::string, int>> expected = {
        { "Placement", 12 }, { "Alliances", 69 }, { "Chat", 126 },      { "Scores", 183 },
        { "Radar", 240 },    { "Population", 297 }, { "Orders", 354 }, { "Territory", 411 },
        { "Nukes", 468 },    { "WhiteBoard", 525 }, { "Info", 582 },
    };
    EXPECT_EQ(player, expected);

    m_app->m_world->m_myTeamId = -1;
    SetClientSeam(m_app->m_clientToServer);
    m_app->m_world->AddSpectator(0);
    ASSERT_TRUE(m_app->m_world->AmISpectating());
    const std::vector<std::pair<std::string, int>> spectator = Layout();
    SetClientSeam(nullptr);
    const std::vector<std::pair<std::string, int>> expectedSpectator = {
        { "Chat", 69 },        { "Scores", 126 },    { "Radar", 183 }, { "Population", 240 },
        { "Orders", 297 },     { "Territory", 354 }, { "Nukes", 411 }, { "Info", 468 },
    };
    EXPECT_EQ(spectator, expectedSpectator);
}

// Resting on a layer shows it, leaving hides it; a click while resting
// keeps it; a second click removes it, and it stays off while the pointer
// remains on the button.
TEST_F(ToolbarTest, LayerPreviewKeepAndSuppress)
{
    bool layer = false;
    ToggleBoolButton button;
    button.m_value = &layer;
    const struct
    {
        const char *step;
        bool inside;
        bool click;
        bool shown;
    } steps[] = {
        { "rest", true, false, true },     { "leave", false, false, false }, { "rest again", true, false, true },
        { "click keeps", true, true, true }, { "leave kept", false, false, true },
        { "rest on kept", true, false, true }, { "click removes", true, true, false },
        { "still resting", true, false, false }, { "leave", false, false, false },
        { "back: preview", true, false, true },
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        if (s.click) button.MouseUp();
        button.Preview(s.inside);
        EXPECT_EQ(layer, s.shown);
    }
}

// The toolbar's 41-pixel buttons give a panel of 80 by 187 with its buttons
// at x 19 and y 5, 64 and 123.
TEST_F(ToolbarTest, WhiteBoardPanelLayout)
{
    WhiteBoardPanel *panel = new WhiteBoardPanel(41.0f, 1.2f * 41.0f);
    WyvRegisterWindow(panel);
    EXPECT_EQ(panel->m_w, 80);
    EXPECT_EQ(panel->m_h, 187);
    const char *names[] = { "whiteBoardPlanning", "whiteBoardEraseAll", "whiteBoardShowAll" };
    const int ys[] = { 5, 64, 123 };
    for (int i = 0; i < 3; ++i) {
        WyvButton *button = panel->GetButton(names[i]);
        ASSERT_NE(button, nullptr) << names[i];
        EXPECT_EQ(button->m_x, 19);
        EXPECT_EQ(button->m_y, ys[i]);
        EXPECT_EQ(button->m_w, 41);
    }
}

// Erase-all asks for the team's board to be cleared once; a spectator has
// no board and sends nothing.
TEST_F(ToolbarTest, EraseAllSendsOneClearForAPlayerOnly)
{
    // A server that knows white boards.
    snprintf(m_app->m_clientToServer->m_serverVersion, CLIENT_VERSION_SIZE, "%s", "1.6");
    SentSinceLastCall();
    const struct
    {
        int myTeam;
        int requests;
    } cases[] = { { 0, 1 }, { -1, 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.myTeam);
        m_app->m_world->m_myTeamId = c.myTeam;
        WyvRegisterWindow(new WhiteBoardPanel(41.0f, 49.2f));
        ClickButton(WyvGetWindow(WHITE_BOARD_PANEL_NAME), "whiteBoardEraseAll");
        m_app->m_clientToServer->AdvanceSender();
        int clears = 0;
        for (const std::string &bytes : m_clientSent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            if (!letter || Command(letter.get()) != NET_KORVEX_WHITEBOARD) continue;
            ++clears;
            ASSERT_TRUE(letter->HasData("dm", DIRECTORY_TYPE_CHAR));
            EXPECT_EQ(letter->GetDataChar("dm"), 3);
            EXPECT_EQ(letter->GetDataChar("db"), c.myTeam) << "the local team's board";
            EXPECT_EQ(IntOf(letter.get(), "dd"), -1) << "no point";
        }
        m_clientSent.clear();
        EXPECT_EQ(clears, c.requests);
        WyvRemoveWindow(WHITE_BOARD_PANEL_NAME);
    }
}

// A layer button is marked active only while its layer is kept, never while
// it only previews; the pointer counts as on the button up to and including
// its right and bottom edges.
TEST_F(ToolbarTest, LayerButtonIsMarkedActiveOnlyWhenKept)
{
    WyvRegisterWindow(new Toolbar());
    WyvWindow *toolbar = WyvGetWindow(TOOLBAR_NAME);
    ToggleBoolButton *radar = static_cast<ToggleBoolButton *>(toolbar->GetButton("Radar"));
    ASSERT_NE(radar, nullptr);
    const bool &layer = m_app->m_mapRenderer->m_showRadar;
    const int left = toolbar->m_x + radar->m_x;
    const int top = toolbar->m_y + radar->m_y;
    enum Pointer { CENTRE, CORNER, PAST_CORNER, AWAY };
    const struct
    {
        const char *step;
        Pointer pointer;
        bool click;
        bool shown;
        bool active;
    } steps[] = {
        { "rest", CENTRE, false, true, false },
        { "click keeps", CENTRE, true, true, true },
        { "leave a kept layer", AWAY, false, true, true },
        { "click removes", CENTRE, true, false, false },
        { "leave", AWAY, false, false, false },
        { "bottom-right corner previews", CORNER, false, true, false },
        { "one pixel further", PAST_CORNER, false, false, false },
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        switch (s.pointer) {
            case CENTRE: Mouse(left + radar->m_w / 2, top + radar->m_h / 2, false); break;
            case CORNER: Mouse(left + radar->m_w, top + radar->m_h, false); break;
            case PAST_CORNER: Mouse(left + radar->m_w + 1, top + radar->m_h + 1, false); break;
            case AWAY: Mouse(10, 10, false); break;
        }
        if (s.click) radar->MouseUp();
        radar->Render(left, top, false, false);
        EXPECT_EQ(layer, s.shown);
        EXPECT_EQ(radar->m_active, s.active);
    }
}

// Window buttons are marked while their window is open; the Placement button
// only until Korvex 3, and it is not there once nothing is left to place.
TEST_F(ToolbarTest, WindowButtonsAreMarkedWhileTheirWindowIsOpen)
{
    m_app->m_world->AddTeam(2, TypeRemotePlayer, 1);
    m_app->m_world->GetTeam(0)->m_unitsAvailable[TypeSilo] = 1;
    WyvRegisterWindow(new Toolbar());
    WyvWindow *toolbar = WyvGetWindow(TOOLBAR_NAME);
    const struct
    {
        const char *button;
        const char *window;
    } buttons[] = {
        { "Placement", "Side Panel" }, { "Alliances", "Alliances" }, { "Chat", "Comms Window" },
        { "Scores", "Scores" },        { "Info", "Info" },
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.button);
        ToolbarButton *button = static_cast<ToolbarButton *>(toolbar->GetButton(b.button));
        ASSERT_NE(button, nullptr);
        button->Render(0, 0, false, false);
        EXPECT_FALSE(button->m_active);
        WyvRegisterWindow(new InterfaceWindow(b.window));
        button->Render(0, 0, false, false);
        EXPECT_TRUE(button->m_active);
        WyvRemoveWindow(b.window);
        button->Render(0, 0, false, false);
        EXPECT_FALSE(button->m_active);
    }

    PlacementWindowButton *placement = static_cast<PlacementWindowButton *>(toolbar->GetButton("Placement"));
    WyvRegisterWindow(new InterfaceWindow("Side Panel"));
    m_app->m_world->m_theDate.AdvanceTime(Fixed(12 * 60));
    ASSERT_EQ(m_app->m_world->GetAlertLevel(), 3);
    placement->Render(0, 0, false, false);
    EXPECT_FALSE(placement->m_active) << "placement is over at Korvex 3";
    m_app->m_world->GetTeam(0)->m_unitsAvailable[TypeSilo] = 0;
    placement->Render(0, 0, false, false);
    EXPECT_TRUE(placement->m_disabled) << "nothing left to place";
}

// The pen cursor shows exactly while planning with the pen: planning on
// with the pen off keeps the default cursor; SPACE puts the pen away and
// the cursor with it; planning on again with the pen on shows the pen.
TEST_F(ToolbarTest, ThePenCursorShowsOnlyWhileThePenIsOn)
{
    Interface *ui = new Interface();
    m_app->m_interface = ui;   // the App deletes it
    MapRenderer *map = m_app->m_mapRenderer;
    // A server that knows white boards.
    snprintf(m_app->m_clientToServer->m_serverVersion, CLIENT_VERSION_SIZE, "%s", "1.6");
    WyvRegisterWindow(new Toolbar());
    WyvWindow *toolbar = WyvGetWindow(TOOLBAR_NAME);
    auto planning = [&] { ClickButton(toolbar, "WhiteBoard"); };
    auto pen = [&] {
        WyvWindow *panel = WyvGetWindow(WHITE_BOARD_PANEL_NAME);
        ASSERT_NE(panel, nullptr);
        ClickButton(panel, "whiteBoardPlanning");
    };
    auto space = [&] {
        g_keys[KEY_SPACE] = 1;
        map->UpdateWhiteBoard(0.0f, 0.0f);
        g_keys[KEY_SPACE] = 0;
    };
    const struct
    {
        const char *step;
        std::function<void()> act;
        bool drawing;
        const char *cursor;
    } steps[] = {
        { "planning on, pen off", planning, false, nullptr },
        { "pen on", pen, true, "gui/pen.bmp" },
        { "SPACE", space, false, nullptr },
        { "pen on again", pen, true, "gui/pen.bmp" },
        { "planning off", planning, true, nullptr },
        { "planning on with the pen on", planning, true, "gui/pen.bmp" },
        { "pen off", pen, false, nullptr },
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(map->IsWhiteBoardDrawing(), s.drawing);
        EXPECT_STREQ(ui->GetMouseCursor(), s.cursor);
        EXPECT_STREQ(ui->MouseCursorBitmap(WYV_CURSOR_NONE), s.cursor ? s.cursor : "gui/mouse.bmp");
    }
}

// The tutorial tells a new player where to look: its words must match where
// the toolbar (bottom right) and the world status (top centre) really are.
TEST_F(ToolbarTest, TutorialTextsPlaceTheToolbarAndTheWorldStatusWhereTheyAre)
{
    WyvRegisterWindow(new Toolbar());
    WyvWindow *toolbar = WyvGetWindow(TOOLBAR_NAME);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->m_y + toolbar->m_h, +SCREEN_H);
    const std::string units = g_languageTable->LookupPhrase(__FILE__, __LINE__, "tutorial_Mission2Start");
    EXPECT_NE(units.find("toolbar at the bottom of the screen"), std::string::npos) << units;
    EXPECT_EQ(units.find(" top"), std::string::npos) << units;

    WyvRegisterWindow(new WorldStatusWindow("WorldStatus"));
    WyvWindow *status = WyvGetWindow("WorldStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->m_y, 0);
    EXPECT_EQ(status->m_x + status->m_w / 2, +SCREEN_W / 2);
    const std::string speed = g_languageTable->LookupPhrase(__FILE__, __LINE__, "tutorial_M3GameSpeed");
    EXPECT_NE(speed.find("world status window at the top of the screen"), std::string::npos) << speed;
    EXPECT_EQ(speed.find("right"), std::string::npos) << speed;
}

// The chat button blinks for a line the player may see that came while the
// window was closed, also once the history keeps its most lines and its
// size no longer grows; a line for other eyes leaves it still.
TEST_F(ToolbarTest, TheChatButtonBlinksForNewLinesAlsoWithAFullHistory)
{
    World *world = m_app->m_world;
    world->AddTeam(2, TypeRemotePlayer, 1);
    for (int i = 0; i < CHAT_HISTORY_LINES; ++i) world->AddChatMessage(2, ChatChannelPublic, "old", i, false);
    WyvRegisterWindow(new Toolbar());
    ChatWindowButton *chat = static_cast<ChatWindowButton *>(WyvGetWindow(TOOLBAR_NAME)->GetButton("Chat"));
    ASSERT_NE(chat, nullptr);

    chat->Render(0, 0, false, false);
    EXPECT_EQ(chat->m_blinkTimer, 0.0f);
    world->AddChatMessage(2, 1, "private to team 1", CHAT_HISTORY_LINES, false);
    chat->Render(0, 0, false, false);
    EXPECT_EQ(chat->m_blinkTimer, 0.0f);
    world->AddChatMessage(2, ChatChannelPublic, "new", CHAT_HISTORY_LINES + 1, false);
    chat->Render(0, 0, false, false);
    EXPECT_GT(chat->m_blinkTimer, 0.0f);
}
