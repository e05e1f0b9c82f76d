/*
 * Draws one alliance vote in a dialog and lets the local team cast yes, no or abstain on it. The
 * constructor copies the creator, type and data of whatever vote sits in the slot. GetVote
 * re-reads the slot on every call and returns the vote only while those three values still match.
 * That is why Update can close the window as soon as another vote occupies the slot. Render and
 * both VoteButton methods go through GetVote each time, and a button sends its value to the server
 * only when VotableVote allows it.
 */
#include "interface/vote_window.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "interface/alliances_window.h"
#include "interface/components/inverted_box.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "resource/resource.h"
#include "world/team.h"
#include "world/voting_system.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

namespace {

const Colour WHITE(255, 255, 255, 255);

// Null when there is no diplomacy world or LookupVote finds nothing in that slot.
Vote *SlotVote(int voteId)
{
    World *world = DiplomacyWorld();
    return world ? world->m_votingSystem.LookupVote(voteId) : nullptr;
}

// "Vote", "Vote2", "Vote3" ...
bool IsVotingWindowName(const char *name)
{
    // Accepts the prefix followed by digits only: "Vote" and "Vote12" match, while "Voter" and
    // "Vote2a" do not, so unrelated windows that share the prefix are skipped.
    const size_t length = strlen(VOTING_WINDOW_NAME);
    if (strncmp(name, VOTING_WINDOW_NAME, length) != 0) return false;
    for (const char *c = name + length; *c; ++c) {
        if (!isdigit((unsigned char)*c)) return false;
    }
    return true;
}

const char *TeamName(World *world, int teamId)
{
    // An unknown team id gives an empty name, so the phrase still renders with a blank where the
    // name would be.
    Team *team = world->GetTeam(teamId);
    return team ? team->GetTeamName() : "";
}

void CentredPhrase(float x, float y, float size, const char *id, char flag, const char *value)
{
    char text[512];
    // The phrase is copied into a local buffer so that the flag replacement edits the copy and not
    // the table's text; a zero flag or a null value leaves the phrase unchanged.
    snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE(id));
    if (flag && value) g_languageTable->ReplaceFlagString(__FILE__, __LINE__, flag, value, text, sizeof(text));
    g_renderer->TextCentreSimple(x, y, WHITE, size, text);
}

void CentredPhraseNumber(float x, float y, float size, const char *id, char flag, int value)
{
    char text[512];
    snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE(id));
    g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, flag, value, text, sizeof(text));
    g_renderer->TextCentreSimple(x, y, WHITE, size, text);
}

}  // namespace

bool IsVoteShown(int voteId)
{
    // A window whose slot now holds a replacement vote does not count as showing it, because its
    // GetVote returns null.
    LList<WyvWindow *> *windows = WyvGetWindows();
    for (int i = 0; i < windows->Size(); ++i) {
        WyvWindow *window = windows->GetData(i);
        if (!IsVotingWindowName(window->m_name)) continue;
        // The name test alone does not prove the type, so dynamic_cast guards against a non-voting
        // window with such a name.
        VotingWindow *voting = dynamic_cast<VotingWindow *>(window);
        if (voting && voting->m_voteId == voteId && voting->GetVote()) return true;
    }
    return false;
}

// --- the window -------------------------------------------------------------------------

VotingWindow::VotingWindow(int voteId)
    : InterfaceWindow(VOTING_WINDOW_NAME, "dialog_vote", true), m_voteId(voteId), m_createTeamId(-1),
      m_voteType(0), m_voteData(-1)
{
    // For an empty slot the defaults stay, and m_voteType 0 makes GetVote return null for the
    // window's whole life; IsStale then closes it once any vote arrives in the slot.
    if (Vote *vote = SlotVote(voteId)) {
        m_createTeamId = vote->m_createTeamId;
        m_voteType = vote->m_voteType;
        m_voteData = vote->m_voteData;
    }
    SetSize(300, 270);
    CentreOnScreen();
}

Vote *VotingWindow::GetVote() const
{
    Vote *vote = SlotVote(m_voteId);
    if (!vote || m_voteType == 0) return nullptr;
    // Any mismatch with the copied identity means a different vote now holds the slot, for example
    // one created by team 2 when the window was opened for team 5's.
    if (vote->m_createTeamId != m_createTeamId || vote->m_voteType != m_voteType || vote->m_voteData != m_voteData) {
        return nullptr;
    }
    return vote;
}

