#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "network/client_to_server.h"
#include "network/rejoin_tokens.h"
#include "source/network/server_fixture.h"
#include "test_support.h"

namespace {

// Commands the server has taken from a client that then leaves, drops, is
// thrown out or comes back, and a flood that tries to crowd a player's
// letters out of the inbox. Every sender here is on a loopback address.
class ServerDepartures : public ServerFixture
{
protected:
    static constexpr const char *HOUSE = "127.0.0.1";

    int JoinFrom(const char *ip, int port, const char *token = nullptr)
    {
        Directory *letter = JoinRequest();
        if (token) letter->CreateData(NET_KORVEX_REJOINTOKEN, token);
        From(port, letter, ip);
        m_server->Advance();
        return m_server->GetClientId(ip, port);
    }

    // The marks of a whole burst of that many, each once and in its order.
    static std::vector<int> Burst(int count)
    {
        std::vector<int> marks;
        for (int i = 0; i < count; ++i) marks.push_back(i);
        return marks;
    }

    // An order marked with its place in the sender's burst.
    Directory *Order(int commandId, int mark)
    {
        Directory *letter = GameCommand("cp", commandId);
        letter->CreateData("zz", mark);
        return letter;
    }

    Directory *Chat(int id, bool spectator = false)
    {
        Directory *letter = Letter(NET_KORVEX_CHAT);
        letter->CreateData("db", (char)0);
        letter->CreateData("dq", (char)100);
        letter->CreateData("dr", "hello");
        letter->CreateData("dv", id);
        letter->CreateData("zz", id);
        if (spectator) letter->CreateData("du", 1);
        return letter;
    }

    // The marks of the commands the updates stamped with that sender, in
    // the order every peer applies them.
    std::vector<int> StampedMarks(int sender)
    {
        std::vector<int> marks;
        for (int id = 0; id < m_server->m_sequenceId; ++id) {
            const Directory *letter = History(id);
            if (::Command(letter) != NET_KORVEX_UPDATE) continue;
            for (int i = 0; i < letter->m_subDirectories.Size(); ++i) {
                if (!letter->m_subDirectories.ValidIndex(i)) continue;
                const Directory *command = letter->m_subDirectories.GetData(i);
                if (IntOf(command, NET_KORVEX_SENDERID) == sender) marks.push_back(IntOf(command, "zz"));
            }
        }
        return marks;
    }

    // Reads the history as every peer applies it: "sb" brings a client in
    // and "sc" takes it out (in the lobby with its team slots). Every
    // command must name a sender that is in, and no slot may be handed out
    // while a client that is in still holds it. Empty when all holds.
    std::string FirstInconsistency(bool lobby)
    {
        std::set<int> present;
        std::map<int, int> slotOwners;
        for (int id = 0; id < m_server->m_sequenceId; ++id) {
            const Directory *letter = History(id);
            const std::string code = ::Command(letter);
            const int subject = IntOf(letter, NET_KORVEX_SENDERID);
            if (code == NET_KORVEX_CLIENT_HELLO) {
                present.insert(subject);
            } else if (code == NET_KORVEX_CLIENT_GOODBYE) {
                present.erase(subject);
                for (auto slot = slotOwners.begin(); lobby && slot != slotOwners.end();) {
                    slot = slot->second == subject ? slotOwners.erase(slot) : std::next(slot);
                }
            } else if (code == NET_KORVEX_TEAM_ASSIGN) {
                const int slot = IntOf(letter, "db");
                auto owner = slotOwners.find(slot);
                if (owner != slotOwners.end() && present.count(owner->second)) {
                    return "letter " + std::to_string(id) + " gives slot " + std::to_string(slot) + " to client " +
                           std::to_string(subject) + " while client " + std::to_string(owner->second) + " holds it";
                }
                slotOwners[slot] = subject;
            } else if (code == NET_KORVEX_UPDATE) {
                for (const std::string &command : CommandsOf(letter)) {
                    const int sender = std::stoi(command.substr(command.find(':') + 1));
                    if (!present.count(sender)) {
                        return "update " + std::to_string(id) + " holds " + command + " of a client that is not in";
                    }
                }
            }
        }
        return "";
    }

    int CountCodes(const std::string &code)
    {
        const std::vector<std::string> codes = HistoryCodes(0);
        return (int)std::count(codes.begin(), codes.end(), code);
    }
};

}  // namespace

