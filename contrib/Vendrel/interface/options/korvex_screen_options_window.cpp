#include "interface/options/korvex_screen_options_window.h"

#include "app_main.h"

void KorvexScreenOptionsWindow::RestartWindowManager()
{
    // The shell's stand-in re-creates the display until the application
    // object exists.
    AppReinitialiseWindow();
}
