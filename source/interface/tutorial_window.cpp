/*
 * Draws the tutorial window near the bottom left of the screen. It shows the mission title, the
 * current chapter message typed out over time, Restart and Next buttons, and a pulsing highlight
 * with a leader line to whatever the tutorial points at. Each frame, Render asks the running
 * tutorial for the mission, message and chapter time, and turns the time into a revealed character
 * count with TutorialRevealedCount. It then plays a typing sound every few characters and sets
 * m_revealing, which the popup context reads. The buttons act only while the tutorial reports them
 * clickable, and the level-select window restarts the tutorial at a chosen mission.
 */
#include "interface/tutorial_window.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/tutorial.h"
#include "interface/components/interface_clock.h"
#include "interface/components/style_drawing.h"
#include "interface/components/text_wrapping.h"
#include "jorrel/window_manager.h"
#include "misc/language_table.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "renderer/map_renderer.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/sound_seam.h"
#include "wyvarn/wyvarn.h"

namespace {

// The revealed count at which the typing sound last played; shared by
// every tutorial window, so a window opened again does not tick from the
// start of a message already shown.
float s_lastSoundCount = 0.0f;

Tutorial *RunningTutorial()
{
    return g_app ? g_app->GetTutorial() : nullptr;
}

const char *Phrase(const char *id)
{
    // Without a language table, the id itself is shown.
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

Colour StyleColour(const char *style, bool primary)
{
    // Opaque black when no style table is loaded.
    if (!g_styleTable) return Colour(0, 0, 0, 255);
    return primary ? g_styleTable->GetPrimaryColour(style) : g_styleTable->GetSecondaryColour(style);
}

}  // namespace

int TutorialRevealedCount(double seconds, int length, double *progress)
{
    // An empty message is complete at once rather than a division by 0.
    double fraction = length > 0 ? seconds * TUTORIAL_TYPING_RATE / length : 1.0;
    // Negative values and NaN both fail this test and reset to 0.
    if (!(fraction >= 0.0)) fraction = 0.0;
    if (progress) *progress = fraction;
    // Past the end, the function returns TUTORIAL_REVEAL_ALL rather than the length.
    if (fraction >= 1.0) return TUTORIAL_REVEAL_ALL;
    // Example: length 100 with fraction 0.4 reveals 40 characters.
    return (int)(length * fraction);
}

// --- TutorialWindow ----------------------------------------------------------------

int TutorialWindow::TopFor(int screenW, int screenH)
{
    // Small screens keep it clear of the toolbar along the bottom.
    return screenW <= 1024 ? screenH - 270 : screenH - 205;
}

TutorialWindow::TutorialWindow() : WyvWindow(TUTORIAL_WINDOW_NAME, "tutorial", true), m_revealing(false)
{
    // Without a window manager the screen size is 0, so TopFor gives a top of -270.
    const int screenW = g_windowManager ? g_windowManager->m_screenW : 0;
    const int screenH = g_windowManager ? g_windowManager->m_screenH : 0;
    SetSize(TUTORIAL_WINDOW_WIDTH, TUTORIAL_WINDOW_HEIGHT);
    SetPosition(5, TopFor(screenW, screenH));
    // Constructing the window starts the running tutorial.
    if (Tutorial *tutorial = RunningTutorial()) tutorial->Begin();
}

void TutorialWindow::Create()
{
    TutorialRestartButton *restart = new TutorialRestartButton();
    // Both buttons sit 25 pixels above the bottom edge: Restart at the left, Next 110 pixels from
    // the right.
    restart->SetProperties("Restart", 10, m_h - 25, 100, 20, "tutorial_restart", " ", true, false);
    RegisterButton(restart);

    TutorialNextButton *next = new TutorialNextButton();
    next->SetProperties("Next", m_w - 110, m_h - 25, 100, 20, "tutorial_next", " ", true, false);
    RegisterButton(next);
}

void TutorialWindow::Render(bool hasFocus)
{
    if (g_renderer) {
        const Colour primary = StyleColour("WindowBackground", true);
        const Colour secondary = StyleColour("WindowBackground", false);
        g_renderer->RectFillCorners((float)m_x, (float)m_y, (float)m_w, (float)m_h, primary, primary, secondary,
                                    secondary);
        g_renderer->Rect((float)m_x, (float)m_y, (float)(m_w - 1), (float)(m_h - 1),
                         StyleColour("WindowOuterBorder", true));
        WyvWindow::Render(hasFocus);
        RenderShadow(m_x + m_w, m_y, m_h, m_w, 15, 0.5f * g_renderer->m_alpha);
    }

    Tutorial *tutorial = RunningTutorial();
    if (!tutorial) return;

    if (g_renderer) RenderTitle(tutorial->GetCurrentMission(), tutorial->GetLevelName());

    if (const char *message = tutorial->GetChapterMessage()) {
        double progress = 0.0;
        const int revealed = TutorialRevealedCount(tutorial->GetChapterTime(), (int)strlen(message), &progress);
        if (g_renderer) RenderMessage(message, revealed);
        // The sound plays once the count has moved more than 2 since it last played, roughly every
        // third character. It also plays when a new chapter drops the count back.
        if (fabsf((float)revealed - s_lastSoundCount) > 2.0f) {
            GetSoundSeam().TriggerEvent("Interface", "Text");
            s_lastSoundCount = (float)revealed;
        }
        // FillTutorial reads this as m_tutorialRevealing; a chapter with no message leaves the
        // previous value.
        m_revealing = progress < 1.0;
    }

    if (g_renderer) RenderHighlight();
}

void TutorialWindow::RenderTitle(int mission, const char *levelName)
{
    char title[512];
    // The text goes into a local buffer so the replace calls edit the copy.
    snprintf(title, sizeof(title), "%s", Phrase("tutorial_chapter_desc"));
    if (g_languageTable) {
        g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'C', mission, title);
        g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'N', levelName, title);
    }
    for (char *c = title; *c; ++c) *c = (char)toupper((unsigned char)*c);

    g_renderer->SetFont("kremlin");
    g_renderer->TextCentreSimple(m_x + m_w / 2.0f, m_y + 5.0f, Colour(255, 255, 255, 255), 16.0f, title);
    g_renderer->SetFont();
}

