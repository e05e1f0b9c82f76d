/*
 * Builds and drives the alliances window, plus helpers shared with the other diplomacy windows.
 * Create makes a fixed set of buttons once: one row button per team slot (at most seven), per-row
 * cease-fire and radar request buttons chosen by the options read at that moment, the
 * join/kick/leave button, Close, and seven vote-row buttons. Each frame, Update rebuilds the
 * slot-to-team and slot-to-vote tables from the world and resizes the window. Buttons find their
 * team or vote through the owning window by row index, so a row follows whatever the table now
 * holds. Clicks only send vote requests or open voting windows.
 */
#include "interface/alliances_window.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/game.h"
#include "app/game_option.h"
#include "interface/cease_fire_window.h"
#include "interface/components/inverted_box.h"
#include "interface/components/text_wrapping.h"
#include "interface/radar_sharing_window.h"
#include "interface/vote_window.h"
#include "jorrel/window_manager.h"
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

// Casts the parent unchecked, so these buttons must only be registered in an AlliancesWindow.
AlliancesWindow *Owner(WyvButton *button)
{
    return button ? static_cast<AlliancesWindow *>(button->m_parent) : nullptr;
}

// A phrase with one flag replaced, cut to the buffer.
void PhraseWith(const char *id, char flag, const char *value, char *text, size_t size)
{
    // Copies the phrase so the replacement can edit it in place; with flag 0 or a null value the
    // phrase is left as it stands.
    snprintf(text, size, "%s", LOOKUP_PHRASE(id));
    if (flag && value) g_languageTable->ReplaceFlagString(__FILE__, __LINE__, flag, value, text, size);
}

// Gives "" for a missing world or team, so the text calls always receive a string.
const char *TeamName(World *world, int teamId)
{
    Team *team = world ? world->GetTeam(teamId) : nullptr;
    return team ? team->GetTeamName() : "";
}

// Without a game the result is false, so the join/leave button is not hidden for that reason.
bool GameOver()
{
    Game *game = g_app ? g_app->m_game : nullptr;
    return game && game->m_winner != -1;
}

// An explanation 15 below the text position, its lines 12 apart; gives the
// position of the last line. Nothing moves for a text without lines unless
// always is set.
float DrawExplanation(const char *text, float x, float y, bool always)
{
    // Example: three wrapped lines from y=100 are drawn at 115, 127 and 139, and 139 is returned;
    // with no lines and always set, 115 is returned.
    WrappedText wrapped(text, true, 210.0f, 10.0f);
    if (wrapped.m_lines.Size() == 0 && !always) return y;
    y += 15.0f;
    for (int i = 0; i < wrapped.m_lines.Size(); ++i) {
        if (i > 0) y += 12.0f;
        g_renderer->TextSimple(x, y, WHITE, 10.0f, wrapped.m_lines.GetData(i));
    }
    return y;
}

// "tooltip_defection_" and the like followed by the option's value name,
// in lower case.
void ExplanationId(const char *prefix, const char *option, char *id, size_t size)
{
    // The raw, untranslated value name is used and range-checked; an out-of-range value leaves the
    // bare prefix as the id, which then only draws if such a phrase exists.
    GameOption *found = g_app && g_app->m_game ? g_app->m_game->GetOption(option) : nullptr;
    const char *value = "";
    if (found && found->m_currentValue >= 0 && found->m_currentValue < found->m_subOptions.Size()) {
        value = found->m_subOptions.GetData(found->m_currentValue);
    }
    snprintf(id, size, "%s%s", prefix, value);
    // Lower-casing lets a value name with capitals match a lower-case phrase id.
    for (char *c = id; *c; ++c) *c = (char)tolower((unsigned char)*c);
}

}  // namespace

// --- shared -----------------------------------------------------------------------------

World *DiplomacyWorld()
{
    return g_app ? g_app->m_world : nullptr;
}

Team *DiplomacyLocalTeam()
{
    World *world = DiplomacyWorld();
    return world ? world->GetMyTeam() : nullptr;
}

