/*
 * Shows the installed mods as a scrolling list of row buttons beside a details panel for the
 * selected mod, and carries out activate, deactivate, reorder and apply on the mod system. The
 * window holds the selection only as a name and a version. Every button finds its window through
 * its parent and looks the mod up again each time, so a mod that leaves the mod system's list
 * simply reads as no selection. Row buttons add the scroll bar's value to their fixed row number
 * to get an index into the mod system's list. Changes touching critical mods are refused while a
 * game runs or the client is connected.
 */
#include "interface/mods_window.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "app/app.h"
#include "app/mod_system.h"
#include "interface/components/inverted_box.h"
#include "interface/components/message_dialog.h"
#include "interface/components/text_wrapping.h"
#include "interface/help_address.h"
#include "interface/options_window.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "resource/bitmap.h"
#include "resource/image.h"
#include "wyvarn/wyvarn.h"

namespace {

const char *Phrase(const char *id)
{
    // Without a language table the phrase id itself is shown.
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

ModWindow *WindowOf(WyvButton *button)
{
    // Null when the button sits in any other window; every caller checks for that.
    return dynamic_cast<ModWindow *>(button->m_parent);
}

InstalledMod *SelectedOf(WyvButton *button)
{
    ModWindow *window = WindowOf(button);
    return window ? window->SelectedMod() : nullptr;
}

bool IsUnknown(const char *text)
{
    // A missing text and the literal word "unknown", in any case, both count as no value.
    return !text || strcasecmp(text, "unknown") == 0;
}

// Critical mods decide the data every player of a game shares. A client
// connected to a server, in a game or still in the lobby, has already
// announced its set, so it stays as it is until the client leaves.
bool CriticalChangesLocked()
{
    // With no application object nothing is locked.
    if (!g_app) return false;
    if (g_app->m_gameRunning) return true;
    return g_app->m_clientToServer && g_app->m_clientToServer->IsConnected();
}

void RefuseArrangement()
{
    // The dialog is registered and left to the window system; nothing waits for it.
    WyvRegisterWindow(new MessageDialog("ERROR", "dialog_mod_no_arrangement_change", true, "dialog_mod_error", true));
}

// The whole file, or false when it is missing, unreadable or too big.
bool ReadSmallFile(const char *path, std::vector<unsigned char> *data)
{
    // Reads in 64 KiB chunks and checks the size after each one, so at most one chunk past
    // MOD_SCREENSHOT_MAX_BYTES is read before giving up; a file of exactly that size passes. A
    // short read ends the loop, and ferror then tells a read error from end of file. On failure
    // data keeps what was read, and the caller drops it.
    FILE *file = fopen(path, "rb");
    if (!file) return false;
    unsigned char chunk[65536];
    bool ok = true;
    for (;;) {
        const size_t got = fread(chunk, 1, sizeof(chunk), file);
        data->insert(data->end(), chunk, chunk + got);
        if (data->size() > MOD_SCREENSHOT_MAX_BYTES) {
            ok = false;
            break;
        }
        if (got < sizeof(chunk)) break;
    }
    if (ferror(file)) ok = false;
    fclose(file);
    return ok;
}

}  // namespace

ModWindow::ModWindow()
    : InterfaceWindow(MODS_WINDOW_NAME, "dialog_mod", true), m_screenshot(nullptr), m_scrollBar(this)
{
    // Empty names mean no selection, so SelectedMod returns null until a row is clicked.
    m_selectedName[0] = '\0';
    m_selectedVersion[0] = '\0';
    SetSize(560, 400);
}

ModWindow::~ModWindow()
{
    // The screenshot is owned by the window; SelectMod deletes it the same way before replacing
    // it.
    delete m_screenshot;
}

InstalledMod *ModWindow::SelectedMod()
{
    // The mod is found by name and version on every call rather than held, so the result follows
    // changes to the mod system's list.
    if (!g_modSystem || !m_selectedName[0] || !m_selectedVersion[0]) return nullptr;
    return g_modSystem->GetMod(m_selectedName, m_selectedVersion);
}

void ModWindow::Create()
{
    InterfaceWindow::Create();
    const int w = m_w, h = m_h;

    InvertedBox *box = new InvertedBox();
    box->SetProperties("box", 10, 30, 320, h - 70, " ", " ", false, false);
    RegisterButton(box);

    // As many 22-pixel rows as fit: with the 400-pixel height that is (400 - 100) / 22 = 13 rows,
    // from y 42 down to 326, inside the box that runs from 30 to 360.
    const int rows = (h - 100) / 22;
    for (int row = 0; row < rows; ++row) {
        char name[32];
        snprintf(name, sizeof(name), "mod %d", row);
        InstalledModButton *button = new InstalledModButton();
        // Each row keeps only its number; RowMod adds the scroll position to find the mod it
        // shows.
        button->SetProperties(name, 20, 42 + 22 * row, 280, 20, name, " ", false, false);
        button->m_row = row;
        RegisterButton(button);
    }

    FindMoreModsButton *more = new FindMoreModsButton();
    // Placed on the box's last 20 pixels, 340 to 360 in the 400-pixel window, just below the last
    // row.
    more->SetProperties("MoreMods", 20, 30 + (h - 70) - 20, 280, 20, " ", " ", false, false);
    RegisterButton(more);

    ActivateDeactivateButton *activate = new ActivateDeactivateButton();
    activate->SetProperties("activate", 10, h - 30, 100, 20, "dialog_mod_activate", " ", true, false);
    RegisterButton(activate);

    MoveModButton *up = new MoveModButton();
    up->SetProperties("Move Up", 120, h - 30, 100, 20, "dialog_mod_move_up", " ", true, false);
    // The offset is passed unchanged to MoveMod along with the selected mod.
    up->m_offset = -1;
    RegisterButton(up);
    MoveModButton *down = new MoveModButton();
    down->SetProperties("Move Down", 230, h - 30, 100, 20, "dialog_mod_move_down", " ", true, false);
    down->m_offset = 1;
    RegisterButton(down);

    ApplyModsButton *apply = new ApplyModsButton();
    apply->SetProperties("Apply", w - 220, h - 30, 100, 20, "dialog_apply", " ", true, false);
    RegisterButton(apply);
    CloseButton *close = new CloseButton();
    close->SetProperties("Close", w - 110, h - 30, 100, 20, "dialog_close", " ", true, false);
    RegisterButton(close);

    VisitModWebsiteButton *visit = new VisitModWebsiteButton();
    // A captionless button over the website value, on the row where Render draws the website label
    // at y + 190.
    visit->SetProperties("visiturl", w - 110, 185, 100, 15, " ", " ", false, false);
    RegisterButton(visit);

    // The scroll range is the count of installed mods at creation, with one page of rows and a
    // step of one.
    const int installed = g_modSystem ? g_modSystem->m_mods.Size() : 0;
    m_scrollBar.Create("scroll", 303, 42, 18, h - 110, installed, rows, 1);
}

void ModWindow::SelectMod(const char *name, const char *version)
{
    // The old selection is cleared first, so a null name or version leaves nothing selected.
    m_selectedName[0] = '\0';
    m_selectedVersion[0] = '\0';
    if (name && version) {
        // Names longer than 255 characters are cut to fit the buffers.
        snprintf(m_selectedName, sizeof(m_selectedName), "%s", name);
        snprintf(m_selectedVersion, sizeof(m_selectedVersion), "%s", version);
    }
    // The previous picture goes whatever follows, so a failed load shows the not-found message
    // rather than the old screenshot.
    delete m_screenshot;
    m_screenshot = nullptr;

    InstalledMod *mod = SelectedMod();
    if (!mod) return;
    char path[1100];
    // screenshot.bmp is appended directly to the mod's path; Render shows this same path when no
    // picture was loaded.
    snprintf(path, sizeof(path), "%sscreenshot.bmp", mod->m_path);
    std::vector<unsigned char> data;
    if (!ReadSmallFile(path, &data)) return;
    // A mod's picture is outside input: the reader stays inside the block.
    Bitmap bitmap;
    const BmpResult result = bitmap.LoadBmpFromMemory(data.data(), data.size());
    // A bitmap that decodes but has no width or height is refused as well, before any texture is
    // made.
    if (result != BmpOk || bitmap.m_width <= 0 || bitmap.m_height <= 0) {
        LogWrite("Mod screenshot %s cannot be read : %s\n", path, BmpResultText(result));
        return;
    }
    m_screenshot = new Image(&bitmap);
    m_screenshot->MakeTexture(true, false);
}

void ModWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    // The window frame is still drawn without a renderer; only the mod panel is skipped.
    if (!g_renderer) return;
    const int x = m_x, y = m_y, w = m_w, h = m_h;
    const Colour white(255, 255, 255, 255);
    const Colour pale(200, 200, 255, 200);
    InstalledMod *mod = SelectedMod();