void TutorialWindow::RenderMessage(const char *message, int revealed)
{
    const Colour white(255, 255, 255, 255);
    // Wrapped to the window width less 40, leaving 20 pixels on each side.
    WrappedText wrapped(message, true, (float)(m_w - 40), 12.0f);
    int before = 0;   // characters of the lines drawn so far
    for (int i = 0; i < wrapped.m_lines.Size(); ++i) {
        char line[1024];
        snprintf(line, sizeof(line), "%s", wrapped.m_lines.GetData(i));
        int length = (int)strlen(line);
        // Example: lines of 30 and 25 with 40 revealed draw the first line whole. The second is
        // cut to 10 characters, and the loop then stops.
        if (revealed - before < length) {
            length = revealed - before > 0 ? revealed - before : 0;
            line[length] = '\0';
        }
        g_renderer->TextSimple(m_x + 20.0f, m_y + 40.0f + 12.0f * i, white, 11.0f, line);
        if (before + length >= revealed) break;
        before += length;
    }
}

bool TutorialWindow::GetHighlightRect(float &x, float &y, float &w, float &h) const
{
    Tutorial *tutorial = RunningTutorial();
    if (!tutorial) return false;

    World *world = g_app->m_world;
    MapRenderer *map = g_app->m_mapRenderer;
    const int objectId = tutorial->GetHighlightedObject();
    // An objectId of -1 means no highlighted object.
    WorldObject *object = world && objectId != -1 ? world->GetWorldObject(objectId) : nullptr;
    if (object && map && g_windowManager) {
        float left, right, top, bottom;
        map->GetVisibleBounds(left, right, top, bottom);
        // Guards the divisions below against a zero-sized view.
        if (right != left && bottom != top) {
            const float screenW = (float)g_windowManager->m_screenW;
            const float screenH = (float)g_windowManager->m_screenH;
            // Longitude maps linearly across the screen, shifted by 25 to centre the 50x50 box.
            // Example: bounds -180..180 on a 1000-pixel screen put longitude 0 at 475.
            x = screenW * (object->m_longitude.FloatValue() - left) / (right - left) - 25.0f;
            y = screenH * (object->m_latitude.FloatValue() - top) / (bottom - top) - 25.0f;
            w = 50.0f;
            h = 50.0f;
            return true;
        }
    }

    char windowName[TUTORIAL_HIGHLIGHT_SIZE];
    char buttonName[TUTORIAL_HIGHLIGHT_SIZE];
    // A result of 0 means nothing to highlight. Only 2 looks up a button; any other nonzero value
    // highlights the whole window.
    const int named = tutorial->GetHighlight(windowName, buttonName, sizeof(windowName));
    if (named == 0) return false;
    WyvWindow *window = WyvGetWindow(windowName);
    if (!window) return false;
    WyvButton *button = named == 2 ? window->GetButton(buttonName) : nullptr;
    // A button that cannot be found falls back to the whole window.
    if (button) {
        x = (float)(window->m_x + button->m_x);
        y = (float)(window->m_y + button->m_y);
        w = (float)button->m_w;
        h = (float)button->m_h;
    } else {
        x = (float)window->m_x;
        y = (float)window->m_y;
        w = (float)window->m_w;
        h = (float)window->m_h;
    }
    return true;
}

