#include <gtest/gtest.h>

#include <memory>

#include "interface/fleet_placement_icon.h"
#include "interface/placement_icon.h"
#include "interface/side_panel.h"
#include "jorrel/key_ids.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "renderer/map_renderer.h"
#include "source/interface/game_window_fixture.h"
#include "source/network/net_harness.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"

namespace {

// One request the client sent, with the placement's items.
struct Sent
{
    std::string code;
    int team = -1;
    int type = -1;
    double longitude = 0;
    double latitude = 0;
    int fleet = -1;
};

class SidePanelTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        StartGame();
        m_app->m_world->SetTimeScaleFactor(Fixed(10));
        m_app->m_mapRenderer = new MapRenderer();
        // The local team's seas lie west of the date line's far side and
        // south of the equator; its land north of it.
        m_map.m_territory = [](int teamId, double, double latitude, bool sea) {
            return teamId == 0 && (sea ? latitude < 0.0 : latitude >= 0.0);
        };
        SentSinceLastCall();
    }

    Team *Local() { return m_app->m_world->GetTeam(0); }

    SidePanel *OpenPanel()
    {
        WyvRegisterWindow(new SidePanel());
        return GetSidePanel();
    }

    void Click(const char *button) { ClickButton(WyvGetWindow(SIDE_PANEL_NAME), button); }

    // The requests sent since the last call, decoded.
    std::vector<Sent> Requests()
    {
        m_app->m_clientToServer->AdvanceSender();
        std::vector<Sent> out;
        for (const std::string &bytes : m_clientSent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            if (!letter) continue;
            Sent sent;
            sent.code = Command(letter.get());
            if (letter->HasData("db", DIRECTORY_TYPE_CHAR)) sent.team = (unsigned char)letter->GetDataChar("db");
            if (letter->HasData("dl", DIRECTORY_TYPE_CHAR)) sent.type = (unsigned char)letter->GetDataChar("dl");
            if (letter->HasData("de", DIRECTORY_TYPE_CHAR)) sent.fleet = (unsigned char)letter->GetDataChar("de");
            Fixed value;
            if (letter->HasData("dj", DIRECTORY_TYPE_FIXED) && letter->GetDataFixed("dj", &value)) {
                sent.longitude = value.DoubleValue();
            }
            if (letter->HasData("dk", DIRECTORY_TYPE_FIXED) && letter->GetDataFixed("dk", &value)) {
                sent.latitude = value.DoubleValue();
            }
            out.push_back(sent);
        }
        m_clientSent.clear();
        return out;
    }

    static int CountCode(const std::vector<Sent> &sent, const char *code)
    {
        int count = 0;
        for (const Sent &s : sent) count += s.code == code;
        return count;
    }

    // The pointer over a map point.
    void PointAt(float longitude, float latitude)
    {
        float x = 0.0f, y = 0.0f;
        m_app->m_mapRenderer->LonLatToScreen(x, y, longitude, latitude);
        Mouse((int)x, (int)y, false);
    }

    // A click on the placement icon wherever the pointer is.
    void ClickIcon()
    {
        WyvWindow *icon = WyvGetWindow(PLACEMENT_WINDOW_NAME);
        ASSERT_NE(icon, nullptr);
        icon->GetButton("Icon")->MouseUp();
        WyvUpdate();
    }

    // What the server does with the requests: the same on every peer.
    static void Apply(World *world, const std::vector<Sent> &sent)
    {
        for (const Sent &s : sent) {
            if (s.code == NET_KORVEX_REQUEST_FLEET) {
                world->GetTeam(s.team)->CreateFleet();
            } else if (s.code == NET_KORVEX_PLACEMENT) {
                world->ObjectPlacement(s.team, s.type, Fixed(s.longitude), Fixed(s.latitude), s.fleet);
            }
        }
    }
};

std::vector<int> Planned(SidePanel *panel)
{
    std::vector<int> types;
    for (int i = 0; i < panel->m_plannedTypes.Size(); ++i) types.push_back(panel->m_plannedTypes.GetData(i));
    return types;
}

}  // namespace

