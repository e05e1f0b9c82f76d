/*
 * Turns one metaserver record into the texts, colours and flags of a browser row, and draws that
 * row. BuildServerRow fills a ServerRowTexts with the location, team and spectator counts, a name
 * marked by the first matching state, the game mode, mods, time and a tooltip.
 * GameServerButton::Render maps its row to a list index through the browser's scroll value and
 * builds the texts into one shared static buffer. It then draws them with a six-cell slot bar from
 * SlotBarCell, and opens a ServerDetailsWindow on a right click. GameServerButton::MouseUp selects
 * the row, and treats a quick second click on the selected row as Join.
 */
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "misc/language_table.h"
#include "app/game.h"
#include "app/game_history.h"
#include "app/game_option.h"
#include "interface/join_server.h"
#include "interface/server_browser.h"
#include "interface/server_details.h"
#include "interface/components/interface_clock.h"
#include "jorrel/input_manager.h"
#include "misc/profiler.h"
#include "misc/string_utils.h"
#include "render/renderer.h"
#include "resource/resource.h"
#include "wyvarn/wyvarn.h"
#include "zorbin/directory.h"

namespace {

// The translated name of value index of a game option, or null when the
// index is beyond its value names.
const char *OptionValueName(const char *option, int index)
{
    // A negative index or a missing game gives null, so callers can leave the name out instead of
    // showing a placeholder.
    if (!g_app || !g_app->m_game || index < 0) return nullptr;
    GameOption *gameOption = g_app->m_game->GetOption(option);
    if (!gameOption || index >= gameOption->m_subOptions.Size()) return nullptr;
    return Game::TranslateOption(gameOption->m_subOptions.GetData(index));
}

// Appends text to out (size bytes), cut at its end.
void Append(char *out, size_t size, const char *text)
{
    // strnlen bounded by size keeps an unterminated buffer from being read past its end.
    const size_t used = strnlen(out, size);
    // Nothing is added once only the NUL fits. Otherwise snprintf writes as much of text as fits
    // and terminates it: with size 8 and "abcde" held, adding "xyz" gives "abcdexy".
    if (used + 1 >= size) return;
    snprintf(out + used, size - used, "%s", text ? text : "");
}

void SetColour(int colour[4], int r, int g, int b, int a)
{
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
}

}  // namespace

// Chooses the look of cell k in the six-cell slot bar: 2 is a human team, 1 another team, 3 a free
// slot (shown only before start), 0 empty. With 2 humans, 4 teams and 6 slots, cells 0 to 5 are
// 2,2,1,1,3,3 before start and 2,2,1,1,0,0 after.
int SlotBarCell(int k, int teams, int humans, int slots, bool started)
{
    if (k < humans) return 2;
    if (k < teams) return 1;
    if (!started && k < slots) return 3;
    return 0;
}

