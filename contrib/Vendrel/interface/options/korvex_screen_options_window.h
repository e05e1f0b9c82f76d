#ifndef _included_korvex_screen_options_window_h
#define _included_korvex_screen_options_window_h

// The game's screen options window: the engine's window whose Apply
// re-creates the display.

#include "interface/options/screen_options_window.h"

class KorvexScreenOptionsWindow : public ScreenOptionsWindow
{
public:
    // Re-creates the window from the saved screen preferences, through the
    // application's restarter.
    void RestartWindowManager() override;
};

// The application's re-creation of its window (the window library sits
// below the application, so the application hands it in). Null: Apply only
// saves the preferences.
typedef void (*WindowRestarter)();
void SetWindowRestarter(WindowRestarter restarter);

#endif
