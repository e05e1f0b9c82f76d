#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_option.h"
#include "interface/alliances_window.h"
#include "interface/cease_fire_window.h"
#include "interface/interface.h"
#include "interface/radar_sharing_window.h"
#include "interface/toolbar.h"
#include "interface/vote_window.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "renderer/map_renderer.h"
#include "source/interface/game_window_fixture.h"
#include "source/network/net_harness.h"
#include "world/team.h"
#include "world/voting_system.h"
#include "world/world.h"
#include "world_seams/client_seam.h"

namespace {

// One request the client sent: its code and the small numbers it carries.
struct Sent
{
    std::string code;
    int db = -1;
    int ds = -1;
    int dt = -1;
    int dp = -1;

    bool operator==(const Sent &o) const
    {
        return code == o.code && db == o.db && ds == o.ds && dt == o.dt && dp == o.dp;
    }
};

std::ostream &operator<<(std::ostream &out, const Sent &s)
{
    return out << s.code << " db " << s.db << " ds " << s.ds << " dt " << s.dt << " dp " << s.dp;
}

const int ALLIANCE_A = 0;
const int ALLIANCE_B = 1;
const int ALLIANCE_C = 2;

// Four teams in the alliances A, B, A, B, the local one first.
class AlliancesTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        StartGame();
        World *world = m_app->m_world;
        world->AddTeam(2, TypeAI, -1);
        world->AddTeam(3, TypeAI, -1);
        SetAlliances({ ALLIANCE_A, ALLIANCE_B, ALLIANCE_A, ALLIANCE_B });
        Requests();
    }

    void TearDown() override
    {
        SetInterfaceSeam(nullptr);
        GameWindowTest::TearDown();
    }

    World *TheWorld() { return m_app->m_world; }

    void SetAlliances(std::initializer_list<int> alliances)
    {
        int teamId = 0;
        for (int alliance : alliances) TheWorld()->GetTeam(teamId++)->m_allianceId = alliance;
    }

    // A new world of the same four teams, without votes.
    void NewWorld()
    {
        m_app->InitWorld();
        World *world = m_app->m_world;
        for (int teamId = 0; teamId < 4; ++teamId) {
            world->AddTeam(teamId, teamId == 0 ? TypeLocalPlayer : TypeAI, -1);
        }
        world->m_myTeamId = 0;
        SetAlliances({ ALLIANCE_A, ALLIANCE_B, ALLIANCE_A, ALLIANCE_B });
    }

    void SetOption(const char *name, int value)
    {
        GameOption *option = m_app->m_game->GetOption(name);
        ASSERT_NE(option, nullptr) << name;
        option->m_currentValue = value;
    }

    // Registered and updated once, as a frame would.
    AlliancesWindow *OpenAlliances()
    {
        WyvRegisterWindow(new AlliancesWindow());
        WyvUpdate();
        return static_cast<AlliancesWindow *>(WyvGetWindow(ALLIANCES_WINDOW_NAME));
    }

    int RegisterVote(int creator, int type, int data)
    {
        VotingSystem &votes = TheWorld()->m_votingSystem;
        votes.RegisterNewVote(creator, type, data);
        // Ids are given in order: the newest vote has the last one.
        const int id = votes.GetNumVotes() - 1;
        return votes.LookupVote(id) ? id : -1;
    }

    void Click(const char *window, const char *button)
    {
        WyvWindow *found = WyvGetWindow(window);
        ASSERT_NE(found, nullptr) << window;
        ClickButton(found, button);
    }

    // The team a confirmation window names, -1 without one.
    static int ConfirmationTeam(const char *name)
    {
        WyvWindow *window = WyvGetWindow(name);
        if (ShareRadarWindow *radar = dynamic_cast<ShareRadarWindow *>(window)) return radar->m_teamId;
        if (CeaseFireWindow *ceaseFire = dynamic_cast<CeaseFireWindow *>(window)) return ceaseFire->m_teamId;
        return -1;
    }

    // The requests sent since the last call, decoded.
    std::vector<Sent> Requests()
    {
        std::vector<Sent> out;
        for (const std::unique_ptr<Directory> &letter : SentLetters()) {
            Sent sent;
            sent.code = Command(letter.get());
            const struct
            {
                const char *key;
                int *value;
            } items[] = { { "db", &sent.db }, { "ds", &sent.ds }, { "dt", &sent.dt }, { "dp", &sent.dp } };
            for (const auto &item : items) {
                if (letter->HasData(item.key, DIRECTORY_TYPE_CHAR)) {
                    *item.value = (unsigned char)letter->GetDataChar(item.key);
                }
            }
            out.push_back(sent);
        }
        return out;
    }
};

}  // namespace

