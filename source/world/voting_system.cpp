/*
 * Decides alliance votes. A request is checked, deduplicated and capped per creator before it
 * becomes a Vote whose ballots, one per team slot, start as abstentions. Votes sit in a deque
 * indexed by id minus the first kept id, and the open ones' ids sit in an ascending list. Every
 * tenth tick Update counts each open vote and passes or fails it. Finish then freezes the counts,
 * moves the changed team's alliance, announces it and resets cease-fires and radar sharing.
 * Decided votes beyond the kept bound are then let go from the front.
 */
#include "world/voting_system.h"

#include <cmath>
#include <cstring>

#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/interface_seam.h"
#include "world_seams/map_seam.h"

// Room for the announcement including its terminator; the phrase is cut to fit, and each flag
// replacement is given the same size.
#define VOTE_ANNOUNCEMENT_SIZE 512

// Null when no world is loaded; every caller here checks before use.
static World *VotingWorld()
{
    return GetAppSeam().GetWorld();
}

// A team slot is an index into the ballot array, 0 up to WORLD_MAX_TEAMS - 1.
static bool IsTeamSlot(int teamId)
{
    return teamId >= 0 && teamId < WORLD_MAX_TEAMS;
}

// --- Vote ------------------------------------------------------------------------------

Vote::Vote()
    : m_createTeamId(-1),
      m_voteType(0),
      m_voteData(-1),
      m_timeLeft(60.0f),
      m_result(VoteOpen),
      m_yesVotes(0),
      m_noVotes(0),
      m_abstainVotes(0)
{
    // Every slot starts as an abstention, so a team that never casts counts as undecided and keeps
    // the abstain count above zero.
    m_votes.Initialise(WORLD_MAX_TEAMS);
    for (int i = 0; i < WORLD_MAX_TEAMS; ++i) m_votes[i] = VoteAbstain;
}

// For a join, the alliance being joined. For kick and leave, the alliance the named team is in at
// the time of the call, so it follows later changes. -1 without a world, for a vanished team or
// for an unknown type.
int Vote::GetAllianceId()
{
    if (m_voteType == VoteTypeJoinAlliance) return m_voteData;
    if (m_voteType == VoteTypeKickPlayer || m_voteType == VoteTypeLeaveAlliance) {
        World *world = VotingWorld();
        Team *team = world ? world->GetTeam(m_voteData) : nullptr;
        return team ? team->m_allianceId : -1;
    }
    return -1;
}

int Vote::GetRequiredVotes()
{
    // The leaver's own yes, set when the vote is registered, is enough.
    if (m_voteType == VoteTypeLeaveAlliance) return 1;

    World *world = VotingWorld();
    int members = world ? world->CountAllianceMembers(GetAllianceId()) : 0;
    if (m_voteType == VoteTypeKickPlayer) members -= 1;   // the target does not vote
    // More than half of the electorate: ceil((n + 0.5) / 2). For example, 4 voters need ceil(2.25)
    // = 3, 3 voters need ceil(1.75) = 2, and 0 voters still need 1.
    return static_cast<int>(ceilf((static_cast<float>(members) + 0.5f) * 0.5f));
}

void Vote::GetCurrentVote(int *yes, int *no, int *abstain)
{
    // Once decided, the counts frozen by Finish are returned, so later alliance changes and late
    // casts no longer move them.
    if (m_result != VoteOpen) {
        *yes = m_yesVotes;
        *no = m_noVotes;
        *abstain = m_abstainVotes;
        return;
    }

    *yes = *no = *abstain = 0;
    World *world = VotingWorld();
    if (!world) return;
    int allianceId = GetAllianceId();
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        // The electorate is the teams currently in the vote's alliance; a kick's target is left
        // out.
        if (team->m_allianceId != allianceId) continue;
        if (m_voteType == VoteTypeKickPlayer && team->m_teamId == m_voteData) continue;
        switch (m_votes[team->m_teamId]) {
        case VoteYes: ++*yes; break;
        case VoteNo: ++*no; break;
        case VoteAbstain: ++*abstain; break;
        default: break;
        }
    }
}

