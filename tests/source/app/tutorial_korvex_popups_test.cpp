#include "app/tutorial_korvex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/tutorial.h"
#include "interface/info_window.h"
#include "interface/side_panel.h"
#include "interface/tutorial_popup.h"
#include "network/client_to_server.h"
#include "source/interface/interface_harness.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/tutorial_seam.h"
#include "wyvarn/wyvarn.h"

namespace {

// A running game of two teams with the interface and the shipped
// tutorial script.
class TutorialGameHarness : public InterfaceHarness
{
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        const std::string source = std::string(KORVEX_SOURCE_DIR) + "/data";
        WriteWholeFile(m_dir.File("data/tutorial.txt"), ReadWholeFile(source + "/tutorial.txt"));
        LoadEarth();
        m_app->InitWorld();
        m_app->m_world->AddTeam(0, TypeLocalPlayer, 0);
        m_app->m_world->AddTeam(1, TypeLocalPlayer, 0);
        m_app->StartGame();
    }
};

// A tutorial game with the interface: the chapter actions open their
// popups as windows.
class TutorialScenePopups : public TutorialGameHarness
{
protected:
    void SetUp() override
    {
        TutorialGameHarness::SetUp();
        InstallKorvexTutorialHooks();
        m_tutorial.reset(new Tutorial(3));
        m_tutorial->m_setupDone = true;
    }

    void TearDown() override
    {
        m_tutorial.reset();
        SetTutorialHooks(nullptr);
        InterfaceHarness::TearDown();
    }

    int CountNamed(const char *name)
    {
        int count = 0;
        LList<WyvWindow *> *windows = WyvGetWindows();
        for (int i = 0; i < windows->Size(); ++i) {
            if (strcmp(windows->GetData(i)->m_name, name) == 0) ++count;
        }
        return count;
    }

    std::unique_ptr<Tutorial> m_tutorial;
};

TEST_F(TutorialScenePopups, RestartingMissionThreeLeavesOneWindowPerPopupName)
{
    const TutorialScene *scene = GetTutorialScene(3);
    ASSERT_NE(scene, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_tutorial->SetCurrentMission(3);
        m_tutorial->RestartMission();
        m_tutorial->Update();
        ASSERT_TRUE(m_tutorial->IsCurrentChapter("Mission3Start"));
        Frame();
        for (int i = 0; i < scene->m_numPopups; ++i) {
            EXPECT_EQ(CountNamed(scene->m_popups[i].m_window), 1) << scene->m_popups[i].m_window;
        }
    }
}

// The tutorial the application runs, with its interface: chapters open
// their popups, the popups read this tutorial, and the unit panel is a real
// one.
class TutorialChapterWindows : public TutorialGameHarness
{
protected:
    void SetUp() override
    {
        TutorialGameHarness::SetUp();
        // As the program's start-up wires it: the game's windows ask the
        // application whether a tutorial runs.
        SetTutorialSeam(&m_app->m_tutorialSeam);
        m_app->StartTutorial(2);
        TheTutorial()->m_setupDone = true;
    }

    void TearDown() override
    {
        SetTutorialSeam(nullptr);
        SetTutorialHooks(nullptr);
        InterfaceHarness::TearDown();
    }

    Tutorial *TheTutorial() { return m_app->GetTutorial(); }
    Team *Player() { return m_app->m_world->GetTeam(1); }

    // Makes the chapter current at once, running its actions.
    void Enter(const char *chapter, int mission)
    {
        const int index = TheTutorial()->GetChapterIndex(chapter);
        ASSERT_NE(index, -1) << chapter;
        TheTutorial()->SetCurrentMission(mission);
        ASSERT_EQ(TheTutorial()->GetNextChapter(), -1) << "a switch is due already";
        TheTutorial()->SetNextChapter(index, 0.0f);
        TheTutorial()->Update();
        ASSERT_TRUE(TheTutorial()->IsCurrentChapter(chapter));
    }

    // The panel as the toolbar's Placement button opens it.
    void OpenUnitPanel()
    {
        if (!WyvGetWindow(SIDE_PANEL_NAME)) WyvRegisterWindow(new SidePanel());
    }

    // One frame of the window library's updates, then the drawing of the
    // popups and the unit panel (the game's other windows need styles).
    void Draw()
    {
        WyvUpdate();
        std::vector<std::string> names;
        LList<WyvWindow *> *windows = WyvGetWindows();
        for (int i = 0; i < windows->Size(); ++i) {
            WyvWindow *window = windows->GetData(i);
            if (dynamic_cast<TutorialPopup *>(window) || dynamic_cast<SidePanel *>(window)) {
                names.push_back(window->m_name);
            }
        }
        for (const std::string &name : names) {
            if (WyvWindow *window = WyvGetWindow(name.c_str())) window->Render(false);
        }
    }
};