    // The frame is 210 by 118 pixels, 220 from the right edge; x + w - 115 below is its centre and
    // x + w - 10 its right edge.
    const float frameX = (float)(x + w - 220), frameY = (float)(y + 30);
    if (m_screenshot) {
        g_renderer->Blit(m_screenshot, frameX, frameY, 210.0f, 118.0f, white);
    } else if (mod) {
        g_renderer->TextCentreSimple((float)(x + w - 115), (float)(y + 60), white, 14.0f,
                                     Phrase("dialog_mod_screenshot_not_found"));
        char path[1100];
        snprintf(path, sizeof(path), "%sscreenshot.bmp", mod->m_path);
        g_renderer->TextCentreSimple((float)(x + w - 115), (float)(y + 80), white, 10.0f, path);
    } else {
        g_renderer->TextCentreSimple((float)(x + w - 115), (float)(y + 60), white, 14.0f,
                                     Phrase("dialog_mod_no_mod_selected"));
    }
    g_renderer->Rect(frameX, frameY, 210.0f, 118.0f, pale, 1.0f);

    // Each detail row has a pale label at the frame's left and a white value right-aligned to the
    // frame's right edge.
    if (!mod) return;
    const float right = (float)(x + w - 10);
    g_renderer->TextSimple(frameX, (float)(y + 160), pale, 11.0f, Phrase("dialog_mod_install_dir"));
    g_renderer->TextRightSimple(right, (float)(y + 160), white, 11.0f, mod->m_name);
    g_renderer->TextSimple(frameX, (float)(y + 175), pale, 11.0f, Phrase("dialog_mod_author"));
    g_renderer->TextRightSimple(right, (float)(y + 175), white, 11.0f,
                                IsUnknown(mod->m_author) ? Phrase("unknown") : mod->m_author);
    g_renderer->TextSimple(frameX, (float)(y + 190), pale, 11.0f, Phrase("dialog_mod_website"));
    // The comment is wrapped to 200 pixels and drawn line by line, 12 pixels apart, from y + 217.
    if (!IsUnknown(mod->m_comment)) {
        WrappedText wrapped(mod->m_comment, true, 200.0f, 10.0f);
        for (int i = 0; i < wrapped.m_lines.Size(); ++i) {
            g_renderer->TextSimple(frameX, (float)(y + 217 + 12 * i), pale, 10.0f, wrapped.m_lines.GetData(i));
        }
    }
    // Critical mods get a red notice near the bottom, matching their red names in the list.
    if (mod->m_critical) {
        g_renderer->TextCentreSimple((float)(x + w - 115), (float)(y + h - 50), Colour(255, 0, 0, 255), 12.0f,
                                     Phrase("dialog_mod_required_all_players"));
    }
}

