/*
 * Exercises the alliance voting system in a WorldHarness world, where votes are opened with
 * RegisterNewVote or RegisterClientVote and answered with CastVote or CastClientVote. Nothing is
 * decided until VotingSystem::Update has run ten times, and RunSeconds treats those ten calls as
 * one second. Each test sets up teams and alliances with AddTeam and then checks the results and
 * counts of the votes. It also checks the alliance and cease-fire changes and what the harness
 * records: messages, vote windows, deleted map lists and status calls. Vote ids are looked up with
 * LookupVote, are expected to be handed out from 0 in order, and only a bounded number of decided
 * votes stay readable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/team.h"
#include "world/voting_system.h"
#include "world_harness.h"

namespace {

// Teams 0..count-1, team t owned by client t, all in one alliance unless
// the caller moves them.
void AddAlliedTeams(WorldHarness &h, int count, int allianceId)
{
    // AddTeam returns the new team, so its alliance is set in the same step; team t is owned by
    // client t, which the client-vote tests rely on.
    for (int id = 0; id < count; ++id) h.AddTeam(id, id)->m_allianceId = allianceId;
}

void RunSeconds(World &world, int seconds)
{
    // Ten Update calls make one voting round, so RunSeconds(world, 1) runs exactly one round in
    // which open votes are counted.
    for (int tick = 0; tick < seconds * 10; ++tick) world.m_votingSystem.Update();
}

// A leave vote needs one yes, and the creator's yes is cast when it is registered, so only the
// round boundary holds it back.
TEST(Voting, LeaveVotePassesAtTheFirstRound)
{
    WorldHarness h;
    AddAlliedTeams(h, 2, 0);
    Team *leaver = h.m_world->GetTeam(0);
    Team *ally = h.m_world->GetTeam(1);
    // Both directions are set so the test can see that passing the vote clears the flags on both
    // sides.
    leaver->m_ceaseFire[1] = ally->m_ceaseFire[0] = true;
    leaver->m_sharingRadar[1] = ally->m_sharingRadar[0] = true;
    VotingSystem &votes = h.m_world->m_votingSystem;

    votes.RegisterNewVote(0, VoteTypeLeaveAlliance, 0);
    Vote *vote = votes.LookupVote(0);
    ASSERT_NE(vote, nullptr);
    EXPECT_EQ(vote->GetRequiredVotes(), 1);
    EXPECT_EQ(vote->GetVote(0), VoteYes);

    // Nine updates do not complete a round, so the vote is still open; the tenth update counts it.
    for (int tick = 0; tick < 9; ++tick) votes.Update();
    EXPECT_EQ(vote->m_result, VoteOpen);
    votes.Update();
    EXPECT_EQ(vote->m_result, VotePassed);

    // The leaver gets some new alliance id that is neither its old one nor -1; the exact id is not
    // checked.
    EXPECT_NE(leaver->m_allianceId, 0);
    EXPECT_NE(leaver->m_allianceId, -1);
    EXPECT_FALSE(leaver->m_ceaseFire[1] || ally->m_ceaseFire[0]);
    EXPECT_FALSE(leaver->m_sharingRadar[1] || ally->m_sharingRadar[0]);
    // Exactly one message is expected; it names alliance 0 by its colour.
    ASSERT_EQ(h.m_interface.m_messages.size(), 1u);
    EXPECT_EQ(h.m_interface.m_messages[0].text, "PLAYER 0 LEFT THE RED ALLIANCE");
    // Passing the vote is expected to delete the map's country control list.
    EXPECT_EQ(h.m_map.m_deletedLists, std::vector<std::string>{ "MapCountryControl" });
}

// With three members, the required count is 2, and the target's answer does not count toward it.
TEST(Voting, KickInAnAllianceOfThreeNeedsTwoYes)
{
    WorldHarness h;
    AddAlliedTeams(h, 3, 4);
    VotingSystem &votes = h.m_world->m_votingSystem;
    votes.RegisterNewVote(0, VoteTypeKickPlayer, 2);
    Vote *vote = votes.LookupVote(0);
    EXPECT_EQ(vote->GetRequiredVotes(), 2);

    // After one round only the creator has said yes, which is one short of the two needed.
    RunSeconds(*h.m_world, 1);              // the creator's yes alone
    EXPECT_EQ(vote->m_result, VoteOpen);

    // The target's no is ignored, and team 1 has not answered yet, so the vote stays open.
    votes.CastVote(2, 0, VoteNo);           // the target does not count
    RunSeconds(*h.m_world, 1);
    EXPECT_EQ(vote->m_result, VoteOpen);

    votes.CastVote(1, 0, VoteYes);
    RunSeconds(*h.m_world, 1);
    EXPECT_EQ(vote->m_result, VotePassed);
    EXPECT_EQ(vote->m_yesVotes, 2);
    // Only the target leaves alliance 4; the other members keep it.
    EXPECT_NE(h.m_world->GetTeam(2)->m_allianceId, 4);
    EXPECT_EQ(h.m_world->GetTeam(1)->m_allianceId, 4);
    EXPECT_EQ(h.m_interface.m_messages.back().text, "PLAYER 2 WAS THROWN OUT OF THE ORANGE ALLIANCE");
}

// Members 0 and 1 never answer this join request, so it can only be ended by its time running out.
TEST(Voting, VoteNobodyAnswersFailsAfterItsMinute)
{
    WorldHarness h;
    AddAlliedTeams(h, 2, 1);
    h.AddTeam(2, 2);                        // wants to join alliance 1
    VotingSystem &votes = h.m_world->m_votingSystem;
    votes.RegisterNewVote(2, VoteTypeJoinAlliance, 1);
    Vote *vote = votes.LookupVote(0);

    // At 59 seconds the vote is still open; the 60th round fails it, and both silent members are
    // counted as abstaining.
    RunSeconds(*h.m_world, 59);
    EXPECT_EQ(vote->m_result, VoteOpen);
    RunSeconds(*h.m_world, 1);
    EXPECT_EQ(vote->m_result, VoteFailed);
    EXPECT_EQ(vote->m_abstainVotes, 2);
    EXPECT_NE(h.m_world->GetTeam(2)->m_allianceId, 1);
    // A failed vote is expected to produce no message.
    EXPECT_TRUE(h.m_interface.m_messages.empty());
}

// Four members need three yes; the test reaches a state where a majority is no longer possible.
TEST(Voting, VoteEverybodyAnsweredWithoutMajorityFailsAtOnce)
{
    WorldHarness h;
    AddAlliedTeams(h, 4, 1);
    h.AddTeam(4, 4);
    VotingSystem &votes = h.m_world->m_votingSystem;
    votes.RegisterNewVote(4, VoteTypeJoinAlliance, 1);
    Vote *vote = votes.LookupVote(0);
    EXPECT_EQ(vote->GetRequiredVotes(), 3);
    votes.CastVote(0, 0, VoteYes);
    votes.CastVote(1, 0, VoteYes);
    votes.CastVote(2, 0, VoteNo);
    // After this cast the counts are 2 yes, 1 no and 1 abstain, and the vote is expected to stay
    // open.
    votes.CastVote(3, 0, VoteAbstain);      // abstaining leaves the vote open
    RunSeconds(*h.m_world, 1);
    EXPECT_EQ(vote->m_result, VoteOpen);

    // Now every member has answered with 2 yes and 2 no, so three yes cannot be reached and the
    // next round fails the vote.
    votes.CastVote(3, 0, VoteNo);
    votes.CastVote(4, 0, VoteYes);          // the joining team is no member: not counted
    RunSeconds(*h.m_world, 1);
    EXPECT_EQ(vote->m_result, VoteFailed);
    EXPECT_EQ(vote->m_yesVotes, 2);
    EXPECT_EQ(vote->m_noVotes, 2);

    // A cast after the decision must leave the counts as they were when it was decided.
    votes.CastVote(3, 0, VoteYes);          // too late: the counts stay
    int yes, no, abstain;
    vote->GetCurrentVote(&yes, &no, &abstain);
    EXPECT_EQ(yes, 2);
}

// Team 1 is alone in alliance 5 and asks to join alliance 3, whose only member, team 0, says yes.
TEST(Voting, JoinVoteBringsCeaseFireWithTheNewAllies)
{
    WorldHarness h;
    h.AddTeam(0, 0)->m_allianceId = 3;
    h.AddTeam(1, 1)->m_allianceId = 5;
    VotingSystem &votes = h.m_world->m_votingSystem;
    votes.RegisterNewVote(1, VoteTypeJoinAlliance, 3);
    votes.CastVote(0, 0, VoteYes);
    RunSeconds(*h.m_world, 1);

    Team *joiner = h.m_world->GetTeam(1);
    Team *member = h.m_world->GetTeam(0);
    EXPECT_EQ(joiner->m_allianceId, 3);
    // Cease fire is set in both directions with the new ally; a team's flag for itself stays
    // false.
    EXPECT_TRUE(joiner->m_ceaseFire[0] && member->m_ceaseFire[1]);
    EXPECT_FALSE(joiner->m_ceaseFire[1]);
    EXPECT_EQ(h.m_interface.m_messages.back().text, "PLAYER 1 JOINED THE YELLOW ALLIANCE");
}

TEST(Voting, VoteCastForAnotherTeamIsRefused)
{
    WorldHarness h;
    AddAlliedTeams(h, 3, 2);
    VotingSystem &votes = h.m_world->m_votingSystem;
    // RegisterClientVote takes the client first and then the team it speaks for; client 1 may not
    // open a vote for team 0.
    EXPECT_TRUE(votes.RegisterClientVote(0, 0, VoteTypeKickPlayer, 2));
    EXPECT_FALSE(votes.RegisterClientVote(1, 0, VoteTypeKickPlayer, 1));
    Vote *vote = votes.LookupVote(0);
    EXPECT_EQ(votes.LookupVote(1), nullptr);

    // CastClientVote(client, team, vote id, answer) is refused when the client does not own the
    // team, and the team's answer stays abstain.
    EXPECT_FALSE(votes.CastClientVote(0, 1, 0, VoteYes));   // client 0 speaking for team 1
    EXPECT_EQ(vote->GetVote(1), VoteAbstain);
    EXPECT_TRUE(votes.CastClientVote(1, 1, 0, VoteNo));
    EXPECT_EQ(vote->GetVote(1), VoteNo);

    // Values and team ids outside their ranges change nothing.
    votes.CastVote(1, 0, 7);
    // Team ids 9 and -1 lie outside the team range, and answer 7 is not a valid answer; none of
    // these casts may touch the vote.
    votes.CastVote(9, 0, VoteYes);
    votes.CastVote(-1, 0, VoteYes);
    EXPECT_EQ(vote->GetVote(1), VoteNo);
}

// Leave data names the team that leaves, and it must be the creator: team 0 asking team 1 to leave
// is refused.
TEST(Voting, LeaveVoteOnlyForTheCreatorItself)
{
    WorldHarness h;
    AddAlliedTeams(h, 3, 0);
    VotingSystem &votes = h.m_world->m_votingSystem;
    votes.RegisterNewVote(0, VoteTypeLeaveAlliance, 1);
    EXPECT_EQ(votes.LookupVote(0), nullptr);
    RunSeconds(*h.m_world, 1);
    EXPECT_EQ(h.m_world->GetTeam(1)->m_allianceId, 0);
}

// An open request cannot be repeated, but once it is decided the same request opens vote 1.
TEST(Voting, SameOpenRequestIsNotDuplicated)
{
    WorldHarness h;
    AddAlliedTeams(h, 3, 0);
    VotingSystem &votes = h.m_world->m_votingSystem;
    votes.RegisterNewVote(0, VoteTypeKickPlayer, 2);
    votes.RegisterNewVote(0, VoteTypeKickPlayer, 2);
    EXPECT_EQ(votes.LookupVote(1), nullptr);

    votes.CastVote(1, 0, VoteNo);
    RunSeconds(*h.m_world, 1);                          // all voted: failed
    ASSERT_EQ(votes.LookupVote(0)->m_result, VoteFailed);
    votes.RegisterNewVote(0, VoteTypeKickPlayer, 2);
    ASSERT_NE(votes.LookupVote(1), nullptr);
    EXPECT_EQ(votes.LookupVote(1)->m_result, VoteOpen);
    // Ids below 0 or never given must return null.
    EXPECT_EQ(votes.LookupVote(-1), nullptr);
    EXPECT_EQ(votes.LookupVote(2), nullptr);
}

TEST(Voting, RequestsOutsideTheirRangesAreRefused)
{
    WorldHarness h;
    AddAlliedTeams(h, 3, 0);
    struct Case { int creator; int type; int data; bool registered; };
    const Case cases[] = {
        { 0, 0, 1, false },                         // no such type
        { 0, 4, 1, false },
        { 0, -1, 1, false },
        { 0, VoteTypeJoinAlliance, -1, false },     // alliances are 0 to 5
        { 0, VoteTypeJoinAlliance, 6, false },
        { 0, VoteTypeJoinAlliance, 5, true },
        { 1, VoteTypeKickPlayer, -1, false },       // teams are 0 to 6
        { 1, VoteTypeKickPlayer, 7, false },
        { 1, VoteTypeKickPlayer, 6, true },
        { 2, VoteTypeLeaveAlliance, 7, false },
        { 2, VoteTypeLeaveAlliance, 2, true },
        { 7, VoteTypeLeaveAlliance, 7, false },     // a creator that is no team slot
        { -1, VoteTypeJoinAlliance, 1, false },
    };
    VotingSystem &votes = h.m_world->m_votingSystem;
    // expectedId moves only when a vote is registered, so refused requests are expected to use up
    // no id.
    int expectedId = 0;
    for (const Case &c : cases) {
        votes.RegisterNewVote(c.creator, c.type, c.data);
        Vote *vote = votes.LookupVote(expectedId);
        EXPECT_EQ(vote != nullptr, c.registered) << "creator " << c.creator << " type " << c.type
                                                 << " data " << c.data;
        if (vote) {
            EXPECT_EQ(vote->m_voteData, c.data);
            ++expectedId;
        }
    }
}

// Only the same creator, type and data make a repeat: a team may ask to
// join two alliances, or to kick two teams, at once.
TEST(Voting, ARepeatHasTheSameCreatorTypeAndData)
{
    WorldHarness h;
    AddAlliedTeams(h, 2, 0);
    h.AddTeam(2, 2)->m_allianceId = 1;
    h.AddTeam(3, 3)->m_allianceId = 2;
    h.AddTeam(4, 4)->m_allianceId = 2;
    VotingSystem &votes = h.m_world->m_votingSystem;

    // Each case gives the id the request should receive, or -1 when it must be refused.
    struct Case { int creator; int type; int data; int id; };   // id -1: refused
    const Case cases[] = {
        { 3, VoteTypeJoinAlliance, 0, 0 },
        { 3, VoteTypeJoinAlliance, 1, 1 },     // another alliance
        { 3, VoteTypeJoinAlliance, 0, -1 },    // the same request, still open
        { 3, VoteTypeKickPlayer, 4, 2 },       // another type
        { 2, VoteTypeJoinAlliance, 0, 3 },     // another team
        { 0, VoteTypeKickPlayer, 1, 4 },
        { 1, VoteTypeKickPlayer, 0, 5 },
        { 0, VoteTypeKickPlayer, 1, -1 },
    };
    int nextId = 0;
    for (const Case &c : cases) {
        votes.RegisterNewVote(c.creator, c.type, c.data);
        SCOPED_TRACE(testing::Message() << "creator " << c.creator << " type " << c.type << " data " << c.data);
        if (c.id == -1) {
            EXPECT_EQ(votes.LookupVote(nextId), nullptr);
            continue;
        }
        // This checks that the table itself numbers the accepted requests in order.
        ASSERT_EQ(c.id, nextId);
        Vote *vote = votes.LookupVote(nextId++);
        ASSERT_NE(vote, nullptr);
        EXPECT_EQ(vote->m_createTeamId, c.creator);
        EXPECT_EQ(vote->m_voteType, c.type);
        EXPECT_EQ(vote->m_voteData, c.data);
    }

    // Once decided, the same request makes a new vote.
    votes.CastVote(0, 0, VoteNo);
    // Both members of alliance 0 say no to vote 0 (team 3 joining alliance 0), so it fails at the
    // next round. Vote 1 stays open because team 2 has not answered.
    votes.CastVote(1, 0, VoteNo);
    RunSeconds(*h.m_world, 1);                             // vote 0 fails: both members said no
    ASSERT_EQ(votes.LookupVote(0)->m_result, VoteFailed);
    ASSERT_EQ(votes.LookupVote(1)->m_result, VoteOpen);
    // The repeat of the failed request gets the next fresh id, which is 6 here.
    votes.RegisterNewVote(3, VoteTypeJoinAlliance, 0);
    ASSERT_NE(votes.LookupVote(nextId), nullptr);
    EXPECT_EQ(votes.LookupVote(nextId)->m_voteData, 0);
}

// Per-team caps and the limit on kept decided votes are tested together, because both come from a
// flood of requests.
TEST(Voting, FloodOfRequestsOpensAFewVotesAndDecidedVotesStayReadable)
{
    WorldHarness h;
    h.AddTeam(0, 0)->m_allianceId = 0;
    h.AddTeam(1, 1)->m_allianceId = 1;
    VotingSystem &votes = h.m_world->m_votingSystem;

    // One client's requests of one tick, every one of them different: only
    // the first few open. Each names an alliance or a team nobody is in, so
    // it fails at the next round.
    for (int i = 0; i < 20000; ++i) {
        // The requests alternate between join and kick; the join data cycles through alliances 2
        // to 5 and the kick data through teams 2 to 6, none of which has a member who could vote.
        const bool join = i % 2 == 0;
        const int data = 2 + (i / 2) % (join ? 4 : 5);
        // The call returns true for every request, even past the cap, so its result only shows
        // that the client owns the team.
        EXPECT_TRUE(votes.RegisterClientVote(1, 1, join ? VoteTypeJoinAlliance : VoteTypeKickPlayer, data));
    }
    for (int id = 0; id < VOTING_MAX_OPEN_VOTES_PER_TEAM; ++id) {
        ASSERT_NE(votes.LookupVote(id), nullptr) << id;
        EXPECT_EQ(votes.LookupVote(id)->m_voteType, id % 2 == 0 ? VoteTypeJoinAlliance : VoteTypeKickPlayer);
        EXPECT_EQ(votes.LookupVote(id)->m_voteData, 2 + id / 2) << id;
    }
    EXPECT_EQ(votes.LookupVote(VOTING_MAX_OPEN_VOTES_PER_TEAM), nullptr);
    // Another team still has its own share.
    votes.RegisterNewVote(0, VoteTypeJoinAlliance, 3);
    ASSERT_NE(votes.LookupVote(VOTING_MAX_OPEN_VOTES_PER_TEAM), nullptr);
    EXPECT_EQ(votes.LookupVote(VOTING_MAX_OPEN_VOTES_PER_TEAM)->m_createTeamId, 0);

    // A request per round, each failing at the next round (nobody is in the
    // alliance it names): the newest decided votes keep their ids and
    // results, the older ones go, and ids are never given twice.
    RunSeconds(*h.m_world, 1);
    std::vector<int> data;
    // There are 44 more rounds than votes kept, so the oldest votes must be released.
    const int rounds = VOTING_KEPT_VOTES + 44;
    for (int round = 0; round < rounds; ++round) {
        data.push_back(2 + round % 4);
        votes.RegisterNewVote(1, VoteTypeJoinAlliance, data.back());
        RunSeconds(*h.m_world, 1);
    }
    // The ids 0 up to and including the cap are already used by the flood and by team 0's vote, so
    // the per-round votes start at cap + 1.
    const int first = VOTING_MAX_OPEN_VOTES_PER_TEAM + 1;
    const int total = first + rounds;
    // Only the newest VOTING_KEPT_VOTES ids stay readable; for example, with total 100 and 50
    // kept, ids 0 to 49 must return null.
    const int firstKept = total - VOTING_KEPT_VOTES;
    for (int id = 0; id < total; ++id) {
        Vote *vote = votes.LookupVote(id);
        if (id < firstKept) {
            EXPECT_EQ(vote, nullptr) << id;
            continue;
        }
        ASSERT_NE(vote, nullptr) << id;
        EXPECT_EQ(vote->m_result, VoteFailed) << id;
        EXPECT_EQ(vote->m_voteData, data[id - first]) << id;
    }
    EXPECT_EQ(votes.LookupVote(total), nullptr);
    // GetNumVotes counts every id ever given, released ones included, not just the votes still
    // kept.
    EXPECT_EQ(votes.GetNumVotes(), total);

    // A late cast on a decided vote changes nothing, nor one on a vote let go.
    votes.CastVote(0, total - 1, VoteYes);
    // Id 5 was released long ago; a cast on it must find nothing and change nothing.
    votes.CastVote(0, 5, VoteYes);
    int yes, no, abstain;
    votes.LookupVote(total - 1)->GetCurrentVote(&yes, &no, &abstain);
    EXPECT_EQ(yes, 0);
}

// An open vote is never let go: while it waits for its minute, the decided
// votes behind it stay too, and go once it is decided.
TEST(Voting, AnOpenVoteHoldsTheDecidedOnesBehindIt)
{
    WorldHarness h;
    const int alliances[] = { 0, 1, 2, 3, 4, 1, 2 };     // nobody in alliance 5
    for (int team = 0; team < 7; ++team) h.AddTeam(team, team)->m_allianceId = alliances[team];
    VotingSystem &votes = h.m_world->m_votingSystem;
    // Team 0 is the only member of alliance 0 and never answers, so this vote stays open for its
    // full minute.
    votes.RegisterNewVote(6, VoteTypeJoinAlliance, 0);   // team 0 never answers: open for a minute

    // Teams 1 to 5 each ask to join the empty alliance every second; each
    // such vote fails at the next round.
    auto askEverySecond = [&](int seconds) {
        for (int s = 0; s < seconds; ++s) {
            // Each of these requests is decided at the next round, so the same request is allowed
            // again every second.
            for (int team = 1; team <= 5; ++team) votes.RegisterNewVote(team, VoteTypeJoinAlliance, 5);
            RunSeconds(*h.m_world, 1);
        }
    };
    askEverySecond(55);
    ASSERT_NE(votes.LookupVote(0), nullptr);
    EXPECT_EQ(votes.LookupVote(0)->m_result, VoteOpen);
    ASSERT_NE(votes.LookupVote(1), nullptr);
    EXPECT_EQ(votes.LookupVote(1)->m_result, VoteFailed);
    // Five votes a second for 55 seconds, plus the open one: 276 ids. Vote 1 is still readable
    // because open vote 0 is ahead of it.
    EXPECT_EQ(votes.GetNumVotes(), 1 + 55 * 5);

    askEverySecond(10);
    // Vote 0 fails at its minute, and then it and the older decided votes are released down to the
    // newest VOTING_KEPT_VOTES.
    EXPECT_EQ(votes.LookupVote(0), nullptr);
    const int total = votes.GetNumVotes();
    EXPECT_EQ(total, 1 + 65 * 5);
    EXPECT_EQ(votes.LookupVote(total - VOTING_KEPT_VOTES - 1), nullptr);
    ASSERT_NE(votes.LookupVote(total - VOTING_KEPT_VOTES), nullptr);
    EXPECT_EQ(votes.LookupVote(total - 1)->m_result, VoteFailed);
}

TEST(Voting, NothingHappensOnceTheGameIsOver)
{
    WorldHarness h;
    AddAlliedTeams(h, 2, 0);
    VotingSystem &votes = h.m_world->m_votingSystem;
    votes.RegisterNewVote(0, VoteTypeLeaveAlliance, 0);
    // Once a winner is set, the second registration is refused and updates no longer decide vote
    // 0, which would otherwise pass at the first round.
    h.m_game->m_winner = 1;
    votes.RegisterNewVote(1, VoteTypeLeaveAlliance, 1);
    RunSeconds(*h.m_world, 2);
    EXPECT_EQ(votes.LookupVote(0)->m_result, VoteOpen);
    EXPECT_EQ(votes.LookupVote(1), nullptr);
}

// Who may vote depends on the type: for a join, the alliance's members and the joiner; for a kick,
// members other than the target; for a leave, only the creator.
TEST(Voting, EligibilityFollowsTheVoteType)
{
    WorldHarness h;
    AddAlliedTeams(h, 3, 0);
    h.AddTeam(3, 3)->m_allianceId = 1;
    VotingSystem &votes = h.m_world->m_votingSystem;
    votes.RegisterNewVote(3, VoteTypeJoinAlliance, 0);
    votes.RegisterNewVote(0, VoteTypeKickPlayer, 2);
    votes.RegisterNewVote(1, VoteTypeLeaveAlliance, 1);
    Vote *join = votes.LookupVote(0);
    Vote *kick = votes.LookupVote(1);
    Vote *leave = votes.LookupVote(2);

    struct Case { Vote *vote; int teamId; bool eligible; };
    const Case cases[] = {
        { join, 0, true }, { join, 3, true }, { join, 6, false },
        { kick, 1, true }, { kick, 2, false }, { kick, 3, false },
        { leave, 1, true }, { leave, 0, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.vote->IsEligible(c.teamId), c.eligible) << "vote type " << c.vote->m_voteType
                                                            << " team " << c.teamId;
    }
}

TEST(Voting, WindowsOpenOnlyForTheTeamsConcerned)
{
    struct Case { int localTeam; int creator; int type; int data; bool opens; };
    const Case cases[] = {
        { 0, 0, VoteTypeJoinAlliance, 1, true },     // my own request
        { 2, 0, VoteTypeJoinAlliance, 1, true },     // someone joins my alliance
        { 3, 1, VoteTypeJoinAlliance, 0, false },    // neither creator nor member
        { 1, 1, VoteTypeKickPlayer, 2, true },       // my own request
        { 0, 1, VoteTypeKickPlayer, 2, false },      // another alliance's business
        { 2, 0, VoteTypeKickPlayer, 2, false },      // I am the target
        { 3, 1, VoteTypeKickPlayer, 2, true },       // a fellow member is the target
        { 0, 0, VoteTypeLeaveAlliance, 0, false },
    };
    // Each case uses a fresh harness so that windows opened by earlier cases cannot show up.
    for (const Case &c : cases) {
        WorldHarness h;
        h.AddTeam(0, 0)->m_allianceId = 0;
        for (int id = 1; id < 4; ++id) h.AddTeam(id, id)->m_allianceId = 1;
        h.m_world->m_myTeamId = c.localTeam;
        h.m_world->m_votingSystem.RegisterNewVote(c.creator, c.type, c.data);
        // The window is expected to open at registration time, with no update run.
        EXPECT_EQ(!h.m_interface.m_voteWindows.empty(), c.opens)
            << "local " << c.localTeam << " creator " << c.creator << " type " << c.type;
    }
}

TEST(Voting, PassedVoteFlashesTheIconWhileTheWindowIsHidden)
{
    WorldHarness h;
    // With dock attention on, a passed vote is expected to set the caption to its message and then
    // the event status icon, in that order.
    h.m_app.m_dockAttention = true;
    AddAlliedTeams(h, 2, 0);
    h.m_world->m_votingSystem.RegisterNewVote(1, VoteTypeLeaveAlliance, 1);
    RunSeconds(*h.m_world, 1);
    const std::vector<std::string> expected = {
        "caption:PLAYER 1 LEFT THE RED ALLIANCE", "icon:StatusIconEvent"
    };
    EXPECT_EQ(h.m_app.m_statusCalls, expected);
}

}  // namespace
