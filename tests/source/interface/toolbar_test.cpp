#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "interface/toolbar.h"
#include "interface/whiteboard_panel.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "source/network/net_harness.h"
#include "renderer/map_renderer.h"
#include "source/interface/game_window_fixture.h"
#include "world/team.h"
#include "world_seams/client_seam.h"
#include "world/world.h"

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
    ASSERT_FALSE(spectator.empty());
    EXPECT_EQ(spectator.front(), (std::pair<std::string, int>{ "Chat", 69 }));
    for (const auto &button : spectator) {
        EXPECT_NE(button.first, "Placement");
        EXPECT_NE(button.first, "Alliances");
        EXPECT_NE(button.first, "WhiteBoard");
    }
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
        }
        m_clientSent.clear();
        EXPECT_EQ(clears, c.requests);
        WyvRemoveWindow(WHITE_BOARD_PANEL_NAME);
    }
}
