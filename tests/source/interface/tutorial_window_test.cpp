/*
 * Tests of the tutorial window and its level-select window on a headless App. The fixture writes a
 * nine-chapter script and a 100-character message, starts tutorial mission 1 and clears the
 * tutorial hooks. Each test then opens a window, moves between chapters and checks where the
 * window sits, how the message types out with its tick sound, which buttons act, and what the
 * highlight frame covers. Chapter changes take effect only on a tutorial Update, so tests call
 * Update after setting a next chapter or clicking. The reveal count function is also checked on
 * its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/app.h"
#include "app/tutorial.h"
#include "interface/tutorial_window.h"
#include "renderer/map_renderer.h"
#include "source/interface/interface_harness.h"
#include "world/world.h"
#include "world/world_object.h"
#include "wyvarn/wyvarn.h"

namespace {

// Chapter indices of the test script.
enum { TYPING, PLAIN, NEXT, RESTART, WINDOW, BUTTON, NO_BUTTON, NO_WINDOW, MISSION2 };

// The chapters are listed in the enum's order, so each enum value is its chapter's index; adding
// or moving a chapter here means changing the enum too.
const char *const SCRIPT =
    "CHAPTER Start\nMESSAGE tutorial_test_hundred\nEND\n"
    "CHAPTER Plain\nEND\n"
    "CHAPTER Nexting\nNEXTCLICKABLE\nEND\n"
    "CHAPTER Restarting\nRESTARTCLICKABLE\nEND\n"
    "CHAPTER Window\nWINDOWHIGHLIGHT Target\nEND\n"
    "CHAPTER Button\nWINDOWHIGHLIGHT Target\nBUTTONHIGHLIGHT Go\nEND\n"
    "CHAPTER NoButton\nWINDOWHIGHLIGHT Target\nBUTTONHIGHLIGHT Missing\nEND\n"
    "CHAPTER NoWindow\nWINDOWHIGHLIGHT Elsewhere\nEND\n"
    "CHAPTER Mission2Start\nEND\n";

// The interface of a headless App with a tutorial of the test script; its
// first message is a phrase of exactly 100 characters.
class TutorialWindowTest : public InterfaceHarness
{
protected:
    // The script and the language phrase are written before the language is loaded and the
    // tutorial started, so that both read the test's files.
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        WriteWholeFile(m_dir.File("data/tutorial.txt"), SCRIPT);
        const std::string english = m_dir.File("data/language/english.txt");
        // The phrase is appended, so the harness's other phrases stay; 100 repeated characters
        // give the typing test its 2-second reveal at 50 a second.
        WriteWholeFile(english, ReadWholeFile(english) + "tutorial_test_hundred " + std::string(100, 'h') + "\n");
        g_languageTable->LoadLanguage("english");
        m_app->StartTutorial(1);
        // The window alone: no mission code clears the world under it.
        SetTutorialHooks(nullptr);
        m_tutorial = m_app->GetTutorial();
    }

    TutorialWindow *OpenWindow()
    {
        // Registering the window and running one update leaves chapter 0 current before a test
        // moves on.
        TutorialWindow *window = new TutorialWindow();
        WyvRegisterWindow(window);
        m_tutorial->Update();   // the start chapter the window began with
        return window;
    }

    // The chapter becomes current at once, as a tutorial update makes it.
    void GoTo(int chapter)
    {
        // A delay of 0 lets the very next Update switch; the assert stops the test if the script
        // has no such chapter.
        m_tutorial->SetNextChapter(chapter, 0.0f);
        m_tutorial->Update();
        ASSERT_EQ(m_tutorial->GetCurrentChapter(), chapter);
    }

    int TextSounds() const
    {
        // Counts every recorded "Interface Text" event, the typing tick; tests compare counts
        // before and after, not totals.
        return (int)std::count(m_sound.m_events.begin(), m_sound.m_events.end(), "Interface Text");
    }

    Tutorial *m_tutorial = nullptr;
};

TEST_F(TutorialWindowTest, SitsHigherOnNarrowScreens)
{
    const struct
    {
        int w, h, top;
    } cases[] = { { 1024, 768, 498 }, { 1280, 800, 595 }, { 800, 600, 330 } };
    // Only the screen size set before construction places the window: its left edge and size stay
    // 5 and 450 by 200, and its top differs per screen, such as 498 on 1024 by 768.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.w);
        m_windowManager->m_screenW = c.w;
        m_windowManager->m_screenH = c.h;
        TutorialWindow window;
        EXPECT_EQ(window.m_x, 5);
        EXPECT_EQ(window.m_y, c.top);
        EXPECT_EQ(window.m_w, 450);
        EXPECT_EQ(window.m_h, 200);
    }
}

// Opening the window begins the tutorial; the App's frame carries the
// switch out, and the message types at 50 characters a second with a tick
// about every third character.
TEST_F(TutorialWindowTest, TypesTheMessageOutWithATick)
{
    m_interface->OpenGameWindows();
    TutorialWindow *window = static_cast<TutorialWindow *>(WyvGetWindow(TUTORIAL_WINDOW_NAME));
    ASSERT_NE(window, nullptr);
    const double start = FakeNow();
    m_app->Update();
    ASSERT_EQ(m_tutorial->GetCurrentChapter(), TYPING);
    ASSERT_EQ(strlen(m_tutorial->GetChapterMessage()), 100u);

    const int before = TextSounds();
    // Steps 0.02 s apart cover 0 to 1.98 s, all before the 2 s at which 100 characters at 50 a
    // second are done, so each step is still revealing.
    for (int step = 0; step < 100; ++step) {
        FakeNow() = start + step * 0.02;
        window->Render(true);
        ASSERT_TRUE(window->m_revealing) << step;
    }
    FakeNow() = start + 2.0;
    window->Render(true);
    EXPECT_FALSE(window->m_revealing);
    const int ticks = TextSounds() - before;
    // A tick about every third of 100 characters gives roughly 33; the range leaves room for
    // timing.
    EXPECT_GE(ticks, 25);
    EXPECT_LE(ticks, 36);

    // A complete message ticks no more.
    FakeNow() = start + 5.0;
    window->Render(true);
    EXPECT_EQ(TextSounds() - before, ticks);
}

TEST(TutorialRevealTest, CountsAndTheEmptyMessage)
{
    const struct
    {
        double seconds;
        int length;
        int revealed;
    } cases[] = {
        { 0.0, 100, 0 },     { 0.5, 100, 25 },   { 1.99, 100, 99 },  { 2.0, 100, TUTORIAL_REVEAL_ALL },
        { -3.0, 100, 0 },    { 0.0, 0, TUTORIAL_REVEAL_ALL },         { 1e9, 7, TUTORIAL_REVEAL_ALL },
        { NAN, 10, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        double progress = -1.0;
        EXPECT_EQ(TutorialRevealedCount(c.seconds, c.length, &progress), c.revealed);
        EXPECT_FALSE(std::isnan(progress));
        // Progress is never NaN and reaches 1 exactly when all is revealed.
        EXPECT_EQ(progress >= 1.0, c.revealed == TUTORIAL_REVEAL_ALL);
    }
}

TEST_F(TutorialWindowTest, RestartAndNextWorkOnlyWhenTheChapterAllowsThem)
{
    TutorialWindow *window = OpenWindow();

    // -1 means no chapter is pending: Plain lets neither button act.
    GoTo(PLAIN);
    ClickButton(window, "Restart");
    ClickButton(window, "Next");
    EXPECT_EQ(m_tutorial->GetNextChapter(), -1);

    GoTo(NEXT);
    ClickButton(window, "Restart");
    EXPECT_EQ(m_tutorial->GetNextChapter(), -1);
    ClickButton(window, "Next");
    EXPECT_EQ(m_tutorial->GetNextChapter(), NEXT + 1);
    m_tutorial->Update();

    ASSERT_EQ(m_tutorial->GetCurrentChapter(), RESTART);
    ClickButton(window, "Next");
    EXPECT_EQ(m_tutorial->GetNextChapter(), -1);
    ClickButton(window, "Restart");
    // Restart sends the tutorial back to chapter 0, the start chapter.
    EXPECT_EQ(m_tutorial->GetNextChapter(), TYPING);
}

TEST_F(TutorialWindowTest, FramesWhatTheChapterNames)
{
    TutorialWindow *window = OpenWindow();
    WyvWindow *target = new WyvWindow("Target");
    target->SetPosition(600, 100);
    target->SetSize(200, 150);
    WyvRegisterWindow(target);
    WyvButton *go = new WyvButton();
    go->SetProperties("Go", 20, 30, 80, 20);
    target->RegisterButton(go);

    const struct
    {
        int chapter;
        bool framed;
        float x, y, w, h;
    } cases[] = {
        { PLAIN, false, 0, 0, 0, 0 },
        { WINDOW, true, 600, 100, 200, 150 },
        { BUTTON, true, 620, 130, 80, 20 },
        { NO_BUTTON, true, 600, 100, 200, 150 },
        { NO_WINDOW, false, 0, 0, 0, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chapter);
        GoTo(c.chapter);
        float x = -1, y = -1, w = -1, h = -1;
        ASSERT_EQ(window->GetHighlightRect(x, y, w, h), c.framed);
        if (!c.framed) continue;
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

// A highlighted world object wins over the chapter's window: a 50 by 50
// square around it on the visible map.
TEST_F(TutorialWindowTest, FramesAHighlightedObject)
{
    LoadEarth();
    m_app->InitWorld();
    MapRenderer *map = new MapRenderer();
    m_app->m_mapRenderer = map;   // the App deletes it
    map->m_cameraLongitude = 10.0f;
    map->m_cameraLatitude = 20.0f;
    // With the camera on the silo's own position, the silo lands at the screen centre 512, 384, so
    // the 50-pixel square starts 25 pixels up and left.
    map->m_zoomFactor = 0.5f;     // 180 by 135 degrees on 1024 by 768
    WorldObject *silo = WorldObject::CreateObject(TypeSilo);
    silo->SetTeamId(0);
    silo->SetPosition(Fixed(10), Fixed(20));
    const int id = m_app->m_world->AddWorldObject(silo);

    TutorialWindow *window = OpenWindow();
    WyvWindow *target = new WyvWindow("Target");
    WyvRegisterWindow(target);
    GoTo(WINDOW);
    m_tutorial->SetHighlightedObject(id);
    float x, y, w, h;
    ASSERT_TRUE(window->GetHighlightRect(x, y, w, h));
    EXPECT_FLOAT_EQ(x, 512.0f - 25.0f);
    EXPECT_FLOAT_EQ(y, 384.0f - 25.0f);
    EXPECT_EQ(w, 50.0f);
    EXPECT_EQ(h, 50.0f);

    // An object that is gone leaves the chapter's own frame.
    m_tutorial->SetHighlightedObject(id + 1000);
    ASSERT_TRUE(window->GetHighlightRect(x, y, w, h));
    // The chapter's window frame begins at the target's left edge.
    EXPECT_EQ(x, (float)target->m_x);
}

TEST_F(TutorialWindowTest, LevelSelectRestartsTheChosenMission)
{
    TutorialChapterWindow *levels = new TutorialChapterWindow();
    WyvRegisterWindow(levels);
    EXPECT_STREQ(levels->m_name, "Level Select");
    // Seven buttons, "Level 1" to "Level 7", each captioned with its own name.
    for (int mission = 1; mission <= 7; ++mission) {
        char name[16];
        snprintf(name, sizeof(name), "Level %d", mission);
        ASSERT_NE(levels->GetButton(name), nullptr) << name;
    }
    EXPECT_EQ(levels->GetButton("Level 6")->m_y, 60);
    EXPECT_STREQ(levels->GetButton("Level 2")->m_caption, "Level 2");

    ClickButton(levels, "Level 2");
    // A click changes the mission at once; the chapter changes only with the next Update.
    EXPECT_EQ(m_tutorial->GetCurrentMission(), 2);
    m_tutorial->Update();
    EXPECT_EQ(m_tutorial->GetCurrentChapter(), MISSION2);
}

}  // namespace
