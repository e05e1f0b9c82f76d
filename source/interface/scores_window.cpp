/*
 * The scores panel and the statistics window, both built from the world's teams and the game's
 * scores. TeamsInScoreOrder gives both the same highest-first order, and the helpers turn phrases,
 * the score mode and population counts into text. The panel draws the score mode, each team with
 * its score and an out-of-sync mark, then the spectators, and grows to fit what it drew. Its
 * button opens a single statistics window listing kills, deaths, collateral damage, survivors,
 * nukes and score per team, with the scoring weights along the bottom.
 */
#include "interface/scores_window.h"

#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/game.h"
#include "app/game_option.h"
#include "interface/components/inverted_box.h"
#include "jorrel/window_manager.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

namespace {

const Colour WHITE(255, 255, 255, 255);
const Colour RED(255, 0, 0, 255);
const Colour GREY(200, 200, 200, 255);

// A phrase with one flag replaced by a text.
std::string PhraseWith(const char *id, char flag, const char *value)
{
    char text[512];
    // "%s" keeps any percent sign in the phrase from being read as a format; a phrase longer than
    // 511 bytes is cut short before the flag is replaced.
    snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE(id));
    g_languageTable->ReplaceFlagString(__FILE__, __LINE__, flag, value, text);
    return text;
}

// People as millions with one decimal, in the phrase the columns use.
std::string Millions(double people)
{
    char number[64];
    // 12,500,000 people gives "12.5", which then goes into the phrase in place of flag P.
    snprintf(number, sizeof(number), "%.1f", people / 1000000.0);
    return PhraseWith("dialog_worldstatus_pop_in_millions", 'P', number);
}

bool IsOutOfSync(int clientId)
{
    // True when the server does not count that client as synchronised.
    return !g_app->GetClientToServer()->IsSynchronised(clientId);
}

}  // namespace

std::vector<int> TeamsInScoreOrder()
{
    World *world = g_app->GetWorld();
    Game *game = g_app->GetGame();
    // Each team goes before the first one with a strictly higher score, and
    // the list is read from its end.
    std::vector<int> ascending;
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        const int teamId = world->m_teams.GetData(i)->m_teamId;
        const int score = game->GetScore(teamId);
        size_t at = 0;
        while (at < ascending.size() && game->GetScore(ascending[at]) <= score) ++at;
        ascending.insert(ascending.begin() + (long)at, teamId);
    }
    return std::vector<int>(ascending.rbegin(), ascending.rend());
}

std::string ScoreModeName()
{
    GameOption *option = g_app->GetGame()->GetOption("ScoreMode");
    // Without a score-mode option the label is empty.
    if (!option) return "";
    const int value = option->m_currentValue;
    // The value comes from the server: a name is read only within the list.
    if (value >= 0 && value < option->m_subOptions.Size()) {
        return Game::TranslateOption(option->m_subOptions.GetData(value));
    }
    // A value outside the list is shown as its number, e.g. 7 as "7".
    return std::to_string(value);
}

std::string TeamLabel(const Team *team, bool markLeftTeams)
{
    // Human teams show their plain name; only AI teams get a phrase around it.
    if (team->m_type != TypeAI) return team->GetTeamName();
    // Once a winner is set, the panel wraps AI teams in the left-team phrase; the stats window
    // passes false and always uses the CPU phrase.
    const bool left = markLeftTeams && g_app->GetGame()->m_winner != -1;
    return PhraseWith(left ? "dialog_worldstatus_left_team_name" : "dialog_worldstatus_cpu_team_name", 'T',
                      team->GetTeamName());
}

bool IsNukeCountClassified(int teamId)
{
    Game *game = g_app->GetGame();
    World *world = g_app->GetWorld();
    // Counts are shown to everyone when nukes score points or the game has a winner.
    if (game->m_nukeWeight > 0 || game->m_winner != -1) return false;
    const Team *mine = world->GetMyTeam();
    // Hidden only for teams that are not friends of the local team; with no local team, as for a
    // spectator, every count is shown.
    return mine && !world->IsFriend(mine->m_teamId, teamId);
}

// --- the scores panel ----------------------------------------------------------

