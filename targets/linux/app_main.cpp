/*
 * Brings up the engine services one after another, opens the window from the screen preferences,
 * then loops forever: it reads input, updates and draws the window system, and flips. Start-up
 * order matters because each step uses globals made by earlier ones: preferences before the
 * window, and the window before the renderer and its fonts. Screen-mode changes go through the
 * preferences. A toggle request only sets a flag, and the next frame flips ScreenWindowed and
 * rebuilds the window. Quitting saves the preferences, shuts the window system down and exits.
 */
#include "app_main.h"

#include <GL/gl.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filesys/file_system.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "misc/app_version.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/user_paths.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "resource/resource.h"
#include "wyvarn/wyvarn.h"

namespace {

// Set by RequestFullscreenToggle and served by the next AppFrame, so the rebuild happens between
// input and update rather than inside whatever made the request.
bool s_fullscreenToggleRequested = false;

// A missing preference reads as -1, except anti-aliasing, which reads as off; windowed is true for
// any non-zero value, so a missing ScreenWindowed counts as windowed.
void ReadScreenPreferences(int *width, int *height, int *colourDepth, int *refresh,
                           int *zDepth, bool *windowed, bool *antiAlias)
{
    *width = g_preferences->GetInt("ScreenWidth", -1);
    *height = g_preferences->GetInt("ScreenHeight", -1);
    *colourDepth = g_preferences->GetInt("ScreenColourDepth", -1);
    *refresh = g_preferences->GetInt("ScreenRefresh", -1);
    *zDepth = g_preferences->GetInt("ScreenZDepth", -1);
    *windowed = g_preferences->GetInt("ScreenWindowed", -1) != 0;
    *antiAlias = g_preferences->GetInt("ScreenAntiAliasing", 0) != 0;
}

// Here a missing ScreenWindowed reads as 0, so the first toggle writes 1; the window is then
// rebuilt at once from the new value.
void ToggleFullscreen()
{
    int windowed = g_preferences->GetInt("ScreenWindowed", 0);
    g_preferences->SetInt("ScreenWindowed", windowed ? 0 : 1);
    AppReinitialiseWindow();
}

// Fonts are chosen again after every new window: the old context took its
// textures with it.
void InitFonts()
{
    g_renderer->SetDefaultFont("zerothre");
    g_renderer->SetFontSpacing("zerothre", 0.1f);
    g_renderer->SetFontSpacing("bitlow", 0.0f);
    g_renderer->SetFontSpacing("lucon", 0.12f);
}

} // namespace

void AppInitialiseWindow()
{
    int width, height, colourDepth, refresh, zDepth;
    bool windowed, antiAlias;
    ReadScreenPreferences(&width, &height, &colourDepth, &refresh, &zDepth, &windowed, &antiAlias);

    // A zero width or height means the desktop's mode is used: its size, refresh rate and colour
    // depth replace the request and are written back into the preferences.
    if (width == 0 || height == 0) {
        g_windowManager->GetDesktopMode(&width, &height, &refresh, &colourDepth);
        g_preferences->SetInt("ScreenWidth", width);
        g_preferences->SetInt("ScreenHeight", height);
        g_preferences->SetInt("ScreenRefresh", refresh);
        g_preferences->SetInt("ScreenColourDepth", colourDepth);
    }

    // If the requested mode fails, the fixed mode below is tried; if that also fails, the program
    // stops with a fatal error.
    if (!g_windowManager->CreateWin(width, height, windowed, colourDepth, refresh, zDepth,
                                    antiAlias, "KORVEX")) {
        LogWrite("Failed to open a %d x %d %s window, trying 800 x 600 windowed\n",
                 width, height, windowed ? "windowed" : "full screen");
        if (!g_windowManager->CreateWin(800, 600, true, 16, 60, 16, false, "KORVEX")) {
            FatalError("Failed to set screen mode");
        }
        // The fallback mode is stored and saved at once, so the next start asks for it directly.
        g_preferences->SetInt("ScreenWidth", 800);
        g_preferences->SetInt("ScreenHeight", 600);
        g_preferences->SetInt("ScreenWindowed", 1);
        g_preferences->SetInt("ScreenColourDepth", 16);
        g_preferences->SetInt("ScreenZDepth", 16);
        g_preferences->SetInt("ScreenRefresh", 60);
        g_preferences->Save();
    }

    // The window system is sized from the screen size the window manager holds, not from the
    // values read from the preferences.
    WyvInitialise(g_windowManager->m_screenW, g_windowManager->m_screenH);
}