// Each team not yet listed starts a group and draws in the later teams of
// its alliance, in world order.
TEST_F(AlliancesTest, RowsGroupTeamsByAllianceInWorldOrder)
{
    const struct
    {
        std::vector<int> alliances;
        std::vector<int> rows;
    } cases[] = {
        { { ALLIANCE_A, ALLIANCE_B, ALLIANCE_A, ALLIANCE_B }, { 0, 2, 1, 3 } },
        { { ALLIANCE_A, ALLIANCE_B, ALLIANCE_B, ALLIANCE_A }, { 0, 3, 1, 2 } },
        { { ALLIANCE_C, ALLIANCE_A, ALLIANCE_B, ALLIANCE_A }, { 0, 1, 3, 2 } },
        { { ALLIANCE_A, ALLIANCE_A, ALLIANCE_A, ALLIANCE_A }, { 0, 1, 2, 3 } },
    };
    AlliancesWindow *window = OpenAlliances();
    ASSERT_NE(window, nullptr);
    for (const auto &c : cases) {
        for (size_t i = 0; i < c.alliances.size(); ++i) TheWorld()->GetTeam((int)i)->m_allianceId = c.alliances[i];
        WyvUpdate();
        std::vector<int> rows(window->m_rowTeamId, window->m_rowTeamId + 4);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(window->m_rowTeamId[4], -1);
    }
}

// n x 42 + 120, at least 300; each open vote in which the local team may
// vote adds a row of 45, and the first one 10 more. The large close button
// follows the bottom edge.
TEST_F(AlliancesTest, HeightFollowsTeamsAndVotes)
{
    AlliancesWindow *window = OpenAlliances();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_w, 600);
    EXPECT_EQ(window->m_h, 300);   // 4 x 42 + 120 = 288, below the minimum

    // Team 1 asks to join A: the local team is a member, so it may vote.
    const int join = RegisterVote(1, VoteTypeJoinAlliance, ALLIANCE_A);
    // Team 3 wants team 1 out of B: nothing for the local team.
    RegisterVote(3, VoteTypeKickPlayer, 1);
    // The local team wants team 2 out of A.
    const int kick = RegisterVote(0, VoteTypeKickPlayer, 2);
    WyvUpdate();
    EXPECT_EQ(window->m_rowVoteId[0], join);
    EXPECT_EQ(window->m_rowVoteId[1], kick);
    EXPECT_EQ(window->m_rowVoteId[2], -1);
    EXPECT_EQ(window->m_h, 288 + 10 + 2 * 45);
    EXPECT_EQ(window->GetButton("Close")->m_y, window->m_h - 25);

    // A third such vote fills a third row; a decided one leaves its row.
    const int third = RegisterVote(3, VoteTypeJoinAlliance, ALLIANCE_A);
    WyvUpdate();
    EXPECT_EQ(window->m_rowVoteId[2], third);
    EXPECT_EQ(window->m_h, 288 + 10 + 3 * 45);
    TheWorld()->m_votingSystem.LookupVote(join)->m_result = VoteFailed;
    WyvUpdate();
    EXPECT_EQ(window->m_rowVoteId[0], kick);
    EXPECT_EQ(window->m_h, 288 + 10 + 2 * 45);

    // A fifth team makes the window taller whatever the votes.
    TheWorld()->AddTeam(4, TypeAI, -1);
    WyvUpdate();
    EXPECT_EQ(window->m_h, 5 * 42 + 120 + 10 + 2 * 45);
}

