/*
 * Keeps the application's window restarter and calls it on restart; when none is set, restart does
 * nothing.
 */
#include "interface/options/korvex_screen_options_window.h"

namespace {

WindowRestarter s_restarter = nullptr;

} // namespace

void SetWindowRestarter(WindowRestarter restarter)
{
    s_restarter = restarter;
}

void KorvexScreenOptionsWindow::RestartWindowManager()
{
    if (s_restarter) s_restarter();
}