// Fleet mode asks for a fleet once; until it exists the ship buttons do
// nothing; leaving and re-entering, or closing the panel and opening a new
// one, resumes the same unplaced fleet without another request.
TEST_F(SidePanelTest, FleetModeRequestsOneFleetAndResumesIt)
{
    Local()->m_unitsAvailable[TypeSub] = 3;
    OpenPanel();
    Click("FleetMode");
    EXPECT_EQ(CountCode(Requests(), NET_KORVEX_REQUEST_FLEET), 1);
    SidePanel *panel = GetSidePanel();
    EXPECT_EQ(panel->m_mode, 1);
    EXPECT_EQ(panel->m_w, 160);
    Click("Sub");
    EXPECT_TRUE(Planned(panel).empty()) << "no fleet yet";

    Local()->CreateFleet();
    Click("Sub");
    EXPECT_EQ(Planned(panel), std::vector<int>{ TypeSub });
    Click("UnitMode");
    Click("FleetMode");
    EXPECT_EQ(panel->m_fleetIndex, 0);
    EXPECT_EQ(Planned(panel), std::vector<int>{ TypeSub });

    WyvRemoveWindow(SIDE_PANEL_NAME);
    EXPECT_EQ(Local()->m_fleets.Size(), 1) << "an abandoned fleet stays in the world";
    EXPECT_EQ(Local()->m_unitsAvailable[TypeSub], 3);
    OpenPanel();
    Click("FleetMode");
    EXPECT_EQ(GetSidePanel()->m_fleetIndex, 0);
    EXPECT_EQ(CountCode(Requests(), NET_KORVEX_REQUEST_FLEET), 0);
}

// SHIFT fills the free slots while ships are left; the sixth ship opens the
// fleet icon at once. The world's counts and credits are never touched.
TEST_F(SidePanelTest, ShiftFillsWhatIsLeftAndTheSixthShipOpensTheIcon)
{
    const struct
    {
        int subs;
        int planned;
        bool iconOpen;
    } cases[] = { { 4, 4, false }, { 8, 6, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subs);
        WyvRemoveAllWindows();
        Local()->m_fleets.EmptyAndDelete();
        Local()->m_unitsAvailable[TypeSub] = c.subs;
        const int credits = Local()->m_unitCredits;
        OpenPanel();
        Click("FleetMode");
        Local()->CreateFleet();
        g_keys[KEY_SHIFT] = 1;
        Click("Sub");
        g_keys[KEY_SHIFT] = 0;
        SidePanel *panel = GetSidePanel();
        EXPECT_EQ((int)Planned(panel).size(), c.planned);
        EXPECT_EQ(panel->Available(TypeSub), c.subs - c.planned);
        EXPECT_EQ(Local()->m_unitsAvailable[TypeSub], c.subs);
        EXPECT_EQ(Local()->m_unitCredits, credits);
        EXPECT_EQ(WyvGetWindow(PLACEMENT_WINDOW_NAME) != nullptr, c.iconOpen);
    }
}

// A slot's button gives its ship back; an empty slot does nothing.
TEST_F(SidePanelTest, SlotRemovalGivesTheShipBack)
{
    Local()->m_unitsAvailable[TypeSub] = 1;
    Local()->m_unitsAvailable[TypeBattleShip] = 1;
    Local()->m_unitsAvailable[TypeCarrier] = 1;
    OpenPanel();
    Click("FleetMode");
    Local()->CreateFleet();
    Click("BattleShip");
    Click("Carrier");
    Click("Sub");
    SidePanel *panel = GetSidePanel();
    EXPECT_EQ(panel->Available(TypeCarrier), 0);
    Click("Remove Unit 4");
    EXPECT_EQ(Planned(panel).size(), 3u);
    Click("Remove Unit 1");
    EXPECT_EQ(Planned(panel), (std::vector<int>{ TypeBattleShip, TypeSub }));
    EXPECT_EQ(panel->Available(TypeCarrier), 1);
}

// While the game is paused or over no button of the panel acts.
TEST_F(SidePanelTest, NothingWhilePaused)
{
    Local()->m_unitsAvailable[TypeSub] = 2;
    Local()->m_unitsAvailable[TypeSilo] = 2;
    m_app->m_world->SetTimeScaleFactor(Fixed(0));
    OpenPanel();
    Click("FleetMode");
    Click("Silo");
    EXPECT_EQ(GetSidePanel()->m_mode, 0);
    EXPECT_EQ(WyvGetWindow(PLACEMENT_WINDOW_NAME), nullptr);
    EXPECT_TRUE(Requests().empty());
}