// --- rows ----------------------------------------------------------------------------

namespace {

InstalledMod *RowMod(InstalledModButton *button)
{
    ModWindow *window = WindowOf(button);
    if (!window || !g_modSystem) return nullptr;
    // Example: with the scroll bar at 5, row 2 shows mod 7. Indexes past the list's end give null,
    // which leaves that row blank.
    const int index = button->m_row + window->m_scrollBar.m_currentValue;
    return g_modSystem->m_mods.ValidIndex(index) ? g_modSystem->m_mods.GetData(index) : nullptr;
}

}  // namespace

void InstalledModButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    (void)clicked;
    InstalledMod *mod = RowMod(this);
    // Rows with no mod draw nothing at all.
    if (!mod || !g_renderer) return;
    ModWindow *window = WindowOf(this);
    const float x = (float)realX, y = (float)realY, w = (float)m_w, h = (float)m_h;
    const Colour white(255, 255, 255, 255);
    g_renderer->RectFillGradient(x, y, w, h, Colour(255, 255, 255, 10), Colour(255, 255, 255, 50), true);
    if (mod->m_active) {
        g_renderer->RectFill(x, y, w, h, Colour(0, 255, 0, 50));
        g_renderer->TextRightSimple(x + w - 10, y + 3, white, 14.0f, Phrase("dialog_mod_active"));
    }
    const bool selected = window && strcmp(window->m_selectedName, mod->m_name) == 0 &&
                          strcmp(window->m_selectedVersion, mod->m_version) == 0;
    // Highlight and selection each add a fill and an outline, so a row that is both is drawn twice
    // over and looks brighter.
    const int marks = (highlighted ? 1 : 0) + (selected ? 1 : 0);
    for (int i = 0; i < marks; ++i) {
        g_renderer->RectFill(x, y, w, h, Colour(255, 255, 255, 50));
        g_renderer->Rect(x, y, w, h, Colour(255, 255, 255, 200), 1.0f);
    }
    // Critical mods are named in red.
    const Colour text = mod->m_critical ? Colour(255, 0, 0, 255) : Colour(255, 255, 255, 200);
    g_renderer->TextSimple(x + 10, y + 3, text, 12.0f, mod->m_name);
    g_renderer->TextSimple(x + 180, y + 4, text, 12.0f, mod->m_version);
}

void InstalledModButton::MouseUp()
{
    ModWindow *window = WindowOf(this);
    if (!window) return;
    InstalledMod *mod = RowMod(this);
    // Clicking a blank row clears the selection.
    if (mod) window->SelectMod(mod->m_name, mod->m_version);
    else window->SelectMod(nullptr, nullptr);
}

