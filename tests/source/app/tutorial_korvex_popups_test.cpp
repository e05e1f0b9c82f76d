#include "app/tutorial_korvex.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/tutorial.h"
#include "network/client_to_server.h"
#include "source/interface/interface_harness.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

namespace {

// A tutorial game with the interface: the chapter actions open their
// popups as windows.
class TutorialScenePopups : public InterfaceHarness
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

} // namespace
