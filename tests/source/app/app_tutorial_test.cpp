#include <gtest/gtest.h>

#include "app/app.h"
#include "app/game.h"
#include "app/tutorial.h"
#include "source/app/app_fixture.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/tutorial_seam.h"

namespace {

// The App with its own tutorial seam installed, as start-up installs it,
// and a small script in the working folder's data.
class AppTutorial : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        WriteWholeFile(m_dir.File("data/tutorial.txt"),
                       "CHAPTER Start\nEND\nCHAPTER Mission3Start\nEND\nCHAPTER Mission7Start\nEND\n");
        SetTutorialSeam(&m_app->m_tutorialSeam);
    }
    void TearDown() override
    {
        SetTutorialSeam(nullptr);
        AppFixture::TearDown();
    }

    // The menus' path: a world for the game, then the tutorial through the
    // seam, then the tutorial window's Begin.
    Tutorial *StartMission(int mission)
    {
        m_app->InitWorld();
        GetTutorialSeam().StartTutorial(mission);
        Tutorial *tutorial = m_app->GetTutorial();
        if (tutorial) tutorial->Begin();
        return tutorial;
    }
};

TEST_F(AppTutorial, LeavingATutorialGameDeletesIt)
{
    EXPECT_FALSE(GetTutorialSeam().IsRunning());
    EXPECT_EQ(GetTutorialSeam().GetCurrentMission(), -1);

    Tutorial *tutorial = StartMission(3);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(GetTutorialSeam().IsRunning());
    EXPECT_TRUE(m_app->IsTutorialRunning());
    EXPECT_EQ(GetTutorialSeam().GetCurrentMission(), 3);

    // Starting another replaces it (the sanitizer build sees a leak else).
    GetTutorialSeam().StartTutorial(7);
    EXPECT_EQ(m_app->GetTutorial()->GetStartMission(), 7);

    m_app->ShutdownCurrentGame();
    EXPECT_EQ(m_app->GetTutorial(), nullptr);
    EXPECT_FALSE(GetTutorialSeam().IsRunning());
    EXPECT_EQ(GetTutorialSeam().GetCurrentMission(), -1);
}

// The rules ask the seam: the placement phase outlives alert level 3 in
// the early missions and ends there in the last one.
TEST_F(AppTutorial, PlacementEndsAtLevelThreeOnlyInMissionSeven)
{
    LoadEarth();
    const struct
    {
        int mission;
        bool ends;
    } cases[] = { { 3, false }, { 7, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mission);
        delete m_app->m_game;
        m_app->m_game = new Game();
        ASSERT_NE(StartMission(c.mission), nullptr);
        World *world = m_app->m_world;
        world->AddTeam(1, TypeLocalPlayer, 0);
        Team *team = world->GetTeam(1);
        ASSERT_NE(team, nullptr);
        team->m_unitCredits = 40;

        world->m_theDate.m_seconds = Fixed(12 * 60);
        m_app->m_game->Update();
        EXPECT_EQ(team->m_unitCredits, c.ends ? 0 : 40);
    }
}

}  // namespace
