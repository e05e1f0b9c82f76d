#ifndef _included_app_main_h
#define _included_app_main_h

// A stand-in for the application until it exists: it starts the engine
// services that are built (log, timer, data archives, preferences, phrases,
// resources, styles, window, renderer, input), draws the windows every frame
// and quits on request. The
// application proper replaces this file pair; the start-up order below is
// the prefix of its own.

// Start-up, then frames until the program ends; never returns.
void AppMain();

void AppStartup();
void AppFrame();

// Opens the window in the screen mode of the preferences, falling back to
// 800 x 600 windowed (stored in the preferences) when that mode fails.
void AppInitialiseWindow();

// Destroys and re-creates the display from the saved screen preferences:
// the resource cache is flushed (its textures die with the old context) and
// the fonts are set again.
void AppReinitialiseWindow();

// Stand-ins of the interface and menus that the shell calls.
// Flips the preference ScreenWindowed and re-creates the window in the next
// frame.
void RequestFullscreenToggle();
// Saves the preferences and ends the process with status 0.
[[noreturn]] void ExitGameNow();

#endif