TEST_F(ServerDepartures, CommandsOfALeavingClientComeBeforeTheLetterThatSaysItLeft)
{
    enum Leaving { SAYS_GOODBYE, FALLS_SILENT, KICKED };
    struct Case
    {
        const char *what;
        bool game;
        bool chat;
        int burst;   // more than one tick's share: 8 orders, 1 chat line
        Leaving leaving;
        bool allStamped;
    };
    const Case cases[] = {
        { "leaves the lobby after a burst of orders", false, false, 20, SAYS_GOODBYE, true },
        { "leaves the lobby after a burst of chat lines", false, true, 5, SAYS_GOODBYE, true },
        { "leaves a game after a burst of orders", true, false, 20, SAYS_GOODBYE, true },
        { "falls silent in a game after a burst of orders", true, false, 20, FALLS_SILENT, true },
        { "is thrown out of the lobby with orders waiting", false, false, 20, KICKED, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        FakeNow() = 100.0;
        m_harness.m_app.m_gameRunning = false;
        const int leaver = JoinFrom(HOUSE, 6000);
        ASSERT_NE(leaver, -1);
        From(6000, TeamRequest(), HOUSE);
        m_server->Advance();
        ASSERT_EQ(m_server->CountClientTeams(leaver), 1);
        m_harness.m_app.m_gameRunning = c.game;

        for (int i = 0; i < c.burst; ++i) From(6000, c.chat ? Chat(i) : Order(i, i), HOUSE);
        if (c.leaving == SAYS_GOODBYE) From(6000, Letter(NET_KORVEX_CLIENT_LEAVE), HOUSE);
        // In the lobby a newcomer asks for a team in the same tick: the
        // leaver's slot is not its before every peer knows the leaver left.
        From(6001, JoinRequest(), "127.0.0.2");
        From(6001, TeamRequest(), "127.0.0.2");
        m_server->Advance();
        if (c.leaving == FALLS_SILENT) {
            FakeNow() += 21.0;
            m_server->Advance();
        }
        if (c.leaving == KICKED) m_server->RemoveClient(leaver, DISCONNECT_KICKED);
        ASSERT_EQ(m_server->GetClient(leaver), nullptr);
        for (int tick = 0; tick < 30; ++tick) m_server->Advance();

        EXPECT_EQ(FirstInconsistency(!c.game), "");
        EXPECT_EQ(CountCodes("sc:" + std::to_string(leaver)), 1);
        if (c.allStamped) {
            EXPECT_EQ(StampedMarks(leaver), Burst(c.burst)) << "each once, in its order";
        }
        EXPECT_EQ(m_server->m_teams.NumUsed(), 1) << "in the lobby the leaver's slot is freed, in a game kept";
    }
    m_harness.m_app.m_gameRunning = false;
}

TEST_F(ServerDepartures, CommandsTheServerTookAreStampedWhateverBecomesOfTheirSendersRecord)
{
    enum Then { REJOINS, RECORD_WOULD_EXPIRE, ADDRESS_RECORDS_FULL };
    struct Case
    {
        const char *what;
        bool game;
        Then then;
    };
    const Case cases[] = {
        { "the player comes back while its orders wait", true, REJOINS },
        { "its record would be forgotten in the lobby", false, RECORD_WOULD_EXPIRE },
        { "departures of its address would push its record out", true, ADDRESS_RECORDS_FULL },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        FakeNow() = 100.0;
        m_harness.m_app.m_gameRunning = false;
        m_harness.m_game->SetOptionValue("MaxSpectators", 10);
        const int player = JoinFrom(HOUSE, 6000);
        ASSERT_NE(player, -1);
        // Among the departures of its address, a player's record that holds
        // a team slot is the last to go anyway; a spectator's, with chat
        // lines waiting, is kept only for what it still has to say.
        const bool watches = c.then == ADDRESS_RECORDS_FULL;
        From(6000, watches ? Letter(NET_KORVEX_REQUEST_SPECTATE) : TeamRequest(), HOUSE);
        m_server->Advance();
        ASSERT_EQ(m_server->CountClientTeams(player), watches ? 0 : 1);
        m_harness.m_app.m_gameRunning = c.game;
        const std::string token = m_server->GetClient(player)->m_token;

        // Every order or line of the burst is taken (its id marked seen, so
        // its sender never sends it again); then the connection goes.
        const int burst = watches ? 5 : 40;   // five ticks' share
        for (int i = 0; i < burst; ++i) From(6000, watches ? Chat(i, true) : Order(i, i), HOUSE);
        From(6000, Letter(NET_KORVEX_CLIENT_LEAVE), HOUSE);
        m_server->Advance();
        ASSERT_EQ(m_server->GetClient(player), nullptr);
        ASSERT_LT((int)StampedMarks(player).size(), burst);

        int back = -1;
        if (c.then == REJOINS) {
            back = JoinFrom(HOUSE, 6100, token.c_str());
            EXPECT_EQ(back, player) << "back with its id";
        } else if (c.then == RECORD_WOULD_EXPIRE) {
            FakeNow() += 5.0;
            m_server->Advance();
        } else {
            // Watchers from the same address come and go.
            FakeNow() += 1.0;
            for (int port = 6200; port < 6208; ++port) From(port, JoinRequest(), HOUSE);
            m_server->Advance();
            for (int port = 6200; port < 6208; ++port) From(port, Letter(NET_KORVEX_CLIENT_LEAVE), HOUSE);
            m_server->Advance();
        }
        for (int tick = 0; tick < 20; ++tick) m_server->Advance();

        EXPECT_EQ(StampedMarks(player), Burst(burst)) << "each once, in its order";
        EXPECT_EQ(FirstInconsistency(!c.game), "");
    }
    m_harness.m_app.m_gameRunning = false;
}

// A player's program ends with chat lines the server took still waiting
// for their updates; started again, it numbers its lines from 0 once more
// while those old lines reach the updates of its new connection. The first
// datagram of each new line is lost, so each new line arrives only if the
// returning client sends it again until it comes back: no old line may pass
// for one of them. Every line, old and new, reaches the updates once.
TEST_F(ServerDepartures, ChatLinesOfBothSidesOfARejoinReachTheUpdatesOnceEach)
{
    const char *const SERVER_IP = "10.0.0.1";
    const int SERVER_PORT = 5010;
    m_harness.m_app.m_gameRunning = false;
    const int player = JoinFrom(HOUSE, 6000);
    ASSERT_NE(player, -1);
    From(6000, TeamRequest(), HOUSE);
    m_server->Advance();
    m_harness.m_app.m_gameRunning = true;
    const std::string token = m_server->GetClient(player)->m_token;
    // The returning program's world: the team its lines come from is its.
    m_harness.AddTeam(0, player, TypeLocalPlayer);

    // Ten lines in a tick, of which the updates take one a tick; then the
    // program is killed, and the server lets it go.
    auto line = [](int id, const std::string &text) {
        Directory *letter = Letter(NET_KORVEX_CHAT);
        letter->CreateData("db", (char)0);
        letter->CreateData("dq", (char)100);
        letter->CreateData("dr", text.c_str());
        letter->CreateData("dv", id);
        return letter;
    };
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back("old " + std::to_string(i));
        From(6000, line(i, expected.back()), HOUSE);
    }
    m_server->Advance();
    FakeNow() += 21.0;
    m_server->Advance();
    ASSERT_EQ(m_server->GetClient(player), nullptr);

    // The program again, with the token it kept, from a port of its own.
    TempDir dir;
    RejoinTokenStore tokens(dir.File("rejoin-tokens.txt"));
    ASSERT_TRUE(tokens.Keep(SERVER_IP, SERVER_PORT, token.c_str()));
    ClientToServer back;
    back.SetClock(&FakeClock);
    back.SetRejoinTokenStore(&tokens);
    std::vector<std::string> outgoing;
    back.SetSendHook([&outgoing](const char *data, int length) { outgoing.emplace_back(data, (size_t)length); });
    ASSERT_TRUE(back.ClientJoin(SERVER_IP, SERVER_PORT));
    std::set<std::string> sentOnce;
    for (int tick = 0; tick < 120; ++tick) {
        back.Advance();
        for (const std::string &datagram : outgoing) {
            std::unique_ptr<Directory> letter = Parse(datagram);
            const char *text = nullptr;
            if (letter && Command(letter.get()) == NET_KORVEX_CHAT && LetterString(letter.get(), "dr", &text) &&
                sentOnce.insert(text).second) {
                continue;   // its first datagram is lost
            }
            m_server->ReceiveDatagram(datagram.data(), (int)datagram.size(), false, HOUSE, 6100);
        }
        outgoing.clear();
        m_server->Advance();
        for (const SentDatagram &sent : m_sent) {
            if (sent.clientId != player) continue;
            back.ReceiveDatagram(sent.bytes.data(), (int)sent.bytes.size(), false, Address(SERVER_IP),
                                 htons((uint16_t)SERVER_PORT));
        }
        m_sent.clear();
        // The main loop's part: the id, admission, and every update.
        while (Directory *letter = back.GetNextLetter()) {
            const std::string code = Command(letter);
            const int id = IntOf(letter, NET_KORVEX_SEQID);
            if (code == NET_KORVEX_CLIENT_ID && back.m_clientId == -1) {
                back.m_clientId = IntOf(letter, NET_KORVEX_SENDERID);
                back.m_connectionState = 2;
                back.SetLastProcessedSeqId(-1);
            } else if (code == NET_KORVEX_CLIENT_HELLO && IntOf(letter, NET_KORVEX_SENDERID) == back.m_clientId &&
                       id == m_server->GetClient(player)->m_admittedAt) {
                // Back: the player types at once.
                back.m_connectionState = 3;
                for (int i = 0; i < 5; ++i) {
                    expected.push_back("new " + std::to_string(i));
                    back.SendChatMessageReliably(0, 100, expected.back().c_str(), false);
                }
            } else if (code == NET_KORVEX_UPDATE) {
                back.ProcessServerUpdates(letter);
            }
            if (id >= 0) back.SetLastProcessedSeqId(id);
            delete letter;
        }
        FakeNow() += 0.1;
    }
    ASSERT_EQ(back.m_clientId, player) << "back with its id";
    EXPECT_EQ(back.CountPendingChatMessages(), 0);

    std::map<std::string, int> shown;
    for (int id = 0; id < m_server->m_sequenceId; ++id) {
        const Directory *update = History(id);
        if (::Command(update) != NET_KORVEX_UPDATE) continue;
        for (int i = 0; i < update->m_subDirectories.Size(); ++i) {
            if (!update->m_subDirectories.ValidIndex(i)) continue;
            const Directory *command = update->m_subDirectories.GetData(i);
            const char *text = nullptr;
            if (::Command(command) == NET_KORVEX_CHAT && LetterString(command, "dr", &text)) ++shown[text];
        }
    }
    std::map<std::string, int> once;
    for (const std::string &text : expected) once[text] = 1;
    EXPECT_EQ(shown, once);
    m_harness.m_app.m_gameRunning = false;
}