// Unlike DiplomacyOptionValueName, which gives "" when there is no game, this reports -1.
int DiplomacyOption(const char *name)
{
    Game *game = g_app ? g_app->m_game : nullptr;
    return game ? game->GetOptionValue(name) : -1;
}

const char *DiplomacyOptionValueName(const char *name)
{
    GameOption *option = g_app && g_app->m_game ? g_app->m_game->GetOption(name) : nullptr;
    if (!option) return "";
    // The value comes from the server: only names within the list are read.
    const int value = option->m_currentValue;
    if (value < 0 || value >= option->m_subOptions.Size()) return "";
    return Game::TranslateOption(option->m_subOptions.GetData(value));
}

void OpenVoteWindows(int voteId)
{
    // Without a world nothing opens, not even the voting window.
    if (!DiplomacyWorld()) return;
    // Looks the window up by name, so at most one alliances window is registered this way.
    if (!WyvGetWindow(ALLIANCES_WINDOW_NAME)) WyvRegisterWindow(new AlliancesWindow());
    if (!IsVoteShown(voteId)) WyvRegisterWindow(new VotingWindow(voteId));
}

// --- the window -------------------------------------------------------------------------

AlliancesWindow::AlliancesWindow()
    : InterfaceWindow(ALLIANCES_WINDOW_NAME, "dialog_alliances", true), m_selectionId(-1), m_numTeams(0),
      m_permitDefection(0), m_radarSharing(0)
{
    // -1 marks an empty slot; BuildRows and BuildVoteRows reset to the same marker.
    for (int &id : m_rowTeamId) id = -1;
    for (int &id : m_rowVoteId) id = -1;
    World *world = DiplomacyWorld();
    // The selection starts on the local team, or -1 outside a game.
    m_selectionId = world ? world->m_myTeamId : -1;
    m_numTeams = world ? world->m_teams.Size() : 0;
    // Only a first size: 4 teams give 260, and the first Update replaces it with WantedHeight.
    SetSize(600, m_numTeams * 35 + 120);
    CentreOnScreen();
}

void AlliancesWindow::Create()
{
    InterfaceWindow::Create();

    World *world = DiplomacyWorld();
    int n = world ? world->m_teams.Size() : 0;
    // Teams past the seventh get no row button; BuildRows stops at the same limit.
    if (n > ALLIANCES_MAX_ROWS) n = ALLIANCES_MAX_ROWS;
    m_permitDefection = DiplomacyOption("PermitDefection");
    m_radarSharing = DiplomacyOption("RadarSharing");
    // The team rows' width; at the constructed width of 600 this is 330, leaving the right part
    // for the options text.
    const int c = m_w - 270;
    char name[64];

    InvertedBox *box = new InvertedBox();
    box->SetProperties("box", 10, 50, c + 20, n * 37 + 15, " ", " ", false, false);
    RegisterButton(box);

    // Rows sit 37 apart from y=60; the request buttons at x 255 and 315 fall inside the row over
    // its radar and cease-fire columns.
    for (int r = 0; r < n; ++r) {
        AllianceTeamButton *team = new AllianceTeamButton(r);
        snprintf(name, sizeof(name), "Team %d", r);
        team->SetProperties(name, 20, 60 + 37 * r, c, 30, " ", " ", false, false);
        RegisterButton(team);

        // Which request buttons exist follows the options at this moment; a later change of the
        // option does not add or remove them.
        if (m_permitDefection != 0) {
            RequestCeasefireButton *ceaseFire = new RequestCeasefireButton(r);
            snprintf(name, sizeof(name), "ceasfire %d", r);
            ceaseFire->SetProperties(name, 315, 65 + 37 * r, 18, 18, " ", " ", false, false);
            RegisterButton(ceaseFire);
        }
        // The radar request button replaces the local team's sending tick, which the row draws
        // only when RadarSharing is not 2.
        if (m_radarSharing == 2) {
            RequestShareRadarButton *radar = new RequestShareRadarButton(r);
            snprintf(name, sizeof(name), "shareradar %d", r);
            radar->SetProperties(name, 255, 65 + 37 * r, 18, 18, " ", " ", false, false);
            RegisterButton(radar);
        }
    }

    if (m_permitDefection != 0) {
        JoinLeaveButton *joinLeave = new JoinLeaveButton();
        // Placed just below the last team row, centred under the rows.
        joinLeave->SetProperties("JoinLeave", c / 2 - 100, 74 + 37 * n, 240, 23, " ", " ", false, false);
        RegisterButton(joinLeave);
    }

    CloseButton *close = new CloseButton();
    close->SetProperties("Close", m_w - 110, m_h - 25, 100, 18, "dialog_close", " ", true, false);
    RegisterButton(close);

    // All seven vote rows exist from the start; a row with no vote draws nothing and ignores
    // clicks.
    for (int k = 0; k < ALLIANCES_MAX_VOTE_ROWS; ++k) {
        AllianceVoteButton *vote = new AllianceVoteButton(k);
        snprintf(name, sizeof(name), "Vote %d", k);
        // Vote rows begin below the join/leave button, which ends at 97 + 37n, and are 47 apart.
        vote->SetProperties(name, 20, 106 + 37 * n + 47 * k, c, 40, " ", " ", false, false);
        RegisterButton(vote);
    }
}

