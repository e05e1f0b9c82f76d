#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/toolbar.h"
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