void BuildServerRow(const Directory *record, int filter, ServerRowTexts *out)
{
    char address[SERVER_TEXT_LENGTH + 1];
    char name[SERVER_NAME_LENGTH + 1];
    RecordString(record, "da", address, sizeof(address));
    RecordString(record, "dg", name, sizeof(name));
    ReplacePercentSigns(address);
    ReplacePercentSigns(name);
    const int port = RecordInt(record, "db", -1);
    const int teams = RecordChar(record, "dj", '?');
    const int slots = RecordChar(record, "dl", '?');
    const int spectators = RecordChar(record, "dm", '?');
    const int maxSpectators = RecordChar(record, "dn", '?');
    const int state = RecordChar(record, "dv", '?');
    // Any state but 0 counts as started here, including a missing item read as '?'.
    const bool started = state != 0;

    // On the recent-servers list every row would qualify, so the mark is left off there.
    out->m_recent = GameHistory::FindServer(address, port) > 0 && filter != SERVER_LIST_RECENT;
    out->m_password = RecordHasString(record, "dt");
    out->m_teamsCount = teams;
    out->m_slots = slots;
    out->m_humans = RecordChar(record, "ea", 0);
    out->m_started = started;

    // Location.
    char portText[16];
    snprintf(portText, sizeof(portText), "%d", port);
    out->m_lan = RecordOnOwnNetwork(record);
    if (out->m_lan) {
        PhraseWithFlag("dialog_net_location_lan", 'I', address, out->m_location, sizeof(out->m_location));
        ReplaceStringFlag('P', portText, out->m_location, sizeof(out->m_location));
    } else {
        // The address is cut to 200 bytes before the colon and port are added.
        snprintf(out->m_location, sizeof(out->m_location), "%.200s:%d", address, port);
    }

    // A started game shows only the team count; before start it shows teams over slots, e.g.
    // "3/6".
    if (started) snprintf(out->m_teams, sizeof(out->m_teams), "%d", teams);
    else         snprintf(out->m_teams, sizeof(out->m_teams), "%d/%d", teams, slots);
    // Zero spectator places show as "-" rather than a count over zero.
    if (maxSpectators == 0) snprintf(out->m_spectators, sizeof(out->m_spectators), "-");
    else                    snprintf(out->m_spectators, sizeof(out->m_spectators), "%d/%d", spectators, maxSpectators);

    // Name and colour.
    if (RecordIncompatible(record)) {
        // The first matching case decides the name and colour: incompatible, then missing mods,
        // then own server, then started or full, then open.
        PhraseWithFlag("dialog_server_name_incompatible", 'S', name, out->m_name, sizeof(out->m_name));
        SetColour(out->m_colour, 255, 30, 30, 155);
    } else if (RecordNeedsMissingMods(record)) {
        PhraseWithFlag("dialog_server_name_mods_required", 'S', name, out->m_name, sizeof(out->m_name));
        SetColour(out->m_colour, 255, 255, 50, 155);
    } else if (IsOwnServer(address, port)) {
        PhraseWithFlag("dialog_server_name_your_server", 'S', name, out->m_name, sizeof(out->m_name));
        SetColour(out->m_colour, 0, 255, 0, 155);
    } else if (started || teams >= slots) {
        // A started or full server that still has spectator room keeps its plain name in blue;
        // without room it gets the full phrase in grey.
        if (spectators < maxSpectators) {
            snprintf(out->m_name, sizeof(out->m_name), "%s", name);
            SetColour(out->m_colour, 100, 100, 255, 255);
        } else {
            PhraseWithFlag("dialog_server_name_full", 'S', name, out->m_name, sizeof(out->m_name));
            SetColour(out->m_colour, 100, 100, 100, 150);
        }
    } else {
        snprintf(out->m_name, sizeof(out->m_name), "%s", name);
        SetColour(out->m_colour, 255, 255, 255, 255);
    }
    // The recent note comes after any state phrase, so a long name leaves it less room, and Append
    // cuts it at the buffer's end.
    if (out->m_recent) {
        Append(out->m_name, sizeof(out->m_name), "     ");
        Append(out->m_name, sizeof(out->m_name), BrowserPhrase("dialog_connected_recently"));
    }
    // Applied last, so a server on the same network is green whatever case chose the colour above,
    // while its name keeps that case's phrase.
    if (out->m_lan) SetColour(out->m_colour, 0, 255, 0, 155);

    // Game mode.
    const bool hasMode = RecordHasChar(record, "dw");
    const int mode = RecordChar(record, "dw", 0);
    const char *modeName = hasMode ? OptionValueName("GameMode", mode) : nullptr;
    // Mode index 0, an index without a name and a record without "dw" all show a blank.
    snprintf(out->m_gameMode, sizeof(out->m_gameMode), "%s", modeName && mode != 0 ? modeName : " ");

    // Mods.
    out->m_mods[0] = '\0';
    const bool hasMods = RecordHasString(record, "eb");
    char modPath[SERVER_MOD_PATH_LENGTH + 1];
    RecordString(record, "eb", modPath, sizeof(modPath));
    // Without "eb" the pieces come from an empty path, so Size() is 0 and m_mods stays empty.
    ModPathPieces mods(hasMods ? modPath : "");
    // From four pieces on, the first name is shown with the number of further pairs: 6 pieces give
    // 2 more, and 5 pieces (with an unpaired last name) give (5-2)/2 = 1.
    if (mods.Size() >= 4) {
        char more[16];
        snprintf(more, sizeof(more), "%d", (mods.Size() - 2) / 2);
        PhraseWithFlag("dialog_mod_base_number_more", 'M', mods.Get(0), out->m_mods, sizeof(out->m_mods));
        ReplaceStringFlag('N', more, out->m_mods, sizeof(out->m_mods));
    } else if (mods.Size() > 0) {
        snprintf(out->m_mods, sizeof(out->m_mods), "%s", mods.Get(0));
    }

    // Time.
    if (!started) {
        snprintf(out->m_time, sizeof(out->m_time), " ");
    } else {
        // A started game without "dy" keeps the time empty, apart from the ended note when state
        // is 2.
        out->m_time[0] = '\0';
        if (RecordHasInt(record, "dy")) {
            int seconds = RecordInt(record, "dy", 0);
            if (seconds < 0) seconds = 0;
            seconds %= 86400;
            snprintf(out->m_time, sizeof(out->m_time), "%.2d:%.2d.%.2d", seconds / 3600, (seconds / 60) % 60,
                     seconds % 60);
        }
        if (state == 2) {
            Append(out->m_time, sizeof(out->m_time), " ");
            Append(out->m_time, sizeof(out->m_time), BrowserPhrase("dialog_game_ended"));
        }
    }

    // Tooltip.
    char *tip = out->m_tooltip;
    const size_t tipSize = sizeof(out->m_tooltip);
    // The tooltip is rebuilt from the texts made above, so it has to come after them; each Append
    // stops once the buffer is full.
    tip[0] = '\0';
    Append(tip, tipSize, out->m_location);
    Append(tip, tipSize, "\n");
    if (started) {
        if (RecordHasInt(record, "dy")) {
            Append(tip, tipSize, BrowserPhrase("tooltip_server_browser_game_time"));
            Append(tip, tipSize, " ");
            Append(tip, tipSize, out->m_time);
        } else {
            Append(tip, tipSize, BrowserPhrase("tooltip_server_browser_game_started"));
        }
    } else {
        Append(tip, tipSize, BrowserPhrase("tooltip_server_browser_not_yet_started"));
    }
    Append(tip, tipSize, BrowserPhrase("tooltip_server_browser_teams"));
    Append(tip, tipSize, " ");
    Append(tip, tipSize, out->m_teams);
    Append(tip, tipSize, BrowserPhrase("tooltip_server_browser_spectator"));
    Append(tip, tipSize, " ");
    Append(tip, tipSize, out->m_spectators);
    if (hasMode) {
        Append(tip, tipSize, BrowserPhrase("tooltip_server_browser_game_mode"));
        Append(tip, tipSize, " ");
        // A mode index without a name leaves its label with nothing after it.
        if (modeName) Append(tip, tipSize, modeName);
    }
    if (RecordHasChar(record, "dx")) {
        Append(tip, tipSize, BrowserPhrase("tooltip_server_browser_score_mode"));
        Append(tip, tipSize, " ");
        if (const char *score = OptionValueName("ScoreMode", RecordChar(record, "dx", 0))) Append(tip, tipSize, score);
    }
    // Only whole name/version pairs are listed; an unpaired last name is left out of the tooltip.
    for (int i = 0; i + 1 < mods.Size(); i += 2) {
        Append(tip, tipSize, BrowserPhrase("tooltip_server_browser_mod"));
        Append(tip, tipSize, " ");
        Append(tip, tipSize, mods.Get(i));
        Append(tip, tipSize, " ");
        Append(tip, tipSize, mods.Get(i + 1));
    }
    Append(tip, tipSize, BrowserPhrase("tooltip_server_browser_right_click_details"));
}

void GameServerButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    ServerBrowserWindow *browser = dynamic_cast<ServerBrowserWindow *>(m_parent);
    if (!browser || !g_renderer) return;
    LList<Directory *> *list = browser->m_serverList;
    // The button's row plus the scroll offset gives the list index, so one button shows different
    // records as the list scrolls.
    const int i = m_row + browser->m_scrollBar.m_currentValue;
    const float x = (float)realX, y = (float)realY, w = (float)m_w, h = (float)m_h;
    const Colour grey(100, 100, 100, 255);
    // Index Size()+1 is the second row past the last record; the found-count line is drawn there,
    // 10 pixels above the row.
    if (list && i == list->Size() + 1) {
        char count[16];
        snprintf(count, sizeof(count), "%d", list->Size());
        char text[256];
        PhraseWithFlag("dialog_number_server_found", 'N', count, text, sizeof(text));
        g_renderer->TextCentreSimple(x + w / 2, y - 10, grey, 12.0f, text);
    }
    // A null list shows the browser's empty-list phrase, on the first row only.
    if (!list && m_row == 0) {
        g_renderer->TextCentreSimple(x + w / 2, y + 10, grey, 12.0f, BrowserPhrase(browser->EmptyListPhrase()));
    }
    // Rows outside the list draw nothing more.
    if (!list || i < 0 || i >= list->Size()) return;
    const Directory *record = list->GetData(i);

    if (g_profiler) g_profiler->BeginSection("GetDetails");
    if (i == browser->m_selection) {
        g_renderer->RectFillGradient(x, y, w, h, Colour(50, 50, 80, 80), Colour(150, 150, 200, 80), false);
    }
    // Large, so kept off the stack of every row.
    static ServerRowTexts texts;
    // The shared buffer is overwritten for each row, so every field is used here before the next
    // row's Render rebuilds it.
    BuildServerRow(record, browser->m_filter, &texts);
    if (texts.m_recent) g_renderer->RectFill(x, y, w, h, Colour(155, 155, 255, 30));
    if (g_profiler) g_profiler->EndSection("GetDetails");

    if (g_profiler) g_profiler->BeginSection("RenderText");
    const Colour colour(texts.m_colour[0], texts.m_colour[1], texts.m_colour[2], texts.m_colour[3]);
    g_renderer->TextSimple(x + 15, y + 2, colour, 11.0f, texts.m_name);
    g_renderer->TextSimple(x + w - 410, y + 2, colour, 11.0f, texts.m_gameMode);
    g_renderer->TextSimple(x + w - 300, y + 2, colour, 11.0f, texts.m_mods);
    g_renderer->TextSimple(x + w - 180, y + 2, colour, 11.0f, texts.m_time);
    if (texts.m_password && g_resource) {
        // Additive blending is set only for the lock image, and normal blending is restored right
        // after.
        g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
        if (Image *lock = g_resource->GetImage("gui/locked.bmp")) g_renderer->Blit(lock, x, y, 14, 14, Colour(255, 255, 255, 255));
        g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    }
    if (highlighted || clicked) g_renderer->Rect(x, y, w, h, Colour(255, 255, 255, 255), 1.0f);
    if (g_profiler) g_profiler->EndSection("RenderText");

    const float barX = x + w - 70;
    // Six cells share 50 pixels: each is 50/6 - 1, about 7.33 pixels wide, followed by a one-pixel
    // gap.
    const float cellW = 50.0f / 6.0f - 1.0f;
    for (int k = 0; k < 6; ++k) {
        // Cell kind 0 draws nothing.
        const int cell = SlotBarCell(k, texts.m_teamsCount, texts.m_humans, texts.m_slots, texts.m_started);
        const float cellX = barX + k * (cellW + 1);
        if (cell == 2) g_renderer->RectFill(cellX, y, cellW, 15, Colour(0, 255, 0, 255));
        else if (cell == 1) g_renderer->RectFill(cellX, y, cellW, 15, Colour(0, 200, 0, 100));
        else if (cell == 3) g_renderer->RectFill(cellX, y, cellW, 15, Colour(255, 255, 255, 60));
    }

    if (g_profiler) g_profiler->BeginSection("UpdateTooltip");
    // The tooltip is replaced on every frame from the texts just built.
    SetTooltip(texts.m_tooltip, false);
    if (g_profiler) g_profiler->EndSection("UpdateTooltip");

    if (g_inputManager && g_inputManager->m_rmbClicked) {
        const int mx = g_inputManager->m_mouseX, my = g_inputManager->m_mouseY;
        // The edges count as inside; a right click within the row opens a details window for the
        // record's address and port, with the browser passed along.
        if (mx >= realX && mx <= realX + m_w && my >= realY && my <= realY + m_h) {
            char address[SERVER_TEXT_LENGTH + 1];
            RecordString(record, "da", address, sizeof(address));
            WyvRegisterWindow(new ServerDetailsWindow(address, RecordInt(record, "db", -1)), browser);
        }
    }
}

void GameServerButton::MouseUp()
{
    ServerBrowserWindow *browser = dynamic_cast<ServerBrowserWindow *>(m_parent);
    if (!browser || !browser->m_serverList) return;
    // The same row-to-index mapping as Render.
    const int i = m_row + browser->m_scrollBar.m_currentValue;
    if (i < 0 || i >= browser->m_serverList->Size()) return;
    const int previous = browser->m_selection;
    browser->SetSelection(i);
    const double now = InterfaceTime();
    // A double click is a click on the row that was already selected, within
    // SERVER_BROWSER_DOUBLE_CLICK of the time stored by the previous click.
    if (i == previous && now - browser->m_lastClickTime < SERVER_BROWSER_DOUBLE_CLICK) {
        // Reset first: the join removes the browser with this row.
        browser->m_lastClickTime = 0.0;
        if (WyvButton *join = browser->GetButton("Join")) join->MouseUp();
        return;
    }
    // After a double click the time was left at zero, so the next click counts as a single one.
    browser->m_lastClickTime = now;
}