bool VotingWindow::IsStale() const
{
    // An empty slot is not stale, so such a window stays open, with Render drawing only the base
    // window.
    return SlotVote(m_voteId) && !GetVote();
}

void VotingWindow::Create()
{
    InterfaceWindow::Create();

    InvertedBox *box = new InvertedBox();
    // The sunken box runs from y 80 to 180, behind the three button rows at 90, 120 and 150.
    box->SetProperties("invert", 20, 80, m_w - 40, 100, " ", " ", false, false);
    RegisterButton(box);

    const struct
    {
        const char *name;
        int y;
        int value;
        const char *tooltip;
    } buttons[] = {
        { "yes", 90, VoteYes, "tooltip_vote_yes" },
        { "no", 120, VoteNo, "tooltip_vote_no" },
        { "abstain", 150, VoteAbstain, "tooltip_vote_abstain" },
    };
    for (const auto &b : buttons) {
        // Each button holds only the slot id and its value; it reaches the vote through its parent
        // window, so the identity check happens there.
        VoteButton *button = new VoteButton(m_voteId, b.value);
        button->SetProperties(b.name, 40, b.y, 30, 20, " ", b.tooltip, false, true);
        RegisterButton(button);
    }

    CloseButton *close = new CloseButton();
    close->SetProperties("Close", m_w / 2 - 50, m_h - 25, 100, 20, "dialog_close", " ", true, false);
    RegisterButton(close);
}

void VotingWindow::Update()
{
    // Another vote in the slot: this window's vote is gone, and its buttons
    // must not vote on a request the player never saw.
    if (IsStale()) WyvRemoveWindow(m_name);
}

void VotingWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    Vote *vote = GetVote();
    World *world = DiplomacyWorld();
    // Without a renderer, a world or a matching vote, nothing beyond the base window is drawn.
    if (!g_renderer || !vote || !world) return;

    const float x = (float)m_x, y = (float)m_y, w = (float)m_w, h = (float)m_h;
    const float middle = x + w / 2.0f;
    Team *mine = world->GetMyTeam();
    const int me = mine ? mine->m_teamId : -1;

    // For a kick request, the creator sees its own request. Another team sees it only when it is
    // in the target's alliance and is not the target itself. Everyone else gets no request text.
    if (vote->m_voteType == VoteTypeKickPlayer) {
        Team *target = world->GetTeam(vote->m_voteData);
        const char *targetName = TeamName(world, vote->m_voteData);
        if (vote->m_createTeamId == me) {
            CentredPhrase(middle, y + 30.0f, 20.0f, "dialog_you_requested_kick_1", 0, nullptr);
            CentredPhrase(middle, y + 50.0f, 20.0f, "dialog_you_requested_kick_2", 'T', targetName);
        } else if (mine && target && target->m_allianceId == mine->m_allianceId && me != vote->m_voteData) {
            CentredPhrase(middle, y + 30.0f, 20.0f, "dialog_requested_kick_1", 'T',
                          TeamName(world, vote->m_createTeamId));
            CentredPhrase(middle, y + 50.0f, 20.0f, "dialog_requested_kick_2", 'T', targetName);
        }
    } else if (vote->m_voteType == VoteTypeJoinAlliance) {
        // For an alliance request, the text appears only for its creator and for members of the
        // alliance given by m_voteData.
        if (vote->m_createTeamId == me) {
            CentredPhrase(middle, y + 30.0f, 20.0f, "dialog_you_requested_alliance_1", 0, nullptr);
            CentredPhrase(middle, y + 50.0f, 20.0f, "dialog_you_requested_alliance_2", 'A',
                          World::GetAllianceName(vote->m_voteData));
        } else if (mine && mine->m_allianceId == vote->m_voteData) {
            CentredPhrase(middle, y + 30.0f, 20.0f, "dialog_requested_alliance_1", 'T',
                          TeamName(world, vote->m_createTeamId));
            CentredPhrase(middle, y + 50.0f, 20.0f, "dialog_requested_alliance_2", 0, nullptr);
        }
    }

    const char *labels[3] = { "dialog_vote_yes", "dialog_vote_no", "dialog_vote_abstain" };
    int counts[3] = { 0, 0, 0 };
    // The yes, no and abstain counts fill the rows in the same order as the labels above.
    vote->GetCurrentVote(&counts[0], &counts[1], &counts[2]);
    g_renderer->SetFont("kremlin");
    for (int i = 0; i < 3; ++i) {
        g_renderer->TextCentreSimple(middle, y + 90.0f + 30.0f * (float)i, WHITE, 20.0f, LOOKUP_PHRASE(labels[i]));
    }
    g_renderer->SetFont();
    // The counts use the default font, 40 pixels in from the right edge, on the same rows as the
    // labels.
    for (int i = 0; i < 3; ++i) g_renderer->Text(x + w - 40.0f, y + 90.0f + 30.0f * (float)i, WHITE, 20.0f, "%d", counts[i]);

    if (vote->m_result == VoteOpen) {
        // The cast truncates, so 12.7 seconds left shows as 12.
        CentredPhraseNumber(middle, y + h - 70.0f, 15.0f, "dialog_vote_seconds_to_vote", 'S', (int)vote->m_timeLeft);
        CentredPhraseNumber(middle, y + h - 50.0f, 15.0f, "dialog_vote_number_votes_required", 'V',
                            vote->GetRequiredVotes());
    } else {
        g_renderer->SetFont("kremlin");
        // A closed vote shows only passed or failed, in a larger font, where the time and the
        // required votes were.
        g_renderer->TextCentreSimple(middle, y + h - 70.0f, WHITE, 30.0f,
                                     LOOKUP_PHRASE(vote->m_result == VotePassed ? "dialog_vote_succeeded"
                                                                                : "dialog_vote_failed"));
        g_renderer->SetFont();
    }
}