// Join: members of the alliance being joined, plus the creator. Kick: the target's alliance-mates
// but not the target. Leave: only the leaver. False without a world or for a missing team.
bool Vote::IsEligible(int teamId)
{
    World *world = VotingWorld();
    Team *team = world ? world->GetTeam(teamId) : nullptr;
    if (!team) return false;

    switch (m_voteType) {
    case VoteTypeJoinAlliance:
        return team->m_allianceId == m_voteData || teamId == m_createTeamId;
    case VoteTypeKickPlayer:
        if (teamId == m_voteData) return false;
        return team->m_allianceId == GetAllianceId();
    case VoteTypeLeaveAlliance:
        return teamId == m_voteData;
    default:
        return false;
    }
}

int Vote::GetVote(int teamId)
{
    // teamId must be a team slot; it indexes the ballots unchecked.
    return m_votes[teamId];
}

void Vote::Finish(int result)
{
    // Counts are taken before m_result is set, because once the vote is decided GetCurrentVote
    // returns the stored counts, which here are still the constructor's zeros.
    GetCurrentVote(&m_yesVotes, &m_noVotes, &m_abstainVotes);
    m_result = result;
    if (result != VotePassed) return;

    World *world = VotingWorld();
    if (!world) return;

    // A join moves its creator; kick and leave move the team named in the data.
    int changedTeamId = m_voteType == VoteTypeJoinAlliance ? m_createTeamId : m_voteData;
    Team *changed = world->GetTeam(changedTeamId);
    // A team that left the game meanwhile has no alliance to change.
    if (!changed) return;

    char text[VOTE_ANNOUNCEMENT_SIZE];
    const char *phrase;
    int namedAlliance;
    switch (m_voteType) {
    case VoteTypeJoinAlliance:
        phrase = "message_alliance_join";
        namedAlliance = m_voteData;
        changed->m_allianceId = m_voteData;
        break;
    case VoteTypeKickPlayer:
        phrase = "message_alliance_kicked";
        // The alliance is read before it is replaced, so the message names the alliance the team
        // was in.
        namedAlliance = changed->m_allianceId;
        changed->m_allianceId = world->FindFreeAllianceId();
        break;
    case VoteTypeLeaveAlliance:
        phrase = "message_alliance_leave";
        namedAlliance = changed->m_allianceId;
        changed->m_allianceId = world->FindFreeAllianceId();
        break;
    default:
        return;
    }

    // strncpy leaves no terminator when it truncates, hence the explicit one.
    strncpy(text, WORLD_PHRASE(phrase), sizeof(text) - 1);
    text[sizeof(text) - 1] = '\0';
    // The phrase's P flag becomes the changed team's name and its N flag the alliance's name, each
    // kept within the buffer's size.
    ReplaceWorldFlagString(__FILE__, __LINE__, 'P', changed->GetTeamName(), text, sizeof(text));
    ReplaceWorldFlagString(__FILE__, __LINE__, 'N', World::GetAllianceName(namedAlliance), text, sizeof(text));
    MakeUpperCase(text);
    GetInterfaceSeam().ShowMessage(0.0f, 0.0f, -1, text, true);
    // The status caption is set only while the app reports dock attention.
    if (GetAppSeam().HasDockAttention()) {
        GetAppSeam().SetStatusCaption(text);
        GetAppSeam().SetStatusSubIcon("StatusIconEvent");
    }

    GetMapSeam().DeleteDisplayList("MapCountryControl");

    // New allies are at cease-fire with each other; former allies lose both
    // the cease-fire and the shared radar.
    int t = changed->m_teamId;
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *other = world->m_teams.GetData(i);
        int s = other->m_teamId;
        // A team is never its own friend, so its own cease-fire and radar entries end up false.
        // When IsFriend(t, s) holds, both cease-fire flags turn true and radar sharing is left as
        // it was; otherwise all four flags turn false.
        bool friends = s == t ? false : world->IsFriend(t, s);
        changed->m_ceaseFire[s] = friends;
        other->m_ceaseFire[t] = friends;
        if (!friends) {
            changed->m_sharingRadar[s] = false;
            other->m_sharingRadar[t] = false;
        }
    }
}

