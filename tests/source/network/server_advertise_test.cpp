// The hosted game's advertisement record, and when the server registers it.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/game.h"
#include "metaserver/metaserver.h"
#include "misc/preferences.h"
#include "netlib/net_lib.h"
#include "netlib/net_socket_session.h"
#include "netlib/net_thread.h"
#include "network/server.h"
#include "source/world/world_harness.h"
#include "test_support.h"
#include "world/team.h"
#include "world/world.h"
#include "zorbin/directory.h"

namespace {

class ServerAdvertiseTest : public ::testing::Test
{
protected:
    // Server team slots and world teams, n of each; the first `computers`
    // are computer teams.
    void AddTeams(int count, int computers = 0)
    {
        for (int i = 0; i < count; ++i) {
            const int type = i < computers ? TypeAI : TypeRemotePlayer;
            m_server.m_teams.PutData(new ServerTeam(i, type == TypeAI ? 3 : 1));
            Team *team = m_harness.AddTeam(i, i, type);
            snprintf(team->m_name, sizeof(team->m_name), "Team %c", 'A' + i);
        }
    }

    std::unique_ptr<Directory> Record() { return std::unique_ptr<Directory>(m_server.BuildAdvertisement()); }

    WorldHarness m_harness;
    Server m_server;
};

TEST_F(ServerAdvertiseTest, RecordFollowsTheGameState)
{
    struct Case {
        const char *name;
        bool running;
        int winner;
        int expectedState;
    };
    const Case cases[] = {
        { "lobby", false, -1, 0 },
        { "running", true, -1, 1 },
        { "won", true, 2, 2 },
        { "stalemate", true, 999, 2 },
    };
    AddTeams(3, 1);
    m_harness.m_game->SetOptionValue("MaxTeams", 4);
    m_harness.m_world->m_theDate.m_seconds = Fixed(754);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_harness.m_app.m_gameRunning = c.running;
        m_harness.m_game->m_winner = c.winner;
        std::unique_ptr<Directory> record = Record();
        EXPECT_EQ(record->GetDataChar("dv"), c.expectedState);
        EXPECT_EQ(record->GetDataChar("dj"), 3);
        EXPECT_EQ(record->GetDataChar("dl"), 4);
        EXPECT_EQ(record->GetDataChar("ea"), 2);
        EXPECT_STREQ(record->GetDataString(NET_METASERVER_GAMENAME), "Korvex");
        EXPECT_EQ(record->HasData("dy", DIRECTORY_TYPE_INT), c.running);
        if (c.running) {
            EXPECT_EQ(record->GetDataInt("dy"), 754);
        }
    }
}

TEST_F(ServerAdvertiseTest, ScoreboardRanksFromLowestWithTiesInListOrder)
{
    AddTeams(3, 1);
    m_harness.m_game->m_score[0] = 5;
    m_harness.m_game->m_score[1] = 12;
    m_harness.m_game->m_score[2] = 5;
    std::unique_ptr<Directory> record = Record();
    const Directory *board = record->GetDirectory("pn");
    ASSERT_NE(board, nullptr);

    std::vector<std::string> order;
    for (int i = 0; i < board->m_subDirectories.Size(); ++i) {
        if (board->m_subDirectories.ValidIndex(i)) order.push_back(board->m_subDirectories.GetData(i)->m_name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{ "2", "1", "0" }));
    EXPECT_STREQ(board->GetDirectory("2")->GetDataString("pn"), "Team B");
    EXPECT_EQ(board->GetDirectory("2")->GetDataInt("ps"), 12);
    EXPECT_STREQ(board->GetDirectory("1")->GetDataString("pn"), "Team C");
    // Team A is the computer's: its name goes through the phrase.
    const std::string lowest = board->GetDirectory("0")->GetDataString("pn");
    EXPECT_NE(lowest.find("Team A"), std::string::npos);
    EXPECT_EQ(board->GetDirectory("0")->GetDataInt("ps"), 5);
}

TEST_F(ServerAdvertiseTest, OnlyThePasswordFlagLeavesTheServer)
{
    AddTeams(1);
    struct Case {
        const char *password;
        bool flagged;
    };
    for (const Case &c : { Case{ "", false }, Case{ "swordfish", true } }) {
        SCOPED_TRACE(c.password);
        m_harness.m_game->SetServerPassword(c.password);
        std::unique_ptr<Directory> record = Record();
        ASSERT_EQ(record->HasData("dt", DIRECTORY_TYPE_STRING), c.flagged);
        if (c.flagged) {
            EXPECT_STREQ(record->GetDataString("dt"), "");
        }
        int length = 0;
        char *bytes = record->WriteToBuffer(&length);
        EXPECT_EQ(std::string(bytes, (size_t)length).find("swordfish"), std::string::npos);
        delete[] bytes;
    }
}