void AlliancesWindow::BuildRows()
{
    for (int &id : m_rowTeamId) id = -1;
    World *world = DiplomacyWorld();
    m_numTeams = world ? world->m_teams.Size() : 0;
    if (!world) return;

    // In world order, each team not yet listed starts a group and draws in
    // every later team of its alliance.
    const int count = m_numTeams;
    // Indexed by world position, while the rows hold team ids; a team already drawn into an
    // earlier group is skipped.
    bool listed[ALLIANCES_MAX_ROWS] = {};
    int row = 0;
    for (int i = 0; i < count && i < ALLIANCES_MAX_ROWS; ++i) {
        if (listed[i]) continue;
        const int alliance = world->m_teams.GetData(i)->m_allianceId;
        for (int j = i; j < count && j < ALLIANCES_MAX_ROWS; ++j) {
            Team *team = world->m_teams.GetData(j);
            if (listed[j] || team->m_allianceId != alliance) continue;
            listed[j] = true;
            m_rowTeamId[row++] = team->m_teamId;
        }
    }
}

void AlliancesWindow::BuildVoteRows()
{
    for (int &id : m_rowVoteId) id = -1;
    World *world = DiplomacyWorld();
    if (!world) return;
    VotingSystem &votes = world->m_votingSystem;
    int row = 0;
    for (int id : votes.GetOpenVotes()) {
        if (row >= ALLIANCES_MAX_VOTE_ROWS) break;
        Vote *vote = votes.LookupVote(id);
        // Only open votes in which the local team is eligible are listed, at most seven, in the
        // order the voting system returns them.
        if (vote && vote->m_result == VoteOpen && vote->IsEligible(world->m_myTeamId)) m_rowVoteId[row++] = id;
    }
}

int AlliancesWindow::WantedHeight() const
{
    int filled = 0;
    for (int id : m_rowVoteId) filled += id != -1;
    // Example: 4 teams and 2 filled vote rows give 4*42+120 = 288, plus 10+90 = 388; 2 teams and
    // no votes give 204, raised to the minimum of 300.
    int height = m_numTeams * 42 + 120;
    if (filled > 0) height += 10 + 45 * filled;
    return height < 300 ? 300 : height;
}

int AlliancesWindow::RowTeamId(int row) const
{
    // Guards row buttons whose index lies outside the table.
    if (row < 0 || row >= ALLIANCES_MAX_ROWS) return -1;
    return m_rowTeamId[row];
}

void AlliancesWindow::Update()
{
    BuildRows();
    BuildVoteRows();
    m_h = WantedHeight();
    // Keeps Close 25 above the bottom as the height changes each frame; it is found by the name
    // given in Create.
    if (WyvButton *close = GetButton("Close")) close->m_y = m_h - 25;
}

void AlliancesWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    if (!g_renderer) return;

    const float x = (float)m_x;
    const float y = (float)m_y;
    const float w = (float)m_w;

    g_renderer->TextSimple(x + 30.0f, y + 25.0f, WHITE, 20.0f, LOOKUP_PHRASE("dialog_alliance_player"));
    const struct
    {
        float x;
        const char *top;
        const char *bottom;
    } headers[] = {
        { 200.0f, "dialog_alliance_receiving", "dialog_alliance_radar" },
        { 260.0f, "dialog_alliance_sending", "dialog_alliance_radar" },
        { 320.0f, "dialog_alliance_cease", "dialog_alliance_fire" },
    };
    // The three column headers stand over the tick columns the team rows draw at row offsets 175,
    // 235 and 320.
    for (const auto &header : headers) {
        g_renderer->TextCentreSimple(x + header.x, y + 22.0f, WHITE, 12.0f, LOOKUP_PHRASE(header.top));
        g_renderer->TextCentreSimple(x + header.x, y + 34.0f, WHITE, 12.0f, LOOKUP_PHRASE(header.bottom));
    }

    const float optionX = x + w - 230.0f;
    const char *options[] = { "PermitDefection", "RadarSharing" };
    for (int i = 0; i < 2; ++i) {
        // The two option lines are 17 apart, starting at y+25.
        const float rowY = y + 25.0f + 17.0f * (float)i;
        g_renderer->Text(optionX, rowY, WHITE, 14.0f, "%s :", Game::TranslateOption(options[i]));
        g_renderer->Text(optionX + 160.0f, rowY, WHITE, 14.0f, "[%s]", DiplomacyOptionValueName(options[i]));
    }

    // The explanations of the current values, below the options.
    float textY = y + 25.0f + 17.0f;
    char id[256];
    ExplanationId("tooltip_defection_", "PermitDefection", id, sizeof(id));
    if (g_languageTable->DoesPhraseExist(id)) {
        // Passing true moves textY down even when the text wraps to no lines, so the radar
        // explanation still goes below the option lines.
        textY = DrawExplanation(LOOKUP_PHRASE(id), optionX, textY, true);
    }
    ExplanationId("tooltip_radarsharing_", "RadarSharing", id, sizeof(id));
    if (g_languageTable->DoesPhraseExist(id)) {
        DrawExplanation(LOOKUP_PHRASE(id), optionX, textY, false);
    }
}

// --- the team rows ----------------------------------------------------------------------

void AllianceTeamButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    AlliancesWindow *window = Owner(this);
    World *world = DiplomacyWorld();
    if (!g_renderer || !window || !world) return;
    // The row's team is looked up afresh each frame, since BuildRows may have moved it to another
    // slot.
    Team *team = world->GetTeam(window->RowTeamId(m_row));
    if (!team) return;
    Team *mine = world->GetMyTeam();

    const float x = (float)realX, y = (float)realY, w = (float)m_w, h = (float)m_h;
    Colour left = team->GetTeamColour();
    // A gradient from the team colour on the left to a fifth of it on the right, opaque when
    // hovered or pressed, otherwise alpha 178.
    Colour right = left * 0.2f;
    const unsigned char alpha = (highlighted || clicked) ? 255 : 178;
    left.m_a = alpha;
    right.m_a = alpha;
    g_renderer->RectFillCorners(x, y, w, h, left, right, right, left);
    g_renderer->Rect(x, y, w, h, Colour(255, 255, 255, 100));

    g_renderer->RectFill(x + w - 180.0f, y, 60.0f, h, Colour(0, 0, 0, 50));
    g_renderer->RectFill(x + w - 60.0f, y, 60.0f, h, Colour(0, 0, 0, 50));

    // The local team's own row has nothing to share with itself, so each column shows a dash.
    if (mine && team == mine) {
        g_renderer->Rect(x, y, w, h, WHITE);
        g_renderer->TextCentreSimple(x + 180.0f, y + 10.0f, WHITE, 15.0f, "-");
        g_renderer->TextCentreSimple(x + 240.0f, y + 10.0f, WHITE, 15.0f, "-");
        g_renderer->TextCentreSimple(x + 305.0f, y + 10.0f, WHITE, 15.0f, "-");
    } else if (mine) {
        Image *tick = g_resource ? g_resource->GetImage("gui/tick.bmp") : nullptr;
        if (tick) {
            const int me = mine->m_teamId;
            const int them = team->m_teamId;
            g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
            // The receiving tick: the other team shares its radar with the local team.
            if (team->m_sharingRadar[me]) g_renderer->Blit(tick, x + 175.0f, y + 8.0f, 15.0f, 15.0f, WHITE);
            if (window->m_radarSharing != 2 && mine->m_sharingRadar[them]) {
                g_renderer->Blit(tick, x + 235.0f, y + 8.0f, 15.0f, 15.0f, WHITE);
            }
            // The cease-fire tick is drawn only when no cease-fire request button occupies that
            // column, that is when defection is off.
            if (window->m_permitDefection == 0 && mine->m_ceaseFire[them]) {
                g_renderer->Blit(tick, x + 320.0f, y + 8.0f, 15.0f, 15.0f, WHITE);
            }
            g_renderer->SetNormalBlend();
        }
    }

    // The selected team is outlined 2 pixels outside the row.
    if (team->m_teamId == window->m_selectionId) g_renderer->Rect(x - 2.0f, y - 2.0f, w + 4.0f, h + 4.0f, WHITE);
    g_renderer->TextSimple(x + 10.0f, y + 6.0f, WHITE, 20.0f, team->GetTeamName());
}