ScoresWindow::ScoresWindow() : FadingWindow("Scores")
{
    SetSize(170, 150);
    const int screenW = g_windowManager ? g_windowManager->m_screenW : 0;
    // Starts in the top right corner, flush with the screen's right edge.
    SetPosition(screenW - 170, 0);
    // Loading after the defaults lets any stored size and position replace them; the destructor
    // saves them under the same key.
    LoadProperties("WindowScores");
}

ScoresWindow::~ScoresWindow()
{
    SaveProperties("WindowScores");
}

void ScoresWindow::Create()
{
    StatsButton *button = new StatsButton();
    button->SetProperties("Show Stats", 10, m_h - 25, m_w - 20, 18, "dialog_worldstatus_show_stats", " ", true,
                          false);
    RegisterButton(button);
}

void ScoresWindow::GrowToFit(int bottom)
{
    // The panel only grows, to 50 pixels below the last row: with m_y 0, m_h 150 and a bottom of
    // 140 it becomes 190 tall and the button moves to 165.
    if (bottom + 50 <= m_y + m_h) return;
    m_h = bottom + 50 - m_y;
    if (WyvButton *button = GetButton("Show Stats")) button->m_y = m_h - 25;
}

void ScoresWindow::Render(bool hasFocus)
{
    FadingWindow::Render(hasFocus);

    const float x = (float)m_x;
    const float y = (float)m_y;
    const float w = (float)m_w;
    World *world = g_app->GetWorld();

    g_renderer->TextSimple(x + 10.0f, y + 7.0f, GREY, 11.0f, LOOKUP_PHRASE("dialog_worldstatus_scoremode"));
    g_renderer->TextRightSimple(x + w - 10.0f, y + 7.0f, WHITE, 11.0f, ScoreModeName().c_str());
    g_renderer->Line(x + 10.0f, y + 20.0f, x + w - 10.0f, y + 20.0f, GREY, 1.0f);

    float row = y + 23.0f;
    // The order is worked out again every frame, so rows follow score changes at once.
    for (int teamId : TeamsInScoreOrder()) {
        const Team *team = world->GetTeam(teamId);
        g_renderer->TextSimple(x + 10.0f, row, team->GetTeamColour(), 13.0f, TeamLabel(team, true).c_str());
        g_renderer->TextRight(x + w - 10.0f, row, WHITE, 14.0f, "%d", g_app->GetGame()->GetScore(teamId));
        // AI teams are never checked, since the check goes by a team's client id.
        if (team->m_type != TypeAI && IsOutOfSync(team->m_clientId)) {
            g_renderer->TextSimple(x + w - 235.0f, row, RED, 13.0f, LOOKUP_PHRASE("dialog_worldstatus_out_of_sync"));
        }
        row += 15.0f;
    }

    // The heading sits one blank row below the last team, and each spectator moves down a row
    // before it is drawn.
    if (world->m_spectators.Size() > 0) {
        g_renderer->TextSimple(x + 10.0f, row + 15.0f, WHITE, 13.0f, LOOKUP_PHRASE("dialog_spectators"));
        row += 15.0f;
        for (int i = 0; i < world->m_spectators.Size(); ++i) {
            const Spectator *spectator = world->m_spectators.GetData(i);
            row += 15.0f;
            // A spectator still carrying the default name is shown with the join phrase instead.
            const char *name = strcmp(spectator->m_name, "Spectator") == 0
                                   ? LOOKUP_PHRASE("dialog_worldstatus_spectator_join")
                                   : spectator->m_name;
            g_renderer->TextSimple(x + 10.0f, row, Colour(255, 255, 255, 128), 12.0f, name);
            if (IsOutOfSync(spectator->m_clientId)) {
                g_renderer->TextSimple(x + w - 235.0f, row, RED, 13.0f,
                                       LOOKUP_PHRASE("dialog_worldstatus_out_of_sync_2"));
            }
        }
    }

    // row is the top of the last line drawn, so GrowToFit keeps the button below it.
    GrowToFit((int)row);
}

void StatsButton::MouseUp()
{
    OpenStatsWindow(m_parent);
}

void OpenStatsWindow(WyvWindow *parent)
{
    // Only one statistics window is open at a time; a second click does nothing.
    if (WyvGetWindow("Stats")) return;
    WyvRegisterWindow(new StatsWindow(), parent);
}

// --- the statistics window --------------------------------------------------------

StatsWindow::StatsWindow() : InterfaceWindow("Stats", "dialog_stats", true)
{
    // 20 pixels per team plus 110, e.g. 190 for four teams.
    SetSize(580, 20 * g_app->GetWorld()->m_teams.Size() + 110);
}