// --- VotingSystem ----------------------------------------------------------------------

VotingSystem::VotingSystem()
    : m_timer(0), m_firstKeptId(0), m_numVotes(0)
{
}

VotingSystem::~VotingSystem()
{
    // The deque owns every kept vote.
    for (Vote *vote : m_votes) delete vote;
}

// Checks only ranges and the leave rule; who may vote is settled when the ballots are counted.
static bool IsValidRequest(int createTeamId, int voteType, int voteData)
{
    if (!IsTeamSlot(createTeamId)) return false;
    switch (voteType) {
    case VoteTypeJoinAlliance:
        return voteData >= 0 && voteData < WORLD_NUM_ALLIANCES;
    case VoteTypeKickPlayer:
        return IsTeamSlot(voteData);
    case VoteTypeLeaveAlliance:
        // A leave vote needs only the leaver's own yes, so it may only ever
        // move its creator out of an alliance.
        return voteData == createTeamId;
    default:
        return false;
    }
}

void VotingSystem::RegisterNewVote(int createTeamId, int voteType, int voteData)
{
    // No vote is opened once the game has a winner.
    if (CurrentWinner() != -1) return;
    if (!IsValidRequest(createTeamId, voteType, voteData)) return;

    // A repeat of an open request changes nothing; distinct requests are
    // bounded per team instead.
    int openOfCreator = 0;
    // Open votes are never let go, so this lookup always finds one.
    for (int openId : m_openVotes) {
        Vote *open = LookupVote(openId);
        if (open->m_createTeamId != createTeamId) continue;
        if (open->m_voteType == voteType && open->m_voteData == voteData) return;
        ++openOfCreator;
    }
    // With the cap at 3, a creator holding three distinct open votes gets a fourth only once one
    // of them is decided.
    if (openOfCreator >= VOTING_MAX_OPEN_VOTES_PER_TEAM) return;

    Vote *vote = new Vote();
    vote->m_createTeamId = createTeamId;
    vote->m_voteType = voteType;
    vote->m_voteData = voteData;
    if (voteType == VoteTypeKickPlayer || voteType == VoteTypeLeaveAlliance) {
        // Kick and leave start with the creator's yes; a join creator's ballot stays an
        // abstention.
        vote->m_votes[createTeamId] = VoteYes;
    }
    // Ids grow by one per vote, so a vote's deque index stays id - m_firstKeptId and the open list
    // stays ascending.
    int voteId = m_numVotes++;
    m_votes.push_back(vote);
    m_openVotes.push_back(voteId);

    // Everything above runs alike on every peer; from here on only the local player's windows are
    // affected.
    World *world = VotingWorld();
    Team *myTeam = world ? world->GetMyTeam() : nullptr;
    if (!myTeam) return;

    // Windows open for a join's creator and the target alliance's members, and for a kick's
    // creator and the target's alliance-mates other than the target. Leave votes open none.
    bool concernsMe = false;
    if (voteType == VoteTypeJoinAlliance) {
        concernsMe = myTeam->m_teamId == createTeamId || myTeam->m_allianceId == voteData;
    } else if (voteType == VoteTypeKickPlayer) {
        Team *target = world->GetTeam(voteData);
        concernsMe = myTeam->m_teamId == createTeamId ||
                     (target && target->m_allianceId == myTeam->m_allianceId &&
                      myTeam->m_teamId != voteData);
    }
    if (concernsMe) GetInterfaceSeam().OpenVoteWindows(voteId);
}

