/*
 * Tests tutorial popups: which popup kinds are due in which game situations, how a popup waits,
 * how it places itself and points at a target, and when it closes. Popups read a PopupContext from
 * a source function. The fixture points that source at a file-level context that each test writes,
 * except the last test, which reads the running tutorial. FreshGame rebuilds a two-team world and
 * resets that context. Place, AimAt and Frame let the tests set up objects and launch orders and
 * then run the window library's update and draw. One table test opens each kind through
 * OpenTutorialPopup and compares IsDue with the expected value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/tutorial.h"
#include "interface/tutorial_popup.h"
#include "korvex.h"
#include "renderer/map_renderer.h"
#include "source/interface/game_window_fixture.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "wyvarn/wyvarn.h"

namespace {

// The context the popups see; each test writes it.
PopupContext s_context;
// Returns a copy, so popups see whatever the test has written into s_context at the time of the
// call.
PopupContext TestContext()
{
    return s_context;
}

// A tutorial game: the computer's team 0 and the player's team 1, both
// played from this machine, the player's the local team.
class TutorialPopupTest : public GameWindowTest
{
protected:
    // The map renderer and the running flag are set before any popup is opened, because arrows and
    // highlights are worked out through the map.
    void SetUp() override
    {
        GameWindowTest::SetUp();
        LoadEarth();
        m_app->m_mapRenderer = new MapRenderer();
        m_app->m_gameRunning = true;
        SetPopupContextSource(&TestContext);
        FreshGame();
    }

    // A new world of the two teams, no windows, a context of mission 3.
    void FreshGame()
    {
        // Windows from the previous case are removed first, so one case's popups never remain in
        // the next.
        WyvRemoveAllWindows();
        m_app->InitWorld();
        World *world = m_app->m_world;
        // Both teams are played from this machine. The world's own team id, set below, is what
        // marks team 1 as the player's.
        world->AddTeam(0, TypeLocalPlayer, 0);
        world->AddTeam(1, TypeLocalPlayer, 0);
        world->m_myTeamId = 1;
        // The whole context is reset, so selections, chapters and panel flags never carry over
        // between cases.
        s_context = PopupContext();
        s_context.m_world = world;
        s_context.m_mission = 3;
    }

    void TearDown() override
    {
        // The window library shuts down while the popups' context source is still set, and only
        // then is the source cleared.
        WyvShutdown();
        SetPopupContextSource(nullptr);
        GameWindowTest::TearDown();
    }

public:
    World *GetWorld() { return m_app->m_world; }
    Team *Player() { return GetWorld()->GetTeam(1); }

    int Place(int teamId, int type, float longitude, float latitude)
    {
        // The object is created by type id. It gets its team before it is added to the world, and
        // its position after.
        WorldObject *object = WorldObject::CreateObject(type);
        object->SetTeamId(teamId);
        // The returned id is what the tests store in context object slots and in fleet member
        // lists.
        const int id = GetWorld()->AddWorldObject(object);
        object->SetPosition(Fixed(longitude), Fixed(latitude));
        return id;
    }

    // A launch queued at the object by the player's silo.
    void AimAt(int siloId, int targetId)
    {
        // The order copies the target's coordinates at this moment. A target that moves later is
        // not followed.
        WorldObject *target = GetWorld()->GetWorldObject(targetId);
        ActionOrder *order = new ActionOrder();
        order->m_longitude = target->m_longitude;
        order->m_latitude = target->m_latitude;
        GetWorld()->GetWorldObject(siloId)->m_actionQueue.PutData(order);
    }

protected:
    // One frame of the window library: every window's update, then its
    // drawing, as the main loop runs them.
    void Frame()
    {
        // Update comes before render, so a popup that leaves during its update is never drawn in
        // that frame.
        WyvUpdate();
        WyvRender();
    }
};

// --- the show rules ------------------------------------------------------------------------

struct RuleCase
{
    // Shown by SCOPED_TRACE, so a failing case names itself.
    const char *name;
    // Picks the popup kind when the popup is created.
    const char *className;
    // Passed as the last argument of the Object request. Some cases give it a unit type, some a
    // fleet index, and some -1 or 0.
    int extra;
    // Sets up the world and the context; returns the popup's target object
    // (or -1).
    std::function<int(TutorialPopupTest &, PopupContext &)> scene;
    // The value IsDue must return after the scene is built.
    bool due;
};

using TutorialPopupRules = TutorialPopupTest;

TEST_F(TutorialPopupRules, EachKindShowsOnlyWhileItsStepIsDue)
{
    // For kinds that need no target: the scene changes nothing and returns -1.
    auto toPlace = [](TutorialPopupTest &, PopupContext &) { return -1; };
    // The player's silo in its launch state, two enemy radar stations.
    auto mission1 = [](TutorialPopupTest &t, PopupContext &c, bool select, bool aimBoth) {
        const int silo = t.Place(1, TypeSilo, 18, 52);
        // State 0 is the silo's launch state, which the mission 1 silo rules look for.
        t.GetWorld()->GetWorldObject(silo)->m_currentState = 0;   // launch
        const int radar1 = t.Place(0, TypeRadarStation, 42, 54);
        const int radar2 = t.Place(0, TypeRadarStation, 41, 45);
        // Object slots 0 to 2 hold the silo and both radars, in that order. The mission 1 popups
        // read them from the context.
        c.m_objectIds[0] = silo;
        c.m_objectIds[1] = radar1;
        c.m_objectIds[2] = radar2;
        // select makes the silo the current selection. aimBoth queues a launch at each radar.
        if (select) c.m_selectedId = silo;
        if (aimBoth) {
            t.AimAt(silo, radar1);
            t.AimAt(silo, radar2);
        }
        return silo;
    };

    // Cases come in pairs where possible: a scene where the step is due, then one change that
    // makes it not due.
    const RuleCase cases[] = {
        { "unit panel while silos wait and the panel is shut", "UnitPanelPopup", -1,
          [](TutorialPopupTest &t, PopupContext &) { t.Player()->m_unitsAvailable[TypeSilo] = 4; return -1; },
          true },
        { "unit panel hides once the panel is open", "UnitPanelPopup", -1,
          [](TutorialPopupTest &t, PopupContext &c) {
              // Four silos waiting to be placed while the side panel is shut: the unit panel popup
              // is due.
              t.Player()->m_unitsAvailable[TypeSilo] = 4;
              c.m_sidePanelOpen = true;
              return -1;
          },
          false },
        { "unit panel with nothing to place", "UnitPanelPopup", -1, toPlace, false },
        { "select silo: panel open, no placement icon", "SelectSiloPopup", -1,
          [](TutorialPopupTest &t, PopupContext &c) {
              t.Player()->m_unitsAvailable[TypeSilo] = 1;
              c.m_sidePanelOpen = true;
              return -1;
          },
          true },
        { "mission 3 silos wait until the radars are placed", "Mission3SelectSilosPopup", -1,
          [](TutorialPopupTest &t, PopupContext &c) {
              t.Player()->m_unitsAvailable[TypeSilo] = 4;
              t.Player()->m_unitsAvailable[TypeRadarStation] = 1;
              c.m_sidePanelOpen = true;
              return -1;
          },
          false },
        { "add battleship in fleet mode", "AddShipToFleetPopup", TypeBattleShip,
          [](TutorialPopupTest &t, PopupContext &c) {
              t.Player()->m_unitsAvailable[TypeBattleShip] = 6;
              c.m_sidePanelOpen = true;
              // Mode 1 is the fleet mode. The battleship popup is due only there, and not while
              // the panel places structures.
              c.m_sidePanelMode = 1;
              return -1;
          },
          true },
        { "add battleship while the panel places structures", "AddShipToFleetPopup", TypeBattleShip,
          [](TutorialPopupTest &t, PopupContext &c) {
              t.Player()->m_unitsAvailable[TypeBattleShip] = 6;
              c.m_sidePanelOpen = true;
              return -1;
          },
          false },
        { "add sub in its own chapter", "AddSubToFleetPopup", 0,
          [](TutorialPopupTest &t, PopupContext &c) {
              t.Player()->m_unitsAvailable[TypeSub] = 6;
              c.m_sidePanelOpen = true;
              c.m_sidePanelMode = 1;
              // The chapter must be the sub-placing one, even with fleet mode open and subs
              // available.
              c.SetChapter("mission6placesubs");
              return -1;
          },
          true },
        { "add sub in any other chapter, fleet mode open", "AddSubToFleetPopup", 0,
          [](TutorialPopupTest &t, PopupContext &c) {
              t.Player()->m_unitsAvailable[TypeSub] = 6;
              c.m_sidePanelOpen = true;
              c.m_sidePanelMode = 1;
              c.SetChapter("M6SubInfo");
              return -1;
          },
          false },
        { "mission 6 unit panel not in the start chapter", "Mission6UnitPanelPopup", -1,
          [](TutorialPopupTest &t, PopupContext &c) {
              t.Player()->m_unitsAvailable[TypeCarrier] = 6;
              // In the chapter named "Mission6Start" this popup is not due, even with carriers
              // available.
              c.SetChapter("Mission6Start");
              return -1;
          },
          false },
        { "click next only in a next-clickable chapter", "ClickNextPopup", -1,
          [](TutorialPopupTest &, PopupContext &c) { c.m_nextClickable = true; return -1; }, true },
        { "silo select: the silo ready, unselected, radars untouched", "Mission1SiloSelectPopup", -1,
          [&](TutorialPopupTest &t, PopupContext &c) { return mission1(t, c, false, false); },
          true },
        { "silo select once both radars have a launch aimed at them", "Mission1SiloSelectPopup", -1,
          [&](TutorialPopupTest &t, PopupContext &c) { return mission1(t, c, false, true); },
          false },
        { "radar target: silo selected, nothing aimed at the radar", "Mission1RadarTarget", -1,
          [&](TutorialPopupTest &t, PopupContext &c) {
              mission1(t, c, true, false);
              // The first radar's id is passed as the popup's target, so this kind checks launches
              // aimed at that object.
              return c.m_objectIds[1];
          },
          true },
        { "radar target once a launch is queued at it", "Mission1RadarTarget", -1,
          [&](TutorialPopupTest &t, PopupContext &c) {
              mission1(t, c, true, true);
              return c.m_objectIds[1];
          },
          false },
        { "deselect once every standing radar is aimed at", "Mission1Deselect", -1,
          [&](TutorialPopupTest &t, PopupContext &c) { return mission1(t, c, true, true); },
          true },
        { "nuke the enemy silo: chapter names ignore case", "NukeEnemySiloPopup", -1,
          [](TutorialPopupTest &t, PopupContext &c) {
              const int silo = t.Place(0, TypeSilo, 42, 54);
              c.m_selectedId = t.Place(1, TypeSilo, 12, 50);
              // The chapter is given in mixed case, and the popup's match is expected to ignore
              // case.
              c.SetChapter("M3DestroyEnemy");
              return silo;
          },
          true },
        { "nuke the enemy silo with nothing selected", "NukeEnemySiloPopup", -1,
          [](TutorialPopupTest &t, PopupContext &c) {
              // No object is selected here, which alone keeps this popup from being due.
              c.SetChapter("m3silostaketime");
              return t.Place(0, TypeSilo, 42, 54);
          },
          false },
        { "enemy fleet 1 has no ships", "DestroyEnemyFleetPopup", 1,
          [](TutorialPopupTest &t, PopupContext &c) {
              Team *enemy = t.GetWorld()->GetTeam(0);
              enemy->CreateFleet();
              enemy->CreateFleet();
              // Only fleet 0 gets a ship. Fleet 1, named by extra = 1, stays empty, so there is
              // nothing to destroy.
              enemy->GetFleet(0)->m_fleetMembers.PutData(t.Place(0, TypeBattleShip, -28, 5));
              c.SetChapter("M5DestroyEnemy");
              return -1;
          },
          false },
        { "mission 7 radar placement before three are near", "Mission7PlacementPopup", TypeRadarStation,
          [](TutorialPopupTest &t, PopupContext &c) {
              // Two of the player's radars placed: fewer than three, so the placement popup stays
              // due.
              t.Place(1, TypeRadarStation, -120, 45);
              t.Place(1, TypeRadarStation, -100, 45);
              c.m_placementOpen = true;
              c.m_placementUnitType = TypeRadarStation;
              return -1;
          },
          true },
        { "mission 7 radar placement with three placed", "Mission7PlacementPopup", TypeRadarStation,
          [](TutorialPopupTest &t, PopupContext &c) {
              for (int i = 0; i < 3; ++i) t.Place(1, TypeRadarStation, -120.0f + 10 * i, 45);
              c.m_placementOpen = true;
              c.m_placementUnitType = TypeRadarStation;
              return -1;
          },
          false },
        { "mission 7 radar popup while silos are being placed", "Mission7PlacementPopup", TypeRadarStation,
          [](TutorialPopupTest &, PopupContext &c) {
              c.m_placementOpen = true;
              // Placement is open for silos, so a popup for radar placement is not due.
              c.m_placementUnitType = TypeSilo;
              return -1;
          },
          false },
    };

    for (const RuleCase &rule : cases) {
        SCOPED_TRACE(rule.name);
        // Each case gets a new world and context before its scene runs.
        FreshGame();
        // A reference to s_context, so the scene's writes are what the popup reads.
        PopupContext &context = s_context;
        const int target = rule.scene(*this, context);
        TutorialPopupRequest request =
            TutorialPopupRequest::Object("popup", rule.className, "tutorial_popup", target, 0, 200, 50, rule.extra);
        ASSERT_TRUE(OpenTutorialPopup(request));
        // The cast relies on OpenTutorialPopup having registered a TutorialPopup under this name.
        TutorialPopup *popup = static_cast<TutorialPopup *>(WyvGetWindow("popup"));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->IsDue(context), rule.due);
    }
}

TEST_F(TutorialPopupRules, KindsThatChooseTheirTargetTakeTheLastFittingUnit)
{
    // No bases are waiting to be placed, so the choice comes down to the bases already on the map.
    Player()->m_unitsAvailable[TypeAirBase] = 0;
    const int first = Place(1, TypeAirBase, 20, 50);
    const int last = Place(1, TypeAirBase, 25, 48);
    // A base on team 0 is never chosen, even though it comes last in the world.
    Place(0, TypeAirBase, 45, 48);   // the enemy's never counts
    s_context.SetChapter("M4LaunchFighters");
    ASSERT_TRUE(OpenTutorialPopup(TutorialPopupRequest::Object("clickairbase", "ClickOnAirbasePopup",
                                                            "tutorial_clickairbase_popup", -1, 270, 200, 50)));
    TutorialPopup *popup = static_cast<TutorialPopup *>(WyvGetWindow("clickairbase"));
    ASSERT_TRUE(popup->IsDue(s_context));
    // Of the two fitting bases, the one added last becomes the target.
    EXPECT_EQ(popup->m_targetObjectId, last);

    // With its fighters all ordered out the last base no longer fits.
    WorldObject *base = GetWorld()->GetWorldObject(last);
    // The number of times state 0 is permitted. Queuing that many orders uses up every launch the
    // base has.
    const int fighters = base->m_states.GetData(0)->m_numTimesPermitted;
    ASSERT_GT(fighters, 0);
    for (int i = 0; i < fighters; ++i) base->m_actionQueue.PutData(new ActionOrder());
    // IsDue chooses again on each call, so the target moves back to the first base.
    ASSERT_TRUE(popup->IsDue(s_context));
    EXPECT_EQ(popup->m_targetObjectId, first);

    // Once a base is selected the step is the scouting one.
    s_context.m_selectedId = first;
    // With a base selected the step is no longer due, even though a fitting base remains.
    EXPECT_FALSE(popup->IsDue(s_context));
}

TEST_F(TutorialPopupRules, EveryKindTheChaptersNameExists)
{
    // Each name here must be accepted by CreateTutorialPopup. The names are used exactly as given.
    const char *kinds[] = {
        "ClickNextPopup", "Mission1SiloPopup", "Mission1SiloSelectPopup", "Mission1Deselect",
        "Mission1RadarTarget", "UnitPanelPopup", "SelectSiloPopup", "PlaceSilosPopup", "SelectRadarPopup",
        "PlaceRadarPopup", "Mission3SelectSilosPopup", "Mission3PlaceSilosPopup", "AccelTimePopup",
        "SilosIntoNukeModePopup", "NukeEnemySiloPopup", "NukeEnemyAirBasePopup", "NukeEnemyCitiesPopup",
        "SelectAirBasePopup", "PlaceAirBasePopup", "ClickOnAirbasePopup", "ScoutFightersHerePopup",
        "ToggleRadarPopup", "SwitchToBomberModePopup", "ClickOnAirbaseBomberPopup", "NukeEnemyBuildingPopup",
        "SelectFleetPopup", "AddShipToFleetPopup", "DeployFleetPopup", "SelectDeployedFleetPopup",
        "MoveFleetSouthPopup", "DestroyEnemyFleetPopup", "ToggleOrdersPopup", "ShowTerritoryPopup",
        "Mission6UnitPanelPopup", "DeployCarriersPopup", "AddSubToFleetPopup", "DeploySubsPopup",
        "SelectSubsPopup", "MoveSubsToChinaPopup", "SwitchToDepthChargeModePopup", "DestroyEnemySubsPopup",
        "SwitchSubsToNukeModePopup", "SubNukeEnemySiloPopup", "Mission7PlacementPopup",
        "PlaceFleetsInPacificPopup", "Misssion7FleetsToChinaPopup", "Mission7ScoutChinaPopup",
        "Mission7EnemySubsPopup",
    };
    for (const char *kind : kinds) {
        // CreateTutorialPopup returns an unowned popup, which unique_ptr deletes at the end of
        // each loop pass.
        std::unique_ptr<TutorialPopup> popup(CreateTutorialPopup(kind));
        EXPECT_NE(popup, nullptr) << kind;
    }
    // An unknown kind gives null, and opening it fails without registering a window.
    EXPECT_EQ(CreateTutorialPopup("NoSuchPopup"), nullptr);
    EXPECT_FALSE(OpenTutorialPopup(TutorialPopupRequest::Position("x", "NoSuchPopup", "t", 0, 0, 0, 100, 50)));
    EXPECT_EQ(WyvGetWindow("x"), nullptr);
}

// --- waiting, placing, pointing ------------------------------------------------------------

TEST_F(TutorialPopupTest, WaitsOneAndAHalfSecondsAfterTheMessageIsTypedOut)
{
    TutorialPopup popup;
    PopupContext context = s_context;
    context.m_tutorialWindowOpen = true;
    context.m_tutorialRevealing = true;
    // While the message is still typing out, the wait never ends: 30 steps of 0.1 s, well past 1.5
    // s, all return false.
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(popup.StepWait(context, 0.1f));

    context.m_tutorialRevealing = false;
    float waited = 0.0f;
    // The 3 s assert stops the loop if StepWait never becomes ready.
    while (!popup.StepWait(context, 0.1f)) {
        waited += 0.1f;
        ASSERT_LT(waited, 3.0f);
    }
    // Ready on the frame that reaches 1.5 s, counted from the last typing
    // frame's own step.
    EXPECT_NEAR(waited + 0.2f, 1.5f, 0.05f);

    // A new message starts the wait again.
    context.m_tutorialRevealing = true;
    // Typing resumes and resets the wait, so one quiet frame after it is not enough.
    EXPECT_FALSE(popup.StepWait(context, 0.1f));
    context.m_tutorialRevealing = false;
    EXPECT_FALSE(popup.StepWait(context, 0.1f));

    // Without a tutorial window only the 1.5 s count.
    TutorialPopup alone;
    context.m_tutorialWindowOpen = false;
    context.m_tutorialRevealing = true;
    // Without a tutorial window the typing flag has no effect: 1.0 s is not enough, and 1.5 s in
    // total is ready.
    EXPECT_FALSE(alone.StepWait(context, 1.0f));
    EXPECT_TRUE(alone.StepWait(context, 0.5f));
}

TEST_F(TutorialPopupTest, KeepsTheOffsetThePlayerDraggedItToAsTheTargetMoves)
{
    ASSERT_TRUE(OpenTutorialPopup(TutorialPopupRequest::Position("drag", "ShowTerritoryPopup", "t", 0, 0, 90, 100, 50)));
    TutorialPopup *popup = static_cast<TutorialPopup *>(WyvGetWindow("drag"));
    // A 200x40 box, so it is centred with 100 and 20 as its half width and half height.
    popup->SetSize(200, 40);

    // Parked: it jumps to its place, 100 px right of the target.
    popup->Place(400, 300, 0.05f);
    // Target x plus the 100 px offset, minus half the box's width.
    EXPECT_EQ(popup->m_x, 400 + 100 - 100);
    EXPECT_EQ(popup->m_y, 300 - 20);

    // The player drags it 60 px left and 80 px down.
    Mouse(popup->m_x + 20, popup->m_y + 10, false);
    Mouse(popup->m_x + 20, popup->m_y + 10, true);
    Mouse(popup->m_x + 20 - 60, popup->m_y + 10 + 80, true);
    popup->Place(400, 300, 0.05f);
    // The drag moved the box 60 px left and 80 px down: 400 - 60 = 340 and 280 + 80 = 360.
    EXPECT_EQ(popup->m_x, 340);
    EXPECT_EQ(popup->m_y, 360);
    Mouse(popup->m_x + 20, popup->m_y + 10, false);

    // The target moves; the box follows with the dragged offset kept.
    for (int i = 0; i < 20; ++i) popup->Place(450, 250, 0.05f);
    // After 20 steps of 0.05 s the box has settled at its goal: 450 - 60 = 390 and 230 + 80 = 310.
    EXPECT_EQ(popup->m_x, 450 + 100 - 100 - 60);
    EXPECT_EQ(popup->m_y, 250 - 20 + 80);

    // A slow frame lands on the goal instead of overshooting it.
    popup->Place(600, 250, 0.25f);
    // With a large step the box reaches the goal exactly instead of overshooting it: 600 - 60 =
    // 540.
    EXPECT_EQ(popup->m_x, 600 + 100 - 100 - 60);

    // The screen's edges hold it 10 px in.
    for (int i = 0; i < 5; ++i) popup->Place(1000, 20, 0.05f);
    // Only x is held in, at 10 px from the right edge. The y goal of 80 is already on screen.
    EXPECT_EQ(popup->m_x, SCREEN_W - 200 - 10);
    EXPECT_EQ(popup->m_y, 20 - 20 + 80);
}

TEST_F(TutorialPopupTest, AnArrowPointsAcrossTheDateLineWhenThatWayIsShorter)
{
    MapRenderer *map = m_app->m_mapRenderer;
    // The camera is centred at longitude 170 on the equator.
    map->SetCamera(10, 170.0f, 0.0f);
    map->m_zoomFactor = 0.1f;   // 36 degrees across: 152 to 188 east
    TutorialPopup popup;
    // The target is 40 degrees west going one way round, and 22 degrees past the view's east edge
    // going the other way across the date line.
    popup.SetTargetPosition(-150.0f, 0.0f);   // 210 east: 40 degrees on across the date line

    const PopupHighlight arrow = popup.ComputeHighlight(s_context, true, 0.0);
    ASSERT_EQ(arrow.m_kind, PopupHighlight::ARROW);
    // The arrow's point lies on the view's east edge, given as a longitude above 180 instead of
    // wrapped below -180.
    EXPECT_GT(arrow.m_arrowLongitude, 180.0f);   // the view's east edge, beyond the date line
    EXPECT_GT(arrow.m_targetX, SCREEN_W * 0.9f);
    EXPECT_NEAR(arrow.m_targetY, SCREEN_H / 2.0f, 1.0f);
    // Due east, level with the edge point: a quarter turn, not undefined.
    EXPECT_TRUE(std::isfinite(arrow.m_arrowAngle));
    // The angle is equal to -pi/2 modulo 2 pi, the value that means due east here.
    EXPECT_NEAR(std::remainder(arrow.m_arrowAngle + M_PI / 2.0, 2.0 * M_PI), 0.0, 1e-4);

    // Due north and due south of the camera: half a turn apart.
    popup.SetTargetPosition(170.0f, 80.0f);
    const PopupHighlight north = popup.ComputeHighlight(s_context, true, 0.0);
    popup.SetTargetPosition(170.0f, -80.0f);
    const PopupHighlight south = popup.ComputeHighlight(s_context, true, 0.0);
    ASSERT_EQ(north.m_kind, PopupHighlight::ARROW);
    // The two angles differ by pi once they are wrapped into (-pi, pi].
    EXPECT_NEAR(std::fabs(std::remainder(north.m_arrowAngle - south.m_arrowAngle, 2.0 * M_PI)), M_PI, 1e-4);
    // Screen y grows downward, so the arrow to the north sits higher.
    EXPECT_LT(north.m_targetY, south.m_targetY);

    // In view: a ring around the point itself, no arrow.
    popup.SetTargetPosition(-175.0f, 0.0f);
    const PopupHighlight ring = popup.ComputeHighlight(s_context, true, 0.0);
    EXPECT_EQ(ring.m_kind, PopupHighlight::RING);
    EXPECT_GT(ring.m_targetX, SCREEN_W / 2.0f);
}

// --- lifetime -------------------------------------------------------------------------------

TEST_F(TutorialPopupTest, LeavesWhenTheMissionChangesAndHidesWhileNotDue)
{
    s_context.m_mission = 3;
    // A popup anchored to a toolbar button, opened while mission 3 is current.
    ASSERT_TRUE(OpenTutorialPopup(TutorialPopupRequest::Button("acceltime", "ToggleRadarPopup", "t", "Toolbar",
                                                            "Radar", 0, 70, 0)));
    ASSERT_NE(WyvGetWindow("acceltime"), nullptr);

    // Not due (another chapter): parked off screen.
    s_context.SetChapter("M3GameSpeed");
    Frame();
    Frame();
    // A popup that is not due is parked far left of the screen instead of being closed.
    EXPECT_LT(WyvGetWindow("acceltime")->m_x, -500);

    // Reopening replaces the window rather than adding one.
    ASSERT_TRUE(OpenTutorialPopup(TutorialPopupRequest::Button("acceltime", "ToggleRadarPopup", "t", "Toolbar",
                                                            "Radar", 0, 70, 0)));
    // Opening the same name again replaces the window, so the name still counts once.
    EXPECT_EQ(CountWindows("acceltime"), 1);

    s_context.m_mission = 4;
    // The popup closes itself during the first update after the mission changes.
    Frame();
    EXPECT_EQ(WyvGetWindow("acceltime"), nullptr);
}

TEST_F(TutorialPopupTest, TerritoryPopupLeavesForGoodOnceTheLayerIsOn)
{
    WyvWindow *toolbar = new WyvWindow("Toolbar");
    toolbar->SetSize(300, 60);
    WyvButton *territory = new WyvButton();
    territory->SetProperties("Territory", 200, 10, 40, 40, "Territory", " ", false, false);
    toolbar->RegisterButton(territory);
    WyvRegisterWindow(toolbar);
    toolbar->SetPosition(600, 650);

    ASSERT_TRUE(OpenTutorialPopup(TutorialPopupRequest::Button("showterritory", "ShowTerritoryPopup",
                                                            "tutorial_showterritory_popup", "Toolbar", "Territory",
                                                            340, 70, 0)));
    // Five frames let the popup leave its parked place and settle on screen.
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_NE(WyvGetWindow("showterritory"), nullptr);
    EXPECT_GT(WyvGetWindow("showterritory")->m_x, -500);   // shown (placed on screen)

    s_context.m_territoryLayer = true;
    Frame();
    // Turning the territory layer on closes the popup on the next frame.
    EXPECT_EQ(WyvGetWindow("showterritory"), nullptr);

    s_context.m_territoryLayer = false;
    for (int i = 0; i < 5; ++i) Frame();
    // Turning the layer off again does not bring the popup back, because its window is gone.
    EXPECT_EQ(WyvGetWindow("showterritory"), nullptr);
}

TEST_F(TutorialPopupTest, TheRunningTutorialDecidesChapterAndMission)
{
    // Three chapters. Only the second is marked NEXTCLICKABLE, and the third begins mission 4.
    WriteWholeFile(m_dir.File("data/tutorial.txt"),
                   "CHAPTER Mission3Start\nEND\nCHAPTER M3RadarPlacement\nNEXTCLICKABLE\nEND\n"
                   "CHAPTER Mission4Start\nEND\n");
    // With no source set, CurrentPopupContext reads the running tutorial instead of s_context.
    SetPopupContextSource(nullptr);
    m_app->StartTutorial(3);
    Tutorial *tutorial = m_app->GetTutorial();
    ASSERT_NE(tutorial, nullptr);
    tutorial->Begin();
    tutorial->Update();
    // The object slot is written on the tutorial itself, to show that the context copies it
    // across.
    tutorial->m_objectIds[1] = 42;

    PopupContext context = CurrentPopupContext();
    EXPECT_EQ(context.m_mission, 3);
    // The chapter was declared as "Mission3Start". The lowercase match shows that IsChapter
    // ignores case.
    EXPECT_TRUE(context.IsChapter("mission3start"));
    EXPECT_FALSE(context.m_nextClickable);
    EXPECT_EQ(context.m_objectIds[1], 42);

    ASSERT_TRUE(OpenTutorialPopup(TutorialPopupRequest::Button(CLICK_NEXT_POPUP_NAME, "ClickNextPopup",
                                                            "tutorial_clicknext_popup", "Tutorial", "Next", 90,
                                                            170, 0)));
    tutorial->NextChapter();
    tutorial->Update();
    // Moving to the NEXTCLICKABLE chapter sets the flag in a newly read context.
    EXPECT_TRUE(CurrentPopupContext().m_nextClickable);
    Frame();
    ASSERT_NE(WyvGetWindow(CLICK_NEXT_POPUP_NAME), nullptr);

    // Mission 4 begins: the mission 3 popup goes on the next frame.
    tutorial->SetCurrentMission(4);
    // The popup was opened under mission 3, so setting mission 4 closes it on the next update.
    Frame();
    EXPECT_EQ(WyvGetWindow(CLICK_NEXT_POPUP_NAME), nullptr);
}

}   // namespace
