/*
 * Draws the status bar at the top of the screen: the alert level buttons 5 to 1, the world date, a
 * countdown while time remains, and the game-speed buttons. Render polls the world's alert level
 * on every frame through CheckAlertLevel, which announces only changes. The speed buttons never
 * set the speed themselves. They show which speeds the world allows, which speed is current and
 * which human teams ask for each one, and a click sends a speed request for the local team. Create
 * reads the "SlowestSpeed" option to decide whether a pause button exists.
 */
#include "interface/world_status_window.h"

#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/game.h"
#include "interface/components/inverted_box.h"
#include "interface/components/style_drawing.h"
#include "jorrel/window_manager.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/interface_seam.h"
#include "world_seams/sound_seam.h"

namespace {

const Colour WHITE(255, 255, 255, 255);

struct SpeedButton
{
    const char *name;
    int speed;
    const char *tooltip;
    const char *shortcut;
};

// In the bar's order, slowest first.
const SpeedButton SPEED_BUTTONS[] = {
    { "Pause", 0, "tooltip_timeaccel0", "tooltip_worldstatus_key_shortcut_0" },
    { "RealTime", 1, "tooltip_timeaccel1", "tooltip_worldstatus_key_shortcut_1" },
    { "Slow", 5, "tooltip_timeaccel2", "tooltip_worldstatus_key_shortcut_2" },
    { "Medium", 10, "tooltip_timeaccel3", "tooltip_worldstatus_key_shortcut_3" },
    { "Fast", 20, "tooltip_timeaccel4", "tooltip_worldstatus_key_shortcut_4" },
};

// Null for a speed missing from the table; the tooltip then has no shortcut line.
const SpeedButton *FindSpeed(int speed)
{
    for (const SpeedButton &button : SPEED_BUTTONS) {
        if (button.speed == speed) return &button;
    }
    return nullptr;
}

// Appends text, cut to the buffer.
void Append(char *buffer, size_t size, const char *text)
{
    const size_t used = strlen(buffer);
    // Nothing is added once the buffer is full, and snprintf cuts the tail: with size 8 and 5
    // characters used, only "fg" of "fghij" fits.
    if (used + 1 < size) snprintf(buffer + used, size - used, "%s", text);
}

bool IsCurrentSpeed(World *world, const Fixed &speed)
{
    // Fixed speeds are compared after conversion to double, within a tolerance of 1e-8.
    const double difference = (world->GetTimeScaleFactor() - speed).DoubleValue();
    return difference < 1e-8 && difference > -1e-8;
}

}  // namespace

// m_lastAlertLevel starts at 4, so the first frame at any other level posts a message.
WorldStatusWindow::WorldStatusWindow(const char *name) : FadingWindow(name), m_lastAlertLevel(4)
{
    SetSize(420, 25);
    const int screenW = g_windowManager ? g_windowManager->m_screenW : 0;
    // The bar is 420 pixels wide, so subtracting 210 centres it.
    SetPosition(screenW / 2 - 210, 0);
    LoadProperties("WindowWorldStatus");
}

WorldStatusWindow::~WorldStatusWindow()
{
    SaveProperties("WindowWorldStatus");
}

void WorldStatusWindow::Create()
{
    InvertedBox *box = new InvertedBox();
    box->SetProperties("KorvexBox", 72, 2, 93, 17, " ", " ", false, false);
    RegisterButton(box);

    for (int level = 5; level >= 1; --level) {
        char name[8];
        snprintf(name, sizeof(name), "%d", level);
        char tooltip[32];
        snprintf(tooltip, sizeof(tooltip), "tooltip_korvex%d", level);
        KorvexButton *button = new KorvexButton();
        // Level 5 is leftmost at x 72 and level 1 is at x 148, 19 pixels apart inside the 93-pixel
        // box.
        button->SetProperties(name, 72 + 19 * (5 - level), 2, 17, 17, name, tooltip, false, true);
        button->m_level = level;
        RegisterButton(button);
    }

    // The pause button exists only when the option is 0; x advances only for buttons actually
    // made, so there is no gap when pause is skipped.
    const bool pause = g_app->GetGame()->GetOptionValue("SlowestSpeed") == 0;
    int x = 277;
    for (const SpeedButton &speed : SPEED_BUTTONS) {
        if (speed.speed == 0 && !pause) continue;
        TimeScaleButton *button = new TimeScaleButton();
        button->SetProperties(speed.name, x, 2, 25, 17, " ", speed.tooltip, false, true);
        button->m_speed = Fixed(speed.speed);
        RegisterButton(button);
        x += 27;
    }
}

