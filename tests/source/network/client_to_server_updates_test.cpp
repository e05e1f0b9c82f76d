#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_option.h"
#include "math/random_number.h"
#include "misc/preferences.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "source/fake_clock.h"
#include "source/network/net_harness.h"
#include "source/world/world_harness.h"
#include "source/world/world_units.h"
#include "world/chat_message.h"
#include "world/fleet.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"

namespace {

const int HOST = 0;      // owns the computer team 2
const int ME = 1;        // owns team 0, the local team
const int OTHER = 2;     // owns team 1

const char *const UPDATE_PHRASES =
    "lang English\n"
    "unknown Unknown\n"
    "team_name_not_set Unnamed\n"
    "dialog_c2s_default_name_player Player *T\n"
    "dialog_c2s_default_name_spectator Spectator\n"
    "dialog_c2s_team_renamed *T is now *N\n"
    "dialog_c2s_team_joined_game *T joined\n"
    "dialog_world_new_spec_connecting A spectator is connecting\n"
    "gameoption_PlayerName Player Name\n";

// Client ME, joined to a server that named HOST as the hosting client, on
// a world with a team for each of the three clients, a carrier and a plane
// of team 0 and a ship of team 1. Every team starts ready.
struct UpdateWorld
{
    UpdateWorld() : h(ShippedGameOptions(), UPDATE_PHRASES)
    {
        SetClientSeam(&client);
        client.SetSendHook([](const char *, int) {});
        EXPECT_TRUE(client.ClientJoin("10.0.0.1", 5010));
        client.m_connectionState = 3;
        client.m_clientId = ME;
        client.SetLastProcessedSeqId(-1);
        // The server names the host in its admission letter.
        Directory *hello = Update(0);
        hello->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_HELLO);
        hello->CreateData(NET_KORVEX_SENDERID, HOST);
        hello->CreateData(NET_KORVEX_HOSTING, 1);
        client.ReceiveLetter(hello, Address("10.0.0.1"), htons(5010));
        delete client.GetNextLetter();
        EXPECT_EQ(client.GetHostClientId(), HOST);

        h.AddTeam(0, ME, TypeLocalPlayer)->m_allianceId = 0;
        h.AddTeam(1, OTHER, TypeRemotePlayer)->m_allianceId = 1;
        h.AddTeam(2, HOST, TypeAI)->m_allianceId = 2;
        for (int t = 0; t < 3; ++t) team(t)->m_readyToStart = true;
        team(0)->CreateFleet();

        carrier = Add(new TestShip(0, TypeCarrier), 0, 10, 0);
        plane = Add(new TestPlane(0), 0, 0, 0);
        enemyShip = Add(new TestShip(1), 1, 20, 0);

        g_preferences = new PreferenceStore();
    }

    ~UpdateWorld()
    {
        delete g_preferences;
        g_preferences = nullptr;
        // The world outlives the client: it must not ask a deleted one.
        SetClientSeam(&h.m_client);
    }

    template <class T>
    T *Add(T *object, int teamId, double longitude, double latitude)
    {
        object->SetTeamId(teamId);
        h.m_world->AddWorldObject(object);
        object->SetPosition(Fixed(longitude), Fixed(latitude));
        return object;
    }

    World &world() { return *h.m_world; }
    Team *team(int id) { return h.m_world->GetTeam(id); }

    void Order(WorldObject *unit, int count)
    {
        for (int i = 0; i < count; ++i) world().ObjectAction(unit->m_objectId, -1, Fixed(5), Fixed(5), true);
    }

    // One update carrying the commands, in order.
    void Apply(std::vector<Directory *> commands)
    {
        Directory *update = Update(1);
        for (Directory *command : commands) update->AddDirectory(command);
        client.ProcessServerUpdates(update);
        delete update;
    }

    WorldHarness h;
    ClientToServer client;
    TestShip *carrier = nullptr;
    TestPlane *plane = nullptr;
    TestShip *enemyShip = nullptr;
};

// A command as the server copies it into an update: stamped with its sender.
Directory *Command(const char *code, int sender)
{
    Directory *command = Letter(code);
    command->CreateData(NET_KORVEX_SENDERID, sender);
    return command;
}

void Char(Directory *command, const char *key, int value)
{
    command->CreateData(key, (unsigned char)value);
}

std::string Flags(bool a, bool b)
{
    return std::string(a ? "1" : "0") + (b ? "1" : "0");
}

