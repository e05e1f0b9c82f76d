/*
 * Tests how the client takes letters from the server: the sync value and its one random draw, the
 * main loop step that handles one letter per pass and ticks the lobby or world with a sync report,
 * the handlers for each command, the sync log files and the lobby countdown. The Letters fixture
 * points the client, app and interface seams at its own recording objects in SetUp and back at the
 * harness's in TearDown, so each test starts with a client that is already joined and whose
 * outgoing bytes are collected in sent. Helpers parse those bytes back into letters to read the
 * commands and sync reports sent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_option.h"
#include "app/mod_system.h"
#include "korvex.h"
#include "math/random_number.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "network/server.h"
#include "source/network/net_harness.h"
#include "source/world/world_harness.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"

namespace {

// The id this client is given; letters from ME count as this client's own.
const int ME = 1;

// Phrase id and text pairs, one per line, given to the harness as its language table; the mod path
// test reads its caption back from it.
const char *const LETTER_PHRASES =
    "lang English\n"
    "unknown Unknown\n"
    "team_name_not_set Unnamed\n"
    "dialog_c2s_default_name_player Player *T\n"
    "dialog_c2s_default_name_spectator Spectator\n"
    "dialog_world_new_spec_connecting A spectator is connecting\n"
    "dialog_world_team_left_game *T left\n"
    "dialog_world_spec_left_game *T stopped watching\n"
    "dialog_error_mod_path_caption Needed:\\n\\n\n"
    "dialog_mod_not_installed MISSING\n";

// An app that records each call it gets, so tests can count starts, shutdowns and countdown steps.
class LetterApp : public RecordingApp
{
public:
    ClientToServer *GetClientToServer() override { return m_client; }
    float GetGameStartCountdown() override { return m_countdown; }
    void SetGameStartCountdown(float seconds) override
    {
        m_countdown = seconds;
        // Counts each call, so the letter tests can tell how many lobby ticks ran.
        ++m_countdownSteps;
    }
    bool IsTutorialRunning() override { return m_tutorial; }
    Server *GetServer() override { return m_server; }
    void StartGame() override { ++m_gamesStarted; }
    void ShutdownCurrentGame() override
    {
        ++m_shutdowns;
        // Sets the connection state to 0, the value the disconnect test treats as not connected,
        // so a shutdown leaves no connection behind.
        m_client->m_connectionState = 0;
    }
    void StoreServerName() override { ++m_serverNamesStored; }

    ClientToServer *m_client = nullptr;
    Server *m_server = nullptr;
    // -1 is the no-countdown value the lobby test expects before all teams are ready.
    float m_countdown = -1.0f;
    int m_countdownSteps = 0;
    bool m_tutorial = false;
    int m_gamesStarted = 0;
    int m_shutdowns = 0;
    int m_serverNamesStored = 0;
};

// The arguments of one ShowMessageDialog call, copied into strings so they outlive the caller's
// buffers.
struct Dialog
{
    std::string name, title, text;
    bool textIsPhrase;
};

class LetterInterface : public RecordingInterface
{
public:
    void OpenMainMenu() override { ++m_mainMenus; }
    void ShowMessageDialog(const char *name, const char *title, const char *text, bool textIsPhrase) override
    {
        m_dialogs.push_back({ name, title, text, textIsPhrase });
    }

    int m_mainMenus = 0;
    std::vector<Dialog> m_dialogs;
};

// A function-local static, so the plain clock function below, which has no state of its own, can
// read a time the tests set by hand.
double &SyncLogNow()
{
    // Starts at 100; SetUp sets it back to 100 for each test, since a static would otherwise carry
    // one test's time into the next.
    static double now = 100.0;
    return now;
}

double SyncLogClock()
{
    return SyncLogNow();
}

// Client ME, connected to 10.0.0.1:5010 with the next update 0, in the
// lobby of a world; what it sends is kept.
class Letters : public ::testing::Test
{
protected:
    // The harness is built with the shipped game options and the phrase table above; it is the
    // first member, so it exists before the app, interface and client.
    Letters() : h(ShippedGameOptions(), LETTER_PHRASES) {}

    void SetUp() override
    {
        SetClientSeam(&client);
        app.m_world = h.m_world.get();
        app.m_game = h.m_game.get();
        app.m_client = &client;
        SetAppSeam(&app);
        SetInterfaceSeam(&ui);
        // Each send is kept as a string of the given length, so bytes after a zero byte are kept
        // too.
        client.SetSendHook([this](const char *data, int length) { sent.emplace_back(data, (size_t)length); });
        // The hook is set before joining, so whatever the join sends is collected as well.
        ASSERT_TRUE(client.ClientJoin("10.0.0.1", 5010));
        // 3 is the state the admission test reaches from 2, the joined state that server letters
        // are handled in.
        client.m_connectionState = 3;
        client.m_clientId = ME;
        // -1 as the last processed id puts sequence id 0 next in line, which Update(0) in the
        // tests supplies.
        client.SetLastProcessedSeqId(-1);
        SyncLogNow() = 100.0;
        SetSyncLogClock(&SyncLogClock);
    }

    void TearDown() override
    {
        // The clock is cleared first and the harness's own seams are put back, so later tests do
        // not reach this fixture's members after they are destroyed.
        SetSyncLogClock(nullptr);
        SetClientSeam(&h.m_client);
        SetAppSeam(&h.m_app);
        SetInterfaceSeam(&h.m_interface);
    }

    // The port is passed in network byte order, as htons gives it.
    void Deliver(Directory *letter) { client.ReceiveLetter(letter, Address("10.0.0.1"), htons(5010)); }

    // A server letter with the next sequence id.
    Directory *Sequenced(const char *code, int sequenceId)
    {
        Directory *letter = Update(sequenceId);
        letter->CreateData(NET_KORVEX_COMMAND, code);
        return letter;
    }

    // Runs the main loop's letter step until the inbox has nothing to give.
    int RunPasses()
    {
        int passes = 0;
        double clock = 0.0;
        while (ProcessNextLetter(&clock, false)) ++passes;
        return passes;
    }

    // The sync reports sent since the last call: (sequence id, value).
    std::vector<std::pair<int, int>> SyncReports()
    {
        // AdvanceSender runs before sent is read, so letters the client has queued are included.
        client.AdvanceSender();
        std::vector<std::pair<int, int>> reports;
        for (const std::string &bytes : sent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            // Unparsable letters and letters of other commands are skipped.
            if (!letter || Command(letter.get()) != NET_KORVEX_SYNC) continue;
            unsigned char values[NET_KORVEX_SYNC_VALUES_PER_LETTER];
            int firstId = -1;
            const int count = ReadSyncReport(letter.get(), &firstId, values, NET_KORVEX_SYNC_VALUES_PER_LETTER);
            // A letter carries a run of values starting at firstId, so value i belongs to sequence
            // id firstId + i.
            for (int i = 0; i < count; ++i) reports.push_back({ firstId + i, values[i] });
        }
        // Clearing sent makes the next call see only what was sent after this one.
        sent.clear();
        return reports;
    }

    std::vector<std::string> SentCodes()
    {
        client.AdvanceSender();
        std::vector<std::string> codes;
        for (const std::string &bytes : sent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            if (letter) codes.push_back(Command(letter.get()));
        }
        sent.clear();
        return codes;
    }

    bool Handle(Directory *letter)
    {
        // Calls the handler directly, without the inbox, and deletes the letter after it whether
        // or not it was handled.
        const bool handled = ProcessServerLetters(letter);
        delete letter;
        return handled;
    }

    WorldHarness h;
    LetterApp app;
    LetterInterface ui;
    ClientToServer client;
    std::vector<std::string> sent;
};

}  // namespace

// --- the sync value ------------------------------------------------------------------

TEST(SyncValue, IsTheFourthDigestByteOfTheDoublesBytes)
{
    struct Case
    {
        double value;
        int expected;
    };
    const Case cases[] = { { 0.0, 87 }, { 1.0, 105 } };
    for (const Case &c : cases) EXPECT_EQ(SyncValueOf(Fixed(c.value)), c.expected) << c.value;
}

TEST(SyncValue, DrawsExactlyOneValueOfTheSharedStream)
{
    SyncRandomSeed(1234);
    // Draws one value as GenerateSyncValue is expected to, then the next raw value, so the
    // reseeded run can be compared draw for draw.
    const Fixed drawn = SyncRandomFloat(Fixed(255));
    const uint32_t following = SyncRandom();

    SyncRandomSeed(1234);
    EXPECT_EQ(GenerateSyncValue(), SyncValueOf(drawn));
    // The next raw value after GenerateSyncValue must match the one after a single draw, proving
    // it draws exactly one value.
    EXPECT_EQ(SyncRandom(), following);
}

// --- one letter per pass ----------------------------------------------------------------

TEST_F(Letters, AnEmptyRunOfThreeRunsThreeTicksWithThreeReports)
{
    // 19 processed puts the run at 20; a run of 3 empty updates covers ids 20, 21 and 22.
    client.SetLastProcessedSeqId(19);
    Directory *run = Update(20);
    run->CreateData(NET_KORVEX_NUMEMPTYUPDATES, 3);
    Deliver(run);

    // The expected values are drawn from seed 5, then the seed is set again so the three passes
    // draw the same values.
    SyncRandomSeed(5);
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i) expected.push_back(SyncValueOf(SyncRandomFloat(Fixed(255))));
    SyncRandomSeed(5);

    // One pass per id of the run, each one lobby tick and one sync report.
    EXPECT_EQ(RunPasses(), 3);
    EXPECT_EQ(app.m_countdownSteps, 3) << "one lobby tick per id";
    EXPECT_EQ(client.GetLastProcessedSeqId(), 22);
    const auto reports = SyncReports();
    ASSERT_EQ(reports.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reports[i].first, 20 + i);
        EXPECT_EQ(reports[i].second, expected[i]);
    }
}

TEST_F(Letters, AnUpdateWithOnlyAnUnknownCommandStillTicksAndReports)
{
    Directory *update = Update(0);
    // An update holding only a command the client does not know; the unknown one is skipped while
    // the update itself still counts.
    Directory *odd = Letter("zz");
    odd->CreateData(NET_KORVEX_SENDERID, ME);
    update->AddDirectory(odd);
    Deliver(update);
    EXPECT_EQ(RunPasses(), 1);
    EXPECT_EQ(app.m_countdownSteps, 1);
    ASSERT_EQ(SyncReports().size(), 1u);
}

TEST_F(Letters, ARunningGameTicksTheWorldAndMovesTheClock)
{
    app.m_gameRunning = true;
    client.SetLastProcessedSeqId(9);
    // 9 processed makes the update with id 10 the next one.
    Deliver(Update(10));
    client.SetGameStartTime(50.0);
    const Fixed before = h.m_world->m_theDate.m_seconds;
    double clock = 0.0;
    EXPECT_TRUE(ProcessNextLetter(&clock, false));
    EXPECT_NE(h.m_world->m_theDate.m_seconds, before);
    EXPECT_EQ(app.m_countdownSteps, 0);
    // The expected 51 equals the start time 50 plus 10 ids at 0.1 second each.
    EXPECT_NEAR(clock, 51.0, 1e-9);
}

TEST_F(Letters, OutOfBandLettersNeitherTickNorReport)
{
    client.m_clientId = -1;
    Directory *id = Letter(NET_KORVEX_CLIENT_ID);
    // Sequence id -1 marks the letter as outside the update sequence, so it is handled without a
    // tick or a report.
    id->CreateData(NET_KORVEX_SEQID, -1);
    id->CreateData("sd", ME);
    Deliver(id);
    EXPECT_EQ(RunPasses(), 1);
    EXPECT_EQ(client.m_clientId, ME);
    EXPECT_EQ(app.m_countdownSteps, 0);
    EXPECT_TRUE(SyncReports().empty());
}

// --- server letters ------------------------------------------------------------------

TEST_F(Letters, MalformedAndForeignLetters)
{
    LogCapture log;
    // A letter with a command but no name; the test expects it reported in the log as bogus and
    // still counted as handled.
    Directory *nameless = new Directory();
    nameless->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_HELLO);
    EXPECT_TRUE(Handle(nameless));
    EXPECT_NE(log.Text().find("Client received bogus message, discarded (4)\n"), std::string::npos);
    // Updates are left to the letter loop: the handler returns false for them.
    EXPECT_FALSE(Handle(Update(0))) << "an update is the dispatcher's";
    EXPECT_TRUE(Handle(Letter(NET_KORVEX_TEAM_ASSIGN))) << "no items: dropped";
}

TEST_F(Letters, TheClientIdIsTakenOnceWithTheServersVersion)
{
    // The id is still unset, so the first client id letter is accepted.
    client.m_clientId = -1;
    client.m_connectionState = 1;
    Directory *id = Letter(NET_KORVEX_CLIENT_ID);
    id->CreateData("sd", 4);
    id->CreateData("so", "1.63 LINUX");
    EXPECT_TRUE(Handle(id));
    EXPECT_EQ(client.m_clientId, 4);
    EXPECT_EQ(client.m_connectionState.load(), 2);
    // Taking the id leaves the last processed sequence id at -1, so the sequence starts over from
    // 0.
    EXPECT_EQ(client.GetLastProcessedSeqId(), -1);
    EXPECT_STREQ(client.m_serverVersion, "1.63 LINUX");

    Directory *other = Letter(NET_KORVEX_CLIENT_ID);
    other->CreateData("sd", 6);
    EXPECT_TRUE(Handle(other));
    // A second client id letter is handled but changes nothing, since the id is already set.
    EXPECT_EQ(client.m_clientId, 4);
}

TEST_F(Letters, AdmissionOfThisClientAsksForATeamUnlessATutorialRuns)
{
    for (const bool tutorial : { false, true }) {
        app.m_tutorial = tutorial;
        // The state is set back to 2 on each pass, since handling the hello moves it to 3.
        client.m_connectionState = 2;
        Directory *hello = Letter(NET_KORVEX_CLIENT_HELLO);
        hello->CreateData("sd", ME);
        EXPECT_TRUE(Handle(hello));
        EXPECT_EQ(client.m_connectionState.load(), 3);
        const std::vector<std::string> codes = SentCodes();
        const bool asked = std::find(codes.begin(), codes.end(), NET_KORVEX_REQUEST_TEAM) != codes.end();
        EXPECT_EQ(asked, !tutorial);
    }
}

// The hosting program names its game from its preferences, not by a
// request: only a request of its own client takes that name to the others.
TEST_F(Letters, TheHostsOwnAdmissionSendsTheNameItsGameWasGiven)
{
    GameOption *name = h.m_game->GetOption("ServerName");
    ASSERT_NE(name, nullptr);
    // Writes the name into the option's fixed buffer; snprintf stops at GAME_OPTION_TEXT_SIZE.
    snprintf(name->m_currentString, GAME_OPTION_TEXT_SIZE, "%s", "Friday Night");
    // A local Server, used only so that GetServer returns something in the hosting cases.
    Server server;
    struct Case
    {
        bool hosting, tutorial, running;
        const char *sent;   // the name requested, null for none
    };
    const Case cases[] = {
        { true, false, false, "Friday Night" },
        { false, false, false, nullptr },   // a joiner leaves the names to the host
        { true, true, false, nullptr },     // a tutorial has nobody to tell
        { true, false, true, nullptr },     // a resynchronised host: the game has its name
    };
    for (const Case &c : cases) {
        app.m_server = c.hosting ? &server : nullptr;
        app.m_tutorial = c.tutorial;
        app.m_gameRunning = c.running;
        client.m_connectionState = 2;
        Directory *hello = Letter(NET_KORVEX_CLIENT_HELLO);
        hello->CreateData("sd", ME);
        EXPECT_TRUE(Handle(hello));

        client.AdvanceSender();
        std::vector<std::string> names;
        for (const std::string &bytes : sent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            if (!letter || Command(letter.get()) != NET_KORVEX_OPTION_CHANGE) continue;
            // The option index travels as one char; it is read as unsigned so indexes above 127
            // compare correctly.
            EXPECT_EQ((int)(unsigned char)letter->GetDataChar("dn"), h.m_game->GetOptionIndex("ServerName"));
            names.push_back(letter->GetDataString("do"));
        }
        sent.clear();
        EXPECT_EQ(names, c.sent ? std::vector<std::string>{ c.sent } : std::vector<std::string>{ })
            << c.hosting << c.tutorial << c.running;
    }
    // The local server goes out of scope before the app, so its pointer is cleared here rather
    // than left behind.
    app.m_server = nullptr;
    app.m_gameRunning = false;
}

TEST_F(Letters, NewTeamsTakeTheirTypeFromTheirOwner)
{
    struct Case
    {
        int teamId, type, owner;
        int expectedType;    // -1: no team
    };
    const Case cases[] = {
        { 0, 1, ME, TypeLocalPlayer },
        { 1, 1, 2, TypeRemotePlayer },
        { 2, 3, 2, TypeAI },
        { 3, 3, ME, TypeAI },
        { 7, 1, ME, -1 },
        { -1, 1, ME, -1 },
    };
    for (const Case &c : cases) {
        Directory *letter = Letter(NET_KORVEX_TEAM_ASSIGN);
        letter->CreateData("db", c.teamId);
        letter->CreateData("dg", c.type);
        letter->CreateData("sd", c.owner);
        EXPECT_TRUE(Handle(letter));
        Team *team = h.m_world->GetTeam(c.teamId);
        if (c.expectedType == -1) {
            EXPECT_EQ(team, nullptr) << c.teamId;
        } else {
            ASSERT_NE(team, nullptr) << c.teamId;
            EXPECT_EQ(team->m_type, c.expectedType) << c.teamId;
            EXPECT_EQ(team->m_clientId, c.owner) << c.teamId;
        }
    }
    EXPECT_EQ(h.m_world->m_teams.Size(), 4);
}

TEST_F(Letters, LeavingClientsLoseTheirTeamsAndCountAsInSync)
{
    // Team 0 belongs to client 2 and client 3 only watches; client 2 starts out of sync.
    h.AddTeam(0, 2, TypeRemotePlayer);
    h.m_world->AddSpectator(3);
    client.SetSyncState(2, false);
    for (int id : { 2, 3 }) {
        Directory *goodbye = Letter(NET_KORVEX_CLIENT_GOODBYE);
        goodbye->CreateData("sd", id);
        goodbye->CreateData("sa", DISCONNECT_CLIENT_LEFT);
        EXPECT_TRUE(Handle(goodbye));
    }
    EXPECT_EQ(h.m_world->GetTeam(0), nullptr);
    EXPECT_EQ(h.m_world->GetSpectator(3), nullptr);
    // A client that has left counts as in sync, so it cannot hold back the others.
    EXPECT_TRUE(client.IsSynchronised(2));
}

TEST_F(Letters, DisconnectionShowsTheReasonsPhraseAndEndsTheGame)
{
    struct Case
    {
        int reason;
        const char *phrase;
    };
    const Case cases[] = {
        { 0, "dialog_disconnect_client_leave" },      { 1, "dialog_disconnect_unknown" },
        { 2, "dialog_disconnect_server_shutdown" },   { 6, "dialog_disconnect_bad_password" },
        { 7, "dialog_disconnect_game_full" },         { 8, "dialog_disconnect_kicked_from_game" },
        { 99, "dialog_disconnect_unknown" },
    };
    for (const Case &c : cases) {
        // Each case needs a connection to end, since the shutdown of the previous case set the
        // state to 0.
        client.m_connectionState = 3;
        ui.m_dialogs.clear();
        Directory *letter = Letter(NET_KORVEX_DISCONNECT);
        letter->CreateData(NET_KORVEX_SEQID, -1);
        letter->CreateData("sa", c.reason);
        EXPECT_TRUE(Handle(letter));
        ASSERT_EQ(ui.m_dialogs.size(), 1u) << c.reason;
        EXPECT_EQ(ui.m_dialogs[0].name, "Disconnected");
        EXPECT_EQ(ui.m_dialogs[0].title, "dialog_disconnected");
        EXPECT_EQ(ui.m_dialogs[0].text, c.phrase);
        EXPECT_TRUE(ui.m_dialogs[0].textIsPhrase);
    }
    // Seven cases, each ending the game once: one shutdown, one main menu and one lobby window
    // removed.
    EXPECT_EQ(app.m_shutdowns, 7);
    EXPECT_EQ(ui.m_mainMenus, 7);
    EXPECT_EQ(std::count(ui.m_removedWindows.begin(), ui.m_removedWindows.end(), "LOBBY"), 7);

    // Not connected: nothing to leave.
    client.m_connectionState = 0;
    Directory *late = Letter(NET_KORVEX_DISCONNECT);
    late->CreateData("sa", 2);
    // Still handled, but with no connection nothing is shut down.
    EXPECT_TRUE(Handle(late));
    EXPECT_EQ(app.m_shutdowns, 7);
}

// An address that is kept out for a while is told so: the joiner stays in
// its joining window, asking again, and knows how long it waits; a stray
// such letter does not end a connection that is made.
TEST_F(Letters, AKeptOutAnswerLeavesTheJoinerAskingAndSaysHowLong)
{
    // The client reads the same static clock, so the test can move time forward by hand.
    client.SetClock(&SyncLogClock);
    struct Case
    {
        int state;
        int leftAfter;   // KeptOutSecondsLeft once the letter is handled
    };
    // When joined, at state 3, the letter is ignored and nothing is left to wait; while joining,
    // at state 1, the 60 seconds are recorded.
    const Case cases[] = { { 3, 0 }, { 1, 60 } };
    for (const Case &c : cases) {
        client.m_connectionState = c.state;
        Directory *letter = Letter(NET_KORVEX_DISCONNECT);
        letter->CreateData(NET_KORVEX_SEQID, -1);
        letter->CreateData("sa", DISCONNECT_KEPT_OUT);
        letter->CreateData(NET_KORVEX_WAITSECONDS, 60);
        EXPECT_TRUE(Handle(letter));
        EXPECT_EQ(client.m_connectionState, c.state);
        EXPECT_EQ(client.KeptOutSecondsLeft(), c.leftAfter) << c.state;
    }
    EXPECT_TRUE(ui.m_dialogs.empty());
    EXPECT_EQ(app.m_shutdowns, 0);
    SyncLogNow() += 45.5;
    // 60 - 45.5 = 14.5 seconds are left, reported as 15.
    EXPECT_EQ(client.KeptOutSecondsLeft(), 15);
}

TEST_F(Letters, AClientWithoutTheServersCriticalModsLeavesInsteadOfPlaying)
{
    ModSystem mods;
    // The handler uses the global mod system; it is cleared before the checks so it does not point
    // at the local after the test.
    g_modSystem = &mods;
    Directory *mod = Sequenced(NET_KORVEX_SET_MODPATH, 0);
    // Name and version pairs separated by semicolons; neither mod is installed in the local mod
    // system.
    mod->CreateData("sn", "Bigger Nukes;2.1;Fast Ships;1.0;");
    Deliver(mod);
    EXPECT_EQ(RunPasses(), 1);
    g_modSystem = nullptr;

    EXPECT_EQ(app.m_shutdowns, 1);
    EXPECT_EQ(ui.m_mainMenus, 1);
    ASSERT_EQ(ui.m_dialogs.size(), 1u);
    EXPECT_EQ(ui.m_dialogs[0].name, "Error setting MOD path");
    EXPECT_EQ(ui.m_dialogs[0].title, "dialog_error_mod_path_title");
    const std::string caption = g_languageTable->LookupPhraseNoReport("dialog_error_mod_path_caption");
    // Each pair becomes one line of name, space, version, four spaces and the not-installed
    // phrase, after the caption.
    EXPECT_EQ(ui.m_dialogs[0].text, caption + "Bigger Nukes 2.1    MISSING\nFast Ships 1.0    MISSING\n");
    EXPECT_FALSE(ui.m_dialogs[0].textIsPhrase);
    // Once the client has left, the update is not ticked and no sync report is sent.
    EXPECT_EQ(app.m_countdownSteps, 0) << "no tick after leaving";
    EXPECT_TRUE(SyncReports().empty());
}

TEST_F(Letters, AServerWithoutCriticalModsChangesNothing)
{
    Directory *mod = Sequenced(NET_KORVEX_SET_MODPATH, 0);
    // An empty list names no mods, so the update is handled as a plain tick with one sync report.
    mod->CreateData("sn", "");
    Deliver(mod);
    EXPECT_EQ(RunPasses(), 1);
    EXPECT_EQ(app.m_shutdowns, 0);
    EXPECT_TRUE(ui.m_dialogs.empty());
    EXPECT_EQ(SyncReports().size(), 1u);
}

// --- the sync log ---------------------------------------------------------------------

namespace {

// Builds a not-synchronised letter for the given client with the given stamp and hands it straight
// to the handler, outside the sequence.
void ReportOutOfSync(int clientId, const char *stamp)
{
    Directory *letter = Letter(NET_KORVEX_NOT_SYNCHRONISED);
    letter->CreateData("sd", clientId);
    letter->CreateData("sl", stamp);
    ProcessServerLetters(letter);
    delete letter;
}

}  // namespace

TEST_F(Letters, SyncLogsAreNamedFromSafeCharactersOfTheStamp)
{
    struct Case
    {
        const char *stamp;
        const char *file;
    };
    const Case cases[] = {
        { "2026-03-05 14.07.9", "synclog 2026-03-05 14.07.9 c1.txt" },
        { "../../etc/passwd", "synclog .._.._etc_passwd c1.txt" },
        { "a:b\\c\n%s", "synclog a_b_c__s c1.txt" },
    };
    for (const Case &c : cases) {
        // Twenty seconds between reports keep each one past the ten-second spacing, so every case
        // writes its file.
        SyncLogNow() += 20.0;
        ReportOutOfSync(3, c.stamp);
        EXPECT_TRUE(FileExists(h.m_dir.File(c.file))) << c.file;
    }
    // The reported client is marked out of sync.
    EXPECT_FALSE(client.IsSynchronised(3));
}

TEST_F(Letters, SyncLogsComeAtMostEveryTenSecondsAndNeverOverwrite)
{
    // Five seconds from start-up is inside the first ten, so nothing is written.
    SyncLogNow() = 5.0;
    ReportOutOfSync(2, "early");
    EXPECT_FALSE(FileExists(h.m_dir.File("synclog early c1.txt"))) << "ten seconds from start-up";

    SyncLogNow() = 100.0;
    ReportOutOfSync(2, "first");
    SyncLogNow() = 105.0;
    // 105 is five seconds after 100, so this report writes nothing; 111 is eleven after, so the
    // third is written.
    ReportOutOfSync(2, "second");
    SyncLogNow() = 111.0;
    ReportOutOfSync(2, "third");
    EXPECT_TRUE(FileExists(h.m_dir.File("synclog first c1.txt")));
    EXPECT_FALSE(FileExists(h.m_dir.File("synclog second c1.txt")));
    EXPECT_TRUE(FileExists(h.m_dir.File("synclog third c1.txt")));
    const std::string firstText = ReadWholeFile(h.m_dir.File("synclog first c1.txt"));
    EXPECT_NE(firstText.find("Begin Final Object Positions"), std::string::npos);

    // The file is replaced by known text, so a second report with the same stamp must leave it as
    // it is.
    WriteWholeFile(h.m_dir.File("synclog first c1.txt"), "kept");
    SyncLogNow() = 130.0;
    ReportOutOfSync(2, "first");
    EXPECT_EQ(ReadWholeFile(h.m_dir.File("synclog first c1.txt")), "kept");
}

TEST_F(Letters, AGameWritesAFewSyncLogsAndTheNextGameItsOwn)
{
    // One "sf" a minute for ten minutes: the first three are written.
    std::vector<bool> written;
    for (int minute = 0; minute < 10; ++minute) {
        SyncLogNow() = 100.0 + 60.0 * minute;
        const std::string stamp = "game1 " + std::to_string(minute);
        ReportOutOfSync(2, stamp.c_str());
        written.push_back(FileExists(h.m_dir.File("synclog " + stamp + " c1.txt")));
    }
    EXPECT_EQ(written, (std::vector<bool>{ true, true, true, false, false, false, false, false, false, false }));

    // ForgetSyncLogs starts a new game's allowance, so the next report writes again.
    ForgetSyncLogs();
    SyncLogNow() += 60.0;
    ReportOutOfSync(2, "game2");
    EXPECT_TRUE(FileExists(h.m_dir.File("synclog game2 c1.txt")));
}

// --- the lobby countdown ------------------------------------------------------------------

TEST_F(Letters, TheLobbyStartsFourSecondsAfterTheLastTeamIsReady)
{
    Team *first = h.AddTeam(0, ME, TypeLocalPlayer);
    Team *second = h.AddTeam(1, 2, TypeRemotePlayer);
    first->m_readyToStart = true;
    UpdateLobbyCountdown();
    // Only one of two teams is ready, so no countdown starts.
    EXPECT_EQ(app.m_countdown, -1.0f);

    second->m_readyToStart = true;
    UpdateLobbyCountdown();
    // Once the last team is ready the countdown starts at 4 seconds.
    EXPECT_EQ(app.m_countdown, 4.0f);
    for (int step = 0; step < 7; ++step) UpdateLobbyCountdown();
    // Each call takes 0.5 off: 4 - 7 x 0.5 = 0.5, and the game has not started.
    EXPECT_EQ(app.m_countdown, 0.5f);
    EXPECT_EQ(app.m_gamesStarted, 0);

    // Any ready flag cleared meanwhile starts it again.
    second->m_readyToStart = false;
    UpdateLobbyCountdown();
    EXPECT_EQ(app.m_countdown, -1.0f);
    second->m_readyToStart = true;
    // The first call starts the countdown at 4 again and eight more take it to 0, so the game
    // starts once.
    for (int step = 0; step < 9; ++step) UpdateLobbyCountdown();
    EXPECT_EQ(app.m_gamesStarted, 1);
}