void AllianceTeamButton::MouseUp()
{
    AlliancesWindow *window = Owner(this);
    World *world = DiplomacyWorld();
    if (!window || !world) return;
    const int teamId = window->RowTeamId(m_row);
    // A click on an empty row leaves the selection unchanged.
    if (world->GetTeam(teamId)) window->m_selectionId = teamId;
}

// --- join, kick or leave ----------------------------------------------------------------

JoinLeaveButton::Choice JoinLeaveButton::Decide() const
{
    Choice choice = { nullptr, nullptr, 0, 0 };
    AlliancesWindow *window = Owner(const_cast<JoinLeaveButton *>(this));
    World *world = DiplomacyWorld();
    // Nothing is offered after the game ends, to a spectator, or when defection is currently off;
    // this reads the option live, not the value cached in Create.
    if (!window || !world || GameOver() || world->AmISpectating()) return choice;
    if (DiplomacyOption("PermitDefection") == 0) return choice;
    Team *mine = world->GetMyTeam();
    Team *selected = world->GetTeam(window->m_selectionId);
    if (!mine || !selected) return choice;

    // Checked in order: another alliance means join it, with the alliance id as data; the same
    // alliance but another team means kick it, with its team id; the local team itself means
    // leave, but only when the alliance has other members.
    if (selected->m_allianceId != mine->m_allianceId) {
        choice = { "dialog_alliance_join", "tooltip_alliance_join", VoteTypeJoinAlliance, selected->m_allianceId };
    } else if (selected != mine) {
        choice = { "dialog_alliance_kick", "tooltip_alliance_kick", VoteTypeKickPlayer, selected->m_teamId };
    } else if (world->CountAllianceMembers(mine->m_allianceId) > 1) {
        choice = { "dialog_alliance_leave", "tooltip_alliance_leave", VoteTypeLeaveAlliance, mine->m_teamId };
    }
    return choice;
}

void JoinLeaveButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    const Choice choice = Decide();
    // Returning before the base render hides the button whenever no choice fits.
    if (!choice.caption) return;
    SetCaption(choice.caption, true);
    SetTooltip(choice.tooltip, true);
    InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void JoinLeaveButton::MouseUp()
{
    // Decides again at click time, so the request always matches the current state rather than the
    // caption last drawn.
    const Choice choice = Decide();
    if (!choice.voteType) return;
    Team *mine = DiplomacyLocalTeam();
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    if (mine && client) client->RequestStartVote(mine->m_teamId, choice.voteType, choice.voteData);
}

// --- the vote rows ----------------------------------------------------------------------