TEST_F(TutorialChapterWindows, TheUnitPanelClosesWithTheFirstChapterAfterTheLastPlacement)
{
    struct Case
    {
        const char *start;     // the mission's start chapter
        int mission;
        int silos, radars;     // left to place when the next chapter begins
        const char *next;
        bool panelStays;
    };
    const Case cases[] = {
        // Mission 2: four silos placed, the air defence lesson follows.
        { "Mission2Start", 2, 0, 0, "M2AirDefence", false },
        { "Mission2Start", 2, 2, 0, "M2PlaceSilos", true },
        // Mission 3: the radar stations placed, the silos still to come.
        { "Mission3Start", 3, 4, 0, "M3SiloPlacement", true },
        { "Mission3Start", 3, 0, 0, "M3GameSpeed", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next);
        // Opened after the start chapter, whose check would otherwise move
        // on at once.
        if (WyvGetWindow(SIDE_PANEL_NAME)) WyvRemoveWindow(SIDE_PANEL_NAME);
        Enter(c.start, c.mission);
        OpenUnitPanel();
        Draw();
        Player()->m_unitsAvailable[TypeSilo] = c.silos;
        Player()->m_unitsAvailable[TypeRadarStation] = c.radars;
        // The panel itself stays open in the tutorial when it empties.
        Draw();
        ASSERT_NE(WyvGetWindow(SIDE_PANEL_NAME), nullptr);

        Enter(c.next, c.mission);
        Draw();
        EXPECT_EQ(WyvGetWindow(SIDE_PANEL_NAME) != nullptr, c.panelStays);
    }
}

TEST_F(TutorialChapterWindows, AFailedMissionShowsNoHintForItsNextStep)
{
    // Mission 3 with its three radar stations placed where they see too
    // little: the silos are next, the panel is open.
    Enter("Mission3Start", 3);
    OpenUnitPanel();
    Enter("M3RadarPlacement", 3);
    Player()->m_unitsAvailable[TypeRadarStation] = 0;
    TutorialPopup *selectSilo = dynamic_cast<TutorialPopup *>(WyvGetWindow("selectsilo"));
    ASSERT_NE(selectSilo, nullptr);
    Draw();
    ASSERT_TRUE(selectSilo->m_shownThisFrame) << "the silo is the next step";

    Enter("Mission3Failed1", 3);
    ASSERT_TRUE(TheTutorial()->IsRestartClickable());
    ASSERT_NE(WyvGetWindow(SIDE_PANEL_NAME), nullptr);
    LList<WyvWindow *> *windows = WyvGetWindows();
    for (int frame = 0; frame < 2; ++frame) {
        Draw();
        for (int i = 0; i < windows->Size(); ++i) {
            TutorialPopup *popup = dynamic_cast<TutorialPopup *>(windows->GetData(i));
            if (popup) {
                EXPECT_FALSE(popup->m_shownThisFrame) << popup->m_name;
            }
        }
    }
    EXPECT_LT(selectSilo->m_x, -500) << "parked off screen";
}

// Each mission begins in a cleared world, so a unit the player selected
// before (in the mission before, or in this one before a restart) is gone:
// the map's selection drops it and the unit panel does not describe it.
TEST_F(TutorialChapterWindows, NoMissionStartsWithThePreviousMissionsUnitInTheUnitPanel)
{
    WyvRegisterWindow(new InfoWindow());
    InfoWindow *info = static_cast<InfoWindow *>(WyvGetWindow(INFO_WINDOW_NAME));
    for (int mission = 1; mission <= 7; ++mission) {
        const TutorialScene *scene = GetTutorialScene(mission);
        ASSERT_NE(scene, nullptr);
        SCOPED_TRACE(scene->m_chapter);
        const int silo = TutorialPlaceUnit(m_app->m_world, 1, TypeSilo, TUTORIAL_NO_FLEET, 18.0f, 52.0f);
        ASSERT_NE(silo, -1);
        m_map.m_selectedId = silo;
        info->ChooseSubject();
        ASSERT_EQ(info->m_unitType, TypeSilo);

        Enter(scene->m_chapter, mission);
        EXPECT_EQ(m_map.m_selectedId, -1);
        info->ChooseSubject();
        EXPECT_EQ(info->m_unitType, -1);
        EXPECT_EQ(info->m_objectId, -1);
    }
}

} // namespace