void VotingSystem::CastVote(int teamId, int voteId, int value)
{
    // Eligibility is not checked here: a ballot from a team outside the electorate is stored, but
    // GetCurrentVote never counts it.
    if (!IsTeamSlot(teamId)) return;
    if (value != VoteYes && value != VoteNo && value != VoteAbstain) return;
    Vote *vote = LookupVote(voteId);
    // An unknown or forgotten id is ignored. A decided vote still takes the ballot, but its frozen
    // counts do not change.
    if (vote) vote->m_votes[teamId] = value;
}

static bool ClientOwnsTeam(int clientId, int teamId)
{
    World *world = VotingWorld();
    return world && world->ClientOwnsTeam(clientId, teamId);
}

bool VotingSystem::RegisterClientVote(int clientId, int createTeamId, int voteType, int voteData)
{
    // True means the client owns the creator; RegisterNewVote may still turn the request away
    // silently.
    if (!ClientOwnsTeam(clientId, createTeamId)) return false;
    RegisterNewVote(createTeamId, voteType, voteData);
    return true;
}

bool VotingSystem::CastClientVote(int clientId, int teamId, int voteId, int value)
{
    if (!ClientOwnsTeam(clientId, teamId)) return false;
    CastVote(teamId, voteId, value);
    return true;
}

// With m_firstKeptId 10 and m_numVotes 15, id 12 maps to m_votes[2], while 9 and 15 give null.
Vote *VotingSystem::LookupVote(int voteId)
{
    if (voteId < m_firstKeptId || voteId >= m_numVotes) return nullptr;
    return m_votes[static_cast<size_t>(voteId - m_firstKeptId)];
}

// From the front only, so that the kept ids stay one run; an open vote
// there holds the rest back until it is decided (a minute at most).
void VotingSystem::ForgetOldVotes()
{
    // At least VOTING_KEPT_VOTES votes stay, and an open vote at the front stops the loop even
    // when decided ones lie behind it.
    while (m_votes.size() > VOTING_KEPT_VOTES && m_votes.front()->m_result != VoteOpen) {
        delete m_votes.front();
        m_votes.pop_front();
        ++m_firstKeptId;
    }
}

void VotingSystem::Update()
{
    if (CurrentWinner() != -1) return;

    // Ten ticks make one second of real time, whatever the game speed.
    m_timer = m_timer + Fixed(0.1);
    // Ten additions of Fixed(0.1) need not land exactly on 1, so the round runs once the timer is
    // within 1e-8 below it. Resetting to 0 rather than subtracting drops any remainder.
    if ((m_timer - Fixed(1)).DoubleValue() <= -1e-8) return;
    m_timer = Fixed(0);

    // In ascending id order, which is slot order; decided votes drop out.
    // Read by index: a vote registered meanwhile is kept for the next round.
    const size_t count = m_openVotes.size();
    std::vector<int> stillOpen;
    stillOpen.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        int voteId = m_openVotes[i];
        // Never null, since open votes are not let go.
        Vote *vote = LookupVote(voteId);

        // One second per round, so starting from 60 a vote fails by its sixtieth round at the
        // latest.
        vote->m_timeLeft -= 1.0f;
        int required = vote->GetRequiredVotes();
        int yes, no, abstain;
        vote->GetCurrentVote(&yes, &no, &abstain);
        // Passing is checked first. In a four-team alliance a kick has three voters and needs 2:
        // the creator's yes plus one more passes it, and two noes fail it. An abstain count of 0
        // means every counted team has cast without reaching the yes bound.
        if (yes >= required) {
            vote->Finish(VotePassed);
        } else if (no >= required || abstain == 0 || vote->m_timeLeft <= 0.0f) {
            vote->Finish(VoteFailed);
        }
        if (vote->m_result == VoteOpen) stillOpen.push_back(voteId);
    }
    // Votes registered during the round are kept after the earlier ids, so the list stays
    // ascending.
    for (size_t i = count; i < m_openVotes.size(); ++i) stillOpen.push_back(m_openVotes[i]);
    m_openVotes.swap(stillOpen);
    // Runs after the round so the votes decided in it can already go.
    ForgetOldVotes();
}
