/*
 * Builds the display options window and its special menus, and applies the chosen mode. The window
 * reads six screen preferences into its ints, and its menus are bound to those ints by
 * RegisterInt. The resolution menu refills the refresh-rate menu on each selection, and the
 * refresh and colour-depth menus open only while Windowed is set to no. SetScreenButton writes the
 * ints back to the preferences, and if the size changed it re-initialises the window library and
 * moves every window. It then calls the overridable restart, saves, and rebuilds the window.
 */
#include "interface/options/screen_options_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interface/components/inverted_box.h"
#include "interface/components/style_drawing.h"
#include "jorrel/window_manager.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "wyvarn/wyvarn.h"

namespace {

// Menus start 200 pixels in, leaving room on the left for the labels Render draws.
const int MENU_X = 200;
const int MENU_HEIGHT = 20;

// A translated phrase with its flags filled in. The translation is copied
// first: the table's own text must not be written to.
void PhraseWithNumbers(char *buffer, size_t size, const char *phraseId, char flag1, int number1,
                       char flag2 = 0, int number2 = 0)
{
    snprintf(buffer, size, "%s", TranslateText(phraseId, true));
    if (!g_languageTable) return;
    // The replacement works on the caller's buffer, bounded by size, so an over-long result is cut
    // there.
    g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, flag1, number1, buffer, size);
    if (flag2) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, flag2, number2, buffer, size);
}

template <class Menu>
Menu *NewMenu(const char *name, int y, int windowW, const char *captionPhrase)
{
    Menu *menu = new Menu();
    // The width windowW - 220 leaves the 200 pixels of label column plus a 20 pixel right margin.
    menu->SetProperties(name, MENU_X, y, windowW - 220, MENU_HEIGHT, captionPhrase, " ", true, false);
    return menu;
}

}  // namespace

// --- ScreenOptionsWindow --------------------------------------------------------

ScreenOptionsWindow::ScreenOptionsWindow()
    : InterfaceWindow("ScreenOptions", "dialog_screenoptions", true),
      m_resolutionIndex(-1),
      m_windowed(0),
      m_colourDepth(16),
      m_refreshRate(60),
      m_zDepth(24),
      m_antiAlias(0)
{
    // The ints are filled before Create binds menus to them, so the menus open on the saved
    // values.
    ReadPreferences();
    SetSize(390, 330);
}

void ScreenOptionsWindow::RestartWindowManager() {}

void ScreenOptionsWindow::ReadPreferences()
{
    const int width = g_preferences ? g_preferences->GetInt("ScreenWidth", -1) : -1;
    const int height = g_preferences ? g_preferences->GetInt("ScreenHeight", -1) : -1;
    // The index is -1 when the saved size is missing or when there is no window manager.
    m_resolutionIndex = g_windowManager ? g_windowManager->GetResolutionIndex(width, height) : -1;
    // Without preferences the constructor's defaults stay.
    if (!g_preferences) return;
    m_windowed = g_preferences->GetInt("ScreenWindowed", 0);
    m_colourDepth = g_preferences->GetInt("ScreenColourDepth", 16);
    m_refreshRate = g_preferences->GetInt("ScreenRefresh", 60);
    m_zDepth = g_preferences->GetInt("ScreenZDepth", 24);
    m_antiAlias = g_preferences->GetInt("ScreenAntiAliasing", 0);
}