TEST_F(ServerAdvertiseTest, ClientsAreToldTheServersOwnPortUntilThePublicOneIsKnown)
{
    AddTeams(1);
    PreferenceStore preferences;
    g_preferences = &preferences;
    for (int forwarding : { -1, 0, 1 }) {
        SCOPED_TRACE(forwarding);
        preferences.SetInt("NetworkUsePortForwarding", forwarding);
        std::unique_ptr<Directory> record = Record();
        EXPECT_EQ(record->GetDataInt(NET_METASERVER_PORT), record->GetDataInt(NET_METASERVER_LOCALPORT));
    }
    g_preferences = nullptr;
}

TEST_F(ServerAdvertiseTest, SolitaryGameStopsItsRegistrations)
{
    MetaServer_Initialise();
    MetaServer_Connect("", 0, 0);
    // The announcements go to a port of this machine nobody reads.
    MetaServer_SetBroadcastAddress("127.0.0.1", 9);
    AddTeams(1);
    m_harness.m_game->SetOptionValue("AdvertiseOnLAN", 1);
    m_harness.m_game->SetOptionValue("MaxSpectators", 0);

    struct Step {
        const char *name;
        bool running;
        int maxSpectators;
        int lan;
        bool registering;
    };
    const Step steps[] = {
        { "lobby of one", false, 0, 1, true },
        { "running alone", true, 0, 1, false },
        { "running, spectators welcome", true, 4, 1, true },
        { "LAN switched off", true, 4, 0, false },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        m_harness.m_app.m_gameRunning = step.running;
        m_harness.m_game->SetOptionValue("MaxSpectators", step.maxSpectators);
        m_harness.m_game->SetOptionValue("AdvertiseOnLAN", step.lan);
        m_server.Advertise();
        EXPECT_EQ(MetaServer_IsRegisteringOverLAN(), step.registering);
        // Without a metaserver host there is no internet registration.
        EXPECT_FALSE(MetaServer_IsRegisteringOverWAN());
    }
    MetaServer_Disconnect();
    MetaServer_SetBroadcastAddress(nullptr, 0);
}

// A minute of server ticks on a clock of the test's own. A registration
// thread's wait ends once the clock has passed its end; the test moves the
// clock one tick at a time and lets the thread reach its next wait (or end)
// before the server's next tick.
std::mutex s_clockLock;
std::condition_variable s_clockMoved;
double s_clockNow = 0.0;
bool s_threadWaits = false;   // a registration thread waits until s_waitEnd
double s_waitEnd = 0.0;
std::atomic<int> s_sendsTried(0);
std::atomic<double> s_networkBackAt(0.0);   // on the tick clock

double TickClock()
{
    std::lock_guard<std::mutex> lock(s_clockLock);
    return s_clockNow;
}

bool WaitOnTickClock(NetThread *thread, int ms)
{
    std::unique_lock<std::mutex> lock(s_clockLock);
    const double end = s_clockNow + ms / 1000.0;
    s_waitEnd = end;
    s_threadWaits = true;
    s_clockMoved.notify_all();
    while (s_clockNow < end && !thread->IsStopRequested()) {
        s_clockMoved.wait_for(lock, std::chrono::milliseconds(1));
    }
    s_threadWaits = false;
    s_clockMoved.notify_all();
    return s_clockNow >= end;
}

// Until s_networkBackAt the network refuses every datagram, as it refuses
// a broadcast on a machine without a route for it; then it takes them. None
// is sent.
ssize_t RefuseToSend(int, const void *, size_t length, int, const struct sockaddr *, socklen_t)
{
    ++s_sendsTried;
    if (TickClock() >= s_networkBackAt) return (ssize_t)length;
    errno = ENETUNREACH;
    return -1;
}

// The lines of text that hold needle (every line for "").
int CountLines(const std::string &text, const char *needle = "")
{
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (text.substr(start, end - start).find(needle) != std::string::npos) ++count;
        start = end + 1;
    }
    return count;
}

// A hosted game whose registrations' sends fail, on the tick clock.
class FailingRegistrations : public ServerAdvertiseTest
{
protected:
    void SetUp() override
    {
        ServerAdvertiseTest::SetUp();
        AddTeams(1);
        m_harness.m_game->SetOptionValue("MaxSpectators", 0);
        MetaServer_SetClock(&TickClock);
        MetaServer_SetRegistrationWait(&WaitOnTickClock);
        NetSocketSession::SetSendFunction(&RefuseToSend);
        MetaServer_Initialise();
        // The record names this machine's address, found (and logged) once
        // per process: not a line of the registrations.
        char address[64];
        GetLocalHostIP(address, sizeof(address));
        // Were a datagram to leave after all, it would stay on this machine.
        MetaServer_SetBroadcastAddress("127.0.0.1", 9);
    }