// One command: who may send it, its items, and the state it changes.
struct DispatchRow
{
    const char *code;
    int owner;          // a sender it is accepted from
    int stranger;       // a sender it is refused from
    std::function<void(UpdateWorld &, Directory *)> items;
    std::function<std::string(UpdateWorld &)> state;
    std::string before;
    std::string after;
};

std::vector<DispatchRow> DispatchRows()
{
    return {
        { "cc", ME, OTHER,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 0); Char(c, "dw", 200); },
          [](UpdateWorld &w) { return Flags(w.team(0)->m_readyToStart, false) + std::to_string(w.team(0)->m_randSeed); },
          "10" + std::to_string(0), "00200" },
        { "ce", ME, OTHER,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 0); Char(c, "dc", 4); },
          [](UpdateWorld &w) { return std::to_string(w.team(0)->m_allianceId) + Flags(w.team(0)->m_readyToStart, false); },
          "010", "400" },
        { "cf", ME, OTHER,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 0); Char(c, "df", 2); c->CreateData("do", 1); },
          [](UpdateWorld &w) { return Flags(w.team(0)->HasTerritory(2), w.team(0)->m_readyToStart); },
          "01", "10" },
        { "cg", ME, OTHER,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 0); },
          [](UpdateWorld &w) { return std::to_string(w.team(0)->m_fleets.Size()); },
          "1", "2" },
        { "ch", ME, OTHER,
          [](UpdateWorld &w, Directory *c) { c->CreateData("dd", w.carrier->m_objectId); Char(c, "dh", 1); },
          [](UpdateWorld &w) { return std::to_string(w.carrier->m_currentState); },
          "0", "1" },
        { "ci", ME, OTHER,
          [](UpdateWorld &w, Directory *c) {
              c->CreateData("dd", w.carrier->m_objectId);
              c->CreateData("di", -1);
              c->CreateData("dj", Fixed(15));
              c->CreateData("dk", Fixed(5));
          },
          [](UpdateWorld &w) { return std::to_string(w.carrier->m_actionQueue.Size()); },
          "0", "1" },
        { "cj", ME, OTHER,
          [](UpdateWorld &w, Directory *c) {
              w.team(0)->m_unitsAvailable[TypeFighter] = 1;
              Char(c, "db", 0);
              Char(c, "dl", TypeFighter);
              c->CreateData("dj", Fixed(-30));
              c->CreateData("dk", Fixed(30));
              Char(c, "de", 255);
          },
          [](UpdateWorld &w) {
              int fighters = 0;
              for (WorldObject *object : w.world().ObjectsInSlotOrder()) fighters += object->m_type == TypeFighter;
              return std::to_string(fighters);
          },
          "1", "2" },
        { "ck", ME, OTHER,
          [](UpdateWorld &w, Directory *c) {
              c->CreateData("dd", w.plane->m_objectId);
              c->CreateData("di", w.carrier->m_objectId);
              Char(c, "dm", 0);
          },
          [](UpdateWorld &w) { return std::to_string(w.plane->m_landCalls.size()); },
          "0", "1" },
        { "cl", ME, OTHER,
          [](UpdateWorld &w, Directory *c) {
              c->CreateData("dd", w.carrier->m_objectId);
              c->CreateData("dj", Fixed(30));
              c->CreateData("dk", Fixed(10));
          },
          [](UpdateWorld &w) { return std::to_string((int)w.carrier->m_targetLongitude.DoubleValue()); },
          "0", "30" },
        { "cn", ME, OTHER,
          [](UpdateWorld &, Directory *c) {
              Char(c, "db", 0);
              c->CreateData("de", 0);
              c->CreateData("dj", Fixed(30));
              c->CreateData("dk", Fixed(10));
          },
          [](UpdateWorld &w) { return std::to_string((int)w.team(0)->GetFleet(0)->m_targetLongitude.DoubleValue()); },
          "0", "30" },
        { "cm", ME, OTHER,
          [](UpdateWorld &w, Directory *c) { w.Order(w.carrier, 2); c->CreateData("dd", w.carrier->m_objectId); },
          [](UpdateWorld &w) { return std::to_string(w.carrier->m_actionQueue.Size()); },
          "2", "0" },
        { "cy", ME, OTHER,
          [](UpdateWorld &w, Directory *c) { w.Order(w.carrier, 2); c->CreateData("dd", w.carrier->m_objectId); },
          [](UpdateWorld &w) { return std::to_string(w.carrier->m_actionQueue.Size()); },
          "2", "1" },
        { "co", HOST, ME,
          [](UpdateWorld &w, Directory *c) {
              Char(c, "dn", w.h.m_game->GetOptionIndex("TerritoriesPerTeam"));
              c->CreateData("do", 3);
          },
          [](UpdateWorld &w) {
              return std::to_string(w.h.m_game->GetOptionValue("TerritoriesPerTeam")) +
                     Flags(w.team(1)->m_readyToStart, w.team(2)->m_readyToStart);
          },
          "111", "300" },
        { "cp", ME, OTHER,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 0); Char(c, "do", 10); },
          [](UpdateWorld &w) { return std::to_string(w.team(0)->m_desiredGameSpeed); },
          "5", "10" },
        { "cq", ME, OTHER,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 0); c->CreateData("do", "Alice"); },
          [](UpdateWorld &w) { return std::string(w.team(0)->m_name); },
          "", "Alice" },
        { "cr", HOST, ME,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 2); Char(c, "do", 7); },
          [](UpdateWorld &w) { return std::to_string(w.team(2)->m_aggression); },
          "", "7" },
        { "cs", ME, OTHER,
          [](UpdateWorld &, Directory *c) {
              Char(c, "db", 0);
              Char(c, "dq", 100);
              c->CreateData("dr", "hello");
              c->CreateData("dv", 3);
          },
          [](UpdateWorld &w) { return std::to_string(w.world().m_chat.Size()); },
          "", "+1" },
        { "ct", ME, OTHER,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 0); Char(c, "ds", VoteTypeJoinAlliance); Char(c, "dt", 1); },
          [](UpdateWorld &w) { return std::to_string(w.world().m_votingSystem.GetNumVotes()); },
          "0", "1" },
        { "cu", ME, OTHER,
          [](UpdateWorld &w, Directory *c) {
              w.world().m_votingSystem.RegisterNewVote(1, VoteTypeJoinAlliance, 0);
              Char(c, "db", 0);
              Char(c, "ds", 0);
              Char(c, "dt", VoteYes);
          },
          [](UpdateWorld &w) {
              Vote *vote = w.world().m_votingSystem.LookupVote(0);
              return vote ? std::to_string(vote->GetVote(0)) : std::string("none");
          },
          "", "1" },
        { "cv", ME, OTHER,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 0); Char(c, "dp", 1); },
          [](UpdateWorld &w) { return Flags(w.team(0)->m_ceaseFire[1], false); },
          "00", "10" },
        { "cw", ME, OTHER,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 0); Char(c, "dp", 1); },
          [](UpdateWorld &w) { return Flags(w.team(0)->m_sharingRadar[1], false); },
          "00", "10" },
        { "cx", HOST, ME,
          [](UpdateWorld &, Directory *c) { Char(c, "db", 2); },
          [](UpdateWorld &w) { return std::to_string(w.world().m_teams.Size()); },
          "3", "2" },
        { "c1", ME, OTHER,
          [](UpdateWorld &, Directory *c) {
              Char(c, "db", 0);
              Char(c, "dm", WhiteBoardStartLine);
              c->CreateData("dd", 1);
              c->CreateData("dj", Fixed(1));
              c->CreateData("dk", Fixed(2));
              c->CreateData("dx", Fixed(3));
              c->CreateData("dy", Fixed(4));
          },
          [](UpdateWorld &w) { return std::to_string(w.world().m_whiteBoards[0].GetLines().size()); },
          "0", "1" },
    };
}

}  // namespace