void WorldStatusWindow::CheckAlertLevel(int level)
{
    // Called on every frame, so it must do nothing unless the level differs from the last one
    // seen.
    if (level == m_lastAlertLevel) return;
    char text[512];
    snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE("dialog_worldstatus_korvex_x"));
    g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'D', level, text);
    GetInterfaceSeam().ShowMessage(0.0f, 0.0f, -1, text, true);
    m_lastAlertLevel = level;
    // Any change posts the message, but the sound plays only for levels 4 and lower.
    if (level <= 4) GetSoundSeam().TriggerEvent("Interface", "KorvexChange");
}

bool FormatTimeLimit(int seconds, char *out, size_t size, bool *red)
{
    // Zero or negative seconds draw nothing. For 3725 the hours phrase gets 1, 2 and "05s"; for
    // 125 the minutes phrase gets 2 and "05s" and is marked red.
    if (seconds <= 0) return false;
    // Minutes wrap at 60 because hours are filled in separately.
    const int minutes = (seconds / 60) % 60;
    char secondsText[16];
    snprintf(secondsText, sizeof(secondsText), "%02ds", seconds % 60);
    const bool underAnHour = seconds < 3600;
    snprintf(out, size, "%s",
             LOOKUP_PHRASE(underAnHour ? "dialog_worldstatus_time_remain_ms" : "dialog_worldstatus_time_remain_hms"));
    if (!underAnHour) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'H', seconds / 3600, out, size);
    g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'M', minutes, out, size);
    g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'S', secondsText, out, size);
    *red = underAnHour;
    return true;
}

void WorldStatusWindow::Render(bool hasFocus)
{
    FadingWindow::Render(hasFocus);

    const float x = (float)m_x;
    const float y = (float)m_y;
    g_renderer->SetFont("kremlin");
    g_renderer->TextSimple(x + 5.0f, y + 4.0f, WHITE, 15.0f, LOOKUP_PHRASE("dialog_worldstatus_korvex"));
    g_renderer->SetFont();

    World *world = g_app->GetWorld();
    CheckAlertLevel(world->GetAlertLevel());

    g_renderer->TextSimple(x + 190.0f, y + 4.0f, WHITE, 15.0f, world->m_theDate.GetTheDate());

    char text[512];
    bool red = false;
    // Drawn 30 pixels down, below the 25-pixel bar.
    if (FormatTimeLimit(g_app->GetGame()->m_remainingTime.IntValue(), text, sizeof(text), &red)) {
        const Colour colour = red ? Colour(255, 0, 0, 255) : WHITE;
        g_renderer->TextCentreSimple(x + (float)m_w / 2.0f, y + 30.0f, colour, 14.0f, text);
    }
}

void KorvexButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    (void)highlighted;
    (void)clicked;
    const float x = (float)realX;
    const float y = (float)realY;
    // The lit state follows the world's alert level only; hover and click are ignored.
    const bool current = g_app->GetWorld()->GetAlertLevel() == m_level;
    const Colour fill = current ? Colour(50, 50, 255, 255) : Colour(100, 100, 100, 100);
    const Colour outline = current ? WHITE : Colour(200, 200, 200, 100);
    g_renderer->RectFill(x, y, (float)m_w, (float)m_h, fill);
    g_renderer->Rect(x, y, (float)m_w, (float)m_h, outline, 1.0f);
    g_renderer->TextSimple(x + 5.0f, y + 2.0f, outline, 15.0f, TranslateText(m_caption, m_captionIsPhrase));
}

