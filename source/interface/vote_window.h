#ifndef _included_vote_window_h
#define _included_vote_window_h

// One alliance vote in detail: the request, the counts, the time left or
// the result, and yes, no and abstain for the members of the alliance
// concerned.
//
// A window belongs to the vote it was opened for, not to the slot number:
// should the slot ever hold another vote (a world rebuilt from the server,
// say), the window closes rather than cast a vote nobody saw.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"

class Vote;

#define VOTING_WINDOW_NAME "Vote"

class VotingWindow : public InterfaceWindow
{
public:
    // Remembers which vote the slot holds now.
    explicit VotingWindow(int voteId);

    void Create() override;
    void Update() override;
    void Render(bool hasFocus) override;

    // The vote this window was opened for, or null when its slot is empty
    // or holds another vote.
    Vote *GetVote() const;
    // The slot holds a vote other than this window's.
    bool IsStale() const;

    int m_voteId;
    int m_createTeamId;   // the vote's identity; -1 when the slot was empty
    int m_voteType;
    int m_voteData;
};

class VoteButton : public WyvButton
{
public:
    VoteButton(int voteId, int vote) : m_voteId(voteId), m_vote(vote) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    // The vote when the local team may cast this button's value on it: it
    // exists, is open and concerns the local team's alliance.
    Vote *VotableVote() const;

    int m_voteId;
    int m_vote;   // 1 yes, 2 no, 3 abstain
};

// Whether some voting window shows this vote.
bool IsVoteShown(int voteId);

#endif