// Each row runs on a world of its own: from the client the command belongs
// to it changes what it names; from any other client it changes nothing.
TEST(ClientUpdates, EveryCommandReachesItsOperationOnlyFromItsOwner)
{
    for (const DispatchRow &row : DispatchRows()) {
        for (const bool fromOwner : { true, false }) {
            UpdateWorld w;
            Directory *command = Command(row.code, fromOwner ? row.owner : row.stranger);
            row.items(w, command);
            const std::string before = row.state(w);
            if (!row.before.empty()) {
                EXPECT_EQ(before, row.before) << row.code;
            }
            w.Apply({ command });
            const std::string after = row.state(w);
            SCOPED_TRACE(std::string(row.code) + (fromOwner ? " from its owner" : " from another client"));
            if (!fromOwner) {
                EXPECT_EQ(after, before);
            } else if (row.after == "+1") {
                EXPECT_EQ(after, std::to_string(std::stoi(before) + 1));
            } else {
                EXPECT_EQ(after, row.after);
            }
        }
    }
}

TEST(ClientUpdates, ACommandWithoutASenderOwnsNothing)
{
    UpdateWorld w;
    Directory *command = Letter("cc");
    Char(command, "db", 0);
    Char(command, "dw", 9);
    w.Apply({ command });
    EXPECT_TRUE(w.team(0)->m_readyToStart);
    EXPECT_NE(w.team(0)->m_randSeed, 9);
}

