#ifndef _included_voting_system_h
#define _included_voting_system_h

// Alliance votes. Votes are created and cast only through lock-step
// commands and decided in the world's tick, so every peer reaches the same
// outcome on the same tick.

#include <vector>

#include "math/fixed.h"
#include "zorbin/bounded_array.h"
#include "zorbin/darray.h"

enum VoteType
{
    VoteTypeJoinAlliance = 1,
    VoteTypeKickPlayer = 2,
    VoteTypeLeaveAlliance = 3
};

enum VoteValue
{
    VoteYes = 1,
    VoteNo = 2,
    VoteAbstain = 3
};

enum VoteResult
{
    VoteOpen = 0,
    VotePassed = 1,
    VoteFailed = 2
};

// A team holds at most this many open votes: of a flood of distinct
// requests only these open, and the rest are refused until one is decided.
const int VOTING_MAX_OPEN_VOTES_PER_TEAM = 3;

class Vote
{
public:
    Vote();

    int GetRequiredVotes();
    void GetCurrentVote(int *yes, int *no, int *abstain);
    int GetAllianceId();
    bool IsEligible(int teamId);
    int GetVote(int teamId);
    void Finish(int result);

    int m_createTeamId;
    int m_voteType;
    int m_voteData;            // alliance id (join) or team id (kick, leave)
    float m_timeLeft;
    BoundedArray<int> m_votes; // by team id
    int m_result;
    int m_yesVotes;
    int m_noVotes;
    int m_abstainVotes;
};

class VotingSystem
{
public:
    VotingSystem();
    ~VotingSystem();

    VotingSystem(const VotingSystem &) = delete;
    VotingSystem &operator=(const VotingSystem &) = delete;

    // The command forms, as every peer applies them. A request is refused
    // when its type is unknown, its data names no alliance (join, 0 to 5)
    // or no team slot (kick and leave, 0 to 6), its creator is no team
    // slot, an open vote has the same creator, type and data, or the
    // creator already holds VOTING_MAX_OPEN_VOTES_PER_TEAM open votes.
    void RegisterNewVote(int createTeamId, int voteType, int voteData);
    void CastVote(int teamId, int voteId, int value);

    // The same, for a command sent by a client: a team votes only through
    // the client that owns it (World::ClientOwnsTeam). False when refused.
    bool RegisterClientVote(int clientId, int createTeamId, int voteType, int voteData);
    bool CastClientVote(int clientId, int teamId, int voteId, int value);

    Vote *LookupVote(int voteId);
    void Update();

    // A vote's id is its slot. Decided votes keep their slots (a late cast
    // or a window may still name them) and no slot is ever freed, so new
    // votes go at the end.
    DArray<Vote *> m_votes;
    Fixed m_timer;

private:
    // The ids of the open votes in ascending order: registering and the
    // decision rounds look only at these, never at the decided ones. One
    // open vote per creator and type keeps it at most 7 x 3 long.
    std::vector<int> m_openVotes;
    int m_numVotes;
};

#endif