// The panel closes itself at the first frame after the last unit was
// placed, not when opened with nothing left, nor in the tutorial's stead,
// nor while a fleet is under construction.
TEST_F(SidePanelTest, ClosesOnceTheLastUnitIsPlaced)
{
    SidePanel *panel = OpenPanel();
    EXPECT_FALSE(panel->Step()) << "opened with nothing left";
    ASSERT_NE(GetSidePanel(), nullptr);

    Local()->m_unitsAvailable[TypeSilo] = 1;
    panel->Step();
    panel->m_fleetIndex = 0;
    Local()->m_unitsAvailable[TypeSilo] = 0;
    EXPECT_FALSE(panel->Step()) << "a fleet under construction";
    panel->m_fleetIndex = -1;
    Local()->m_unitsAvailable[TypeSilo] = 1;
    panel->Step();
    Local()->m_unitsAvailable[TypeSilo] = 0;
    EXPECT_TRUE(panel->Step());
    EXPECT_EQ(GetSidePanel(), nullptr);
}

// The structure icon: dark over an invalid spot with its help line, the
// error sound and no request; a valid spot sends "cj"; SPACE closes it and
// takes the territory highlight away.
TEST_F(SidePanelTest, UnitIconPlacesOnlyOnValidSpots)
{
    Local()->m_unitsAvailable[TypeSilo] = 3;
    MapRenderer *map = m_app->m_mapRenderer;
    map->m_helpLines = new LList<char *>();
    OpenPanel();
    Click("Silo");
    ASSERT_NE(WyvGetWindow(PLACEMENT_WINDOW_NAME), nullptr);
    EXPECT_TRUE(map->m_highlightTerritory[0]);
    PlacementIconButton *icon =
        static_cast<PlacementIconButton *>(WyvGetWindow(PLACEMENT_WINDOW_NAME)->GetButton("Icon"));

    PointAt(10.0f, -20.0f);
    Colour colour;
    ASSERT_TRUE(icon->Step(&colour));
    EXPECT_EQ(colour.m_r, 10);
    ASSERT_EQ(map->m_helpLines->Size(), 2);
    EXPECT_STREQ(map->m_helpLines->GetData(0), LOOKUP_PHRASE("tooltip_invalidplacement"));
    map->m_helpLines->EmptyAndDeleteArray();
    m_sound.m_events.clear();
    ClickIcon();
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(m_sound.m_events, (std::vector<std::string>{ "Interface Error" }));

    PointAt(10.0f, 20.0f);
    ASSERT_TRUE(icon->Step(&colour));
    EXPECT_EQ(colour.m_r, Local()->GetTeamColour().m_r);
    ClickIcon();
    std::vector<Sent> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, NET_KORVEX_PLACEMENT);
    EXPECT_EQ(sent[0].type, TypeSilo);
    EXPECT_EQ(sent[0].fleet, 255);

    g_keys[KEY_SPACE] = 1;
    EXPECT_FALSE(icon->Step(&colour));
    g_keys[KEY_SPACE] = 0;
    WyvUpdate();
    EXPECT_EQ(WyvGetWindow(PLACEMENT_WINDOW_NAME), nullptr);
    EXPECT_FALSE(map->m_highlightTerritory[0]);
}

// A fleet of three goes out as three "cj" naming one fleet, in planning
// order; six ships just west of the date line send the eastern ones near
// -180; the panel is back in unit mode.
TEST_F(SidePanelTest, FleetIconSendsOnePlacementPerShip)
{
    const struct
    {
        int ships;
        float longitude;
    } cases[] = { { 3, -60.0f }, { 6, 179.9f } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ships);
        WyvRemoveAllWindows();
        Local()->m_fleets.EmptyAndDelete();
        Local()->m_unitsAvailable[TypeSub] = c.ships;
        OpenPanel();
        Click("FleetMode");
        Requests();
        Local()->CreateFleet();
        for (int i = 0; i < c.ships && i < 5; ++i) Click("Sub");
        if (c.ships == 6) Click("Sub");   // the sixth opens the icon
        else Click("PlaceFleet");
        ASSERT_NE(WyvGetWindow(PLACEMENT_WINDOW_NAME), nullptr);
        PointAt(c.longitude, -30.0f);
        ClickIcon();
        std::vector<Sent> sent = Requests();
        ASSERT_EQ((int)sent.size(), c.ships);
        for (const Sent &s : sent) {
            EXPECT_EQ(s.code, NET_KORVEX_PLACEMENT);
            EXPECT_EQ(s.fleet, 0);
            EXPECT_GE(s.longitude, -180.0);
            EXPECT_LE(s.longitude, 180.0);
        }
        if (c.ships == 6) {
            int eastern = 0;
            for (const Sent &s : sent) eastern += s.longitude < -170.0;
            EXPECT_GT(eastern, 0) << "members east of the date line come back at its western side";
        }
        SidePanel *panel = GetSidePanel();
        EXPECT_EQ(panel->m_mode, 0);
        EXPECT_EQ(panel->m_fleetIndex, -1);
        EXPECT_EQ(WyvGetWindow(PLACEMENT_WINDOW_NAME), nullptr);
    }
}