TEST(ClientUpdates, CharItemsAreReadUnsigned)
{
    UpdateWorld w;
    w.team(0)->m_unitsAvailable[TypeFighter] = 1;
    Directory *ready = Command("cc", ME);
    Char(ready, "db", 0);
    Char(ready, "dw", 250);
    // Fleet byte 255 means "no fleet": a signed read would make it -1, which
    // happens to agree, so the fleet the team has is what must stay empty.
    Directory *place = Command("cj", ME);
    Char(place, "db", 0);
    Char(place, "dl", TypeFighter);
    place->CreateData("dj", Fixed(-30));
    place->CreateData("dk", Fixed(30));
    Char(place, "de", 255);
    w.Apply({ ready, place });
    EXPECT_EQ(w.team(0)->m_randSeed, 250);
    EXPECT_EQ(w.team(0)->GetFleet(0)->m_fleetMembers.Size(), 0);
}

TEST(ClientUpdates, TwoReadyTogglesKeepTheFlagAndTheSecondSeed)
{
    UpdateWorld w;
    Directory *first = Command("cc", ME);
    Char(first, "db", 0);
    Char(first, "dw", 11);
    Directory *second = Command("cc", ME);
    Char(second, "db", 0);
    Char(second, "dw", 22);
    w.Apply({ first, second });
    EXPECT_TRUE(w.team(0)->m_readyToStart);
    EXPECT_EQ(w.team(0)->m_randSeed, 22);
}

// The attract game's ready toggle draws a computer team's attack timer,
// 1800 seconds give or take 450, from the shared stream where the command
// stands: every peer, and every replay of a recording, draws the same. A
// player's team keeps the timer it has, and so does a running game.
TEST(ClientUpdates, TheAttractGamesReadyToggleDrawsAComputerTeamsAttackTimer)
{
    struct Case { const char *what; int team; int sender; bool flag; bool running; bool drawn; };
    const Case cases[] = {
        { "computer team", 2, HOST, true, false, true },
        { "a plain ready toggle", 2, HOST, false, false, false },
        { "a player's team", 0, ME, true, false, false },
        { "a running game", 2, HOST, true, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t seed : { 1u, 2u, 3u, 77u, 1000u }) {
            UpdateWorld w;
            w.h.m_app.m_gameRunning = c.running;
            w.team(c.team)->m_aiAssaultTimer = Fixed(5400);
            w.team(c.team)->m_readyToStart = false;
            Directory *toggle = Command("cc", c.sender);
            Char(toggle, "db", c.team);
            Char(toggle, "dw", 9);
            if (c.flag) toggle->CreateData(NET_KORVEX_ATTRACTTIMER, 1);
            SyncRandomSeed(seed);
            w.Apply({ toggle });

            EXPECT_TRUE(w.team(c.team)->m_readyToStart);
            const Fixed timer = w.team(c.team)->m_aiAssaultTimer;
            if (!c.drawn) {
                EXPECT_EQ(timer, Fixed(5400));
                continue;
            }
            EXPECT_GE(timer.DoubleValue(), 1350.0) << seed;
            EXPECT_LE(timer.DoubleValue(), 2250.0) << seed;
            SyncRandomSeed(seed);
            EXPECT_EQ(timer, Fixed(1800) + SyncRandomSignedFloat(Fixed(900))) << seed;
        }
    }
}

TEST(ClientUpdates, AnUnknownCommandIsSkippedAloneAndLogged)
{
    UpdateWorld w;
    LogCapture log;
    Directory *unknown = Command("zz", ME);
    Directory *speed = Command("cp", ME);
    Char(speed, "db", 0);
    Char(speed, "do", 10);
    w.Apply({ unknown, speed });
    EXPECT_NE(log.Text().find("ClientToServer received bogus message, discarded (11)\n"), std::string::npos);
    EXPECT_EQ(w.team(0)->m_desiredGameSpeed, 10);
}

