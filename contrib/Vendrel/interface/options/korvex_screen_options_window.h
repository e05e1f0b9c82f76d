#ifndef _included_korvex_screen_options_window_h
#define _included_korvex_screen_options_window_h

// The game's screen options window: the engine's window whose Apply
// re-creates the display.

#include "interface/options/screen_options_window.h"

class KorvexScreenOptionsWindow : public ScreenOptionsWindow
{
public:
    // Re-creates the window from the saved screen preferences.
    void RestartWindowManager() override;
};

#endif