void AppReinitialiseWindow()
{
    // The null checks let this run before the resource cache or the renderer exist.
    if (g_resource) g_resource->Flush();
    AppInitialiseWindow();
    if (g_renderer) InitFonts();
}

void AppStartup()
{
    // The user data directory is made first so the log can be opened in it before any other step
    // runs.
    std::string dataDir = UserDataDirectory();
    CreateDirectoryPath(dataDir);
    SetLogFile((dataDir + "/debug.txt").c_str());
    LogWrite("Korvex %s built %s\n", APP_VERSION, APP_BUILD_DATE);

    InitialiseHighResTime();

    // The data archives are loaded before the preference, language and style files that follow are
    // read.
    g_fileSystem = new FileSystem();
    g_fileSystem->LoadArchive("main.dat");
    g_fileSystem->LoadArchiveDir("localisation/", "*.dat");

    // The preference files load in a fixed order: general defaults, platform defaults, language,
    // and the user's own file last.
    g_preferences = new PreferenceStore();
    g_preferences->Load("data/prefs_default.txt");
    g_preferences->Load("data/prefs_default_linux.txt");
    g_preferences->Load("KorvexLang.ini");
    g_preferences->Load(UserPreferencesPath().c_str());

    g_languageTable = new LanguageTable();
    g_languageTable->SetCitiesPathFormat("data/earth/cities_%s.txt");
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage();

    g_resource = new Resource();
    g_styleTable = new StyleTable();
    g_styleTable->Load("default.txt");
    const char *style = g_preferences->GetString("InterfaceStyle", "default.txt");
    // The default style is always loaded; a chosen style with another name is loaded after it, and
    // an empty or missing name leaves only the default.
    if (style && style[0] && strcmp(style, "default.txt") != 0) g_styleTable->Load(style);

    // The window manager must exist before AppInitialiseWindow uses it, and the window must exist
    // before the renderer, whose fonts InitFonts then sets.
    g_windowManager = CreateWindowManager();
    AppInitialiseWindow();

    g_renderer = new Renderer();
    InitFonts();

    g_inputManager = CreateInputManager();
}

void AppFrame()
{
    g_inputManager->Advance();

    // A quit request is cleared and handed to ExitGameNow, which does not return.
    if (g_inputManager->m_quitRequested) {
        g_inputManager->m_quitRequested = false;
        ExitGameNow();
    }
    // The flag is cleared only after the window has been rebuilt, so the frame's update and
    // drawing already use the new window.
    if (s_fullscreenToggleRequested) {
        ToggleFullscreen();
        s_fullscreenToggleRequested = false;
    }
    WyvUpdate();

    // Every frame starts from a cleared 2D setup before the window system draws.
    g_renderer->SetupFor2D();
    g_renderer->ClearScreen(true, true);
    WyvRender();

    // The swap paces the loop; events for the next frame arrive inside it.
    g_windowManager->Flip();
}

void AppMain()
{
    AppStartup();
    // The loop has no exit of its own; the process ends through ExitGameNow, which calls exit.
    for (;;) AppFrame();
}

void RequestFullscreenToggle()
{
    s_fullscreenToggleRequested = true;
}

void ExitGameNow()
{
    // The save is skipped when the preferences were never created, so an early exit still shuts
    // down and ends with status 0.
    if (g_preferences) g_preferences->Save();
    WyvShutdown();
    exit(0);
}