void TimeScaleButton::BuildTooltip(bool allowed, int *teamsAsking)
{
    *teamsAsking = 0;
    // Also sets *teamsAsking to 0 here, so Render reads 0 when the speed is not allowed.
    if (!allowed) {
        SetTooltip("tooltip_worldstatus_cannot_request_speed", true);
        return;
    }

    const int speed = m_speed.IntValue();
    char text[1024];
    snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE("tooltip_worldstatus_x_faster_realtime"));
    g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'S', speed, text);
    if (const SpeedButton *button = FindSpeed(speed)) Append(text, sizeof(text), LOOKUP_PHRASE(button->shortcut));
    Append(text, sizeof(text), LOOKUP_PHRASE("tooltip_worldstatus_players_request_speed"));

    World *world = g_app->GetWorld();
    for (int slot = 0; slot < WORLD_MAX_TEAMS; ++slot) {
        const Team *team = world->GetTeam(slot);
        // Only human teams are listed: unassigned and AI slots are skipped, matching the marks
        // drawn in Render.
        if (!team || team->m_type == TypeUnassigned || team->m_type == TypeAI) continue;
        if (team->m_desiredGameSpeed != speed) continue;
        ++*teamsAsking;
        Append(text, sizeof(text), "\n- ");
        Append(text, sizeof(text), team->GetTeamName());
    }
    if (*teamsAsking == 0) Append(text, sizeof(text), LOOKUP_PHRASE("tooltip_worldstatus_no_team_request_speed"));
    SetTooltip(text, false);
}

void TimeScaleButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    World *world = g_app->GetWorld();
    const bool allowed = world->CanSetTimeScale(m_speed);
    const bool current = IsCurrentSpeed(world, m_speed);
    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;

    // The branches change the global alpha, so it is saved and restored before the icon is drawn.
    const float savedAlpha = g_renderer->m_alpha;
    unsigned char iconAlpha;
    // An allowed current speed draws as pressed at full alpha, and other allowed speeds draw at
    // 60%. A disallowed speed gets no button body, only a white fill when it is current.
    if (allowed && current) {
        g_renderer->m_alpha = 1.0f;
        InterfaceButton::Render(realX, realY, highlighted, true);
        iconAlpha = (unsigned char)(255.0f * 0.95f);
    } else if (allowed) {
        g_renderer->m_alpha = 0.6f;
        InterfaceButton::Render(realX, realY, highlighted, clicked);
        iconAlpha = (unsigned char)(255.0f * 0.7f);
    } else {
        iconAlpha = (unsigned char)(255.0f * 0.5f);
        if (current) {
            g_renderer->RectFill(x, y, w, h, Colour(255, 255, 255, 100));
            iconAlpha = (unsigned char)(255.0f * 0.95f);
        }
    }
    g_renderer->m_alpha = savedAlpha;

    const Colour icon(255, 255, 255, iconAlpha);
    const float cx = x + w / 2.0f;
    const float cy = y + h / 2.0f;
    const int speed = m_speed.IntValue();
    if (speed == 0) {
        g_renderer->RectFill(cx - 5.0f, cy - 4.0f, 3.0f, 9.0f, icon);
        g_renderer->RectFill(cx + 2.0f, cy - 4.0f, 3.0f, 9.0f, icon);
    } else {
        // 1, 5 and 10 give one to three triangles, and any other speed gives four. The row is
        // centred: three triangles start at cx minus 7.5 and span 15 pixels.
        const int triangles = speed == 1 ? 1 : speed == 5 ? 2 : speed == 10 ? 3 : 4;
        float left = cx - 2.5f * (float)triangles;
        for (int i = 0; i < triangles; ++i, left += 5.0f) {
            FillTriangle(left, cy - 5.0f, left + 5.0f, cy, left, cy + 5.0f, icon);
        }
    }

    int teamsAsking = 0;
    BuildTooltip(allowed, &teamsAsking);
    int mark = 0;
    // Each requesting human team gets a 2-pixel stripe in its colour, placed left to right; none
    // are drawn when the speed is not allowed.
    for (int slot = 0; allowed && slot < WORLD_MAX_TEAMS; ++slot) {
        const Team *team = world->GetTeam(slot);
        if (!team || team->m_type == TypeUnassigned || team->m_type == TypeAI) continue;
        if (team->m_desiredGameSpeed != speed) continue;
        const float markX = x + 1.0f + 2.0f * (float)mark++;
        g_renderer->Line(markX, y, markX, y + h, team->GetTeamColour(), 2.0f);
    }
}

void TimeScaleButton::MouseUp()
{
    // No pause check here: the speed buttons are how a pause ends.
    World *world = g_app->GetWorld();
    // The same permission test as in Render, so a greyed-out button sends nothing.
    if (!world->CanSetTimeScale(m_speed)) return;
    g_app->GetClientToServer()->RequestGameSpeed(world->m_myTeamId, m_speed.IntValue());
}