// A remote peer applies the same requests as the local one, whose panel
// plans, places and abandons fleets: both agree on counts, credits and
// fleets after every step, the plan being invisible to the world.
TEST_F(SidePanelTest, LocalPlanningLeavesTheWorldAsARemotePeerSeesIt)
{
    World remote;
    remote.AddTeam(0, TypeRemotePlayer, 0);
    remote.AddTeam(1, TypeAI, -1);
    for (World *world : { m_app->m_world, &remote }) {
        Team *team = world->GetTeam(0);
        team->m_unitsAvailable[TypeSub] = 4;
        team->m_unitsAvailable[TypeBattleShip] = 2;
        team->m_unitCredits = 1000;
    }
    auto agree = [&](const char *step) {
        SCOPED_TRACE(step);
        Team *a = Local();
        Team *b = remote.GetTeam(0);
        for (int type = 0; type < NumObjectTypes; ++type) {
            EXPECT_EQ(a->m_unitsAvailable[type], b->m_unitsAvailable[type]) << type;
        }
        EXPECT_EQ(a->m_unitCredits, b->m_unitCredits);
        ASSERT_EQ(a->m_fleets.Size(), b->m_fleets.Size());
        for (int i = 0; i < a->m_fleets.Size(); ++i) {
            EXPECT_EQ(a->m_fleets.GetData(i)->m_fleetMembers.Size(), b->m_fleets.GetData(i)->m_fleetMembers.Size());
            EXPECT_EQ(a->m_fleets.GetData(i)->m_memberType.Size(), b->m_fleets.GetData(i)->m_memberType.Size());
        }
    };
    auto serve = [&]() {
        std::vector<Sent> sent = Requests();
        Apply(m_app->m_world, sent);
        Apply(&remote, sent);
    };

    OpenPanel();
    Click("FleetMode");
    serve();
    agree("fleet requested");
    Click("Sub");
    Click("Sub");
    Click("BattleShip");
    serve();
    agree("three ships planned");
    Click("PlaceFleet");
    PointAt(-60.0f, -30.0f);
    ClickIcon();
    serve();
    agree("fleet placed");
    EXPECT_EQ(Local()->m_unitsAvailable[TypeSub], 2);
    EXPECT_EQ(Local()->m_fleets.GetData(0)->m_fleetMembers.Size(), 3);

    Click("FleetMode");
    serve();
    Click("Sub");
    serve();
    agree("second fleet planned");
    WyvRemoveWindow(SIDE_PANEL_NAME);
    serve();
    agree("second fleet abandoned");
    EXPECT_EQ(Local()->m_unitsAvailable[TypeSub], 2);
}

// A resynchronise starts the client's updates again from 0: the fleet under
// construction and its plan belong to the old world and are forgotten.
TEST_F(SidePanelTest, PlanDoesNotOutliveAResynchronise)
{
    Local()->m_unitsAvailable[TypeSub] = 2;
    m_app->m_clientToServer->SetLastProcessedSeqId(40);
    SidePanel *panel = OpenPanel();
    Click("FleetMode");
    Local()->CreateFleet();
    Click("Sub");
    ASSERT_EQ(panel->m_fleetIndex, 0);
    ASSERT_EQ(Planned(panel).size(), 1u);

    m_app->m_clientToServer->SetLastProcessedSeqId(-1);
    panel->Step();
    EXPECT_EQ(panel->m_fleetIndex, -1);
    EXPECT_TRUE(Planned(panel).empty());
    EXPECT_EQ(panel->Available(TypeSub), 2);
}
