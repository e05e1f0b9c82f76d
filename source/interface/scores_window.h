#ifndef _included_scores_window_h
#define _included_scores_window_h

// The scores panel at the top-right corner during a game (the scoring
// mode, every team with its score from the highest down, the spectators,
// and marks for clients out of synchronisation) and the statistics window it
// opens: kills, deaths, collateral damage, survivors, nukes left and score
// per team, with what each column is worth under the scoring mode.

#include <string>
#include <vector>

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "interface/fading_window.h"

class Team;

class ScoresWindow : public FadingWindow
{
public:
    ScoresWindow();
    ~ScoresWindow() override;

    void Create() override;
    void Render(bool hasFocus) override;

    // Makes room for rows down to bottom (screen y): the window grows, and
    // never shrinks, with its button kept at its foot.
    void GrowToFit(int bottom);
};

class StatsButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class StatsWindow : public InterfaceWindow
{
public:
    StatsWindow();

    void Create() override;
    void Render(bool hasFocus) override;
};

// The statistics window unless one is open; parent places it beside that
// window.
void OpenStatsWindow(WyvWindow *parent);

// The teams' ids in the order both windows list them: the highest score
// first; of equal scores the team later in the world's list comes first.
std::vector<int> TeamsInScoreOrder();

// The name of the current scoring mode, as the option names its value.
std::string ScoreModeName();

// A team's name as the windows show it: computer teams marked as such, or
// as having left once the game has a winner (the scores panel only).
std::string TeamLabel(const Team *team, bool markLeftTeams);

// A team's nukes in the statistics window are hidden from its enemies while
// the game goes on, unless the scoring mode counts nukes.
bool IsNukeCountClassified(int teamId);

#endif
