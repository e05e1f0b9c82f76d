/*
 * Holds the installed AppSeam, falling back to a static do-nothing default, and answers option and
 * winner queries through its game, -1 without one.
 */
#include "world_seams/app_seam.h"

#include "app/game.h"

static AppSeam s_defaultAppSeam;
static AppSeam *s_appSeam = &s_defaultAppSeam;

AppSeam &GetAppSeam()
{
    return *s_appSeam;
}

void SetAppSeam(AppSeam *seam)
{
    s_appSeam = seam ? seam : &s_defaultAppSeam;
}

int CurrentOptionValue(const char *optionName)
{
    Game *game = s_appSeam->GetGame();
    return game ? game->GetOptionValue(optionName) : -1;
}

int CurrentWinner()
{
    Game *game = s_appSeam->GetGame();
    return game ? game->m_winner : -1;
}