    void TearDown() override
    {
        MetaServer_Disconnect();
        NetSocketSession::SetSendFunction(nullptr);
        MetaServer_SetRegistrationWait(nullptr);
        MetaServer_SetClock(nullptr);
        MetaServer_SetBroadcastAddress(nullptr, 0);
        ServerAdvertiseTest::TearDown();
    }

    // The server's ticks from 0 to 60 s. The registration thread does what
    // is due by each tick's time before that tick, and a thread the tick
    // starts reaches its wait before the clock moves on.
    void PlayAMinute(bool (*registering)())
    {
        for (int tick = 0; tick <= 600; ++tick) {
            {
                std::lock_guard<std::mutex> lock(s_clockLock);
                s_clockNow = tick / 10.0;
                s_clockMoved.notify_all();
            }
            ASSERT_TRUE(Settle(registering)) << "the thread is stuck at tick " << tick;
            m_server.Advertise();
            ASSERT_TRUE(Settle(registering)) << "the thread is stuck at tick " << tick;
        }
    }

    // Waits until the registration thread waits for a later time, or runs
    // no more.
    static bool Settle(bool (*registering)())
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::unique_lock<std::mutex> lock(s_clockLock);
        while (!(s_threadWaits && s_waitEnd > s_clockNow) && registering()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            s_clockMoved.wait_for(lock, std::chrono::milliseconds(1));
        }
        return true;
    }
};

// A registration whose sends fail goes on at its own pace through a whole
// minute of play: the server, ticking ten times a second, finds it running
// and does not start it again, and the log tells of the failure once when
// it begins and once, with the count, when it ends (the network back, or
// the registration stopped).
TEST_F(FailingRegistrations, KeepTheirPaceAndLogTheFailureOnce)
{
    const double NEVER = 1e9;
    struct Case {
        const char *name;
        const char *option;
        bool (*registering)();
        double networkBackAt;
        int fewestSends, mostSends;   // in the minute, the first at once
        int failedRun;                // sends that failed; -1: all
        int lines;                    // at most, in the minute and at the stop
    };
    const Case cases[] = {
        // Every 5 s: at 0, 5, ... 60. Logged: the broadcast switched on and
        // its result, "enabled", the failed write and the send error; at the
        // stop the count and "disabled".
        { "LAN", "AdvertiseOnLAN", &MetaServer_IsRegisteringOverLAN, NEVER, 13, 13, -1, 7 },
        // The same, the count logged by the first send that works (at 30 s).
        { "LAN, network back", "AdvertiseOnLAN", &MetaServer_IsRegisteringOverLAN, 30.0, 13, 13, 6, 7 },
        // Every 20 +- 1.5 s with the metaserver's default time to live; the
        // same lines less the broadcast's two.
        { "WAN", "AdvertiseOnInternet", &MetaServer_IsRegisteringOverWAN, NEVER, 3, 4, -1, 5 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MetaServer_Connect("127.0.0.1", 9, 0);
        ASSERT_TRUE(MetaServer_HasService());
        {
            std::lock_guard<std::mutex> lock(s_clockLock);
            s_clockNow = 0.0;
            s_threadWaits = false;
        }
        s_sendsTried = 0;
        s_networkBackAt = c.networkBackAt;
        m_harness.m_game->SetOptionValue("AdvertiseOnLAN", 0);
        m_harness.m_game->SetOptionValue("AdvertiseOnInternet", 0);
        m_harness.m_game->SetOptionValue(c.option, 1);

        LogCapture log;
        PlayAMinute(c.registering);
        EXPECT_TRUE(c.registering());
        const int sends = s_sendsTried;
        MetaServer_Disconnect();
        const std::string text = log.Text();
        if (HasFatalFailure()) return;

        EXPECT_GE(sends, c.fewestSends);
        EXPECT_LE(sends, c.mostSends);
        const std::string head = text.substr(0, 1000);
        EXPECT_EQ(CountLines(text, "registration enabled"), 1) << head;
        EXPECT_EQ(CountLines(text, "write call failed"), 1) << head;
        EXPECT_EQ(CountLines(text, "encountered error sending data"), 1) << head;
        EXPECT_EQ(CountLines(text, "times in a row"), 1) << head;
        char count[64];
        snprintf(count, sizeof(count), "failed to send %d times in a row", c.failedRun == -1 ? sends : c.failedRun);
        EXPECT_EQ(CountLines(text, count), 1) << head;
        // The disconnection's own line is not the registration's.
        EXPECT_LE(CountLines(text) - CountLines(text, "Disconnected from MetaServer"), c.lines) << head;
    }
}

} // namespace