TEST(ClientUpdates, OptionsComeOnlyFromTheHostAndStayInRange)
{
    UpdateWorld w;
    const int index = w.h.m_game->GetOptionIndex("TerritoriesPerTeam");
    GameOption *option = w.h.m_game->m_options.GetData(index);
    Directory *huge = Command("co", HOST);
    Char(huge, "dn", index);
    huge->CreateData("do", 1000000);
    Directory *outside = Command("co", HOST);
    Char(outside, "dn", 250);
    outside->CreateData("do", 1);
    w.Apply({ huge, outside });
    EXPECT_EQ(option->m_currentValue, (int)option->m_max);
}

// The host lowers the cap; every team, whoever holds it, gives back its
// last picks in the same update. A running game keeps its territories.
TEST(ClientUpdates, ALowerTerritoryCapGivesBackEveryTeamsLastPicksInTheLobby)
{
    for (bool running : { false, true }) {
        SCOPED_TRACE(running ? "game running" : "lobby");
        UpdateWorld w;
        const int index = w.h.m_game->GetOptionIndex("TerritoriesPerTeam");
        w.h.m_game->SetOptionValue("TerritoriesPerTeam", 3);
        const std::vector<std::vector<int>> picks = { { 2, 4, 0 }, { 1, 3 }, { 5 } };
        for (int t = 0; t < 3; ++t) {
            for (int territory : picks[t]) w.team(t)->AddTerritory(territory);
        }
        w.h.m_app.m_gameRunning = running;
        Directory *cap = Command("co", HOST);
        Char(cap, "dn", index);
        cap->CreateData("do", 1);
        w.Apply({ cap });
        w.h.m_app.m_gameRunning = false;

        const std::vector<std::vector<int>> expected =
            running ? picks : std::vector<std::vector<int>>{ { 2 }, { 1 }, { 5 } };
        for (int t = 0; t < 3; ++t) {
            std::vector<int> held;
            for (int k = 0; k < w.team(t)->m_territories.Size(); ++k) held.push_back(w.team(t)->m_territories.GetData(k));
            EXPECT_EQ(held, expected[t]) << "team " << t;
            EXPECT_EQ(w.team(t)->m_numTerritories, (int)expected[t].size()) << "team " << t;
        }
    }
}

TEST(ClientUpdates, AnEmptyRunPutsItsRestBackAsTheNextUpdate)
{
    UpdateWorld w;
    Directory *run = Update(20);
    run->CreateData(NET_KORVEX_NUMEMPTYUPDATES, 3);
    w.client.ProcessServerUpdates(run);
    delete run;
    w.client.SetLastProcessedSeqId(20);

    Directory *rest = w.client.GetNextLetter();
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(IntOf(rest, NET_KORVEX_SEQID), 21);
    EXPECT_EQ(IntOf(rest, NET_KORVEX_NUMEMPTYUPDATES), 2);
    delete rest;

    Directory *single = Update(21);
    single->CreateData(NET_KORVEX_NUMEMPTYUPDATES, 1);
    w.client.ProcessServerUpdates(single);
    delete single;
    EXPECT_EQ(w.client.CountInbox(), 0);
}

// --- names ------------------------------------------------------------------------

namespace {

Directory *NameCommand(int sender, int id, const char *name, bool spectator = false)
{
    Directory *command = Command("cq", sender);
    Char(command, "db", id);
    command->CreateData("do", name);
    if (spectator) command->CreateData("du", 1);
    return command;
}

std::string NewestChat(World &world)
{
    if (world.m_chat.Size() == 0) return "";
    return world.m_chat.GetData(0)->m_text;
}

// The name the client's next name step gives its own team, "" for none.
// The step comes at most once a second of the clock, and only to a client
// that has caught up with the server.
std::string NameSent(UpdateWorld &w)
{
    std::string name;
    w.client.SetClock(&FakeClock);
    FakeNow() += 2.0;
    const int processed = w.client.GetLastProcessedSeqId();
    w.client.SetLastProcessedSeqId(w.client.GetServerSequenceId());
    w.client.SetSendHook([&name](const char *data, int length) {
        std::unique_ptr<Directory> letter = Parse(std::string(data, (size_t)length));
        if (letter && Command(letter.get()) == NET_KORVEX_TEAM_NAME) name = letter->GetDataString("do");
    });
    w.client.Advance();
    w.client.SetSendHook([](const char *, int) {});
    w.client.SetLastProcessedSeqId(processed);
    return name;
}

// The text after the key on the line of the shipped file that starts with
// it, "" when there is none.
std::string ShippedValue(const char *file, const char *key, const char *separator)
{
    std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/" + file);
    std::string line;
    const std::string start = std::string(key) + separator;
    while (std::getline(in, line)) {
        if (line.compare(0, start.size(), start) != 0) continue;
        const size_t value = line.find_first_not_of(" \t=", start.size());
        return value == std::string::npos ? "" : line.substr(value);
    }
    return "";
}

}  // namespace