// The button starts the vote that fits the selected team: join its
// alliance, kick it from ours, or leave ours; alone in our alliance, a
// spectator or after the game, nothing.
TEST_F(AlliancesTest, JoinKickLeaveTable)
{
    const struct
    {
        const char *name;
        int selectRow;           // rows: 0, 2, 1, 3 by team
        bool alone;              // team 2 moved out of A
        bool over;
        const char *caption;
        std::vector<Sent> sent;
    } cases[] = {
        { "another alliance: join", 2, false, false, "dialog_alliance_join",
          { { NET_KORVEX_START_VOTE, 0, VoteTypeJoinAlliance, ALLIANCE_B, -1 } } },
        { "an ally: kick", 1, false, false, "dialog_alliance_kick",
          { { NET_KORVEX_START_VOTE, 0, VoteTypeKickPlayer, 2, -1 } } },
        { "ourselves with allies: leave", 0, false, false, "dialog_alliance_leave",
          { { NET_KORVEX_START_VOTE, 0, VoteTypeLeaveAlliance, 0, -1 } } },
        { "ourselves alone: hidden", 0, true, false, nullptr, {} },
        { "game over: nothing", 2, false, true, nullptr, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetAlliances({ ALLIANCE_A, ALLIANCE_B, c.alone ? ALLIANCE_C : ALLIANCE_A, ALLIANCE_B });
        m_app->m_game->m_winner = c.over ? 1 : -1;
        AlliancesWindow *window = OpenAlliances();
        char row[16];
        snprintf(row, sizeof(row), "Team %d", c.selectRow);
        Click(ALLIANCES_WINDOW_NAME, row);
        JoinLeaveButton *button = static_cast<JoinLeaveButton *>(window->GetButton("JoinLeave"));
        ASSERT_NE(button, nullptr);
        const char *caption = button->Decide().caption;
        EXPECT_STREQ(caption, c.caption);
        Click(ALLIANCES_WINDOW_NAME, "JoinLeave");
        EXPECT_EQ(Requests(), c.sent);
        WyvRemoveWindow(ALLIANCES_WINDOW_NAME);
    }
}

// Without defection there is nothing to vote on and no cease fire to
// call: neither the button nor the boxes exist. The radar boxes only with
// selective sharing.
TEST_F(AlliancesTest, OptionsDecideWhichButtonsExist)
{
    const struct
    {
        int permitDefection;
        int radarSharing;
        bool joinLeave;
        bool ceaseFire;
        bool shareRadar;
    } cases[] = {
        { 1, 1, true, true, false },
        { 0, 2, false, false, true },
        { 1, 2, true, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.permitDefection << " " << c.radarSharing);
        SetOption("PermitDefection", c.permitDefection);
        SetOption("RadarSharing", c.radarSharing);
        AlliancesWindow *window = OpenAlliances();
        EXPECT_EQ(window->GetButton("JoinLeave") != nullptr, c.joinLeave);
        EXPECT_EQ(window->GetButton("ceasfire 3") != nullptr, c.ceaseFire);
        EXPECT_EQ(window->GetButton("shareradar 3") != nullptr, c.shareRadar);
        EXPECT_EQ(window->GetButton("ceasfire 4"), nullptr);
        WyvRemoveWindow(ALLIANCES_WINDOW_NAME);
    }
}

// A join request for our alliance: its members get yes, no and abstain and
// each click sends one "cu"; the requester sees the request but has no
// buttons, nor has a team of another alliance.
TEST_F(AlliancesTest, VoteButtonsOnlyForTheVotesAlliance)
{
    const int vote = RegisterVote(1, VoteTypeJoinAlliance, ALLIANCE_A);
    const struct
    {
        const char *name;
        int myTeam;
        bool buttons;
    } cases[] = {
        { "member", 0, true },
        { "other member", 2, true },
        { "requester", 1, false },
        { "outsider", 3, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TheWorld()->m_myTeamId = c.myTeam;
        WyvRegisterWindow(new VotingWindow(vote));
        WyvWindow *window = WyvGetWindow(VOTING_WINDOW_NAME);
        ASSERT_NE(window, nullptr);
        const struct
        {
            const char *button;
            int value;
        } clicks[] = { { "yes", VoteYes }, { "yes", VoteYes }, { "no", VoteNo }, { "abstain", VoteAbstain } };
        std::vector<Sent> expected;
        for (const auto &click : clicks) {
            EXPECT_EQ(static_cast<VoteButton *>(window->GetButton(click.button))->VotableVote() != nullptr,
                      c.buttons);
            ClickButton(window, click.button);
            if (c.buttons) expected.push_back({ NET_KORVEX_CAST_VOTE, c.myTeam, vote, click.value, -1 });
        }
        EXPECT_EQ(Requests(), expected);
        WyvRemoveWindow(VOTING_WINDOW_NAME);
    }

    // Once decided, nobody votes on it any more.
    TheWorld()->m_myTeamId = 0;
    TheWorld()->m_votingSystem.LookupVote(vote)->m_result = VoteFailed;
    WyvRegisterWindow(new VotingWindow(vote));
    ClickButton(WyvGetWindow(VOTING_WINDOW_NAME), "yes");
    EXPECT_TRUE(Requests().empty());
}

// A voting window belongs to its vote: in a world rebuilt from the server
// its slot may stay empty for a while (the window waits, sending nothing)
// or hold another vote (the window closes, never voting on it).
TEST_F(AlliancesTest, StaleVotingWindowSendsNothingAndCloses)
{
    RegisterVote(1, VoteTypeJoinAlliance, ALLIANCE_A);
    WyvRegisterWindow(new VotingWindow(0));
    ClickButton(WyvGetWindow(VOTING_WINDOW_NAME), "yes");
    ASSERT_EQ(Requests().size(), 1u);

    // The new world: the same teams, no votes yet.
    m_app->InitWorld();
    World *world = m_app->m_world;
    for (int teamId = 0; teamId < 4; ++teamId) world->AddTeam(teamId, teamId == 0 ? TypeLocalPlayer : TypeAI, -1);
    world->m_myTeamId = 0;
    SetAlliances({ ALLIANCE_A, ALLIANCE_B, ALLIANCE_A, ALLIANCE_B });
    WyvUpdate();
    ASSERT_NE(WyvGetWindow(VOTING_WINDOW_NAME), nullptr);
    ClickButton(WyvGetWindow(VOTING_WINDOW_NAME), "yes");
    EXPECT_TRUE(Requests().empty());

    // Slot 0 now holds team 3's request to join A: the window is stale.
    RegisterVote(3, VoteTypeJoinAlliance, ALLIANCE_A);
    ClickButton(WyvGetWindow(VOTING_WINDOW_NAME), "yes");
    EXPECT_TRUE(Requests().empty());
    WyvUpdate();
    EXPECT_EQ(WyvGetWindow(VOTING_WINDOW_NAME), nullptr);
}

// The world opens the alliances window and one voting window per vote
// that concerns the local team; a vote replayed into the same slot after a
// rebuild opens no second window.
TEST_F(AlliancesTest, RegisteredVotesOpenTheirWindowsOnce)
{
    Interface interface;
    SetInterfaceSeam(&interface);
    RegisterVote(1, VoteTypeJoinAlliance, ALLIANCE_A);
    EXPECT_NE(WyvGetWindow(ALLIANCES_WINDOW_NAME), nullptr);
    EXPECT_EQ(CountWindows(VOTING_WINDOW_NAME), 1);

    RegisterVote(3, VoteTypeJoinAlliance, ALLIANCE_A);
    EXPECT_EQ(CountWindows(ALLIANCES_WINDOW_NAME), 1);
    EXPECT_EQ(CountWindows(VOTING_WINDOW_NAME), 2);
    EXPECT_NE(WyvGetWindow("Vote2"), nullptr);

    // A leave concerns only the leaver, whose own yes decides it.
    RegisterVote(0, VoteTypeLeaveAlliance, 0);
    EXPECT_EQ(CountWindows(VOTING_WINDOW_NAME), 2);

    // The second vote once more in its slot, as a replay would bring it.
    interface.OpenVoteWindows(1);
    EXPECT_EQ(CountWindows(VOTING_WINDOW_NAME), 2);
    SetInterfaceSeam(nullptr);
}

// A client catching up (back in a running game, joining late, replaying a
// recording) meets votes decided long ago: their windows would cover the
// map. They wait for the end of the catch-up and open only for a vote still
// open then; a client keeping up opens them at once, as before.
TEST_F(AlliancesTest, CatchingUpOpensWindowsOnlyForVotesStillOpenAtItsEnd)
{
    const int SERVER_NEXT = 1000;
    struct Case
    {
        const char *what;
        bool statusWindow;   // the "Connection Status" window's catch-up passes
        int behind;          // updates received but not yet applied
        bool decided;        // the vote passes before the catch-up ends
        bool openAtOnce;
        bool openAtEnd;
    };
    const Case cases[] = {
        { "rejoin over a decided vote", true, 400, true, false, false },
        { "rejoin over an open vote", true, 400, false, false, true },
        { "far behind, decided", false, 400, true, false, false },
        { "far behind, open", false, 400, false, false, true },
        { "keeping up, decided later", false, 0, true, true, true },
        { "keeping up, open", false, 0, false, true, true },
        { "a short stall", false, 10, true, true, true },
    };
    ClientToServer *client = m_app->m_clientToServer;
    Deliver(Update(0, SERVER_NEXT));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewWorld();
        Interface interface;
        SetInterfaceSeam(&interface);
        client->m_connectingWindowOpen = c.statusWindow;
        client->SetLastProcessedSeqId(SERVER_NEXT - 1 - c.behind);

        const int voteId = RegisterVote(1, VoteTypeJoinAlliance, ALLIANCE_A);
        ASSERT_NE(voteId, -1);
        EXPECT_EQ(CountWindows(ALLIANCES_WINDOW_NAME), c.openAtOnce ? 1 : 0);
        EXPECT_EQ(CountWindows(VOTING_WINDOW_NAME), c.openAtOnce ? 1 : 0);
        if (c.decided) {
            VotingSystem &votes = TheWorld()->m_votingSystem;
            votes.CastVote(0, voteId, VoteYes);
            votes.CastVote(2, voteId, VoteYes);
            for (int tick = 0; tick < 10; ++tick) votes.Update();
            ASSERT_EQ(votes.LookupVote(voteId)->m_result, VotePassed);
        }

        // Caught up: the next frame opens what waited.
        client->m_connectingWindowOpen = false;
        client->SetLastProcessedSeqId(SERVER_NEXT - 1);
        interface.Update();
        EXPECT_EQ(CountWindows(ALLIANCES_WINDOW_NAME), c.openAtEnd ? 1 : 0);
        EXPECT_EQ(CountWindows(VOTING_WINDOW_NAME), c.openAtEnd ? 1 : 0);
        WyvRemoveAllWindows();
        SetInterfaceSeam(nullptr);
    }
}

// A vote held during a catch-up that ends in another game (the player gave
// up and joined elsewhere) opens nothing there, though a vote of the new
// world has its id.
TEST_F(AlliancesTest, VotesHeldFromAnEarlierWorldOpenNothing)
{
    Interface interface;
    SetInterfaceSeam(&interface);
    m_app->m_clientToServer->m_connectingWindowOpen = true;
    RegisterVote(1, VoteTypeJoinAlliance, ALLIANCE_A);

    NewWorld();
    m_app->m_clientToServer->m_connectingWindowOpen = false;
    SetInterfaceSeam(nullptr);
    RegisterVote(3, VoteTypeJoinAlliance, ALLIANCE_B);   // concerns team 0 not
    SetInterfaceSeam(&interface);

    interface.Update();
    EXPECT_EQ(CountWindows(ALLIANCES_WINDOW_NAME), 0);
    EXPECT_EQ(CountWindows(VOTING_WINDOW_NAME), 0);
    SetInterfaceSeam(nullptr);
}

// A row's box opens a confirmation naming that team: "yes" sends one
// toggle and closes the window, "no" only closes it. Only one window of a
// kind at a time; the local team's own row does nothing.
TEST_F(AlliancesTest, ConfirmationSendsOneToggleOnYesOnly)
{
    SetOption("PermitDefection", 1);
    SetOption("RadarSharing", 2);
    const struct
    {
        const char *box;
        const char *window;
        const char *yes;
        const char *no;
        const char *code;
    } kinds[] = {
        { "shareradar", SHARE_RADAR_WINDOW_NAME, "ShareRadarWindowYes", "ShareRadarWindowNo", NET_KORVEX_SHARE_RADAR },
        { "ceasfire", CEASE_FIRE_WINDOW_NAME, "CeaseFireYes", "CeaseFireNo", NET_KORVEX_CEASE_FIRE },
    };
    OpenAlliances();
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.window);
        char box[32];
        // Row 0 is the local team: no window.
        snprintf(box, sizeof(box), "%s 0", kind.box);
        Click(ALLIANCES_WINDOW_NAME, box);
        EXPECT_EQ(CountWindows(kind.window), 0);

        // Row 2 shows team 1; row 3, clicked while that window is open, team 3.
        snprintf(box, sizeof(box), "%s 2", kind.box);
        Click(ALLIANCES_WINDOW_NAME, box);
        // Out of the way of the alliances window's boxes.
        WyvSetWindowPosition(kind.window, 0, 0);
        snprintf(box, sizeof(box), "%s 3", kind.box);
        Click(ALLIANCES_WINDOW_NAME, box);
        ASSERT_EQ(CountWindows(kind.window), 1);
        EXPECT_EQ(ConfirmationTeam(kind.window), 1);
        Click(kind.window, kind.no);
        EXPECT_EQ(CountWindows(kind.window), 0);
        EXPECT_TRUE(Requests().empty());

        Click(ALLIANCES_WINDOW_NAME, box);
        EXPECT_EQ(ConfirmationTeam(kind.window), 3);
        Click(kind.window, kind.yes);
        EXPECT_EQ(CountWindows(kind.window), 0);
        const std::vector<Sent> expected = { { kind.code, 0, -1, -1, 3 } };
        EXPECT_EQ(Requests(), expected);
    }
}

// The toolbar's "Alliances" button opens the window and closes it again.
TEST_F(AlliancesTest, ToolbarButtonTogglesTheWindow)
{
    m_app->m_mapRenderer = new MapRenderer();
    WyvRegisterWindow(new Toolbar());
    Click(TOOLBAR_NAME, "Alliances");
    EXPECT_NE(WyvGetWindow(ALLIANCES_WINDOW_NAME), nullptr);
    Click(TOOLBAR_NAME, "Alliances");
    EXPECT_EQ(WyvGetWindow(ALLIANCES_WINDOW_NAME), nullptr);
}