// --- the buttons ------------------------------------------------------------------------

Vote *VoteButton::VotableVote() const
{
    // Going through the parent's GetVote means a button never acts on a vote that replaced the one
    // its window shows.
    VotingWindow *window = dynamic_cast<VotingWindow *>(m_parent);
    Vote *vote = window ? window->GetVote() : nullptr;
    Team *mine = DiplomacyLocalTeam();
    if (!vote || !mine || vote->m_result != VoteOpen) return nullptr;
    // Only members of the vote's alliance may vote; Render uses the same test, so other teams see
    // no buttons.
    if (vote->GetAllianceId() != mine->m_allianceId) return nullptr;
    return vote;
}

void VoteButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    Vote *vote = VotableVote();
    Team *mine = DiplomacyLocalTeam();
    if (!g_renderer || !vote || !mine) return;
    const float x = (float)realX, y = (float)realY, w = (float)m_w, h = (float)m_h;
    Image *tick = g_resource ? g_resource->GetImage("gui/tick.bmp") : nullptr;

    // Additive blending stacks the fills. A hovered or pressed button gets a brighter fill and a
    // faint tick; the option this team has already cast gets a full tick.
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    g_renderer->RectFill(x, y, w, h, Colour(100, 100, 100, 50));
    if (highlighted || clicked) {
        g_renderer->RectFill(x, y, w, h, Colour(100, 100, 100, 150));
        if (tick) g_renderer->Blit(tick, x + 8.0f, y + 2.0f, 15.0f, 15.0f, Colour(255, 255, 255, 20));
    }
    if (vote->GetVote(mine->m_teamId) == m_vote) {
        g_renderer->RectFill(x, y, w, h, Colour(100, 100, 100, 150));
        if (tick) g_renderer->Blit(tick, x + 8.0f, y + 2.0f, 15.0f, 15.0f, WHITE);
    }
    g_renderer->Rect(x, y, w, h, Colour(100, 100, 100, 100), 1.0f);
    g_renderer->SetNormalBlend();
}

void VoteButton::MouseUp()
{
    // The check is repeated on release, so a vote that closed or was replaced since the last frame
    // sends nothing.
    if (!VotableVote()) return;
    Team *mine = DiplomacyLocalTeam();
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    // This only sends the request; no local vote state is changed here.
    if (mine && client) client->RequestCastVote(mine->m_teamId, m_voteId, m_vote);
}