void StatsWindow::Create()
{
    InterfaceWindow::Create();
    InvertedBox *box = new InvertedBox();
    box->SetProperties("invert", 10, 50, m_w - 20, m_h - 80, " ", " ", false, false);
    RegisterButton(box);
}

void StatsWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);

    const float x = (float)m_x;
    const float y = (float)m_y;
    const float h = (float)m_h;
    World *world = g_app->GetWorld();
    Game *game = g_app->GetGame();

    const float header = y + 25.0f;
    g_renderer->TextSimple(x + 15.0f, header, WHITE, 11.0f, LOOKUP_PHRASE("dialog_worldstatus_superpower"));
    g_renderer->TextSimple(x + 115.0f, header, WHITE, 11.0f, LOOKUP_PHRASE("dialog_worldstatus_kills"));
    g_renderer->TextSimple(x + 175.0f, header, WHITE, 11.0f, LOOKUP_PHRASE("dialog_worldstatus_deaths"));
    g_renderer->TextSimple(x + 235.0f, header, WHITE, 11.0f, LOOKUP_PHRASE("dialog_worldstatus_collateral"));
    g_renderer->TextSimple(x + 315.0f, header, WHITE, 11.0f, LOOKUP_PHRASE("dialog_worldstatus_survivors"));
    g_renderer->TextSimple(x + 405.0f, header, WHITE, 11.0f, LOOKUP_PHRASE("dialog_worldstatus_nukes"));
    g_renderer->TextSimple(x + 505.0f, header, WHITE, 11.0f, LOOKUP_PHRASE("dialog_worldstatus_score"));

    const float points = y + h - 20.0f;
    g_renderer->TextSimple(x + 15.0f, points, WHITE, 12.0f, LOOKUP_PHRASE("dialog_worldstatus_points_value"));
    g_renderer->Text(x + 115.0f, points, WHITE, 12.0f, "%d", game->m_killWeight);
    g_renderer->Text(x + 175.0f, points, WHITE, 12.0f, "%d", game->m_deathWeight);
    g_renderer->Text(x + 235.0f, points, WHITE, 12.0f, "%d", game->m_collateralWeight);
    g_renderer->Text(x + 315.0f, points, WHITE, 12.0f, "%d", game->m_survivorWeight);
    g_renderer->Text(x + 405.0f, points, WHITE, 12.0f, "%d", game->m_nukeWeight);

    // Options multiplied out in millions: 2 per territory and 6 territories give 12,000,000 people
    // at the start.
    const double startingPopulation = (double)game->GetOptionValue("PopulationPerTerritory") *
                                      (double)game->GetOptionValue("TerritoriesPerTeam") * 1000000.0;
    float row = y + 60.0f;
    for (int teamId : TeamsInScoreOrder()) {
        const Team *team = world->GetTeam(teamId);
        const Colour colour = team->GetTeamColour();
        g_renderer->TextSimple(x + 15.0f, row, colour, 12.0f, TeamLabel(team, false).c_str());
        g_renderer->TextSimple(x + 115.0f, row, colour, 12.0f, Millions((double)team->m_enemyKills).c_str());
        g_renderer->TextSimple(x + 175.0f, row, colour, 12.0f, Millions((double)team->m_friendlyDeaths).c_str());
        g_renderer->TextSimple(x + 235.0f, row, colour, 12.0f, Millions((double)team->m_collateralDamage).c_str());
        // Survivors are the starting population minus the team's own deaths, e.g. 12,000,000 less
        // 3,500,000 shows as 8.5.
        g_renderer->TextSimple(x + 315.0f, row, colour, 12.0f,
                               Millions(startingPopulation - (double)team->m_friendlyDeaths).c_str());
        if (IsNukeCountClassified(teamId)) {
            g_renderer->TextSimple(x + 405.0f, row, colour, 12.0f, LOOKUP_PHRASE("dialog_worldstatus_classified"));
        } else {
            g_renderer->Text(x + 405.0f, row, colour, 12.0f, "%d", game->m_nukeCount[teamId]);
        }
        g_renderer->Text(x + 505.0f, row, colour, 12.0f, "%d", game->GetScore(teamId));
        // Rows here are 25 pixels apart, against 15 in the panel.
        row += 25.0f;
    }
}