TEST_F(ServerDepartures, StrangersFromManyPortsOrAddressesLeaveRoomForAPlayersOrder)
{
    struct Case
    {
        const char *what;
        int addresses;
        int portsEach;
        bool anotherAddressHeard;   // a stranger's join from a quiet address
    };
    const Case cases[] = {
        { "one address sends from 5,000 ports", 1, 5000, true },
        { "six addresses send from 1,000 ports each", 6, 1000, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewServer();
        const int player = JoinFrom(HOUSE, 6000);
        ASSERT_NE(player, -1);
        // One letter from each port, more than the whole inbox holds, between
        // two ticks; then the player's order and a newcomer's join request.
        const std::string flood = Datagram(GameCommand("cp", 0));
        for (int a = 0; a < c.addresses; ++a) {
            const std::string ip = "127.0.1." + std::to_string(a + 1);
            for (int port = 0; port < c.portsEach; ++port) {
                m_server->ReceiveDatagram(flood.data(), (int)flood.size(), false, ip.c_str(), 10000 + port);
            }
        }
        const std::string order = Datagram(GameCommand("cp", 0));
        m_server->ReceiveDatagram(order.data(), (int)order.size(), false, HOUSE, 6000);
        const std::string join = Datagram(JoinRequest());
        m_server->ReceiveDatagram(join.data(), (int)join.size(), false, "127.0.2.1", 7000);
        m_server->Advance();

        EXPECT_EQ(CommandsOf(LastUpdate()), std::vector<std::string>{ "cp:" + std::to_string(player) })
            << "the order goes in at once";
        if (c.anotherAddressHeard) {
            EXPECT_NE(m_server->GetClientId("127.0.2.1", 7000), -1);
        }
    }
}