TEST(ClientUpdates, TeamNamesAnnounceThemselvesThenRenames)
{
    UpdateWorld w;
    w.Apply({ NameCommand(OTHER, 1, "Bob") });
    EXPECT_STREQ(w.team(1)->m_name, "Bob");
    EXPECT_EQ(NewestChat(w.world()), "Bob joined");

    w.Apply({ NameCommand(OTHER, 1, "Robert") });
    EXPECT_STREQ(w.team(1)->m_name, "Robert");
    EXPECT_EQ(NewestChat(w.world()), "Bob is now Robert");

    const int lines = w.world().m_chat.Size();
    w.Apply({ NameCommand(OTHER, 1, "Robert") });
    EXPECT_EQ(w.world().m_chat.Size(), lines) << "the same name again is no change";
}

// A player who never gave a name joins under the program's default one:
// announced to everybody as it joins, and a later name as a change. A
// spectator takes it too, so no score panel shows it as still joining; its
// first name is a change from the spectators' common one.
TEST(ClientUpdates, APlayerWithTheShippedPreferencesJoinsUnderTheDefaultName)
{
    for (const bool spectator : { false, true }) {
        UpdateWorld w;
        // The defaults as the program reads them, no player's file after
        // them.
        for (const char *file : { "data/prefs_default.txt", "data/prefs_default_linux.txt" }) {
            std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/" + file);
            std::string line;
            while (std::getline(in, line)) g_preferences->AddLine((line + "\n").c_str());
        }
        // The name step takes the default as the English text of the name
        // option, which it shows translated.
        EXPECT_STREQ(g_preferences->GetString("PlayerName", ""),
                     ShippedValue("data/language/english.txt", "gameoption_PlayerName", " ").c_str());
        if (spectator) w.world().AddSpectator(ME);

        const std::string sent = NameSent(w);
        EXPECT_EQ(sent, "Player Name") << spectator;
        if (spectator) {
            w.Apply({ NameCommand(ME, ME, sent.c_str(), true) });
            EXPECT_STREQ(w.world().GetSpectator(ME)->m_name, "Player Name");
            EXPECT_EQ(NewestChat(w.world()), "Spectator is now Player Name");
            continue;
        }
        w.Apply({ NameCommand(ME, 0, sent.c_str()) });
        EXPECT_TRUE(w.team(0)->m_nameSet);
        EXPECT_EQ(NewestChat(w.world()), "Player Name joined");
        w.Apply({ NameCommand(ME, 0, "Bravo") });
        EXPECT_EQ(NewestChat(w.world()), "Player Name is now Bravo");
    }
}

// A first name equal to the default the team was made with announces the
// player all the same: until then the others show the team as joining.
TEST(ClientUpdates, AFirstNameEqualToTheTeamsDefaultStillAnnouncesThePlayerOnce)
{
    UpdateWorld w;
    g_preferences->SetString("PlayerName", "Player 0");
    EXPECT_EQ(NameSent(w), "Player 0");
    w.Apply({ NameCommand(ME, 0, "Player 0") });
    EXPECT_TRUE(w.team(0)->m_nameSet);
    EXPECT_EQ(NewestChat(w.world()), "Player 0 joined");

    const int lines = w.world().m_chat.Size();
    w.Apply({ NameCommand(ME, 0, "Player 0") });
    EXPECT_EQ(w.world().m_chat.Size(), lines);

    // A blank name becomes the same default, announced as a join too.
    w.Apply({ NameCommand(OTHER, 1, "   ") });
    EXPECT_STREQ(w.team(1)->m_name, "Player 1");
    EXPECT_TRUE(w.team(1)->m_nameSet);
    EXPECT_EQ(NewestChat(w.world()), "Player 1 joined");
}