void TutorialWindow::RenderHighlight()
{
    float rx, ry, rw, rh;
    if (!GetHighlightRect(rx, ry, rw, rh)) return;
    // Alpha pulses between 55 and 255.
    const int alpha = (int)(fabs(sin(2.0 * InterfaceTime())) * 200.0 + 55.0);
    const Colour yellow(255, 255, 0, alpha);
    // The frame sits 10 pixels outside the target on every side.
    g_renderer->Rect(rx - 10.0f, ry - 10.0f, rw + 20.0f, rh + 20.0f, yellow, 5.0f);
    // A line from the window's lower left to the highlighted thing.
    g_renderer->BeginLines(yellow, 1.0f);
    g_renderer->LineVertex(m_x + 3.0f, m_y + m_h - 12.0f);
    g_renderer->LineVertex(m_x + 3.0f, ry + rh / 2.0f);
    g_renderer->LineVertex(rx - 5.0f, ry + rh / 2.0f);
    g_renderer->EndLines();
}

// --- the buttons ----------------------------------------------------------------------

void TutorialRestartButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    Tutorial *tutorial = RunningTutorial();
    // Hidden entirely while a restart is not allowed.
    if (tutorial && tutorial->IsRestartClickable()) InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void TutorialRestartButton::MouseUp()
{
    Tutorial *tutorial = RunningTutorial();
    // Checked again on release, so a click while the button is hidden does nothing.
    if (tutorial && tutorial->IsRestartClickable()) tutorial->RestartMission();
}

void TutorialNextButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    Tutorial *tutorial = RunningTutorial();
    // Hidden entirely while Next is not allowed.
    if (tutorial && tutorial->IsNextClickable()) InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void TutorialNextButton::MouseUp()
{
    Tutorial *tutorial = RunningTutorial();
    // Checked again on release for the same reason as Restart.
    if (tutorial && tutorial->IsNextClickable()) tutorial->NextChapter();
}

// --- Level Select ------------------------------------------------------------------------

TutorialChapterWindow::TutorialChapterWindow() : InterfaceWindow(LEVEL_SELECT_NAME, "levelselect", true)
{
    SetSize(250, 90);
}

void TutorialChapterWindow::Create()
{
    InterfaceWindow::Create();
    for (int mission = 1; mission <= TUTORIAL_MISSIONS; ++mission) {
        char name[32];
        snprintf(name, sizeof(name), "Level %i", mission);
        char caption[256];
        snprintf(caption, sizeof(caption), "%s", Phrase("tutorial_level"));
        if (g_languageTable) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'L', mission, caption);
        // Four buttons per row. Example: mission 5 goes to column 0, row 1, at (10, 60).
        const int column = (mission - 1) % 4;
        const int row = (mission - 1) / 4;
        LevelChangeButton *button = new LevelChangeButton(mission);
        button->SetProperties(name, 10 + 60 * column, 30 + 30 * row, 50, 20, caption, "", false, false);
        RegisterButton(button);
    }
}

void LevelChangeButton::MouseUp()
{
    Tutorial *tutorial = RunningTutorial();
    if (!tutorial) return;
    // The mission is set first so that RestartMission starts the chosen one.
    tutorial->SetCurrentMission(m_mission);
    tutorial->RestartMission();
}