// --- links ---------------------------------------------------------------------------

void VisitModWebsiteButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    (void)clicked;
    if (!g_renderer) return;
    InstalledMod *mod = SelectedOf(this);
    const Colour white(255, 255, 255, 255);
    // The "Website" label is the window's, drawn only for a selected mod:
    // without one a value here would stand alone.
    if (!mod) {
        // The blank tooltip replaces any address left over from an earlier selection.
        SetTooltip(" ", false);
        return;
    }
    if (!IsUnknown(mod->m_website)) {
        if (highlighted) {
            // While the mouse is over it, the text is underlined from just left of its start to
            // the button's right edge.
            g_renderer->Line((float)(realX + m_w / 2 - 9), (float)(realY + m_h), (float)(realX + m_w),
                             (float)(realY + m_h), white, 1.0f);
        }
        g_renderer->TextSimple((float)(realX + m_w / 2 - 6), (float)(realY + 5), white, 11.0f,
                               Phrase("dialog_mod_click_here"));
        // The full address appears only as the tooltip; the button text just says to click.
        SetTooltip(mod->m_website, false);
    } else {
        g_renderer->TextSimple((float)(realX + m_w / 2 - 1), (float)(realY + 5), white, 11.0f, Phrase("unknown"));
        SetTooltip(" ", false);
    }
}

void VisitModWebsiteButton::MouseUp()
{
    InstalledMod *mod = SelectedOf(this);
    // There is nothing to open without a selection or with an unknown address.
    if (!mod || IsUnknown(mod->m_website)) return;
    // Only an http or https address leaves the game; a mod's file could
    // name anything.
    if (OpenCheckedWebAddress(mod->m_website)) LeaveFullScreenForBrowser();
}

void FindMoreModsButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    (void)clicked;
    if (!g_renderer) return;
    if (highlighted) {
        g_renderer->Rect((float)realX, (float)realY, (float)m_w, (float)m_h, Colour(255, 255, 255, 255), 1.0f);
    }
    g_renderer->TextCentreSimple((float)(realX + m_w / 2), (float)(realY + 5), Colour(200, 200, 255, 200), 12.0f,
                                 Phrase("dialog_mod_click_download_mods"));
}

void FindMoreModsButton::MouseUp()
{
    // Full screen is left only when the help address was actually opened.
    if (OpenHelpAddress(Phrase("website_mods"))) LeaveFullScreenForBrowser();
}

// --- arranging -----------------------------------------------------------------------

void ActivateDeactivateButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    InstalledMod *mod = SelectedOf(this);
    // With no selection the button offers clearing every mod; otherwise the caption follows the
    // selected mod's active state.
    const char *caption = !mod ? "dialog_mod_clear_all" : mod->m_active ? "dialog_mod_deactivate" : "dialog_mod_activate";
    // The caption is set only when it differs, not on every frame.
    if (!m_caption || strcmp(m_caption, caption) != 0) SetCaption(caption, true);
    InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void ActivateDeactivateButton::MouseUp()
{
    ModWindow *window = WindowOf(this);
    if (!window || !g_modSystem) return;
    InstalledMod *mod = window->SelectedMod();
    // Clearing everything counts as a critical change when any critical mod is running.
    const bool critical = mod ? mod->m_critical : g_modSystem->IsCriticalModRunning();
    if (critical && CriticalChangesLocked()) {
        RefuseArrangement();
        return;
    }
    if (!mod) g_modSystem->DeActivateAllMods();
    else if (mod->m_active) g_modSystem->DeActivateMod(mod->m_name);
    else g_modSystem->ActivateMod(mod->m_name, mod->m_version);
    // The list goes back to its first row after any change.
    window->m_scrollBar.SetCurrentValue(0);
}

void MoveModButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // Drawn only while a mod is selected; MouseUp also returns without one.
    if (SelectedOf(this)) InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void MoveModButton::MouseUp()
{
    ModWindow *window = WindowOf(this);
    InstalledMod *mod = window ? window->SelectedMod() : nullptr;
    if (!mod || !g_modSystem) return;
    // Only moving a critical mod is locked; other mods can still be reordered during a game.
    if (mod->m_critical && CriticalChangesLocked()) {
        RefuseArrangement();
        return;
    }
    g_modSystem->MoveMod(mod->m_name, mod->m_version, m_offset);
}

void ApplyModsButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // Shown only while the mod system has uncommitted changes, the same condition MouseUp checks.
    if (g_modSystem && g_modSystem->CommitRequired()) InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void ApplyModsButton::MouseUp()
{
    if (!g_modSystem || !g_modSystem->CommitRequired()) return;
    g_modSystem->Commit();
    if (g_app) g_app->RestartAmbience();
}