namespace {

Vote *RowVote(AllianceVoteButton *button)
{
    AlliancesWindow *window = Owner(button);
    World *world = DiplomacyWorld();
    // Returns null for an empty slot, a bad row, or an id the voting system no longer knows.
    if (!window || !world || button->m_row < 0 || button->m_row >= ALLIANCES_MAX_VOTE_ROWS) return nullptr;
    const int id = window->m_rowVoteId[button->m_row];
    return id == -1 ? nullptr : world->m_votingSystem.LookupVote(id);
}

}  // namespace

void AllianceVoteButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    Vote *vote = RowVote(this);
    World *world = DiplomacyWorld();
    if (!g_renderer || !vote || !world) return;
    const float x = (float)realX, y = (float)realY, w = (float)m_w, h = (float)m_h;

    g_renderer->RectFill(x, y, w, h, Colour(10, 10, 50, 200));
    if (highlighted || clicked) g_renderer->RectFill(x, y, w, h, Colour(100, 100, 150, 100));
    g_renderer->Rect(x, y, w, h, Colour(255, 255, 255, 100), 1.0f);

    const int me = world->m_myTeamId;
    // Other vote types leave both lines empty, so only the timer and counts are drawn.
    char line1[512] = "";
    char line2[512] = "";
    float size = 15.0f;
    if (vote->m_voteType == VoteTypeJoinAlliance) {
        if (vote->m_createTeamId == me) {
            PhraseWith("dialog_you_requested_alliance_1", 0, nullptr, line1, sizeof(line1));
            // 'A' is replaced by the alliance's name; the local team's own request uses the
            // smaller size 14.
            PhraseWith("dialog_you_requested_alliance_2", 'A', World::GetAllianceName(vote->m_voteData), line2,
                       sizeof(line2));
            size = 14.0f;
        } else {
            PhraseWith("dialog_requested_alliance_1", 'T', TeamName(world, vote->m_createTeamId), line1,
                       sizeof(line1));
            PhraseWith("dialog_requested_alliance_2", 0, nullptr, line2, sizeof(line2));
        }
    } else if (vote->m_voteType == VoteTypeKickPlayer) {
        if (vote->m_createTeamId == me) {
            PhraseWith("dialog_you_requested_kick_1", 0, nullptr, line1, sizeof(line1));
        } else {
            PhraseWith("dialog_requested_kick_1", 'T', TeamName(world, vote->m_createTeamId), line1, sizeof(line1));
        }
        PhraseWith(vote->m_createTeamId == me ? "dialog_you_requested_kick_2" : "dialog_requested_kick_2", 'T',
                   TeamName(world, vote->m_voteData), line2, sizeof(line2));
    }
    g_renderer->TextSimple(x + 10.0f, y + 5.0f, WHITE, size, line1);
    g_renderer->TextSimple(x + 10.0f, y + 20.0f, WHITE, size, line2);

    // Time left is truncated to whole seconds.
    g_renderer->Text(x + 190.0f, y + 12.0f, WHITE, 17.0f, "%ds", (int)vote->m_timeLeft);

    int counts[3] = { 0, 0, 0 };
    // Filled in the order yes, no, abstain, matching the labels below.
    vote->GetCurrentVote(&counts[0], &counts[1], &counts[2]);
    const char *labels[3] = { "dialog_vote_yes", "dialog_vote_no", "dialog_vote_abstain" };
    for (int i = 0; i < 3; ++i) {
        const float rowY = y + 5.0f + 10.0f * (float)i;
        g_renderer->TextSimple(x + w - 70.0f, rowY, WHITE, 10.0f, LOOKUP_PHRASE(labels[i]));
        g_renderer->Text(x + w - 20.0f, rowY, WHITE, 10.0f, "%d", counts[i]);
    }
}

void AllianceVoteButton::MouseUp()
{
    AlliancesWindow *window = Owner(this);
    if (!window || !RowVote(this)) return;
    // The id is read again from the slot, which RowVote has just found filled.
    const int id = window->m_rowVoteId[m_row];
    WyvRegisterWindow(new VotingWindow(id), window);
}