void ScreenOptionsWindow::Create()
{
    InterfaceWindow::Create();

    InvertedBox *box = new InvertedBox();
    // The sunken box frames the menu area and leaves 140 pixels below it for the buttons.
    box->SetProperties("invert", 10, 50, m_w - 20, m_h - 140, " ", " ", false, false);
    RegisterButton(box);

    ScreenResDropDownMenu *resolution =
        NewMenu<ScreenResDropDownMenu>("Resolution", 60, m_w, "dialog_resolution");
    const int resolutions = g_windowManager ? g_windowManager->m_resolutions.Size() : 0;
    // Each option's value is its index in the window manager's list, which is what
    // m_resolutionIndex holds.
    for (int i = 0; i < resolutions; ++i) {
        const Resolution *mode = g_windowManager->m_resolutions.GetData(i);
        char caption[256];
        PhraseWithNumbers(caption, sizeof(caption), "dialog_resolution_W_H", 'W', mode->m_width,
                          'H', mode->m_height);
        // The caption is already translated text, unlike the phrase ids added elsewhere with true.
        resolution->AddOption(caption, i, false);
    }

    DropDownMenu *windowed = NewMenu<DropDownMenu>("Windowed", 90, m_w, "dialog_windowed");
    windowed->AddOption("dialog_yes", 1, true);
    windowed->AddOption("dialog_no", 0, true);
    windowed->RegisterInt(&m_windowed);

    FullscreenRequiredMenu *refresh =
        NewMenu<FullscreenRequiredMenu>("Refresh Rate", 120, m_w, "dialog_refreshrate");
    // The menu has no options yet; the resolution menu fills it when it is selected.
    refresh->RegisterInt(&m_refreshRate);

    // The resolution menu fills the refresh-rate menu when it is bound, so
    // both must be in the window by then.
    RegisterButton(refresh);
    RegisterButton(windowed);
    RegisterButton(resolution);
    resolution->RegisterInt(&m_resolutionIndex);

    FullscreenRequiredMenu *colourDepth =
        NewMenu<FullscreenRequiredMenu>("Colour Depth", 150, m_w, "dialog_colourdepth");
    colourDepth->AddOption("dialog_colourdepth_16", 16, true);
    colourDepth->AddOption("dialog_colourdepth_24", 24, true);
    colourDepth->AddOption("dialog_colourdepth_32", 32, true);
    colourDepth->RegisterInt(&m_colourDepth);
    RegisterButton(colourDepth);

    DropDownMenu *zDepth = NewMenu<DropDownMenu>("Z Buffer Depth", 180, m_w, "dialog_zbufferdepth");
    zDepth->AddOption("dialog_colourdepth_16", 16, true);
    zDepth->AddOption("dialog_colourdepth_24", 24, true);
    zDepth->RegisterInt(&m_zDepth);
    RegisterButton(zDepth);

    // Named by its translated label and without a caption, so that it shows
    // the label while nothing is selected.
    DropDownMenu *antiAlias = new DropDownMenu();
    antiAlias->SetProperties(TranslateText("dialog_antialias", true), MENU_X, 210, m_w - 220,
                             MENU_HEIGHT);
    antiAlias->AddOption("dialog_yes", 1, true);
    antiAlias->AddOption("dialog_no", 0, true);
    antiAlias->RegisterInt(&m_antiAlias);
    RegisterButton(antiAlias);

    // Two buttons share the width with 10 pixel margins and gap: for m_w 390 each is 180 wide and
    // Apply starts at x 200.
    const int buttonW = m_w / 2 - 15;
    CloseButton *close = new CloseButton();
    close->SetProperties("Close", 10, m_h - 30, buttonW, 20, "dialog_close", " ", true, false);
    RegisterButton(close);

    SetScreenButton *apply = new SetScreenButton();
    apply->SetProperties("Apply", 10 + buttonW + 10, m_h - 30, buttonW, 20, "dialog_apply", " ",
                         true, false);
    RegisterButton(apply);
}

void ScreenOptionsWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);

    static const char *const LABELS[] = {
        "dialog_resolution", "dialog_windowed", "dialog_refreshrate",
        "dialog_colourdepth", "dialog_zbufferdepth", "dialog_antialias",
    };
    const Colour white(255, 255, 255, 255);
    for (int i = 0; i < (int)(sizeof(LABELS) / sizeof(LABELS[0])); ++i) {
        // Rows are 30 pixels apart from y 65, five below the menus, which start at 60 with the
        // same spacing.
        g_renderer->TextSimple((float)(m_x + 20), (float)(m_y + 65 + 30 * i), white, 13.0f,
                               TranslateText(LABELS[i], true));
    }
}

// --- ScreenResDropDownMenu ------------------------------------------------------

void ScreenResDropDownMenu::SelectOption(int value)
{
    // Selecting -1 or a value with no mode still empties the refresh menu, since GetResolution
    // then gives null.
    DropDownMenu::SelectOption(value);
    if (!m_parent) return;

    // The menu is found by the name Create gave it; if it is not there yet, nothing is refilled.
    DropDownMenu *refresh = dynamic_cast<DropDownMenu *>(m_parent->GetButton("Refresh Rate"));
    if (!refresh) return;
    refresh->Empty();

    Resolution *mode = g_windowManager ? g_windowManager->GetResolution(value) : nullptr;
    if (mode) {
        for (int i = 0; i < mode->m_refreshRates.Size(); ++i) {
            const int rate = mode->m_refreshRates.GetData(i);
            char caption[256];
            PhraseWithNumbers(caption, sizeof(caption), "dialog_refreshrate_X", 'R', rate);
            refresh->AddOption(caption, rate, false);
        }
    }

    ScreenOptionsWindow *window = dynamic_cast<ScreenOptionsWindow *>(m_parent);
    // The window's stored rate is reselected so the chosen refresh survives a change of
    // resolution.
    if (window) refresh->SelectOption(window->m_refreshRate);
}

// --- FullscreenRequiredMenu -----------------------------------------------------

bool FullscreenRequiredMenu::IsFullscreenChosen()
{
    if (!m_parent) return false;
    DropDownMenu *windowed = dynamic_cast<DropDownMenu *>(m_parent->GetButton("Windowed"));
    // The Windowed menu's value 0 is its "no" option; with no such menu the choice counts as
    // windowed.
    return windowed && windowed->GetSelectionValue() == 0;
}

void FullscreenRequiredMenu::Render(int realX, int realY, bool highlighted, bool clicked)
{
    if (IsFullscreenChosen()) {
        DropDownMenu::Render(realX, realY, highlighted, clicked);
        return;
    }
    // In windowed mode the menu is replaced by a text, and MouseUp below ignores clicks.
    g_renderer->TextSimple((float)(realX + 10), (float)(realY + 9), Colour(255, 255, 255, 255),
                           13.0f, TranslateText("dialog_windowedmode", true));
}

