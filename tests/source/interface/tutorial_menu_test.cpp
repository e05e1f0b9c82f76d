#include <gtest/gtest.h>

#include <vector>

#include "interface/tutorial_menu.h"
#include "misc/preferences.h"
#include "source/interface/attract_game.h"
#include "world_seams/tutorial_seam.h"

namespace {

// The chapters the menus asked the tutorial to start.
class StartedChapters : public TutorialSeam
{
public:
    void StartTutorial(int chapter) override { m_chapters.push_back(chapter); }
    std::vector<int> m_chapters;
};

class TutorialMenuTest : public AttractGame<RecordedGame>
{
protected:
    void SetUp() override
    {
        AttractGame<RecordedGame>::SetUp();
        SetTutorialSeam(&m_tutorial);
    }
    void TearDown() override
    {
        SetTutorialSeam(nullptr);
        AttractGame<RecordedGame>::TearDown();
    }

    void ClickTutorial(int completed)
    {
        g_preferences->SetInt("TutorialCompleted", completed);
        Click(m_interface->OpenMainMenuWindow(), "Tutorial");
    }

    // The client as it is when its port could not be bound.
    void CloseListener()
    {
        delete m_app->m_clientToServer;
        m_app->m_clientToServer = new ClientToServer();
        SetClientSeam(m_app->m_clientToServer);
    }

    StartedChapters m_tutorial;
};

// No chapter completed: the first one starts at once, on a server of this
// machine, behind a dialog that cannot be closed.
TEST_F(TutorialMenuTest, ANewPlayerStartsTheFirstChapterAtOnce)
{
    for (int completed : { -1, 0 }) {
        SCOPED_TRACE(completed);
        m_tutorial.m_chapters.clear();
        ClickTutorial(completed);
        ASSERT_NE(m_app->m_server, nullptr);
        EXPECT_EQ(m_tutorial.m_chapters, std::vector<int>{ 1 });
        EXPECT_NE(m_app->m_world, nullptr);
        WyvWindow *dialog = WyvGetWindow(PREPARING_GAME_NAME);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetButton("Close"), nullptr);
        EXPECT_EQ(WyvGetWindow(MAIN_MENU_NAME), nullptr);
        EXPECT_EQ(WyvGetWindow(TUTORIAL_MENU_NAME), nullptr);
        m_app->ShutdownCurrentGame();
        WyvRemoveAllWindows();
    }
}

// After a chapter, the list opens in place of the menu; a locked chapter
// ignores the click and an open one starts.
TEST_F(TutorialMenuTest, TheListStartsOnlyOpenChapters)
{
    ClickTutorial(1);
    EXPECT_EQ(m_app->m_server, nullptr);
    EXPECT_EQ(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    WyvWindow *list = WyvGetWindow(TUTORIAL_MENU_NAME);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_w, TUTORIAL_MENU_WIDTH);
    EXPECT_EQ(list->m_h, TUTORIAL_MENU_HEIGHT);

    Click(list, "Tutorial 3");
    EXPECT_EQ(m_app->m_server, nullptr) << "chapter 3 is locked";
    EXPECT_TRUE(m_tutorial.m_chapters.empty());

    Click(list, "Tutorial 2");
    ASSERT_NE(m_app->m_server, nullptr);
    EXPECT_EQ(m_tutorial.m_chapters, std::vector<int>{ 2 });
    EXPECT_NE(WyvGetWindow(PREPARING_GAME_NAME), nullptr);
    EXPECT_EQ(WyvGetWindow(TUTORIAL_MENU_NAME), nullptr);
}

// Without the client's listener neither path starts a server: the first
// chapter's direct start says so as the list's chapters do.
TEST_F(TutorialMenuTest, WithoutTheListenerBothPathsShowTheNetworkError)
{
    CloseListener();
    ClickTutorial(0);
    EXPECT_EQ(m_app->m_server, nullptr);
    EXPECT_NE(WyvGetWindow("NETWORK ERROR"), nullptr);
    WyvRemoveAllWindows();

    ClickTutorial(1);
    WyvWindow *list = WyvGetWindow(TUTORIAL_MENU_NAME);
    ASSERT_NE(list, nullptr);
    Click(list, "Tutorial 1");
    EXPECT_EQ(m_app->m_server, nullptr);
    EXPECT_NE(WyvGetWindow("NETWORK ERROR"), nullptr);
    EXPECT_TRUE(m_tutorial.m_chapters.empty());
}

// Open chapters are drawn whole, locked ones dim, and the next one to play
// blinks once a second.
TEST(TutorialChapters, LockedChaptersAreDimAndTheNextOneBlinks)
{
    struct Case
    {
        int chapter;
        int completed;
        double now;
        int alpha;
    };
    const Case cases[] = {
        { 1, 1, 10.2, 255 },
        { 2, 1, 10.2, 55 },    // the dark half of the second
        { 2, 1, 10.7, 255 },
        { 3, 1, 10.2, 50 },
        { 7, 1, 10.7, 50 },
        { 7, 6, 10.7, 255 },
        { 7, 7, 10.2, 255 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TutorialModeButton::ChapterAlpha(c.chapter, c.completed, c.now), c.alpha)
            << c.chapter << " after " << c.completed << " at " << c.now;
    }
}

}  // namespace
