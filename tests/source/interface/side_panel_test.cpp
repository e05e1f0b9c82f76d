#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "interface/fleet_placement_icon.h"
#include "interface/info_window.h"
#include "interface/placement_icon.h"
#include "interface/side_panel.h"
#include "jorrel/key_ids.h"
#include "korvex.h"
#include "math/random_number.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "renderer/map_renderer.h"
#include "source/interface/game_window_fixture.h"
#include "source/network/net_harness.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/interface_seam.h"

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
        std::vector<Sent> out;
        for (const std::unique_ptr<Directory> &letter : SentLetters()) {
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

// With the Info window open, pointing at a unit button describes that type
// (no object), and the window keeps it while the pointer stays on the panel
// or a placement icon is open; the pointer on the empty map clears it.
TEST_F(SidePanelTest, PointingAtAUnitButtonDescribesItInTheInfoWindow)
{
    Local()->m_unitsAvailable[TypeSilo] = 2;
    Local()->m_unitsAvailable[TypeRadarStation] = 1;
    Local()->m_unitsAvailable[TypeSub] = 2;
    WyvRegisterWindow(new InfoWindow());
    InfoWindow *info = static_cast<InfoWindow *>(WyvGetWindow(INFO_WINDOW_NAME));
    SidePanel *panel = OpenPanel();
    // A frame of both windows: the library draws the panel's buttons with
    // their pointer flags (the panel's frame needs a renderer), then the
    // Info window picks what to describe.
    auto frame = [&] {
        panel->WyvWindow::Render(true);
        info->ChooseSubject();
    };
    auto pointAtButton = [&](const char *name) {
        WyvButton *button = panel->GetButton(name);
        ASSERT_NE(button, nullptr) << name;
        Mouse(panel->m_x + button->m_x + button->m_w / 2, panel->m_y + button->m_y + button->m_h / 2, false);
    };
    const int mapX = SCREEN_W / 2, mapY = SCREEN_H / 2;

    const struct
    {
        int mode;
        const char *button;
        int type;
    } cases[] = { { 0, "Silo", TypeSilo }, { 0, "Radar", TypeRadarStation }, { 1, "Sub", TypeSub } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        if (panel->m_mode != c.mode) Click(c.mode == 1 ? "FleetMode" : "UnitMode");
        Mouse(mapX, mapY, false);
        frame();
        ASSERT_EQ(info->m_unitType, -1) << "the empty map shows the hint";
        pointAtButton(c.button);
        frame();
        EXPECT_EQ(info->m_unitType, c.type);
        EXPECT_EQ(info->m_objectId, -1);
        EXPECT_EQ(info->m_alpha, 1.0f);
        // Still on the panel, off the button: kept.
        Mouse(panel->m_x + 5, panel->m_y + panel->m_h - 5, false);
        frame();
        EXPECT_EQ(info->m_unitType, c.type);
    }

    // A click opens the icon and describes the type; the icon keeps it over
    // the map.
    Click("UnitMode");
    Click("Silo");
    ASSERT_NE(WyvGetWindow(PLACEMENT_WINDOW_NAME), nullptr);
    Mouse(mapX, mapY, false);
    info->ChooseSubject();
    EXPECT_EQ(info->m_unitType, TypeSilo);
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
        // The previous case's placements never come back here: they stay
        // spoken for.
        const int spokenFor = m_app->m_clientToServer->CountPendingFleetPlacements(0, TypeSub);
        Local()->m_unitsAvailable[TypeSub] = c.ships + spokenFor;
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

namespace {

// The rules close the placement windows at Korvex 3 through the interface.
class WindowClosingInterface : public InterfaceSeam
{
public:
    void RemoveWindow(const char *name) override
    {
        if (WyvGetWindow(name)) WyvRemoveWindow(name);
    }
};

std::vector<int> &ReportedSyncValues()
{
    static std::vector<int> values;
    return values;
}

void ReportSyncValue(int, unsigned char value)
{
    ReportedSyncValues().push_back(value);
}

// Two peers of one game in this process: this machine, whose panel the test
// clicks, and the other player's. Each has its own world, rules, client and
// shared random stream, and the App holds one peer's at a time. Both take
// the same server updates through the client's letter handling, each
// followed by the world's tick, as the main loop does.
class TwoPeersTest : public SidePanelTest
{
protected:
    struct Peer
    {
        World *world = nullptr;
        Game *game = nullptr;
        ClientToServer *client = nullptr;
        std::vector<uint64_t> stream;
        std::vector<int> syncValues;
    };

    void SetUp() override
    {
        SidePanelTest::SetUp();
        SetInterfaceSeam(&m_rules);
        SetSyncValueObserver(&ReportSyncValue);
        delete m_app->m_world;
        m_local = { new World(), m_app->m_game, m_app->m_clientToServer, {}, {} };
        m_remote = { new World(), new Game(), new ClientToServer(), {}, {} };
        m_remote.client->SetClock(&FakeClock);
        m_remote.client->SetSendHook([](const char *, int) {});
        ASSERT_TRUE(m_remote.client->ClientJoin("10.0.0.1", SERVER_PORT));
        m_remote.client->m_connectionState = 3;
        m_remote.client->m_clientId = 1;
        Build(m_remote, 1);
        Build(m_local, 0);
        // The game runs on from the lobby's updates.
        m_local.client->SetLastProcessedSeqId(m_sequenceId - 1);
        m_remote.client->SetLastProcessedSeqId(m_sequenceId - 1);
    }

    void TearDown() override
    {
        // The remote world's objects take themselves off the counts of the
        // world the App holds: it must be their own.
        if (m_remote.world) Enter(m_remote);
        delete m_remote.world;
        delete m_remote.game;
        delete m_remote.client;
        m_app->m_world = m_local.world;
        m_app->m_game = m_local.game;
        m_app->m_clientToServer = m_local.client;
        SetSyncValueObserver(nullptr);
        SetInterfaceSeam(nullptr);
        SidePanelTest::TearDown();
    }

    void Enter(Peer &peer)
    {
        if (m_current) {
            m_current->stream.clear();
            for (int i = 0; i <= SYNC_RANDOM_STATE_WORDS; ++i) m_current->stream.push_back(SyncRandomGetState(i));
        }
        m_app->m_world = peer.world;
        m_app->m_game = peer.game;
        m_app->m_clientToServer = peer.client;
        for (int i = 0; i < (int)peer.stream.size(); ++i) SyncRandomSetState(i, peer.stream[i]);
        m_current = &peer;
    }

    // The same game on both machines: each player's team is local on its
    // own machine only.
    void Build(Peer &peer, int myTeam)
    {
        Enter(peer);
        peer.game->ResetOptions();
        peer.game->SetOptionValue("VariableUnitCounts", 1);
        // The victory timer starts at the first recount after placement.
        peer.game->SetOptionValue("VictoryTrigger", 100);
        peer.world->Init();
        for (int id = 0; id < 2; ++id) {
            peer.world->AddTeam(id, id == myTeam ? TypeLocalPlayer : TypeRemotePlayer, id);
            Team *team = peer.world->GetTeam(id);
            team->m_unitCredits = 40;
            team->SetDesiredGameSpeed(20);
        }
        Team *clicked = peer.world->GetTeam(0);
        clicked->m_unitsAvailable[TypeSilo] = 2;
        clicked->m_unitsAvailable[TypeSub] = 3;
        clicked->m_unitsAvailable[TypeBattleShip] = 1;
        clicked->m_unitsAvailable[TypeCarrier] = 1;
        Team *other = peer.world->GetTeam(1);
        other->m_unitsAvailable[TypeSilo] = 1;
        other->m_unitsAvailable[TypeRadarStation] = 1;
    }

    static bool IsGameCommand(const std::string &code)
    {
        static const char *const notInGame[] = { NET_KORVEX_CLIENT_JOIN, NET_KORVEX_CLIENT_LEAVE,
                                                 NET_KORVEX_CLIENT_RESYNC, NET_KORVEX_REQUEST_TEAM,
                                                 NET_KORVEX_REQUEST_SPECTATE };
        if (code.size() < 2 || code[0] != 'c') return false;
        for (const char *other : notInGame) {
            if (code == other) return false;
        }
        return true;
    }

    // One update: the server copies in what the local client asked for
    // since the last one, each command once and stamped with its sender;
    // every peer applies it and ticks. The local panel then draws a frame.
    void Tick()
    {
        Enter(m_local);
        m_local.client->AdvanceSender();
        std::unique_ptr<Directory> update(Update(m_sequenceId, m_sequenceId + 1));
        for (const std::string &bytes : m_clientSent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            if (!letter || !IsGameCommand(Command(letter.get()))) continue;
            int commandId = -1;
            if (LetterInt(letter.get(), NET_KORVEX_COMMANDID, &commandId) && !m_forwarded.insert(commandId).second) {
                continue;
            }
            letter->RemoveData(NET_KORVEX_LASTSEQID);
            letter->SetName(NET_KORVEX_MESSAGE);
            letter->CreateData(NET_KORVEX_SENDERID, 0);
            update->AddDirectory(letter.release());
        }
        m_clientSent.clear();
        for (Peer *peer : { &m_local, &m_remote }) {
            Enter(*peer);
            ReportedSyncValues().clear();
            Deliver(new Directory(*update));
            ASSERT_TRUE(ProcessNextLetter(nullptr, false));
            peer->syncValues.insert(peer->syncValues.end(), ReportedSyncValues().begin(), ReportedSyncValues().end());
        }
        Enter(m_local);
        ++m_sequenceId;
        if (SidePanel *panel = GetSidePanel()) panel->Step();
    }

    static std::vector<int> Items(const LList<int> &list)
    {
        std::vector<int> items;
        for (int i = 0; i < list.Size(); ++i) items.push_back(list.GetData(i));
        return items;
    }

    // What the two peers disagree on, or "".
    std::string Difference()
    {
        std::ostringstream out;
        World *a = m_local.world;
        World *b = m_remote.world;
        if (a->GetAlertLevel() != b->GetAlertLevel()) out << "alert level; ";
        for (int id = 0; id < 2; ++id) {
            Team *p = a->GetTeam(id);
            Team *q = b->GetTeam(id);
            for (int type = 0; type < NumObjectTypes; ++type) {
                if (p->m_unitsAvailable[type] != q->m_unitsAvailable[type]) out << "team " << id << " type " << type << "; ";
            }
            if (p->m_unitCredits != q->m_unitCredits) out << "team " << id << " credits; ";
            if (p->m_fleets.Size() != q->m_fleets.Size()) out << "team " << id << " fleets; ";
            for (int f = 0; f < p->m_fleets.Size() && f < q->m_fleets.Size(); ++f) {
                Fleet *x = p->m_fleets.GetData(f);
                Fleet *y = q->m_fleets.GetData(f);
                if (Items(x->m_fleetMembers) != Items(y->m_fleetMembers) ||
                    Items(x->m_memberType) != Items(y->m_memberType) || x->m_active != y->m_active) {
                    out << "team " << id << " fleet " << f << "; ";
                }
            }
            if (m_local.game->m_nukeCount[id] != m_remote.game->m_nukeCount[id]) out << "team " << id << " nukes; ";
            if (m_local.game->m_totalNukes[id] != m_remote.game->m_totalNukes[id]) out << "team " << id << " given; ";
        }
        std::vector<WorldObject *> objectsA, objectsB;
        for (WorldObject *object : a->ObjectsInSlotOrder()) objectsA.push_back(object);
        for (WorldObject *object : b->ObjectsInSlotOrder()) objectsB.push_back(object);
        if (objectsA.size() != objectsB.size()) out << "objects; ";
        for (size_t i = 0; i < objectsA.size() && i < objectsB.size(); ++i) {
            const WorldObject *x = objectsA[i];
            const WorldObject *y = objectsB[i];
            if (x->m_objectId != y->m_objectId || x->m_type != y->m_type || x->m_teamId != y->m_teamId ||
                x->m_fleetId != y->m_fleetId || x->m_longitude != y->m_longitude || x->m_latitude != y->m_latitude) {
                out << "object " << i << "; ";
            }
        }
        if (m_local.game->m_victoryTimer != m_remote.game->m_victoryTimer) out << "victory timer; ";
        if (m_local.syncValues != m_remote.syncValues) out << "sync values; ";
        return out.str();
    }

    WindowClosingInterface m_rules;
    Peer m_local;
    Peer m_remote;
    Peer *m_current = nullptr;
    int m_sequenceId = 100;
    std::set<int> m_forwarded;
};

}  // namespace

// The local panel plans, places and abandons fleets and is still planning
// one, with its placement icon open, when Korvex 3 ends placement; the other
// player's machine applies the same updates. The plans are this machine's
// own: after every update both worlds hold the same counts, credits, fleets,
// units and nuke counts, and the victory timer starts on the same update.
TEST_F(TwoPeersTest, PlansStayLocalWhileBothPeersTickThroughKorvexThree)
{
    auto agree = [&](const char *step) {
        Tick();
        EXPECT_EQ(Difference(), "") << step;
    };
    OpenPanel();
    Click("Silo");
    PointAt(10.0f, 20.0f);
    ClickIcon();
    Click("Silo");   // the icon closes
    agree("a silo placed");
    EXPECT_EQ(m_remote.world->GetTeam(0)->m_unitsAvailable[TypeSilo], 1);

    Click("FleetMode");
    agree("a fleet asked for");
    Click("Sub");
    Click("Sub");
    Click("BattleShip");
    agree("three ships planned");
    Click("PlaceFleet");
    PointAt(-60.0f, -30.0f);
    ClickIcon();
    agree("the fleet placed");
    ASSERT_EQ(m_remote.world->GetTeam(0)->m_fleets.Size(), 1);
    EXPECT_EQ(m_remote.world->GetTeam(0)->m_fleets.GetData(0)->m_fleetMembers.Size(), 3);

    Click("FleetMode");
    agree("a second fleet asked for");
    Click("Carrier");
    agree("a carrier planned");
    WyvRemoveWindow(SIDE_PANEL_NAME);
    agree("the second fleet abandoned");
    EXPECT_EQ(m_remote.world->GetTeam(0)->m_fleets.Size(), 2);

    OpenPanel();
    Click("FleetMode");
    Click("Carrier");
    Click("Sub");
    Click("PlaceFleet");
    ASSERT_EQ(Planned(GetSidePanel()), (std::vector<int>{ TypeCarrier, TypeSub }));
    ASSERT_NE(WyvGetWindow(PLACEMENT_WINDOW_NAME), nullptr);

    int placementEnded = -1, panelClosed = -1, timerStarted = -1;
    for (int tick = 0; tick < 500 && timerStarted == -1; ++tick) {
        Tick();
        const int update = m_sequenceId - 1;
        ASSERT_EQ(Difference(), "") << "update " << update;
        if (placementEnded == -1 && m_local.world->GetAlertLevel() == 3) placementEnded = update;
        if (panelClosed == -1 && !GetSidePanel()) panelClosed = update;
        if (m_local.game->m_victoryTimer > Fixed(0)) timerStarted = update;
    }
    ASSERT_NE(placementEnded, -1);
    EXPECT_EQ(panelClosed, placementEnded) << "still planning until Korvex 3";
    EXPECT_GE(timerStarted, placementEnded) << "the first recount from Korvex 3 on";
    EXPECT_EQ(WyvGetWindow(PLACEMENT_WINDOW_NAME), nullptr);
    EXPECT_EQ(m_local.world->GetTeam(0)->m_fleets.Size(), 2) << "the planned fleet stays empty on every peer";
    EXPECT_EQ(m_local.world->GetTeam(0)->m_fleets.GetData(1)->m_fleetMembers.Size(), 0);
    EXPECT_GT(m_local.game->m_totalNukes[0], 0);
}

// A fleet's ships stay spoken for from the click that sends their "cj" until
// the update that carries it: a quick second fleet, created meanwhile,
// cannot plan them again. Applied, the world holds them; refused, they are
// free again, credits included.
TEST_F(TwoPeersTest, PlacedShipsStayReservedUntilTheirPlacementIsAppliedOrRefused)
{
    SidePanel *panel = OpenPanel();
    Click("FleetMode");
    Tick();
    Click("Sub");
    Click("Sub");
    Click("Sub");
    Click("PlaceFleet");
    PointAt(-60.0f, -30.0f);
    ClickIcon();
    EXPECT_EQ(panel->Available(TypeSub), 0);
    EXPECT_EQ(panel->Budget(), 40 - 3 * 3);
    // The placements are still on their way while a second fleet is made.
    m_local.client->AdvanceSender();
    std::vector<std::string> onTheWay;
    onTheWay.swap(m_clientSent);
    Click("FleetMode");
    Tick();
    ASSERT_EQ(m_local.world->GetTeam(0)->m_fleets.Size(), 2);
    ASSERT_EQ(m_local.world->GetTeam(0)->m_unitsAvailable[TypeSub], 3) << "not applied yet";
    EXPECT_EQ(panel->Available(TypeSub), 0);
    Click("Sub");
    Click("BattleShip");
    EXPECT_EQ(Planned(panel), std::vector<int>{ TypeBattleShip });

    m_clientSent.insert(m_clientSent.begin(), onTheWay.begin(), onTheWay.end());
    Tick();
    EXPECT_EQ(Difference(), "");
    EXPECT_EQ(m_local.world->GetTeam(0)->m_fleets.GetData(0)->m_fleetMembers.Size(), 3);
    EXPECT_EQ(panel->Available(TypeSub), 0);
    EXPECT_EQ(panel->Budget(), 40 - 3 * 3 - 2);

    // The battleship's spot, away from the subs, is refused when its
    // command is applied.
    Click("PlaceFleet");
    PointAt(60.0f, -30.0f);
    ClickIcon();
    ASSERT_TRUE(Planned(panel).empty()) << "sent";
    EXPECT_EQ(panel->Available(TypeBattleShip), 0);
    EXPECT_EQ(panel->Budget(), 40 - 3 * 3 - 2);
    m_map.m_territory = [](int, double, double, bool) { return false; };
    Tick();
    EXPECT_EQ(Difference(), "");
    EXPECT_EQ(m_local.world->GetTeam(0)->m_fleets.GetData(1)->m_fleetMembers.Size(), 0);
    EXPECT_EQ(panel->Available(TypeBattleShip), 1);
    EXPECT_EQ(panel->Budget(), 40 - 3 * 3);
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

// The button that asks for one more fleet, in whatever window holds it:
// asks while the local team has up to 8 fleets, is greyed and silent from
// the ninth on.
TEST_F(SidePanelTest, NewFleetButtonAsksForFleetsWhileTheTeamHasAtMostEight)
{
    SidePanel *panel = OpenPanel();
    NewFleetButton *button = new NewFleetButton();
    button->SetProperties("NewFleet", 26, 340, 48, 20, "New fleet", " ", false, false);
    panel->RegisterButton(button);
    for (int i = 0; i < 8; ++i) Local()->CreateFleet();

    Click("NewFleet");
    std::vector<Sent> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, NET_KORVEX_REQUEST_FLEET);
    EXPECT_EQ(sent[0].team, 0);
    EXPECT_FALSE(button->m_disabled);

    Local()->CreateFleet();
    Click("NewFleet");
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(button->m_disabled);
}