TEST(ClientUpdates, NamesLoseControlCharactersAndBlankNamesBecomeTheDefault)
{
    struct Case
    {
        const char *received;
        const char *expected;
    };
    const Case cases[] = {
        { "Ev\x1b[31mil\n", "Ev[31mil" },
        { "   ", "Player 2" },
        { "\t\r\n", "Player 2" },
        { "Al\x7f" "ice", "Alice" },
    };
    for (const Case &c : cases) {
        UpdateWorld w;
        // Team 2 is the host's computer team.
        w.Apply({ NameCommand(HOST, 2, c.received) });
        EXPECT_STREQ(w.team(2)->m_name, c.expected) << c.expected;
    }
}

TEST(ClientUpdates, OnlyThisClientsOwnNameGoesIntoThePreferences)
{
    UpdateWorld w;
    w.Apply({ NameCommand(OTHER, 1, "Bob") });
    EXPECT_EQ(g_preferences->GetString("PlayerName", nullptr), nullptr);

    w.Apply({ NameCommand(ME, 0, "Alice") });
    EXPECT_STREQ(g_preferences->GetString("PlayerName", ""), "Alice");

    // The translated default is kept in English, so that another language
    // shows its own default.
    WriteWholeFile(w.h.m_dir.File("data/language/german.txt"), "lang Deutsch\ngameoption_PlayerName Spieler\n");
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage("german");
    w.Apply({ NameCommand(ME, 0, "Spieler") });
    EXPECT_STREQ(w.team(0)->m_name, "Spieler");
    EXPECT_STREQ(g_preferences->GetString("PlayerName", ""), "Player Name");
}

TEST(ClientUpdates, TheNameFromThePreferencesIsCutToTheRenameFieldsLimit)
{
    struct Case
    {
        const char *preferred;
        const char *held;   // the local team's name when the check runs
        const char *sent;   // the name asked for, null for no request
    };
    const Case cases[] = {
        // Typed into the preferences file, longer than the field takes.
        { "Maximilian von Hohenberg-Sigmaringen", "Player 1", "Maximilian von H" },
        { "Maximilian von Hohenberg-Sigmaringen", "Maximilian von H", nullptr },
        // A longer name taken with "/name" during the game stays.
        { "Maximilian von Hohenberg", "Maximilian von Hohenberg", nullptr },
        { "Alice", "Alice the Great", "Alice" },
        { "Alice", "Alice", nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preferred + std::string(" / ") + c.held);
        UpdateWorld w;
        std::vector<std::string> sent;
        w.client.SetSendHook([&sent](const char *data, int length) { sent.emplace_back(data, (size_t)length); });
        // The player named its team before: only a differing name is sent.
        w.team(0)->SetTeamName(c.held);
        w.team(0)->m_nameSet = true;
        g_preferences->SetString("PlayerName", c.preferred);
        // Caught up with the server: the client's once-a-second step checks
        // the name.
        w.client.SetLastProcessedSeqId(w.client.GetEstimatedServerSeqId());
        w.client.Advance();

        std::vector<std::string> names;
        for (const std::string &bytes : sent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            if (Command(letter.get()) != NET_KORVEX_TEAM_NAME) continue;
            EXPECT_EQ(letter->GetDataChar("db"), 0);
            names.push_back(letter->GetDataString("do"));
        }
        if (c.sent) {
            EXPECT_EQ(names, std::vector<std::string>{ c.sent });
        } else {
            EXPECT_TRUE(names.empty());
        }
    }
}

TEST(ClientUpdates, SpectatorsNameOnlyThemselves)
{
    UpdateWorld w;
    w.world().AddSpectator(5);
    w.Apply({ NameCommand(5, 5, "Watcher", true) });
    EXPECT_STREQ(w.world().GetSpectator(5)->m_name, "Watcher");
    EXPECT_EQ(NewestChat(w.world()), "Spectator is now Watcher");

    w.Apply({ NameCommand(OTHER, 5, "Forged", true) });
    EXPECT_STREQ(w.world().GetSpectator(5)->m_name, "Watcher");
    EXPECT_EQ(g_preferences->GetString("PlayerName", nullptr), nullptr) << "not this client's name";
}
