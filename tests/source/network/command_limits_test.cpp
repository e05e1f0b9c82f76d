#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "network/command_limits.h"
#include "source/network/server_fixture.h"
#include "world/team.h"
#include "world/world.h"

namespace {

// A lobby of a host (client 0) and a player (client 1) that holds slot 0;
// the host's world has the player's team.
class CommandLimits : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        ASSERT_EQ(Join(HOST, nullptr, true), 0);
        ASSERT_EQ(Join(PLAYER), 1);
        Directory *human = Letter(NET_KORVEX_REQUEST_TEAM);
        human->CreateData("dg", 1);
        From(PLAYER, human);
        m_server->Advance();
        m_harness.AddTeam(0, 1);
        m_start = m_server->m_sequenceId;
    }

    // The commands of the updates since the set-up.
    std::vector<std::string> Copied() { return UpdateCommands(m_start); }

    static const int HOST = 6000, PLAYER = 6001;
    int m_start = 0;
};

// A command of that code for slot 0 with one point, or two for the white
// board (the second then at 0, 0 unless second is set).
Directory *WithPoint(const char *code, double longitude, double latitude, bool second = false)
{
    Directory *letter = Letter(code);
    letter->CreateData("db", (char)0);
    letter->CreateData("dd", 5);
    letter->CreateData("de", (char)0);
    letter->CreateData("dl", (char)9);
    letter->CreateData("di", -1);
    letter->CreateData("dm", (char)0);
    const char *lonKey = second ? "dx" : "dj";
    const char *latKey = second ? "dy" : "dk";
    letter->CreateData(lonKey, Fixed(longitude));
    letter->CreateData(latKey, Fixed(latitude));
    if (strcmp(code, NET_KORVEX_WHITEBOARD) == 0) {
        letter->CreateData(second ? "dj" : "dx", Fixed(0));
        letter->CreateData(second ? "dk" : "dy", Fixed(0));
    }
    return letter;
}

}  // namespace

// The server drops every command whose point the world would refuse, so it
// takes no room in an update; points on the map go through.
TEST_F(CommandLimits, PointsOffTheMapNeverReachAnUpdate)
{
    struct Point
    {
        double longitude;
        double latitude;
        bool onTheMap;
    };
    const Point points[] = {
        { 360.5, 10, false }, { -361, 10, false }, { 1e6, 10, false },  { -1e300, 10, false },
        { 30, 100.5, false }, { 30, -101, false }, { 30, 1e300, false }, { NAN, 10, false },
        { 360, 10, true },    { -360, -100, true }, { 30, 100, true },
    };
    struct Command
    {
        const char *code;
        bool second;
    };
    // A fleet move is also refused for a target far from any sea node,
    // which this world has none of, so only the direct check below sees it.
    const Command commands[] = {
        { NET_KORVEX_ACTION, false },     { NET_KORVEX_PLACEMENT, false },  { NET_KORVEX_SET_WAYPOINT, false },
        { NET_KORVEX_WHITEBOARD, false }, { NET_KORVEX_WHITEBOARD, true },
    };
    for (const Command &command : commands) {
        for (const Point &p : points) {
            SCOPED_TRACE(std::string(command.code) + (command.second ? " second" : "") + " at " +
                         std::to_string(p.longitude) + ", " + std::to_string(p.latitude));
            m_start = m_server->m_sequenceId;
            From(PLAYER, WithPoint(command.code, p.longitude, p.latitude, command.second));
            m_server->Advance();
            const std::vector<std::string> expected =
                p.onTheMap ? std::vector<std::string>{ std::string(command.code) + ":1" } : std::vector<std::string>{};
            EXPECT_EQ(Copied(), expected);
        }
    }
}

TEST_F(CommandLimits, TheCheckNamesEveryCommandThatCarriesAPoint)
{
    struct Case
    {
        const char *what;
        Directory *letter;
        bool refused;
    };
    Directory *withoutPoint = Letter(NET_KORVEX_SET_WAYPOINT);
    withoutPoint->CreateData("dd", 5);
    Directory *intPoint = Letter(NET_KORVEX_ACTION);
    intPoint->CreateData("dj", 10);
    intPoint->CreateData("dk", 10);
    const Case cases[] = {
        { "fleet move off the map", WithPoint(NET_KORVEX_FLEET_MOVE, 1e6, 0), true },
        { "fleet move on the map", WithPoint(NET_KORVEX_FLEET_MOVE, 170, 0), false },
        { "waypoint without a point", withoutPoint, true },
        { "action with whole-number coordinates", intPoint, true },
        { "a command without points", Letter(NET_KORVEX_GAME_SPEED), false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CommandBeyondWorldLimits(c.letter, nullptr) != nullptr, c.refused) << c.what;
        delete c.letter;
    }
}

// The server refuses a fleet to a team that holds all it may in the host's
// world, by the same test the world makes; until then fleets go through.
TEST_F(CommandLimits, AFleetBeyondTheTeamsLastIsRefusedBeforeTheUpdate)
{
    Team *team = m_harness.m_world->GetTeam(0);
    while (team->m_fleets.Size() < TEAM_MAX_FLEETS - 1) team->CreateFleet();

    Directory *request = Letter(NET_KORVEX_REQUEST_FLEET);
    request->CreateData("db", (char)0);
    From(PLAYER, request);
    m_server->Advance();
    EXPECT_EQ(Copied(), std::vector<std::string>{ "cg:1" });

    team->CreateFleet();
    m_start = m_server->m_sequenceId;
    request = Letter(NET_KORVEX_REQUEST_FLEET);
    request->CreateData("db", (char)0);
    From(PLAYER, request);
    m_server->Advance();
    EXPECT_TRUE(Copied().empty());
}