void FullscreenRequiredMenu::MouseUp()
{
    if (IsFullscreenChosen()) DropDownMenu::MouseUp();
}

// --- SetScreenButton and screen changes -----------------------------------------

void ReanchorWindow(int *x, int *y, int w, int h, int oldW, int oldH, int newW, int newH)
{
    // The centred position on the old screen: for oldW 800 and w 200 it is 400 - 100 = 300.
    const int centredX = (int)((float)oldW * 0.5f - (float)(w / 2));
    const int centredY = (int)((float)oldH * 0.5f - (float)(h / 2));
    // A window within 29 pixels of centre on both axes is centred again on the new screen.
    if (abs(*x - centredX) < 30 && abs(*y - centredY) < 30) {
        *x = (int)((float)newW * 0.5f - (float)w * 0.5f);
        *y = (int)((float)newH * 0.5f - (float)h * 0.5f);
        return;
    }

    enum { LEFT, RIGHT, TOP, BOTTOM, EDGES };
    // Distances to the left, right, top and bottom edges. A 100 x 100 window at (50, 400) on 800 x
    // 600 gives 50, 650, 400, 100.
    int distance[EDGES] = {*x, oldW - w - *x, *y, oldH - h - *y};
    int order[EDGES] = {LEFT, RIGHT, TOP, BOTTOM};
    // Insertion sort: stable, so on a tie the earlier edge comes first.
    for (int i = 1; i < EDGES; ++i) {
        // Sorting gives the order left, bottom, top, right for that example.
        for (int j = i; j > 0 && distance[order[j]] < distance[order[j - 1]]; --j) {
            const int swap = order[j];
            order[j] = order[j - 1];
            order[j - 1] = swap;
        }
    }

    // The second-nearest edge is applied last, so it decides when both lie
    // on the same axis.
    for (int i = 0; i < 2; ++i) {
        switch (order[i]) {
        // Only the two nearest edges are kept: in the example x stays 50 and, on 1024 x 768, y
        // becomes 768 - 100 - 100 = 568.
        case LEFT:   *x = distance[LEFT]; break;
        case RIGHT:  *x = newW - w - distance[RIGHT]; break;
        case TOP:    *y = distance[TOP]; break;
        case BOTTOM: *y = newH - h - distance[BOTTOM]; break;
        }
    }
}

void SetScreenButton::MouseUp()
{
    ScreenOptionsWindow *window = dynamic_cast<ScreenOptionsWindow *>(m_parent);
    if (!window || !g_preferences) return;

    // The old size is read before the new mode overwrites it, because the re-anchoring needs both.
    const int oldW = g_preferences->GetInt("ScreenWidth", -1);
    const int oldH = g_preferences->GetInt("ScreenHeight", -1);

    Resolution *mode = g_windowManager ? g_windowManager->GetResolution(window->m_resolutionIndex) : nullptr;
    // With no valid resolution selected the saved size stays and no window moves.
    if (mode) {
        g_preferences->SetInt("ScreenWidth", mode->m_width);
        g_preferences->SetInt("ScreenHeight", mode->m_height);
    }
    g_preferences->SetInt("ScreenRefresh", window->m_refreshRate);
    g_preferences->SetInt("ScreenWindowed", window->m_windowed);
    g_preferences->SetInt("ScreenColourDepth", window->m_colourDepth);
    g_preferences->SetInt("ScreenZDepth", window->m_zDepth);
    g_preferences->SetInt("ScreenAntiAliasing", window->m_antiAlias);

    // The window library is re-initialised and windows moved only when the size really changed.
    if (mode && (mode->m_width != oldW || mode->m_height != oldH)) {
        const int newW = mode->m_width;
        const int newH = mode->m_height;
        WyvInitialise(newW, newH);
        LList<WyvWindow *> *windows = WyvGetWindows();
        for (int i = 0; i < windows->Size(); ++i) {
            WyvWindow *other = windows->GetData(i);
            // Every registered window, this one included, is moved by its own size.
            ReanchorWindow(&other->m_x, &other->m_y, other->m_w, other->m_h, oldW, oldH, newW, newH);
        }
    }

    // The restart comes after all preferences are written, since it re-creates the display from
    // them.
    window->RestartWindowManager();
    g_preferences->Save();

    // Rebuilding deletes this button: nothing of it may be used from here.
    window->ReadPreferences();
    // The window's buttons are dropped and built again with the reread values.
    window->Remove();
    window->Create();
}

void SetWindowedPreference(bool windowed, bool save, bool *switchedToWindowed)
{
    if (!g_preferences) return;
    // The former value is kept so that a call without save can put it back.
    const int former = g_preferences->GetInt("ScreenWindowed", 0);
    g_preferences->SetInt("ScreenWindowed", windowed ? 1 : 0);
    // The flag is only ever set, never cleared, so the caller must start it as false.
    if (windowed && switchedToWindowed && g_windowManager && !g_windowManager->Windowed()) {
        *switchedToWindowed = true;
    }
    if (save) g_preferences->Save();
    else      g_preferences->SetInt("ScreenWindowed", former != 0 ? 1 : 0);
}
