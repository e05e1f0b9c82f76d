/*
 * Each test drives MapRenderer one frame at a time: it places the mouse and the button flags,
 * calls Update, and then reads what came out, which is the letters the client sent, the sounds
 * played, and the selected and highlighted ids. SetUp puts its own fakes, a preference store and
 * the fixture's app and map into the globals and seams. TearDown puts the harness's own seams back
 * and clears those globals. Objects, cities and fleets go into the harness world through Add,
 * AddCity and AddFleet. Letters and Sounds each drain what they return, so a test drains both once
 * before the part it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contrib/Vendrel/interface/interface_fixture.h"
#include "jorrel/input_manager.h"
#include "jorrel/key_ids.h"
#include "korvex.h"
#include "misc/preferences.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "renderer/animated_icon.h"
#include "renderer/map_renderer.h"
#include "source/world/world_harness.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/whiteboard.h"
#include "world/world.h"
#include "world/world_object.h"
#include "wyvarn/wyvarn.h"
#include "zorbin/directory.h"

// The map's input without a display or a window: a window manager that only
// reports an 800 x 600 window, an input manager whose buttons the test sets
// frame by frame, and a real client whose datagrams are collected. The
// client's outgoing letters are the oracle: an order exists only once it is
// a letter.

namespace {

// The only change from RecordingApp is that the map is handed the fixture's ClientToServer, so
// every order the map issues passes through the hooked send.
class OrdersApp : public RecordingApp
{
public:
    ClientToServer *GetClientToServer() override { return m_client; }
    ClientToServer *m_client = nullptr;
};

// Bit flags that Step combines for one frame. DOWN and UP mark the frame of a press or a release,
// and HELD marks the frames in between. L_DOWN also sets m_lmb, so the press frame already reports
// the button as down.
enum Buttons
{
    NONE = 0,
    L_DOWN = 1,
    L_HELD = 2,
    L_UP = 4,
    R_DOWN = 8,
    R_HELD = 16,
    R_UP = 32,
    M_HELD = 64
};

// These ids are team ids for AddTeam, and they also index m_visible and m_lastSeenTime.
const int LOCAL = 0;
const int ENEMY = 1;

// Public: the case table's plays drive the fixture.
class MapInputTest : public ::testing::Test
{
public:
    // This order matters: every global and seam is in place before the teams are added and before
    // any Update runs.
    void SetUp() override
    {
        // The FakeWindowManager's 800 x 600 size is what the arithmetic in MouseAt assumes.
        m_windowManager.reset(new FakeWindowManager(800, 600));
        g_windowManager = m_windowManager.get();
        m_input.reset(new FakeInputManager());
        g_inputManager = m_input.get();
        m_input->m_mouseInWindow = false;
        g_preferences = new PreferenceStore();
        // Camera dragging is switched on before the first frame, so the case whose release ends a
        // camera drag has a drag to end.
        g_preferences->AddLine("InterfaceCameraDragging = 1");
        // Key state is global and outlives a test, so it is cleared here. Tests that press SHIFT
        // or SPACE also set those keys back to 0 themselves.
        memset(g_keys, 0, sizeof(g_keys));
        memset(g_keyDeltas, 0, sizeof(g_keyDeltas));
        g_advanceTime = 0.1f;

        m_app.m_world = m_harness.m_world.get();
        m_app.m_game = m_harness.m_game.get();
        m_app.m_client = &m_client;
        SetAppSeam(&m_app);
        SetMapSeam(&m_map);
        // The bytes are copied together with their explicit length, so zero bytes inside a
        // datagram survive until Letters parses them.
        m_client.SetSendHook([this](const char *data, int length) { m_sent.push_back(std::string(data, (size_t)length)); });
        m_client.m_connectionState = 3;

        m_harness.AddTeam(LOCAL, 0, TypeLocalPlayer);
        m_harness.AddTeam(ENEMY, 1, TypeRemotePlayer);
        // Every case depends on the harness having made LOCAL the local team when AddTeam was
        // given TypeLocalPlayer.
        ASSERT_EQ(World().m_myTeamId, LOCAL);
    }

    // The world's city list only points at cities the fixture made. They are deleted through
    // m_cities, and then the list is emptied so it holds no freed pointers. Both seams are pointed
    // back at the harness's own map and app.
    void TearDown() override
    {
        WyvShutdown();
        m_map.Reset();
        for (City *city : m_cities) delete city;
        World().m_cities.Empty();
        SetMapSeam(&m_harness.m_map);
        SetAppSeam(&m_harness.m_app);
        memset(g_keys, 0, sizeof(g_keys));
        g_advanceTime = 0.0f;
        delete g_preferences;
        g_preferences = nullptr;
        g_inputManager = nullptr;
        g_windowManager = nullptr;
    }

    ::World &World() { return *m_harness.m_world; }

    // The pointer returned is whatever the world holds under the id that AddWorldObject gave.
    WorldObject *Add(int type, int teamId, float longitude, float latitude)
    {
        WorldObject *object = WorldObject::CreateObject(type);
        object->SetTeamId(teamId);
        object->SetPosition(Fixed(longitude), Fixed(latitude));
        const int id = World().AddWorldObject(object);
        return World().GetWorldObject(id);
    }

    // The id is WORLD_CITY_ID_BASE plus the city's index in the world's list. For example, the
    // first city added gets WORLD_CITY_ID_BASE + 0, and this is the form PickObject returns for a
    // city.
    int AddCity(float longitude, float latitude)
    {
        City *city = new City("Testville");
        city->SetPosition(Fixed(longitude), Fixed(latitude));
        m_cities.push_back(city);
        World().m_cities.PutDataAtEnd(city);
        return WORLD_CITY_ID_BASE + World().m_cities.Size() - 1;
    }

    // The fleet CreateFleet made is taken to be the last one in the team's list. Each ship is then
    // linked both ways: its m_fleetId is set and its id is added to m_fleetMembers.
    Fleet *AddFleet(int teamId, const std::vector<WorldObject *> &ships)
    {
        Team *team = World().GetTeam(teamId);
        team->CreateFleet();
        Fleet *fleet = team->m_fleets.GetData(team->m_fleets.Size() - 1);
        for (WorldObject *ship : ships) {
            ship->m_fleetId = fleet->m_fleetId;
            fleet->m_fleetMembers.PutDataAtEnd(ship->m_objectId);
        }
        return fleet;
    }

    // The window pixel whose map position is nearest the point, at the
    // whole-world view of an 800 x 600 window (0.45 degrees a pixel).
    void MouseAt(float longitude, float latitude)
    {
        // The window covers 360 degrees across 800 pixels and 270 degrees (latitude -135 to 135)
        // across 600 pixels. Screen y grows downwards, hence the subtraction from 600. For
        // example, (0, 0) maps to pixel (400, 300), and (0, -60) maps to y = 600 - round(75 /
        // 0.45) = 433.
        m_input->m_mouseX = (int)lroundf((longitude + 180.0f) / 0.45f);
        m_input->m_mouseY = 600 - (int)lroundf((latitude + 135.0f) / 0.45f);
    }

    // One frame: set the pointer and the button flags, then run a single Update.
    void Step(float longitude, float latitude, int buttons)
    {
        MouseAt(longitude, latitude);
        // The window library hears of the left button before the frame, as
        // the input manager passes its events on.
        if (buttons & L_DOWN) WyvUpdateMouse(m_input->m_mouseX, m_input->m_mouseY, true, false);
        if (buttons & L_UP) WyvUpdateMouse(m_input->m_mouseX, m_input->m_mouseY, false, false);
        // The masked ints become bools. The press frame counts as held as well, so m_lmb is true
        // on both L_DOWN and L_HELD frames.
        m_input->m_lmbClicked = buttons & L_DOWN;
        m_input->m_lmb = buttons & (L_DOWN | L_HELD);
        m_input->m_lmbUnClicked = buttons & L_UP;
        m_input->m_rmbClicked = buttons & R_DOWN;
        m_input->m_rmb = buttons & (R_DOWN | R_HELD);
        m_input->m_rmbUnClicked = buttons & R_UP;
        m_input->m_mmb = buttons & M_HELD;
        m_map.Update();
    }

    // The NONE frame first moves the pointer onto the point, so whatever lies under it is already
    // highlighted when the press arrives.
    void LeftClick(float longitude, float latitude)
    {
        Step(longitude, latitude, NONE);
        Step(longitude, latitude, L_DOWN);
        Step(longitude, latitude, L_UP);
    }

    void RightClick(float longitude, float latitude)
    {
        Step(longitude, latitude, NONE);
        Step(longitude, latitude, R_DOWN);
        Step(longitude, latitude, R_UP);
    }

    // A failing ASSERT in a helper returns only from Select itself; the calling test goes on
    // running.
    void Select(WorldObject *object)
    {
        LeftClick(object->m_longitude.FloatValue(), object->m_latitude.FloatValue());
        ASSERT_EQ(m_map.GetSelectedObjectId(), object->m_objectId);
    }

    // The letters the client sent since the last call, each as its code
    // and its object ids: "ch 3 1", "ci 3 -1", "cl 3".
    std::vector<std::string> Letters()
    {
        // Called before m_sent is read, so letters the client still holds are pushed through the
        // send hook first.
        m_client.AdvanceSender();
        std::vector<std::string> letters;
        for (const std::string &bytes : m_sent) {
            Directory letter;
            // A datagram that does not read as a Directory is skipped, not reported.
            if (!letter.ReadFromBuffer(bytes.data(), (int)bytes.size())) continue;
            const char *code = LetterCommand(&letter);
            std::string text = code ? code : "?";
            // Fields are appended in this fixed order whatever their order in the letter, so
            // expected strings do not depend on how the letter was built. The db and dh values are
            // read as chars and printed as numbers.
            if (letter.HasData("db")) text += " team" + std::to_string((int)letter.GetDataChar("db"));
            if (letter.HasData("dd")) text += " " + std::to_string(letter.GetDataInt("dd"));
            if (letter.HasData("de")) text += " fleet" + std::to_string(letter.GetDataInt("de"));
            if (letter.HasData("di")) text += " " + std::to_string(letter.GetDataInt("di"));
            if (letter.HasData("dh")) text += " " + std::to_string((int)letter.GetDataChar("dh"));
            letters.push_back(text);
        }
        // The buffer is cleared so the next call returns only letters sent after this one.
        m_sent.clear();
        return letters;
    }

    std::vector<std::string> Sounds()
    {
        // Sounds are copied out and then cleared, the same drain-on-read rule as Letters.
        std::vector<std::string> sounds = m_harness.m_sound.m_events;
        m_harness.m_sound.m_events.clear();
        return sounds;
    }

    WorldHarness m_harness;
    OrdersApp m_app;
    std::unique_ptr<FakeWindowManager> m_windowManager;
    std::unique_ptr<FakeInputManager> m_input;
    ClientToServer m_client;
    std::vector<std::string> m_sent;
    std::vector<City *> m_cities;
    MapRenderer m_map;
    // Each case lambda sets this value; the loop resets it to -1 before every case.
    int m_expectedSelection = -1;
};

std::string Id(const WorldObject *object)
{
    return std::to_string(object->m_objectId);
}

} // namespace

TEST_F(MapInputTest, ClicksBecomeLettersOrNothing)
{
    struct Case
    {
        const char *name;
        // Plays the clicks; answers the expected letters and leaves the
        // expected selection in m_expectedSelection (-1 unless set).
        std::function<std::vector<std::string>(MapInputTest &)> play;
    };
    // Objects stand apart by more than the pick radius; (0, -60) is empty.
    const Case cases[] = {
        { "nothing selected, empty map",
          [](MapInputTest &t) {
              // The silo is the only object; the click lands where nothing is and nothing is
              // selected, so no letter is sent and the selection stays -1.
              t.Add(TypeSilo, LOCAL, 20.0f, 40.0f);
              t.LeftClick(0.0f, -60.0f);
              return std::vector<std::string>{};
          } },
        { "a fighter flies to an empty point",
          [](MapInputTest &t) {
              WorldObject *fighter = t.Add(TypeFighter, LOCAL, 20.0f, 40.0f);
              t.Select(fighter);
              t.LeftClick(0.0f, -60.0f);
              // Two letters come from one click, and afterwards the fighter is no longer selected,
              // since the expected selection stays -1.
              return std::vector<std::string>{ "cl " + Id(fighter), "ci " + Id(fighter) + " -1" };
          } },
        { "a ship is refused an empty point",
          [](MapInputTest &t) {
              WorldObject *ship = t.Add(TypeBattleShip, LOCAL, 20.0f, 10.0f);
              t.Select(ship);
              t.m_expectedSelection = ship->m_objectId;
              // Sounds are drained after the Select so only the click's own sounds are compared.
              t.Sounds();
              t.LeftClick(0.0f, -60.0f);
              EXPECT_EQ(t.Sounds(), std::vector<std::string>{ "Interface Error" });
              return std::vector<std::string>{};
          } },
        { "pressed on one own unit, released on another: an order against the second",
          [](MapInputTest &t) {
              WorldObject *silo = t.Add(TypeSilo, LOCAL, 20.0f, 40.0f);
              WorldObject *first = t.Add(TypeRadarStation, LOCAL, 40.0f, 40.0f);
              WorldObject *second = t.Add(TypeRadarStation, LOCAL, 60.0f, 40.0f);
              silo->m_currentState = 0;   // launch
              t.Select(silo);
              t.m_expectedSelection = silo->m_objectId;
              // The press is on the first radar station and the release on the second.
              t.Step(40.0f, 40.0f, NONE);
              t.Step(40.0f, 40.0f, L_DOWN);
              t.Step(60.0f, 40.0f, L_HELD);
              // While the button is held the highlight stays on the object that was pressed, even
              // though the pointer has moved on. The release position alone decides the order's
              // target.
              EXPECT_EQ(t.m_map.GetHighlightedObjectId(), first->m_objectId);
              t.Step(60.0f, 40.0f, L_UP);
              return std::vector<std::string>{ "ci " + Id(silo) + " " + Id(second) };
          } },
        { "a right click on a fleet mate drops the selection in silence",
          [](MapInputTest &t) {
              WorldObject *a = t.Add(TypeBattleShip, LOCAL, 20.0f, 10.0f);
              WorldObject *b = t.Add(TypeBattleShip, LOCAL, 40.0f, 10.0f);
              t.AddFleet(LOCAL, { a, b });
              t.Select(a);
              t.Sounds();
              t.Step(40.0f, 10.0f, NONE);
              t.Step(40.0f, 10.0f, R_DOWN);
              t.Step(40.0f, 10.0f, R_UP);
              // The state menu of the mate opens (nothing is selected now).
              EXPECT_EQ(t.Sounds(), std::vector<std::string>{ "Interface HighlightObject" });
              return std::vector<std::string>{};
          } },
        { "an enemy ship in the enemy's fleet of the same number is a movement target",
          [](MapInputTest &t) {
              WorldObject *mine = t.Add(TypeBattleShip, LOCAL, 20.0f, 10.0f);
              WorldObject *theirs = t.Add(TypeBattleShip, ENEMY, 40.0f, 10.0f);
              // The enemy ship is made visible to the local team so that it can be picked at all.
              theirs->m_visible[LOCAL] = true;
              t.AddFleet(LOCAL, { mine });
              t.AddFleet(ENEMY, { theirs });
              t.Select(mine);
              t.m_expectedSelection = mine->m_objectId;
              t.RightClick(40.0f, 10.0f);
              // No sea route to check against here: the fleet's move is
              // refused locally, with the error sound, but it was tried.
              EXPECT_EQ(t.Sounds().back(), "Interface Error");
              return std::vector<std::string>{};
          } },
        { "clicks while the game stands still give no orders",
          [](MapInputTest &t) {
              WorldObject *silo = t.Add(TypeSilo, LOCAL, 20.0f, 40.0f);
              // A time scale of 0 stops the game. The click still moves the highlight, but no
              // letter follows and nothing is selected.
              t.World().SetTimeScaleFactor(Fixed(0));
              t.LeftClick(20.0f, 40.0f);
              t.Step(20.0f, 40.0f, NONE);
              EXPECT_EQ(t.m_map.GetHighlightedObjectId(), silo->m_objectId);
              return std::vector<std::string>{};
          } },
        { "the release that ends a camera drag is no click",
          [](MapInputTest &t) {
              WorldObject *silo = t.Add(TypeSilo, LOCAL, 20.0f, 40.0f);
              t.Step(20.0f, 40.0f, NONE);
              t.Step(20.0f, 40.0f, L_DOWN);
              // The middle button is held in the release frame, which makes the release the end of
              // a camera drag.
              t.Step(20.0f, 40.0f, L_UP | M_HELD);
              t.Step(20.0f, 40.0f, NONE);
              EXPECT_EQ(t.m_map.GetHighlightedObjectId(), silo->m_objectId);
              return std::vector<std::string>{};
          } },
        { "a landing order sends the plane home",
          [](MapInputTest &t) {
              WorldObject *bomber = t.Add(TypeBomber, LOCAL, 20.0f, 40.0f);
              WorldObject *base = t.Add(TypeAirBase, LOCAL, 40.0f, 40.0f);
              t.Select(bomber);
              t.LeftClick(40.0f, 40.0f);
              return std::vector<std::string>{ "ck " + Id(bomber) + " " + Id(base) };
          } },
    };
    for (const Case &c : cases) {
        // Every case gets a fresh world. NewWorld replaces the world object, so the app is pointed
        // at the new one before the teams are added again.
        m_harness.NewWorld();
        m_app.m_world = m_harness.m_world.get();
        m_harness.AddTeam(LOCAL, 0, TypeLocalPlayer);
        m_harness.AddTeam(ENEMY, 1, TypeRemotePlayer);
        // Reset is followed by setting the selection, highlight and state-menu fields explicitly,
        // so no case inherits them from the case before.
        m_map.Reset();
        m_map.m_selectedObjectId = -1;
        m_map.m_highlightedObjectId = -1;
        m_map.m_stateMenuTimer = 0.0f;
        m_map.m_stateMenuObjectId = -1;
        m_expectedSelection = -1;
        // Both drains discard whatever the previous case and this setup produced.
        Sounds();
        Letters();
        const std::vector<std::string> expected = c.play(*this);
        EXPECT_EQ(Letters(), expected) << c.name;
        EXPECT_EQ(m_map.GetSelectedObjectId(), m_expectedSelection) << c.name;
    }
}

// The fleet placement's window takes the press and closes on the release:
// the release then lands on the map, where an own ship of another fleet
// may lie under the pointer (and still be highlighted from before the
// window came). That ship was not clicked; the next click on it is one.
TEST_F(MapInputTest, AReleaseAfterAPressOnAWindowIsNoClickOnTheMap)
{
    WorldObject *ship = Add(TypeBattleShip, LOCAL, 20.0f, 10.0f);
    Step(20.0f, 10.0f, NONE);
    ASSERT_EQ(m_map.GetHighlightedObjectId(), ship->m_objectId);

    // The window is centred on the pointer at (22, 10). That is about 4 pixels from the ship,
    // inside its pick radius, so without the window the press would reach the ship.
    WyvInitialise(800, 600);
    MouseAt(22.0f, 10.0f);
    WyvWindow *window = new WyvWindow("Placement");
    window->SetSize(40, 40);
    window->SetPosition(m_input->m_mouseX - 20, m_input->m_mouseY - 20);
    WyvRegisterWindow(window);
    // The window library is told the pointer rests over the window before the press, so it is the
    // window that takes the press.
    WyvUpdateMouse(m_input->m_mouseX, m_input->m_mouseY, false, false);
    Step(22.0f, 10.0f, L_DOWN);
    // The window closes between the press and the release, as the placement window does.
    WyvRemoveWindow("Placement");
    Letters();
    Step(22.0f, 10.0f, L_UP);
    EXPECT_EQ(m_map.GetSelectedObjectId(), -1);
    EXPECT_EQ(Letters(), std::vector<std::string>{});

    // A full three-frame click on the same spot now selects the ship.
    LeftClick(22.0f, 10.0f);
    EXPECT_EQ(m_map.GetSelectedObjectId(), ship->m_objectId);
    WyvShutdown();
}

TEST_F(MapInputTest, ASiloStaysSelectedWhileItHasTwoLaunchesLeft)
{
    // The world is not reset between iterations, so each silo sits at its own longitude (30, 40,
    // 50) and an earlier silo never catches the click.
    for (int stock : { 1, 2, 3 }) {
        m_map.Reset();
        m_map.m_selectedObjectId = -1;
        WorldObject *silo = Add(TypeSilo, LOCAL, 20.0f + 10.0f * (float)stock, 40.0f);
        silo->m_currentState = 0;
        silo->m_states.GetData(0)->m_numTimesPermitted = stock;
        Select(silo);
        Letters();
        // The point (-100, -60) is empty, so the click is a launch at a place, which shows up as
        // the -1 target in the letter.
        LeftClick(-100.0f, -60.0f);
        EXPECT_EQ(Letters(), std::vector<std::string>{ "ci " + Id(silo) + " -1" }) << stock;
        // A silo stays selected only when it had at least two launches before this one.
        EXPECT_EQ(m_map.GetSelectedObjectId(), stock >= 2 ? silo->m_objectId : -1) << stock;
    }
}

TEST_F(MapInputTest, ShiftSetsTheStateOfEveryFleetMemberOfTheSameType)
{
    World().m_theDate.AdvanceTime(Fixed(13 * 60));   // Korvex 3: the carriers' launch states
    WorldObject *first = Add(TypeCarrier, LOCAL, 20.0f, 10.0f);
    WorldObject *busy = Add(TypeCarrier, LOCAL, 20.5f, 10.0f);
    WorldObject *empty = Add(TypeCarrier, LOCAL, 21.0f, 10.0f);
    WorldObject *escort = Add(TypeBattleShip, LOCAL, 21.5f, 10.0f);
    // One carrier is already in the target state and another has no stock left for it; only the
    // first carrier can take the change.
    busy->m_currentState = 1;
    empty->m_states.GetData(1)->m_numTimesPermitted = 0;
    AddFleet(LOCAL, { first, busy, empty, escort });

    // The state menu of the first carrier, then its second row (bombers):
    // rows of 2.8 units hang from 3 units below the object.
    RightClick(20.0f, 10.0f);
    ASSERT_EQ(m_map.m_stateMenuObjectId, first->m_objectId);
    // The pointer goes 5 units east of the carrier, inside the popup's width. Vertically it sits
    // at the middle of row 1: 10 - 3 - 1.5 x 2.8 = 2.8.
    const float rowLongitude = 20.0f + 5.0f;
    const float rowLatitude = 10.0f - 3.0f - 1.5f * 2.8f;
    Step(rowLongitude, rowLatitude, NONE);
    ASSERT_EQ(m_map.m_popupRow, 1);
    Sounds();
    Letters();
    g_keys[KEY_SHIFT] = 1;
    Step(rowLongitude, rowLatitude, L_DOWN);
    Step(rowLongitude, rowLatitude, L_UP);
    g_keys[KEY_SHIFT] = 0;

    // Shift applies the row to every carrier of the fleet, but only the first sends a letter. The
    // two other carriers account for the two error sounds. The battleship is another type and
    // produces neither.
    EXPECT_EQ(Letters(), std::vector<std::string>{ "ch " + Id(first) + " 1" });
    EXPECT_EQ(Sounds(), (std::vector<std::string>{ "Interface SelectObjectState", "Interface Error",
                                                   "Interface Error" }));
    // Choosing a row closes the state menu.
    EXPECT_EQ(m_map.m_stateMenuObjectId, -1);
}

TEST_F(MapInputTest, PickObjectTable)
{
    WorldObject *silo = Add(TypeSilo, LOCAL, 10.0f, 10.0f);
    // This city shares the silo's position so that the first case is a true tie.
    const int cityOnSilo = AddCity(10.0f, 10.0f);
    WorldObject *unseen = Add(TypeSilo, ENEMY, 30.0f, 10.0f);
    WorldObject *seenOnce = Add(TypeSilo, ENEMY, 50.0f, 10.0f);
    // A nonzero last-seen time counts as seen once, even though m_visible is not set.
    seenOnce->m_lastSeenTime[LOCAL] = Fixed(5);
    const int city = AddCity(70.0f, 10.0f);
    (void)cityOnSilo;

    struct Case
    {
        const char *name;
        float longitude, latitude;
        bool unitSelected;
        float zoomFactor;
        int myTeamId;
        bool gameWon;
        int expected;
    };
    // The radius is 5 degrees with nothing selected and 2 with a unit selected. At zoom 0.25 it is
    // still 5; at zoom 0.1 it is 2, so a point 3 degrees off picks nothing.
    const Case cases[] = {
        { "an object wins a tie with a city", 10.0f, 10.0f, false, 1.0f, LOCAL, false, silo->m_objectId },
        { "a longitude past 180 wraps", 370.0f, 10.0f, false, 1.0f, LOCAL, false, silo->m_objectId },
        { "and one past -180", -350.0f, 10.0f, false, 1.0f, LOCAL, false, silo->m_objectId },
        { "within 5 degrees with nothing selected", 14.0f, 10.0f, false, 1.0f, LOCAL, false, silo->m_objectId },
        { "but only 2 with a unit selected", 14.0f, 10.0f, true, 1.0f, LOCAL, false, -1 },
        { "never seen: not there", 30.0f, 10.0f, false, 1.0f, LOCAL, false, -1 },
        { "never seen, but the game is over", 30.0f, 10.0f, false, 1.0f, LOCAL, true, unseen->m_objectId },
        { "never seen, but a spectator sees all", 30.0f, 10.0f, false, 1.0f, -1, false, unseen->m_objectId },
        { "seen once", 50.0f, 10.0f, false, 1.0f, LOCAL, false, seenOnce->m_objectId },
        { "a city by its list index", 72.0f, 11.0f, false, 1.0f, LOCAL, false, city },
        { "zoomed in to 0.25 the radius stays 5", 14.5f, 10.0f, false, 0.25f, LOCAL, false, silo->m_objectId },
        { "zoomed in to 0.1 it is 2", 13.0f, 10.0f, false, 0.1f, LOCAL, false, -1 },
        { "nothing near", 0.0f, -60.0f, false, 1.0f, LOCAL, false, -1 },
    };
    for (const Case &c : cases) {
        m_map.m_selectedObjectId = c.unitSelected ? silo->m_objectId : -1;
        m_map.m_zoomFactor = c.zoomFactor;
        World().m_myTeamId = c.myTeamId;
        // Any winner other than -1 counts as the game being over; LOCAL is used only as a value.
        m_harness.m_game->m_winner = c.gameWon ? LOCAL : -1;
        EXPECT_EQ(m_map.PickObject(c.longitude, c.latitude), c.expected) << c.name;
    }
    // TearDown does not restore these three fields, so the test puts them back itself.
    World().m_myTeamId = LOCAL;
    m_harness.m_game->m_winner = -1;
    m_map.m_selectedObjectId = -1;
}

TEST_F(MapInputTest, AStrokeAcrossTheDateLineIsStoredAsTwoLinesMeetingAtTheMeridian)
{
    WorldObject *fighter = Add(TypeFighter, LOCAL, 150.0f, 40.0f);
    Select(fighter);
    // With editing and drawing both on, the left button draws and the right button erases instead
    // of giving orders.
    m_map.SetWhiteBoardEditing(true);
    m_map.SetWhiteBoardDrawing(true);
    Letters();

    // West across the meridian: from 170 east to 170 west.
    Step(170.0f, 10.0f, L_DOWN);
    Step(-170.0f, 20.0f, L_HELD);
    Step(-170.0f, 20.0f, L_UP);
    // The eraser the same way, back east.
    Step(-170.0f, 20.0f, R_DOWN);
    Step(170.0f, 10.0f, R_UP);

    EXPECT_TRUE(Letters().empty()) << "the pen takes every click";
    EXPECT_EQ(m_map.GetSelectedObjectId(), fighter->m_objectId);

    const std::vector<WhiteBoardRequest> &requests = m_harness.m_client.m_whiteBoardRequests;
    std::vector<int> actions;
    for (const WhiteBoardRequest &r : requests) actions.push_back(r.action);
    ASSERT_EQ(actions, (std::vector<int>{ WhiteBoardStartLine, WhiteBoardAddPoint, WhiteBoardStartLine,
                                          WhiteBoardAddPoint, WhiteBoardErase, WhiteBoardErase }));

    // The board as every peer builds it from the requests.
    WhiteBoard board;
    for (const WhiteBoardRequest &r : requests) {
        // Erase requests carry segments rather than points, so only line starts and added points
        // go onto the board.
        if (r.action == WhiteBoardErase) continue;
        board.ApplyAction(r.action, r.pointId, (float)r.coordinates[0], (float)r.coordinates[1], 0.0f, 0.0f);
    }
    const std::vector<WhiteBoardPoint> &points = board.GetLines();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_TRUE(points[0].m_startsLine);
    EXPECT_FLOAT_EQ(points[1].m_longitude, 180.0f);
    EXPECT_TRUE(points[2].m_startsLine);
    EXPECT_FLOAT_EQ(points[2].m_longitude, -180.0f);
    EXPECT_FLOAT_EQ(points[1].m_latitude, points[2].m_latitude);
    // Half way across, half way up.
    EXPECT_NEAR(points[1].m_latitude, 15.0f, 0.5f);

    // The erase segments meet at the meridian too.
    const WhiteBoardRequest &eastHalf = requests[4];
    const WhiteBoardRequest &westHalf = requests[5];
    EXPECT_DOUBLE_EQ(eastHalf.coordinates[2], -180.0);
    EXPECT_DOUBLE_EQ(westHalf.coordinates[0], 180.0);
    EXPECT_DOUBLE_EQ(eastHalf.coordinates[3], westHalf.coordinates[1]);

    // SPACE puts the pen away; the map takes clicks again.
    g_keys[KEY_SPACE] = 1;
    Step(0.0f, -60.0f, NONE);
    g_keys[KEY_SPACE] = 0;
    EXPECT_FALSE(m_map.IsWhiteBoardDrawing());
}
