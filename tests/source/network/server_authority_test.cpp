/*
 * Checks which letters from which clients the server accepts, copies into its updates or turns
 * away. The fixture builds a lobby of host, player and spectator from join and team letters, and
 * records the sequence id reached as m_start. Each case rebuilds that lobby, sends one letter from
 * a client's port and advances the server once. It then compares the "code:sender" strings the
 * updates gained, the history codes or the team count with what the sender's role allows. Later
 * tests cover repeated ids, floods of joiners, kicks and rejoin tokens.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "source/network/server_fixture.h"

namespace {

// A lobby with a host (client 0, with a computer team in slot 1), a player
// (client 1, its team in slot 0) and a spectator (client 2).
class ServerAuthority : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        BuildLobby();
    }

    // Assumes a fresh server, because the client ids asserted below depend on join order; tests
    // that rebuild per case call NewServer first.
    void BuildLobby()
    {
        // Ids follow join order (host 0, player 1, watcher 2), and every expected "code:id" string
        // in the cases relies on this.
        ASSERT_EQ(Join(HOST, nullptr, true), 0);
        ASSERT_EQ(Join(PLAYER), 1);
        ASSERT_EQ(Join(WATCHER), 2);
        From(WATCHER, Letter(NET_KORVEX_REQUEST_SPECTATE));
        // "dg" carries the requested team type: 1 for the player's human team, 3 for the host's
        // computer team. The checks below expect the player's team in slot 0 and the host's
        // computer team in slot 1.
        Directory *human = Letter(NET_KORVEX_REQUEST_TEAM);
        human->CreateData("dg", 1);
        From(PLAYER, human);
        Directory *computer = Letter(NET_KORVEX_REQUEST_TEAM);
        computer->CreateData("dg", 3);
        From(HOST, computer);
        m_server->Advance();
        ASSERT_TRUE(m_server->GetClient(2)->m_spectator);
        ASSERT_EQ(m_server->m_teams.NumUsed(), 2);
        ASSERT_EQ(m_server->m_teams.GetData(0)->m_teamType, 1);
        ASSERT_EQ(m_server->m_teams.GetData(1)->m_teamType, 3);
        // Later checks read only what each test adds after this point, not the letters that built
        // the lobby.
        m_start = m_server->m_sequenceId;
    }

    // STRANGER never joins, so its letters come from a port the server has no client for.
    static const int HOST = 6000, PLAYER = 6001, WATCHER = 6002, STRANGER = 7000;
    int m_start = 0;
};

// Puts the slot as a char under "db", the team slot the command targets, for example "cx" with
// slot 1 for the computer team.
Directory *WithSlot(const char *code, int slot)
{
    Directory *letter = Letter(code);
    letter->CreateData("db", (char)slot);
    return letter;
}

}  // namespace

TEST_F(ServerAuthority, OnlyCommandsTheSenderMaySendReachAnUpdate)
{
    // copied lists the expected update entries as code and stamped sender id; slotsLeft is the
    // team count after the tick.
    struct Case
    {
        const char *what;
        int port;
        std::function<Directory *()> letter;
        std::vector<std::string> copied;
        int slotsLeft;
    };
    // For example, the host removing the computer team gives { "cx:0" }, and the team count falls
    // from 2 to 1. A spectator's chat reaches the updates only when it carries "du" set to 1.
    const std::vector<Case> cases = {
        { "a stranger's order", STRANGER, [] { return WithSlot("cp", 0); }, {}, 2 },
        { "a spectator's order", WATCHER, [] { return WithSlot("cp", 0); }, {}, 2 },
        { "a spectator's chat as a player", WATCHER,
          [] { Directory *l = WithSlot("cs", 2); l->CreateData("dv", 0); return l; }, {}, 2 },
        { "a spectator's chat", WATCHER,
          [] { Directory *l = WithSlot("cs", 2); l->CreateData("dv", 0); l->CreateData("du", 1); return l; },
          { "cs:2" }, 2 },
        { "a spectator's name", WATCHER,
          [] { Directory *l = WithSlot("cq", 2); l->CreateData("do", "Eve"); l->CreateData("du", 1); return l; },
          { "cq:2" }, 2 },
        { "a player removing the computer team", PLAYER, [] { return WithSlot("cx", 1); }, {}, 2 },
        { "the host removing a human team", HOST, [] { return WithSlot("cx", 0); }, {}, 2 },
        { "the host removing an empty slot", HOST, [] { return WithSlot("cx", 5); }, {}, 2 },
        { "the host removing the computer team", HOST, [] { return WithSlot("cx", 1); }, { "cx:0" }, 1 },
        { "a player changing an option", PLAYER,
          [] { Directory *l = Letter("co"); l->CreateData("dn", (char)3); l->CreateData("do", 1); return l; }, {}, 2 },
        { "the host changing an option", HOST,
          [] { Directory *l = Letter("co"); l->CreateData("dn", (char)3); l->CreateData("do", 1); return l; },
          { "co:0" }, 2 },
        { "a player's order", PLAYER, [] { return WithSlot("cp", 0); }, { "cp:1" }, 2 },
        { "an unknown code from a player", PLAYER, [] { return Letter("zz"); }, { "zz:1" }, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server and lobby per case, so one case's removed team or used ids do not carry
        // into the next.
        NewServer();
        BuildLobby();
        From(c.port, c.letter());
        m_server->Advance();
        EXPECT_EQ(UpdateCommands(m_start), c.copied);
        EXPECT_EQ(m_server->m_teams.NumUsed(), c.slotsLeft);
    }
}

// A host that watches its own game still readies, names, allies and places
// its computer teams in the lobby; it gives no other command, none for
// another client's team, and none once the game runs. Other spectators
// gain nothing by it.
TEST_F(ServerAuthority, AWatchingHostSetsUpOnlyItsOwnComputerTeamsInTheLobby)
{
    struct Case
    {
        const char *what;
        int port;
        std::function<Directory *()> letter;
        bool running;
        std::vector<std::string> copied;
    };
    const std::vector<Case> cases = {
        { "ready for its computer team", HOST, [] { return WithSlot("cc", 1); }, false, { "cc:0" } },
        { "a territory for it", HOST, [] { return WithSlot("cf", 1); }, false, { "cf:0" } },
        { "an alliance for it", HOST, [] { return WithSlot("ce", 1); }, false, { "ce:0" } },
        { "a name for it", HOST,
          [] { Directory *l = WithSlot("cq", 1); l->CreateData("do", "Hal"); return l; }, false, { "cq:0" } },
        { "ready for the player's team", HOST, [] { return WithSlot("cc", 0); }, false, {} },
        { "an order for its computer team", HOST, [] { return WithSlot("cp", 1); }, false, {} },
        { "ready for it once the game runs", HOST, [] { return WithSlot("cc", 1); }, true, {} },
        { "another spectator readying it", WATCHER, [] { return WithSlot("cc", 1); }, false, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        BuildLobby();
        // The host becomes a spectator but keeps its computer team in slot 1, which is the team
        // these cases act on.
        From(HOST, Letter(NET_KORVEX_REQUEST_SPECTATE));
        m_server->Advance();
        ASSERT_TRUE(m_server->GetClient(0)->m_spectator);
        ASSERT_EQ(m_server->m_teams.NumUsed(), 2) << "the computer team stays the host's";
        const int from = m_server->m_sequenceId;
        // Running is set only around this one letter and then cleared, so the next case builds its
        // lobby with no game running.
        m_harness.m_app.m_gameRunning = c.running;
        From(c.port, c.letter());
        m_server->Advance();
        m_harness.m_app.m_gameRunning = false;
        EXPECT_EQ(UpdateCommands(from), c.copied);
    }
}

TEST_F(ServerAuthority, ComputerTeamsAreTheHostsToAdd)
{
    for (int port : { PLAYER, HOST }) {
        Directory *computer = Letter(NET_KORVEX_REQUEST_TEAM);
        computer->CreateData("dg", 3);
        From(port, computer);
        m_server->Advance();
    }
    // The player's request for a computer team adds only an "sh" letter. The host's adds a "se"
    // letter naming client 0 ahead of its own "sh".
    EXPECT_EQ(HistoryCodes(m_start), (std::vector<std::string>{ "sh", "se:0", "sh" }));
}

TEST_F(ServerAuthority, CopiesAreStampedWithTheSenderAndStrippedOfItsClaims)
{
    // Sender id 0, the last sequence id and a nested "cx" are all the sender's claims. The copy
    // must name sender 1, taken from the port the letter really came from, and keep none of them.
    Directory *letter = WithSlot("cp", 0);
    letter->CreateData(NET_KORVEX_SENDERID, 0);           // claims to be the host
    letter->CreateData(NET_KORVEX_LASTSEQID, 3);
    letter->AddDirectory(Letter("cx"));                    // smuggled inside
    From(PLAYER, letter);
    m_server->Advance();
    const Directory *update = LastUpdate();
    ASSERT_EQ(CountSubLetters(update), 1);
    const Directory *copy = update->m_subDirectories.GetData(0);
    EXPECT_EQ(IntOf(copy, NET_KORVEX_SENDERID), 1);
    EXPECT_FALSE(copy->HasData(NET_KORVEX_FROMIP));
    EXPECT_FALSE(copy->HasData(NET_KORVEX_FROMPORT));
    EXPECT_FALSE(copy->HasData(NET_KORVEX_LASTSEQID));
    EXPECT_EQ(CountSubLetters(copy), 0);
}

TEST_F(ServerAuthority, RepeatsAndBadIdsAreDroppedWithoutGrowingAnything)
{
    // Chat ids go in "dv". A second letter with an id already taken, or one of -1 or INT_MAX, is
    // dropped.
    auto chat = [](int id) {
        Directory *letter = WithSlot("cs", 0);
        letter->CreateData("dv", id);
        return letter;
    };
    // Trace: the order without an id is copied. Command 0 is copied once though sent three times
    // across two ticks, and chat 0 is copied once though sent three times. The INT_MAX order and
    // the -1 and INT_MAX chat lines are dropped. Both id windows then start at 1.
    From(PLAYER, WithSlot("cp", 0));
    From(PLAYER, GameCommand("cp", 0));
    From(PLAYER, GameCommand("cp", 0));
    From(PLAYER, chat(0));
    From(PLAYER, chat(0));
    From(PLAYER, chat(-1));
    From(PLAYER, chat(INT_MAX));
    From(PLAYER, GameCommand("cp", INT_MAX));
    m_server->Advance();
    From(PLAYER, GameCommand("cp", 0));
    From(PLAYER, chat(0));
    m_server->Advance();
    EXPECT_EQ(UpdateCommands(m_start), (std::vector<std::string>{ "cp:1", "cp:1", "cs:1" }))
        << "the one without an id, command 0 and chat line 0, once each";
    EXPECT_EQ(m_server->GetClient(1)->m_commandIds.Base(), 1);
    EXPECT_EQ(m_server->GetClient(1)->m_chatMessageIds.Base(), 1);
}

TEST_F(ServerAuthority, AFloodOfRefusedJoinersLeavesTheHistoryAndRecordsBounded)
{
    // 400 joiners over four ticks, each with the wrong password and an order. Each tick adds just
    // one "sh", the records of turned-away clients stay at 32 or fewer, and only the three lobby
    // clients remain.
    m_harness.m_game->SetServerPassword("secret");
    for (int round = 0; round < 4; ++round) {
        for (int port = 0; port < 100; ++port) {
            From(20000 + round * 100 + port, JoinRequest("guess"));
            From(20000 + round * 100 + port, WithSlot("cp", 0));
        }
        m_server->Advance();
    }
    std::vector<std::string> expected(4, "sh");
    EXPECT_EQ(HistoryCodes(m_start), expected);
    EXPECT_LE(m_server->m_disconnectedClients.NumUsed(), 32);
    EXPECT_EQ(m_server->m_clients.NumUsed(), 3);
}

TEST_F(ServerAuthority, ABurstOfJoinsFillsThePlayerAndSpectatorPlacesAndNoMore)
{
    // 100 joins in one tick are admitted only up to maxTeams plus maxSpectators clients, counting
    // the three already in. Exactly maxSpectators of them are spectators.
    const int maxTeams = m_harness.m_game->GetOptionValue("MaxTeams");
    const int maxSpectators = m_harness.m_game->GetOptionValue("MaxSpectators");
    ASSERT_GT(maxTeams, 2);
    for (int port = 0; port < 100; ++port) From(30000 + port, JoinRequest());
    m_server->Advance();
    EXPECT_EQ(m_server->m_clients.NumUsed(), maxTeams + maxSpectators);
    EXPECT_EQ(m_server->CountSpectators(), maxSpectators);
}

TEST_F(ServerAuthority, AKickedPlayerNeverComesBackNotEvenFromAnotherPort)
{
    // The token is read before the kick, so the test can replay it from another port.
    const std::string token = m_server->GetClient(1)->m_token;
    ASSERT_FALSE(token.empty());
    m_server->RemoveClient(1, DISCONNECT_KICKED);
    m_server->Advance();
    m_sent.clear();
    const int from = m_server->m_sequenceId;

    // Three tries: the same port, another port carrying the old token, and the same port again 10
    // s later. Each is answered with DISCONNECT_KICKED, and the history gains only "sh" letters,
    // so nobody is admitted.
    From(PLAYER, JoinRequest());
    Directory *elsewhere = JoinRequest();
    elsewhere->CreateData(NET_KORVEX_REJOINTOKEN, token.c_str());
    From(PLAYER + 100, elsewhere);
    m_server->Advance();
    FakeNow() += 10.0;
    From(PLAYER, JoinRequest());
    m_server->Advance();
    EXPECT_EQ(DisconnectsToOthers(), (std::vector<int>{ DISCONNECT_KICKED, DISCONNECT_KICKED, DISCONNECT_KICKED }));
    for (const std::string &code : HistoryCodes(from)) EXPECT_EQ(code.substr(0, 2), "sh") << code;
}

TEST_F(ServerAuthority, AReturningPlayerIsKnownByItsTokenNotByItsAddress)
{
    // The game runs, so the leaver's record is kept for its return instead of being dropped.
    m_harness.m_app.m_gameRunning = true;
    const std::string token = m_server->GetClient(1)->m_token;
    From(PLAYER, Letter(NET_KORVEX_CLIENT_LEAVE));
    m_server->Advance();
    FakeNow() += 5.0;
    m_server->Advance();   // its record expires, and is kept for its return

    // The same address without the token is somebody new.
    From(PLAYER, JoinRequest());
    m_server->Advance();
    // Without the token the same address and port gets a new id, 3.
    EXPECT_EQ(m_server->GetClientId("10.0.0.5", PLAYER), 3);

    Directory *back = JoinRequest();
    back->CreateData(NET_KORVEX_REJOINTOKEN, token.c_str());
    From(PLAYER + 50, back);
    m_server->Advance();
    // With the token, from another port, it gets its old id 1 back.
    EXPECT_EQ(m_server->GetClientId("10.0.0.5", PLAYER + 50), 1);

    // Its token works once: a copy of it later finds no record.
    Directory *again = JoinRequest();
    again->CreateData(NET_KORVEX_REJOINTOKEN, token.c_str());
    From(PLAYER + 51, again);
    m_server->Advance();
    EXPECT_NE(m_server->GetClientId("10.0.0.5", PLAYER + 51), 1);
    m_harness.m_app.m_gameRunning = false;
}
