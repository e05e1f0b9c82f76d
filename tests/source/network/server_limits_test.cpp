#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "source/network/server_fixture.h"
#include "test_support.h"

namespace {

// What one greedy or hostile client may cost the server and the others.
class ServerLimits : public ServerFixture
{
protected:
    Directory *Chat(int id, size_t length, bool spectator = false)
    {
        Directory *letter = Letter(NET_KORVEX_CHAT);
        letter->CreateData("db", (char)0);
        letter->CreateData("dq", (char)100);
        letter->CreateData("dr", std::string(length, 'x').c_str());
        letter->CreateData("dv", id);
        if (spectator) letter->CreateData("du", 1);
        return letter;
    }

    // The commands of the update the last tick made, as "code:sender".
    std::vector<std::string> LastCommands() { return CommandsOf(LastUpdate()); }

    int CountLog(const std::string &text)
    {
        const std::string log = m_file.Text();
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    ScopedLogFile m_file;

    int DisconnectedFrom(const char *ip)
    {
        int count = 0;
        for (int i = 0; i < m_server->m_disconnectedClients.Size(); ++i) {
            if (m_server->m_disconnectedClients.ValidIndex(i) &&
                std::string(m_server->m_disconnectedClients.GetData(i)->m_ip) == ip) {
                ++count;
            }
        }
        return count;
    }
};

}  // namespace

TEST_F(ServerLimits, AFloodFromOneClientDelaysNoOtherClientsCommand)
{
    struct Case
    {
        const char *what;
        bool spectator;
    };
    const Case cases[] = { { "a player floods", false }, { "a spectator floods", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        m_file.Clear();
        m_harness.m_game->SetOptionValue("MaxSpectators", 2);
        const int flooder = Join(6000);
        const int other = Join(6001);
        if (c.spectator) {
            From(6000, Letter(NET_KORVEX_REQUEST_SPECTATE));
            m_server->Advance();
            ASSERT_TRUE(m_server->GetClient(flooder)->m_spectator);
        }
        // 200 lines of 8,000 characters in a moment, then the other
        // client's order.
        for (int i = 0; i < 200; ++i) From(6000, Chat(i, 8000, c.spectator));
        From(6001, GameCommand("cp", 0));
        m_server->Advance();
        const std::string otherOrder = "cp:" + std::to_string(other);
        std::vector<std::string> first = LastCommands();
        std::sort(first.begin(), first.end());
        EXPECT_EQ(first, (std::vector<std::string>{ otherOrder, "cs:" + std::to_string(flooder) }))
            << "the order goes in the same update as the flood's first line";

        // The flood's lines wait in a bounded queue, one line per tick.
        for (int tick = 0; tick < 5; ++tick) {
            From(6001, GameCommand("cp", tick + 1));
            m_server->Advance();
            std::vector<std::string> commands = LastCommands();
            EXPECT_NE(std::find(commands.begin(), commands.end(), otherOrder), commands.end()) << tick;
            EXPECT_LE(commands.size(), 2u) << tick;
        }
        EXPECT_LE(m_server->GetClient(flooder)->m_commandQueue.size(), 64u);
        EXPECT_EQ(CountLog("commands from client " + std::to_string(flooder)), 1) << "one line per second";
        FakeNow() += 1.5;
        for (int i = 200; i < 300; ++i) From(6000, Chat(i, 100, c.spectator));
        m_server->Advance();
        EXPECT_EQ(CountLog("commands from client " + std::to_string(flooder)), 2);
    }
}

TEST_F(ServerLimits, EachClientsShareOfATickIsBounded)
{
    struct Case
    {
        const char *what;
        int count;
        int padding;   // bytes of an extra item in each command
        bool chat;
        int firstTick;
        int total;
    };
    const Case cases[] = {
        { "small orders: eight a tick", 20, 0, false, 8, 20 },
        { "chat lines: one a tick", 5, 0, true, 1, 5 },
        { "orders of 400 bytes: two a tick", 6, 400, false, 2, 6 },
        { "an order of 2,000 bytes: refused", 1, 2000, false, 0, 0 },
        { "a burst of 100 orders: 64 wait", 100, 0, false, 8, 64 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        const int sender = Join(6000);
        for (int i = 0; i < c.count; ++i) {
            Directory *letter = c.chat ? Chat(i, 100) : GameCommand("cp", i);
            if (c.padding > 0) letter->CreateData("zz", std::string((size_t)c.padding, 'p').c_str());
            From(6000, letter);
        }
        const int firstUpdate = m_server->m_sequenceId;
        m_server->Advance();
        EXPECT_EQ((int)LastCommands().size(), c.firstTick);
        for (int tick = 0; tick < 30; ++tick) m_server->Advance();
        EXPECT_EQ((int)UpdateCommands(firstUpdate).size(), c.total);
        EXPECT_TRUE(m_server->GetClient(sender)->m_commandQueue.empty());
    }
}

TEST_F(ServerLimits, FreeTextIsCutToItsFieldAtTheServer)
{
    struct Case
    {
        const char *what;
        const char *code;
        const char *key;
        bool spectator;
        size_t kept;
    };
    const Case cases[] = {
        { "a chat line", NET_KORVEX_CHAT, "dr", false, 128 },
        { "a team name", NET_KORVEX_TEAM_NAME, "do", false, 47 },
        { "a spectator's name", NET_KORVEX_TEAM_NAME, "do", true, 255 },
        { "an option text", NET_KORVEX_OPTION_CHANGE, "do", false, 255 },
    };
    const int host = Join(6000, nullptr, true);
    ASSERT_NE(host, -1);
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Directory *letter = Letter(c.code);
        letter->CreateData("db", (char)0);
        letter->CreateData("dq", (char)100);
        letter->CreateData("dn", 0);
        letter->CreateData("dv", id);
        letter->CreateData(NET_KORVEX_COMMANDID, id++);
        letter->CreateData(c.key, std::string(5000, 'y').c_str());
        if (c.spectator) letter->CreateData("du", 1);
        From(6000, letter);
        m_server->Advance();
        ASSERT_EQ(CountSubLetters(LastUpdate()), 1);
        const Directory *update = LastUpdate();
        for (int i = 0; i < update->m_subDirectories.Size(); ++i) {
            if (update->m_subDirectories.ValidIndex(i)) {
                EXPECT_EQ(strlen(update->m_subDirectories.GetData(i)->GetDataString(c.key)), c.kept);
            }
        }
    }
}

TEST_F(ServerLimits, JoinRequestsArePacedPerTickAndPerAddress)
{
    // Forty strangers at once: eight a tick, the others when they ask again.
    for (int port = 0; port < 40; ++port) From(30000 + port, JoinRequest(), port < 20 ? "10.1.0.1" : "10.1.0.2");
    m_server->Advance();
    EXPECT_EQ(m_server->m_clients.NumUsed(), 8);
    for (int tick = 0; tick < 5; ++tick) {
        for (int port = 0; port < 40; ++port) {
            if (m_server->GetClientId(port < 20 ? "10.1.0.1" : "10.1.0.2", 30000 + port) == -1) {
                From(30000 + port, JoinRequest(), port < 20 ? "10.1.0.1" : "10.1.0.2");
            }
        }
        m_server->Advance();
    }
    EXPECT_EQ(m_server->m_clients.NumUsed(), m_harness.m_game->GetOptionValue("MaxTeams") +
                                                 m_harness.m_game->GetOptionValue("MaxSpectators"));
}

TEST_F(ServerLimits, AnAddressThatChurnsOrGuessesIsKeptOutForLongerEachTime)
{
    struct Case
    {
        const char *what;
        const char *password;   // sent by the churning joiner
        int letIn;              // joins let in before the address is kept out
    };
    const Case cases[] = {
        { "joining and leaving", nullptr, 20 },
        { "guessing the password", "guess", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        m_harness.m_game->SetServerPassword("secret");
        const int start = m_server->m_sequenceId;
        int port = 40000;
        auto churn = [&](int times) {
            for (int i = 0; i < times; ++i, ++port) {
                From(port, JoinRequest(c.password ? c.password : "secret"), "10.2.0.1");
                m_server->Advance();
                From(port, Letter(NET_KORVEX_CLIENT_LEAVE), "10.2.0.1");
                m_server->Advance();
            }
        };
        churn(30);
        const int admitted = (int)(HistoryCodes(start).size() - 60) / 2;
        EXPECT_EQ(admitted, c.letIn) << "each admission adds its hello and goodbye";
        EXPECT_GT(m_server->m_disconnectedClients.NumUsed(), 0);
        EXPECT_LE(DisconnectedFrom("10.2.0.1"), 8) << "records of departed clients per address";

        // The right password from a fresh port of that address is not even
        // answered until the back-off ends; it doubles the second time.
        m_sent.clear();
        From(port++, JoinRequest("secret"), "10.2.0.1");
        m_server->Advance();
        EXPECT_TRUE(m_sent.empty());
        FakeNow() += 61.0;
        EXPECT_NE(Join(port++, "secret"), -1);   // Join sends from 10.0.0.5
        From(port, JoinRequest("secret"), "10.2.0.1");
        m_server->Advance();
        EXPECT_NE(m_server->GetClientId("10.2.0.1", port++), -1) << "let in again after the back-off";
        churn(30);
        FakeNow() += 61.0;
        From(port, JoinRequest("secret"), "10.2.0.1");
        m_server->Advance();
        EXPECT_EQ(m_server->GetClientId("10.2.0.1", port++), -1) << "the second back-off is longer";
        FakeNow() += 61.0;
        From(port, JoinRequest("secret"), "10.2.0.1");
        m_server->Advance();
        EXPECT_NE(m_server->GetClientId("10.2.0.1", port++), -1);
    }
}

TEST_F(ServerLimits, DepartedPlayersOfOneAddressKeepABoundedNumberOfRecordsDuringAGame)
{
    m_harness.m_app.m_gameRunning = true;
    m_harness.m_game->SetOptionValue("MaxSpectators", 4);
    for (int i = 0; i < 15; ++i) {
        From(41000 + i, JoinRequest(), "10.3.0.1");
        m_server->Advance();
        From(41000 + i, Letter(NET_KORVEX_CLIENT_LEAVE), "10.3.0.1");
        m_server->Advance();
        FakeNow() += 5.0;   // the record expires, and is kept for a return
        m_server->Advance();
    }
    EXPECT_EQ(DisconnectedFrom("10.3.0.1"), 8);
    m_harness.m_app.m_gameRunning = false;
}

TEST_F(ServerLimits, SyncNoticesNeedARunOfAgreementAndComeAtMostEveryFewSeconds)
{
    const int a = Join(6000), b = Join(6001);
    FillHistory(200, false);
    auto report = [&](int port, int id, char value) {
        Directory *letter = Letter(NET_KORVEX_SYNC);
        letter->CreateData("z", id);
        letter->CreateData("v", value);
        From(port, letter);
    };
    auto codes = [&](int from) {
        std::vector<std::string> found;
        for (const std::string &code : HistoryCodes(from)) {
            if (code.substr(0, 2) != "sh") found.push_back(code);
        }
        return found;
    };
    const std::string sfA = "sf:" + std::to_string(a), sfB = "sf:" + std::to_string(b);
    const std::string sgA = "sg:" + std::to_string(a), sgB = "sg:" + std::to_string(b);

    // Forty ticks of alternating wrong and right values from client b.
    int from = m_server->m_sequenceId;
    for (int id = 10; id < 50; ++id) {
        report(6000, id, 1);
        report(6001, id, id % 2 ? 2 : 1);
        m_server->Advance();
        FakeNow() += 0.1;
    }
    EXPECT_EQ(codes(from), (std::vector<std::string>{ sfA, sfB }));

    // Ten agreeing ticks in a row clear it.
    from = m_server->m_sequenceId;
    for (int id = 50; id < 60; ++id) {
        report(6000, id, 1);
        report(6001, id, 1);
        m_server->Advance();
    }
    EXPECT_EQ(codes(from), (std::vector<std::string>{ sgA, sgB }));

    // Parting again at once is named only after five seconds.
    from = m_server->m_sequenceId;
    report(6000, 60, 1);
    report(6001, 60, 2);
    m_server->Advance();
    EXPECT_EQ(codes(from), std::vector<std::string>{});
    FakeNow() += 5.0;
    report(6000, 61, 1);
    report(6001, 61, 2);
    m_server->Advance();
    EXPECT_EQ(codes(from), (std::vector<std::string>{ sfA, sfB }));
}

TEST_F(ServerLimits, BadDatagramsAreLoggedAFewTimesPerSourceWithAShortExcerpt)
{
    std::string junk(1000, '\x7f');
    for (int i = 0; i < 500; ++i) m_server->ReceiveDatagram(junk.data(), (int)junk.size(), false, "10.4.0.1", 5000);
    for (int i = 0; i < 500; ++i) m_server->ReceiveDatagram(junk.data(), (int)junk.size(), false, "10.4.0.2", 5000);
    const std::string shown = "Server received bogus letter, discarded (10)\n";
    EXPECT_EQ(CountLog(shown), 6) << "three per source";
    EXPECT_LT(m_file.Text().size(), 6u * 400u) << "no full dumps";
    EXPECT_EQ(CountLog("7f 7f"), 6 * 63) << "64 bytes of each";

    FakeNow() += 61.0;
    m_server->ReceiveDatagram(junk.data(), (int)junk.size(), false, "10.4.0.1", 5000);
    EXPECT_EQ(CountLog(shown), 7);
    EXPECT_EQ(CountLog("(497 more bad datagrams from 10.4.0.1 and 0 from others were not shown)"), 1);
}

TEST_F(ServerLimits, TheInboxKeepsRoomForEverySource)
{
    const int flooder = Join(6000);
    const int other = Join(6001);
    // More letters than the whole inbox holds, from one source, between
    // two ticks; then the other client's order.
    const std::string flood = Datagram(GameCommand("cp", 0));
    for (int i = 0; i < 5000; ++i) {
        m_server->ReceiveDatagram(flood.data(), (int)flood.size(), false, "10.0.0.5", 6000);
    }
    const std::string order = Datagram(GameCommand("cp", 0));
    m_server->ReceiveDatagram(order.data(), (int)order.size(), false, "10.0.0.5", 6001);
    m_server->Advance();
    std::vector<std::string> commands = LastCommands();
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ(commands, (std::vector<std::string>{ "cp:" + std::to_string(flooder), "cp:" + std::to_string(other) }));
}

namespace {

const char *const HOME = "127.0.0.1";       // the players' household
const char *const STRANGER = "127.0.0.2";   // floods and guesses
const char *const OTHER = "127.0.0.3";      // an honest joiner elsewhere

// What the limits on joining cost honest players: a household behind one
// address, a stranger who floods, a player whose line dropped.
class ServerJoins : public ServerLimits
{
protected:
    void SetUp() override
    {
        ServerLimits::SetUp();
        m_harness.m_game->SetServerPassword("secret");
    }

    void TearDown() override
    {
        m_harness.m_app.m_gameRunning = false;
        SetCriticalModPathProvider(nullptr);
    }

    Directory *JoinWith(const char *password, const std::string &token = "", const char *version = APP_VERSION)
    {
        Directory *letter = JoinRequest(password, version);
        if (!token.empty()) letter->CreateData(NET_KORVEX_REJOINTOKEN, token.c_str());
        return letter;
    }

    std::string TokenOf(int clientId)
    {
        for (const std::unique_ptr<Directory> &letter : SentTo(clientId)) {
            const char *token = nullptr;
            if (Command(letter.get()) == NET_KORVEX_CLIENT_ID && LetterString(letter.get(), NET_KORVEX_REJOINTOKEN, &token)) {
                return token;
            }
        }
        return "";
    }

    struct Player
    {
        int id;
        int port;
        std::string token;
    };

    // The key a program's join shows in each of its requests.
    static Directory *WithJoinKey(Directory *letter, const char *key)
    {
        if (key) letter->CreateData(NET_KORVEX_JOINKEY, key);
        return letter;
    }

    // Players of the household join in the lobby, each takes a team, and
    // the game starts.
    std::vector<Player> PlayersStartAGame(int count, const char *joinKey = nullptr)
    {
        std::vector<Player> players;
        for (int i = 0; i < count; ++i) {
            const int port = 5000 + i;
            From(port, WithJoinKey(JoinWith("secret"), joinKey), HOME);
            m_server->Advance();
            const int id = m_server->GetClientId(HOME, port);
            EXPECT_NE(id, -1);
            From(port, TeamRequest(), HOME);
            m_server->Advance();
            players.push_back({ id, port, TokenOf(id) });
            EXPECT_FALSE(players.back().token.empty());
        }
        EXPECT_EQ(m_server->m_teams.NumUsed(), count);
        m_harness.m_app.m_gameRunning = true;
        return players;
    }

    // ... and their line drops until the server counts them gone.
    std::vector<Player> PlayersDropOut(int count)
    {
        const std::vector<Player> players = PlayersStartAGame(count);
        FakeNow() += 21.0;   // silent past the server's patience
        m_server->Advance();
        FakeNow() += 4.0;    // and the records expire, kept for a return
        m_server->Advance();
        EXPECT_EQ(m_server->m_clients.NumUsed(), 0);
        return players;
    }

    // Whether the player is back under its own id after one more tick.
    bool ComesBack(const Player &player)
    {
        From(player.port, JoinWith(nullptr, player.token), HOME);
        m_server->Advance();
        return m_server->GetClientId(HOME, player.port) == player.id;
    }

    // Every disconnect letter sent to a receiver that is not connected, as
    // its reason and its "sw" (-1 without one).
    std::vector<std::pair<int, int>> Refusals()
    {
        std::vector<std::pair<int, int>> found;
        for (const SentDatagram &sent : m_sent) {
            std::unique_ptr<Directory> letter = Parse(sent.bytes);
            if (Command(letter.get()) != NET_KORVEX_DISCONNECT || m_server->GetClient(sent.clientId)) continue;
            int wait = -1;
            LetterInt(letter.get(), NET_KORVEX_WAITSECONDS, &wait);
            found.push_back({ IntOf(letter.get(), NET_KORVEX_DISCONNECT), wait });
        }
        return found;
    }
};

}  // namespace

// A player of the running game whose line dropped comes back with its token
// in the next tick, whatever the limits on its address or on the tick say.
TEST_F(ServerJoins, AReturningPlayerComesBackAtOnceWhateverItsAddressOrStrangersDid)
{
    struct Case
    {
        const char *what;
        std::function<void()> before;   // ends in the tick of the return
        bool keepsOut;                  // the address is kept out afterwards
    };
    const Case cases[] = {
        { "a neighbour typed five wrong passwords",
          [this] {
              for (int i = 0; i < 5; ++i) {
                  From(6000 + i, JoinWith("typo"), HOME);
                  m_server->Advance();
              }
          },
          true },
        { "neighbours came and went twenty times",
          [this] {
              for (int i = 0; i < 20; ++i) {
                  From(6000 + i, JoinWith("secret"), HOME);
                  m_server->Advance();
                  From(6000 + i, Letter(NET_KORVEX_CLIENT_LEAVE), HOME);
                  m_server->Advance();
              }
          },
          true },
        { "strangers' requests from more addresses than a tick has joins arrive first in the tick",
          [this] {
              for (int i = 0; i < 20; ++i) From(6000 + i, JoinWith("secret"), STRANGER);
              // The player's address is not among those that the tick's
              // joins are dealt to: it comes back outside them.
              for (int a = 1; a <= 100; ++a) From(6000, JoinWith("secret"), ("127.0.5." + std::to_string(a)).c_str());
          },
          false },
        { "as many players of another address as a tick has returns come back first in the tick",
          [this] {
              std::vector<std::string> tokens;
              for (int i = 0; i < 4; ++i) {
                  From(6000 + i, JoinWith("secret"), STRANGER);
                  m_server->Advance();
                  tokens.push_back(TokenOf(m_server->GetClientId(STRANGER, 6000 + i)));
                  EXPECT_FALSE(tokens.back().empty());
                  From(6000 + i, Letter(NET_KORVEX_CLIENT_LEAVE), STRANGER);
              }
              m_server->Advance();
              for (int i = 0; i < 4; ++i) From(6100 + i, JoinWith(nullptr, tokens[(size_t)i]), STRANGER);
          },
          false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        m_harness.m_app.m_gameRunning = false;
        const std::vector<Player> players = PlayersDropOut(1);
        c.before();
        const int from = m_server->m_sequenceId;
        EXPECT_TRUE(ComesBack(players[0]));
        const std::vector<std::string> codes = HistoryCodes(from);
        EXPECT_NE(std::find(codes.begin(), codes.end(), "sb:" + std::to_string(players[0].id)), codes.end());

        if (c.keepsOut) {
            // A token that matches no departed player gets no such pass.
            From(7000, JoinWith("secret", "0123456789abcdef0123456789abcdef"), HOME);
            m_server->Advance();
            EXPECT_EQ(m_server->GetClientId(HOME, 7000), -1);
        }
    }
}

// A player whose program ended and started again asks with its token from
// a new port before the server has counted its old connection silent: the
// old connection is let go and the player is back under its own id in the
// same tick. Another token, a connection that still speaks, or the lobby
// leaves the connected player be.
TEST_F(ServerJoins, ARestartedProgramTakesOverItsPlayersSilentConnection)
{
    struct Case
    {
        const char *what;
        bool running;
        bool ownToken;
        double silence;
        bool takesOver;
    };
    const Case cases[] = {
        { "its own token in a running game", true, true, 5.0, true },
        { "another token in a running game", true, false, 5.0, false },
        { "its own token while the old connection speaks", true, true, 1.0, false },
        { "its own token in the lobby", false, true, 5.0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        m_harness.m_app.m_gameRunning = false;
        const Player player = PlayersStartAGame(1)[0];
        m_harness.m_app.m_gameRunning = c.running;
        FakeNow() += c.silence;
        const int from = m_server->m_sequenceId;
        const int newPort = player.port + 100;
        From(newPort, JoinWith("secret", c.ownToken ? player.token : "0123456789abcdef0123456789abcdef"), HOME);
        m_server->Advance();

        const std::string sc = "sc:" + std::to_string(player.id), sb = "sb:" + std::to_string(player.id);
        const std::vector<std::string> codes = HistoryCodes(from);
        const auto left = std::find(codes.begin(), codes.end(), sc);
        const auto back = std::find(codes.begin(), codes.end(), sb);
        if (c.takesOver) {
            EXPECT_EQ(m_server->GetClientId(HOME, newPort), player.id);
            EXPECT_EQ(m_server->GetClientId(HOME, player.port), -1);
            ASSERT_NE(left, codes.end());
            ASSERT_NE(back, codes.end());
            EXPECT_LT(left - codes.begin(), back - codes.begin()) << "every peer learns it left before it returns";
        } else {
            EXPECT_EQ(m_server->GetClientId(HOME, player.port), player.id);
            EXPECT_NE(m_server->GetClientId(HOME, newPort), player.id);
            EXPECT_EQ(left, codes.end());
        }
    }
}

// The shipped client port is fixed, so a program started again after it
// ended asks from the address and port of its old connection; only the key
// of its join tells it from that connection's program asking again. Started
// afresh, it gets its own id and team back at once with the history from
// its start, whether the server still held the old connection or had
// counted it gone; asking again it is answered as before, without a second
// record or the whole history anew.
TEST_F(ServerJoins, AProgramStartedAgainOnItsOldPortGetsItsTeamBackWithTheWholeHistory)
{
    // How the old connection ended: its program was killed a moment ago,
    // or so long ago that the server dropped it, or it said goodbye.
    enum Old { SILENT, DROPPED, LEFT };
    struct Case
    {
        const char *what;
        Old old;
        double silence;        // since the old program's last letter
        int portOffset;        // the asking program's port, from the old one's
        const char *joinKey;   // the asking program's; the first run's is "first"
        bool startsAfresh;
    };
    const Case cases[] = {
        { "started again on its port while the old connection is silent", SILENT, 1.0, 0, "second", true },
        { "started again on its port after the server dropped it", DROPPED, 21.0, 0, "second", true },
        { "started again on its port after it said goodbye", LEFT, 0.5, 0, "second", true },
        { "the same program asks again, its answer lost", SILENT, 1.0, 0, "first", false },
        { "a program that shows no key asks from that port", SILENT, 1.0, 0, nullptr, false },
        { "started again on another port", SILENT, 3.5, 100, "second", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        m_harness.m_app.m_gameRunning = false;
        const Player player = PlayersStartAGame(1, "first")[0];
        m_harness.m_app.m_gameRunning = true;
        FillHistory(40, true);
        // The running program holds every update so far.
        From(player.port, SyncReport(0, 7, m_server->m_sequenceId - 1), HOME);
        m_server->Advance();
        const int acknowledged = m_server->GetClient(player.id)->m_lastAckedSequenceId;
        ASSERT_GT(acknowledged, 40);
        if (c.old == LEFT) From(player.port, Letter(NET_KORVEX_CLIENT_LEAVE), HOME);
        FakeNow() += c.silence;
        m_server->Advance();
        ASSERT_EQ(m_server->GetClient(player.id) != nullptr, c.old == SILENT);
        const int admittedBefore = c.old == SILENT ? m_server->GetClient(player.id)->m_admittedAt : -1;
        m_sent.clear();

        const int from = m_server->m_sequenceId;
        const int port = player.port + c.portOffset;
        Directory *join = WithJoinKey(JoinWith("secret", player.token), c.joinKey);
        join->CreateData(NET_KORVEX_LASTSEQID, c.startsAfresh ? -1 : acknowledged);
        From(port, join, HOME);
        m_server->Advance();
        m_server->Advance();

        EXPECT_EQ(m_server->GetClientId(HOME, port), player.id) << "its own id";
        if (m_server->GetClientId(HOME, port) != player.id) continue;
        EXPECT_EQ(m_server->m_clients.NumUsed(), 1) << "one record";
        EXPECT_EQ(m_server->CountClientTeams(player.id), 1) << "its team";
        const std::vector<std::string> codes = HistoryCodes(from);
        const auto back = std::find(codes.begin(), codes.end(), "sb:" + std::to_string(player.id));
        int lowest = INT_MAX, told = -1;
        bool dropped = false;
        for (const std::unique_ptr<Directory> &letter : SentTo(player.id)) {
            const int id = IntOf(letter.get(), NET_KORVEX_SEQID);
            if (id >= 0) lowest = std::min(lowest, id);
            if (Command(letter.get()) == NET_KORVEX_CLIENT_ID) told = IntOf(letter.get(), NET_KORVEX_SENDERID);
            if (Command(letter.get()) == NET_KORVEX_DISCONNECT) dropped = true;
        }
        EXPECT_EQ(told, player.id) << "it is told its id";
        EXPECT_FALSE(dropped) << "nothing tells the asking program it left or was dropped";
        if (c.startsAfresh) {
            EXPECT_NE(back, codes.end()) << "every peer hands its team back";
            if (c.old == SILENT) {
                const auto left = std::find(codes.begin(), codes.end(), "sc:" + std::to_string(player.id));
                EXPECT_LT(left - codes.begin(), back - codes.begin()) << "every peer learns it left before it returns";
            }
            EXPECT_EQ(lowest, 0) << "the history from its start";
        } else {
            EXPECT_EQ(m_server->GetClient(player.id)->m_admittedAt, admittedBefore) << "the same record";
            EXPECT_EQ(back, codes.end());
            EXPECT_GT(lowest, acknowledged) << "only what it lacks";
        }
    }
}

// Five refusals of any kind in a minute keep the address out, and the sixth
// request is told so.
TEST_F(ServerJoins, EveryRefusalCountsAgainstItsAddress)
{
    struct Case
    {
        const char *what;
        std::function<void()> setUp;
        const char *password;
        const char *version;
        int reason;
    };
    const Case cases[] = {
        { "a full game",
          [this] {
              m_harness.m_app.m_gameRunning = true;
              m_harness.m_game->SetOptionValue("MaxSpectators", 0);
          },
          "secret", APP_VERSION, DISCONNECT_GAME_FULL },
        { "a private game", [this] { m_server->m_privateGame = true; }, "secret", APP_VERSION,
          DISCONNECT_GAME_FULL },
        { "a wrong password", [] {}, "guess", APP_VERSION, DISCONNECT_INVALID_PASSWORD },
        { "a mod the joiner lacks",
          [] {
              SetCriticalModPathProvider([](char *out, int size) { snprintf(out, (size_t)size, "Big Nukes;1.0;"); });
          },
          "secret", "1.1", DISCONNECT_GAME_FULL },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        c.setUp();
        for (int i = 0; i < 6; ++i) {
            From(8000 + i, JoinWith(c.password, "", c.version), STRANGER);
            m_server->Advance();
        }
        const int r = c.reason;
        EXPECT_EQ(Refusals(), (std::vector<std::pair<int, int>>{ { r, -1 }, { r, -1 }, { r, -1 }, { r, -1 }, { r, -1 },
                                                                 { DISCONNECT_KEPT_OUT, 60 } }));
        EXPECT_LE(DisconnectedFrom(STRANGER), 5);

        m_harness.m_app.m_gameRunning = false;
        m_harness.m_game->SetOptionValue("MaxSpectators", 4);
        SetCriticalModPathProvider(nullptr);
    }
}

TEST_F(ServerJoins, OneAddressTakesNoMoreThanItsShareOfATicksJoins)
{
    // Twenty requests a tick from fresh ports of one address, then one from
    // another address: the latter is let in in the same tick.
    m_harness.m_game->SetOptionValue("MaxSpectators", 10);
    int port = 9000;
    for (int tick = 0; tick < 2; ++tick) {
        for (int i = 0; i < 20; ++i) From(port++, JoinWith("secret"), STRANGER);
        From(5000 + tick, JoinWith("secret"), OTHER);
        m_server->Advance();
        EXPECT_NE(m_server->GetClientId(OTHER, 5000 + tick), -1) << tick;
    }
    EXPECT_EQ(m_server->m_clients.NumUsed(), 16) << "eight a tick";
    m_harness.m_game->SetOptionValue("MaxSpectators", 4);
}

// Four players of one household drop out of the game; refusals from their
// address that follow keep records of their own.
TEST_F(ServerJoins, RefusalsNeverPushOutAPlayersRecord)
{
    struct Case
    {
        const char *what;
        const char *password;
        int maxSpectators;
    };
    const Case cases[] = { { "the game is full", "secret", 0 }, { "wrong passwords", "typo", 4 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        m_harness.m_app.m_gameRunning = false;
        m_harness.m_game->SetOptionValue("MaxSpectators", 4);
        const std::vector<Player> players = PlayersDropOut(4);
        m_harness.m_game->SetOptionValue("MaxSpectators", c.maxSpectators);
        for (int i = 0; i < 8; ++i) {
            From(6000 + i, JoinWith(c.password), HOME);
            m_server->Advance();
        }
        for (const Player &player : players) EXPECT_TRUE(ComesBack(player)) << player.id;
    }
    m_harness.m_game->SetOptionValue("MaxSpectators", 4);
}

// A joiner from a kept-out address hears the reason and the wait, at most
// every five seconds for the address, and no record is made for it.
TEST_F(ServerJoins, AKeptOutJoinerIsToldWhyAndHowLongEveryFewSeconds)
{
    for (int i = 0; i < 5; ++i) {
        From(8000 + i, JoinWith("guess"), STRANGER);
        m_server->Advance();
    }
    m_sent.clear();

    struct Step
    {
        double after;   // seconds since the last step
        int port;
        std::vector<std::pair<int, int>> told;   // what this step adds
    };
    const Step steps[] = {
        { 0.0, 8100, { { DISCONNECT_KEPT_OUT, 60 } } },
        { 1.0, 8100, {} },   // at most once every few seconds per address
        { 0.5, 8101, {} },
        { 3.5, 8102, { { DISCONNECT_KEPT_OUT, 55 } } },
    };
    std::vector<std::pair<int, int>> told;
    for (const Step &step : steps) {
        FakeNow() += step.after;
        From(step.port, JoinWith("secret"), STRANGER);
        m_server->Advance();
        told.insert(told.end(), step.told.begin(), step.told.end());
        EXPECT_EQ(Refusals(), told) << step.port;
        EXPECT_FALSE(m_server->IsDisconnectedClient(STRANGER, step.port)) << "an answer files no record";
    }

    // Once the wait is over the same sender is let in.
    FakeNow() += 55.0;
    From(8100, JoinWith("secret"), STRANGER);
    m_server->Advance();
    EXPECT_NE(m_server->GetClientId(STRANGER, 8100), -1);
}

// A spectator leaves and comes back with its own token twenty times a tick,
// each time from a fresh port, for a minute of ticks, and its letters come
// first in every tick; a dropped player asks to come back once a second.
// The player is back within two seconds, the cycler's coming and going
// adds a few letters to the history, and its address is kept out.
TEST_F(ServerJoins, APlayerWhoComesBackOverAndOverIsKeptOutWhileADroppedPlayerReturns)
{
    const Player player = PlayersDropOut(1)[0];
    From(7000, JoinWith("secret"), STRANGER);
    m_server->Advance();
    const int cycler = m_server->GetClientId(STRANGER, 7000);
    ASSERT_NE(cycler, -1);
    ASSERT_TRUE(m_server->GetClient(cycler)->m_spectator);
    const std::string token = TokenOf(cycler);
    ASSERT_FALSE(token.empty());

    const int from = m_server->m_sequenceId;
    int port = 7000;
    int backAt = -1;
    bool joinedFromCycler = false;
    for (int tick = 0; tick < 600; ++tick) {
        for (int i = 0; i < 20; ++i) {
            From(port, Letter(NET_KORVEX_CLIENT_LEAVE), STRANGER);
            From(++port, JoinWith(nullptr, token), STRANGER);
        }
        if (tick % 10 == 0) From(player.port, JoinWith(nullptr, player.token), HOME);
        if (tick == 300) {
            // Half a minute in, a join without the token from the cycler's
            // address, and one from elsewhere.
            From(++port, JoinWith("secret"), STRANGER);
            From(5100, JoinWith("secret"), OTHER);
        }
        m_server->Advance();
        if (backAt == -1 && m_server->GetClientId(HOME, player.port) == player.id) backAt = tick;
        if (tick == 300) {
            joinedFromCycler = m_server->GetClientId(STRANGER, port) != -1;
            EXPECT_NE(m_server->GetClientId(OTHER, 5100), -1);
        }
        FakeNow() += 0.1;
    }

    EXPECT_GE(backAt, 0) << "the dropped player never came back";
    EXPECT_LE(backAt, 20) << "ticks until the dropped player was back";
    EXPECT_EQ(m_server->GetClientId(HOME, player.port), player.id);

    // Its first leave, then three returns in the minute, each an "sb" and
    // the "sc" of the leave that follows it.
    int added = 0;
    for (const std::string &code : HistoryCodes(from)) {
        const size_t colon = code.find(':');
        if (colon != std::string::npos && code.substr(colon + 1) == std::to_string(cycler)) ++added;
    }
    EXPECT_LE(added, 7) << "history letters about the cycler in 600 ticks";
    EXPECT_EQ(m_server->GetClient(cycler), nullptr);
    EXPECT_FALSE(joinedFromCycler) << "its address is kept out from joins as well";
    EXPECT_EQ(CountLog("SERVER: Rejoin requests from 127.0.0.2 are refused"), 1);
}

// Two players of a household. One keeps coming back (a program that
// crashes on start, a line that flaps) until it is kept out, and its
// program asks again every second from fresh ports for two minutes. Its
// housemate, whose line drops meanwhile, is back within two seconds of the
// server counting it gone, a newcomer of the household joins, and the
// address is never kept out.
TEST_F(ServerJoins, AKeptOutPlayersAskingHoldsBackNobodyOfItsHousehold)
{
    std::vector<Player> players = PlayersStartAGame(2);
    Player &flapper = players[0], &housemate = players[1];
    bool housemateSilent = false;
    int freshPort = 7000;
    auto connected = [this](const Player &player) { return m_server->GetClientId(HOME, player.port) == player.id; };
    // One tick of the game; a connected program reports once a second.
    int tick = 0;
    auto play = [&] {
        if (tick++ % 10 == 0) {
            for (const Player &player : players) {
                if (!connected(player) || (&player == &housemate && housemateSilent)) continue;
                const int last = m_server->m_sequenceId - 1;
                From(player.port, SyncReport(last, 7, last), HOME);
            }
        }
        m_server->Advance();
        FakeNow() += 0.1;
    };

    // Three returns within the minute; the fourth is kept out.
    for (int i = 0; i < 4; ++i) {
        From(flapper.port, Letter(NET_KORVEX_CLIENT_LEAVE), HOME);
        for (int t = 0; t < 20; ++t) play();
        From(flapper.port = ++freshPort, JoinWith(nullptr, flapper.token), HOME);
        play();
        EXPECT_EQ(connected(flapper), i < 3) << "return " << i + 1;
    }

    int droppedAt = -1, backAt = -1, flapperBackAt = -1;
    const int start = tick;
    int newcomerPort = 0;
    for (int elapsed = 0; elapsed < 1200; ++elapsed) {
        if (!connected(flapper) && elapsed % 10 == 0) {
            From(flapper.port = ++freshPort, JoinWith(nullptr, flapper.token), HOME);
        }
        if (elapsed == 100) housemateSilent = true;   // its line drops
        if (droppedAt != -1 && !connected(housemate) && (tick - droppedAt) % 10 == 0) {
            From(housemate.port = ++freshPort, JoinWith(nullptr, housemate.token), HOME);
        }
        if (elapsed == 300) From(newcomerPort = ++freshPort, JoinWith("secret"), HOME);
        play();
        if (housemateSilent && droppedAt == -1 && !m_server->GetClient(housemate.id)) droppedAt = tick;
        if (droppedAt != -1 && backAt == -1 && connected(housemate)) {
            backAt = tick;
            housemateSilent = false;
        }
        if (elapsed == 300) {
            EXPECT_NE(m_server->GetClientId(HOME, newcomerPort), -1) << "a newcomer of the household";
        }
        if (flapperBackAt == -1 && connected(flapper)) flapperBackAt = tick;
    }

    ASSERT_NE(droppedAt, -1) << "the server never counted the housemate gone";
    ASSERT_LT(droppedAt - start, 600) << "the housemate dropped while the other player was kept out";
    EXPECT_NE(backAt, -1) << "the housemate never came back";
    EXPECT_LE(backAt - droppedAt, 20) << "ticks until the housemate was back";
    EXPECT_NE(flapperBackAt, -1) << "the kept-out player is let in once its wait is over";
    EXPECT_EQ(CountLog("requests from 127.0.0.1 are refused"), 0) << "the household's address is never kept out";
    EXPECT_EQ(CountLog("Rejoin requests of client " + std::to_string(flapper.id) + " are refused"), 1);
}

// Wrong passwords are remembered for an hour: an address that guesses at a
// person's pace is kept out by its tenth, and the next keep-out is twice as
// long. A player who mistypes a few times, or the hosting program's own
// client, never waits; a join that shows no password counts only towards
// the minute's refusals.
TEST_F(ServerJoins, WrongPasswordsAtAPersonsPaceAreKeptOutWithinTheHour)
{
    struct Step
    {
        double after;   // seconds since the last step
        const char *password;
    };
    struct Case
    {
        const char *what;
        bool host;
        std::vector<Step> steps;   // each from a fresh port of the address
        std::vector<std::pair<int, int>> told;
        bool lastJoins;
    };
    const std::pair<int, int> wrong = { DISCONNECT_INVALID_PASSWORD, -1 };
    auto guesses = [](int count, double pause) { return std::vector<Step>((size_t)count, Step{ pause, "guess" }); };
    auto withoutPassword = [](int count, double pause) {
        return std::vector<Step>((size_t)count, Step{ pause, nullptr });
    };
    auto then = [](std::vector<Step> steps, std::vector<Step> more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    auto times = [](int count, std::pair<int, int> answer) {
        return std::vector<std::pair<int, int>>((size_t)count, answer);
    };
    auto plus = [](std::vector<std::pair<int, int>> told, std::vector<std::pair<int, int>> more) {
        told.insert(told.end(), more.begin(), more.end());
        return told;
    };
    const Case cases[] = {
        { "a guess every 15 s", false, then(guesses(12, 15.0), { { 15.0, "secret" } }),
          plus(times(10, wrong), { { DISCONNECT_KEPT_OUT, 45 }, { DISCONNECT_KEPT_OUT, 30 }, { DISCONNECT_KEPT_OUT, 15 } }),
          false },
        { "a guess every 15 s goes on after the back-off", false, then(guesses(10, 15.0), { { 60.0, "guess" }, { 0.0, "guess" } }),
          plus(times(11, wrong), { { DISCONNECT_KEPT_OUT, 120 } }), false },
        { "a player mistypes three times", false, then(guesses(3, 15.0), { { 15.0, "secret" } }), times(3, wrong), true },
        { "the host's own client mistypes twelve times", true, then(guesses(12, 15.0), { { 15.0, "secret" } }),
          times(12, wrong), true },
        // A join by a typed address shows no password: it guesses nothing.
        { "twelve joins without a password, one every 15 s", false,
          then(withoutPassword(12, 15.0), { { 15.0, "secret" } }), times(12, wrong), true },
        { "joins without a password every 5 s are refusals like any", false,
          then(withoutPassword(5, 5.0), { { 5.0, nullptr }, { 0.0, "secret" } }),
          plus(times(5, wrong), { { DISCONNECT_KEPT_OUT, 55 } }), false },
        { "the host's own client joins without a password twelve times", true,
          then(withoutPassword(12, 5.0), { { 5.0, "secret" } }), times(12, wrong), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        int port = 8000;
        for (const Step &step : c.steps) {
            FakeNow() += step.after;
            Directory *letter = JoinWith(step.password);
            if (c.host) letter->CreateData(NET_KORVEX_HOSTKEY, m_server->GetHostKey());
            From(++port, letter, STRANGER);
            m_server->Advance();
        }
        EXPECT_EQ(Refusals(), c.told);
        EXPECT_EQ(m_server->GetClientId(STRANGER, port) != -1, c.lastJoins);
    }
}

// A player who leaves the running game and comes back, each time from a
// fresh port: every five minutes it never waits, however long the game;
// twice a minute, under the minute's limit, it is kept out after its
// twelfth return; every ten seconds, by its fourth.
TEST_F(ServerJoins, APlayerComingBackAFewTimesAnHourNeverWaits)
{
    struct Case
    {
        const char *what;
        double interval;   // seconds between a leave and the return
        int returns;
        int letIn;         // returns let in at once before it is kept out
        std::vector<std::pair<int, int>> told;
    };
    const Case cases[] = {
        { "every five minutes", 300.0, 12, 12, {} },
        { "twice a minute", 30.0, 13, 12, { { DISCONNECT_KEPT_OUT, 30 } } },
        { "every five minutes for two hours", 300.0, 24, 24, {} },
        { "every ten seconds", 10.0, 4, 3, { { DISCONNECT_KEPT_OUT, 60 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        m_harness.m_app.m_gameRunning = false;
        Player player = PlayersStartAGame(1)[0];
        m_sent.clear();
        int letIn = 0;
        for (int i = 0; i < c.returns; ++i) {
            From(player.port, Letter(NET_KORVEX_CLIENT_LEAVE), HOME);
            m_server->Advance();
            FakeNow() += c.interval;
            From(++player.port, JoinWith(nullptr, player.token), HOME);
            m_server->Advance();
            if (m_server->GetClientId(HOME, player.port) != player.id) break;
            ++letIn;
        }
        EXPECT_EQ(letIn, c.letIn);
        EXPECT_EQ(Refusals(), c.told);
    }
}

// A household's shared line drops every two minutes for two hours, for
// long enough that the server counts its players gone; when it is back,
// every player asks once a second until it is let in. However many players
// share the address (six teams and two watchers at most), each is back
// within two seconds of its first ask, at every drop.
TEST_F(ServerJoins, AHouseholdWhoseLineDropsEveryTwoMinutesNeverWaits)
{
    struct Case
    {
        const char *what;
        int teams;
        int watchers;
    };
    const Case cases[] = {
        { "two players", 2, 0 },
        { "four players", 4, 0 },
        { "six teams and two watchers", 6, 2 },
    };
    const int dropEvery = 120, down = 25, hours = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        m_harness.m_app.m_gameRunning = false;
        std::vector<Player> players = PlayersStartAGame(c.teams);
        for (int i = 0; i < c.watchers; ++i) {
            const int port = 5100 + i;
            From(port, JoinWith("secret"), HOME);
            m_server->Advance();
            const int id = m_server->GetClientId(HOME, port);
            ASSERT_NE(id, -1);
            ASSERT_TRUE(m_server->GetClient(id)->m_spectator);
            players.push_back({ id, port, TokenOf(id) });
            ASSERT_FALSE(players.back().token.empty());
        }

        std::vector<int> askedAt(players.size(), -1);
        int freshPort = 7000, returns = 0, longest = 0;
        const int keptOutBefore = CountLog(" are refused for ");
        // One step a second; the line is down for the last seconds of
        // every two minutes.
        for (int second = 1; second <= hours * 3600 + 5; ++second) {
            const bool lineDown = second % dropEvery >= dropEvery - down;
            for (size_t i = 0; i < players.size() && !lineDown; ++i) {
                Player &player = players[i];
                if (m_server->GetClientId(HOME, player.port) == player.id) {
                    const int last = m_server->m_sequenceId - 1;
                    From(player.port, SyncReport(last, 7, last), HOME);
                    continue;
                }
                if (askedAt[i] == -1) askedAt[i] = second;
                From(player.port = ++freshPort, JoinWith(nullptr, player.token), HOME);
            }
            m_server->Advance();
            m_sent.clear();
            FakeNow() += 1.0;
            for (size_t i = 0; i < players.size(); ++i) {
                if (askedAt[i] == -1 || m_server->GetClientId(HOME, players[i].port) != players[i].id) continue;
                longest = std::max(longest, second - askedAt[i]);
                askedAt[i] = -1;
                ++returns;
            }
        }
        EXPECT_EQ(returns, (int)players.size() * hours * 3600 / dropEvery) << "returns let in";
        EXPECT_LE(longest, 2) << "seconds from a player's first ask until it was back";
        EXPECT_EQ(CountLog(" are refused for "), keptOutBefore) << "nobody of the household was kept out";
    }
}

// Six players of one address leave and come back as fast as the limits
// let them for an hour, each asking once a second while it is kept out:
// what they add to the history stays within 2 % of the hour's 36,000
// updates, and they are kept out on the way.
TEST_F(ServerJoins, SixPlayersOfOneAddressComingBackForAnHourAddLittleToTheHistory)
{
    std::vector<Player> players = PlayersStartAGame(6);
    const int from = m_server->m_sequenceId;
    int freshPort = 7000;
    for (int second = 0; second < 3600; ++second) {
        for (Player &player : players) {
            if (m_server->GetClientId(HOME, player.port) == player.id) {
                From(player.port, Letter(NET_KORVEX_CLIENT_LEAVE), HOME);
            }
            From(player.port = ++freshPort, JoinWith(nullptr, player.token), HOME);
        }
        m_server->Advance();
        m_sent.clear();
        FakeNow() += 1.0;
    }
    int added = (int)UpdateCommands(from).size();
    for (const std::string &code : HistoryCodes(from)) added += code != NET_KORVEX_UPDATE;
    EXPECT_LE(added, 720) << "history letters the returns added in the hour";
    EXPECT_GT(CountLog("Rejoin requests of client"), 0) << "players coming back that often are kept out";
}
