// The small popup that hangs below the object under the mouse: a city's
// owner and people, one of the player's units with its mode, its timer and
// its stock, the state menu a right click opens, or another team's unit
// with the odds of the selected unit against it. Every size is a multiple
// of the draw scale, so popups keep their size on screen at every zoom.
// Presentation only: the popups read the world and change nothing.

#include <cstdio>
#include <cstring>

#include "misc/preferences.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "world/city.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"

namespace {

// Size of every stack buffer that receives a title, a phrase or a state name in this file.
const int POPUP_TEXT_SIZE = 256;

bool TooltipsOn()
{
    return !g_preferences || g_preferences->GetInt("InterfaceTooltips", -1) != 0;
}

Colour StylePrimary(const char *style)
{
    // The colour helpers fall back to opaque white when no style table exists.
    return g_styleTable ? g_styleTable->GetPrimaryColour(style) : Colour(255, 255, 255, 255);
}

Colour StyleSecondary(const char *style)
{
    return g_styleTable ? g_styleTable->GetSecondaryColour(style) : Colour(255, 255, 255, 255);
}

bool StyleHorizontal(const char *style)
{
    Style *found = g_styleTable ? g_styleTable->GetStyle(style) : nullptr;
    return found ? found->m_horizontal : true;
}

// The font a font style names, flipped for the map's upward y; "default"
// is the renderer's default font.
void SetStyleFont(const char *style)
{
    Style *found = g_styleTable ? g_styleTable->GetStyle(style) : nullptr;
    if (found && strcmp(found->m_fontName, "default") != 0) {
        g_renderer->SetFont(found->m_fontName, true, found->m_negative, false, nullptr);
    } else {
        g_renderer->SetFont(nullptr, true, false, false, nullptr);
    }
}

void RestoreDefaultFont()
{
    g_renderer->SetFont(nullptr, false, false, false, nullptr);
}

void ScaleAlpha(Colour &colour, float factor)
{
    // Only the alpha byte is scaled; the colour channels stay as they are.
    colour.m_a = (unsigned char)(colour.m_a * factor);
}

// "<TEAM>  <UNIT>" in capitals; the team name is the player's own text and
// is only ever copied, never used as a format.
void PopupTitle(WorldObject *object, char (&title)[POPUP_TEXT_SIZE])
{
    World *world = GetAppSeam().GetWorld();
    Team *team = world ? world->GetTeam(object->m_teamId) : nullptr;
    // A missing team gives an empty name, which leaves the two spaces in front of the unit name.
    snprintf(title, sizeof(title), "%s  %s", team ? team->GetTeamName() : "", WorldObject::GetName(object->m_type));
    MakeUpperCase(title);
}

void Phrase(const char *id, char (&text)[POPUP_TEXT_SIZE])
{
    snprintf(text, sizeof(text), "%s", WORLD_PHRASE(id));
}

void PhraseWithNumber(const char *id, char flag, int number, char (&text)[POPUP_TEXT_SIZE])
{
    // The phrase is copied first, and its flag field is then replaced in place, within the same
    // buffer size.
    Phrase(id, text);
    ReplaceWorldFlagNumber(__FILE__, __LINE__, flag, number, text, sizeof(text));
}

void PhraseWithText(const char *id, char flag, const char *replacement, char (&text)[POPUP_TEXT_SIZE])
{
    Phrase(id, text);
    ReplaceWorldFlagString(__FILE__, __LINE__, flag, replacement, text, sizeof(text));
}

int NumHelpLines(LList<char *> *lines)
{
    // Gives zero when tooltips are off or there is no list, so the popups reserve no room for help
    // lines.
    return TooltipsOn() && lines ? lines->Size() : 0;
}

// The box of a popup from its top edge downwards (h is negative).
void PopupBox(float x, float y, float w, float h, const Colour &background1, const Colour &background2,
              const Colour &border)
{
    g_renderer->RectFillGradient(x, y, w, h, background1, background2, StyleHorizontal("PopupBackground"));
    g_renderer->Rect(x, y, w, h, border, 1.0f);
}

WorldObjectState *StateOf(WorldObject *object, int index)
{
    // Gives null for any index outside the object's state list, including -1.
    if (index < 0 || index >= object->m_states.Size()) return nullptr;
    return object->m_states[index];
}

} // namespace

// --- geometry ----------------------------------------------------------------------------

void MapRenderer::GetDrawnPosition(WorldObject *object, float &longitude, float &latitude) const
{
    World *world = GetAppSeam().GetWorld();
    // The drawn position leads the stored one by velocity times the prediction time, scaled by the
    // world's speed factor; with no world, dt is 0. Example: longitude 10, velocity 0.5 and dt 0.2
    // are drawn at 10.1.
    const float dt = world ? GetAppSeam().GetPredictionTime() * world->GetTimeScaleFactor().FloatValue() : 0.0f;
    longitude = object->m_longitude.FloatValue() + object->m_vel.x.FloatValue() * dt;
    latitude = object->m_latitude.FloatValue() + object->m_vel.y.FloatValue() * dt;
}

void MapRenderer::GetPopupSizes(float &titleSize, float &textSize, float &gap) const
{
    titleSize = 3.0f * m_drawScale;
    textSize = 1.8f * m_drawScale;
    gap = m_drawScale;
}

void MapRenderer::GetPopupRect(WorldObject *object, int row, float &x, float &y, float &width, float &rowHeight)
{
    const float s = m_drawScale;
    float dx, dy;
    GetDrawnPosition(object, dx, dy);
    World *world = GetAppSeam().GetWorld();
    // The player's own non-city objects get a wider popup, 34 scale units instead of 27.
    const bool own = world && object->m_teamId == world->m_myTeamId && object->m_type != TypeCity;

    x = dx - 6.75f * s;
    width = own ? 34.0f * s : 27.0f * s;
    const float top = dy - 3.0f * s;
    if (row == -2) {
        y = top;
        rowHeight = 3.0f * s;
        return;
    }
    // State rows run downwards from the top; the cancel row follows the
    // last state.
    const int index = row == -1 ? object->m_states.Size() : row;
    rowHeight = 2.8f * s;
    y = top - (float)(index + 1) * rowHeight;
}

// --- the popup ------------------------------------------------------------------------------

void MapRenderer::RenderObjectPopup(WorldObject *object)
{
    if (!object || !g_renderer) return;
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    float x, y, width, rowHeight;
    GetPopupRect(object, -2, x, y, width, rowHeight);
    float indent = m_drawScale;
    SetStyleFont("FontPopupTitle");
    // Each popup renderer receives the position by reference and first moves y back up by one row.
    y -= rowHeight;

    // Cities come first, whatever their team. Own units with states show the state menu while
    // m_stateMenuTimer is positive and the info popup otherwise; own units without states show
    // nothing; other teams' units show the odds popup.
    if (object->m_type == TypeCity) {
        RenderCityPopup(object, x, y, width, rowHeight, indent);
    } else if (object->m_teamId == world->m_myTeamId) {
        if (object->m_states.Size() > 0) {
            if (m_stateMenuTimer > 0.0f) {
                RenderStateMenu(object, x, y, width, rowHeight, indent);
            } else {
                RenderObjectInfoPopup(object, x, y, width, rowHeight, indent);
            }
        }
    } else {
        RenderOddsPopup(object, x, y, width, rowHeight, indent);
    }
    RestoreDefaultFont();
}

void MapRenderer::RenderCityPopup(WorldObject *object, float &x, float &y, float &width, float &rowHeight,
                                  float &indent)
{
    (void)indent;
    City *city = static_cast<City *>(object);
    const float s = m_drawScale;
    // A popup fade of 0 shows the popup fully and 1 hides it, further scaled by the renderer's own
    // alpha.
    const float a = (1.0f - m_popupFade) * g_renderer->m_alpha;

    // The city popup darkens as well as fades: all four bytes scale.
    Colour background1 = StylePrimary("PopupBackground") * a;
    Colour background2 = StyleSecondary("PopupBackground") * a;
    Colour border = StylePrimary("PopupBorder") * a;
    Colour font = StylePrimary("FontPopup") * a;

    // The box is two rows tall with a death count and 1.6 rows without one, plus 0.6 rows per help
    // line. The city box is also 5 scale units narrower than the usual width.
    float h = city->m_dead > 0 ? -2.0f * rowHeight : -1.6f * rowHeight;
    h -= 0.6f * rowHeight * (float)NumHelpLines(m_helpLines);
    width -= 5.0f * s;

    y += rowHeight;
    PopupBox(x, y, width, h, background1, background2, border);
    y -= rowHeight;

    SetStyleFont("FontPopup");
    char title[POPUP_TEXT_SIZE];
    PopupTitle(object, title);
    g_renderer->Text(x + s, y + (rowHeight - 1.8f * s) / 2.0f, font, 1.8f * s, "%s", title);

    char millions[32];
    char text[POPUP_TEXT_SIZE];
    y -= 0.5f * rowHeight;
    // The population is shown in millions with one decimal; for example, 3,400,000 shows as 3.4.
    snprintf(millions, sizeof(millions), "%2.1f", (float)city->m_population / 1000000.0f);
    PhraseWithText("dialog_mapr_city_population", 'P', millions, text);
    g_renderer->TextSimple(x + s, y + (rowHeight - 1.8f * s) / 2.0f, font, 1.08f * s, text);
    y -= 0.5f * rowHeight;

    if (city->m_dead > 0) {
        snprintf(millions, sizeof(millions), "%2.1f", (float)city->m_dead / 1000000.0f);
        PhraseWithText("dialog_mapr_city_dead", 'D', millions, text);
        g_renderer->TextSimple(x + s, y + (rowHeight - 1.8f * s) / 2.0f, font, 1.08f * s, text);
        y -= 0.4f * rowHeight;
    }

    if (NumHelpLines(m_helpLines) > 0) {
        // y moves back up 0.4 rows because RenderHelpLines steps down 0.4 rows before its first
        // line.
        y += 0.4f * rowHeight;
        RenderHelpLines(x, y, rowHeight, s, a);
    }
    RestoreDefaultFont();
}

float MapRenderer::LayoutStockRow(int fighters, int bombers, int nukes, float width, float scale, float left,
                                  StockIcon *icons, int maxIcons, int &numIcons)
{
    numIcons = 0;
    float step = 2.0f * scale;
    float needed = 0.0f;
    // Each fighter and bomber takes a step of 2 scale units and each nuke half a step, with each
    // group adding a half or a quarter step of gap; a count of -1 leaves its group out. If the
    // total exceeds the width, the step shrinks in proportion. Example: at scale 1 and width 30,
    // with 10 fighters, 5 bombers and 0 nukes, the total is 21 + 11 + 0.5 = 32.5, so the step
    // becomes about 1.85.
    if (fighters != -1) needed += step / 2.0f + (float)fighters * step;
    if (bombers != -1) needed += step / 2.0f + (float)bombers * step;
    if (nukes != -1) needed += step / 4.0f + (float)nukes * step / 2.0f;
    if (needed > width && needed > 0.0f) step = step * width / needed;
    // When all three counts are zero, no icons are laid out and the caller prints the empty phrase
    // at this step size.
    if (fighters == 0 && bombers == 0 && nukes == 0) return step;

    auto add = [&](StockIconType type, float x, float halfSize) {
        // Icons beyond maxIcons are dropped, while the cursor keeps advancing.
        if (numIcons >= maxIcons) return;
        icons[numIcons].type = type;
        icons[numIcons].x = x;
        icons[numIcons].halfSize = halfSize;
        ++numIcons;
    };

    float cursor = left;
    for (int i = 0; i < fighters; ++i) {
        cursor += step;
        add(StockFighter, cursor, scale);
    }
    if (fighters > 0) cursor += step / 2.0f;
    for (int i = 0; i < bombers; ++i) {
        cursor += step;
        add(StockBomber, cursor, 1.2f * scale);
        // The first bombers carry the nukes there are.
        if (i < nukes) add(StockNuke, cursor, 0.65f * scale);
    }
    if (bombers > 0) cursor += step / 2.0f;
    // Loose nukes are those not carried by a bomber: all of them when bombers are left out,
    // otherwise the surplus over the bomber count. Example: 3 bombers and 5 nukes give 3 carried
    // and 2 loose; a negative count draws none.
    const int loose = bombers == -1 ? nukes : nukes - bombers;
    for (int i = 0; i < loose; ++i) {
        cursor += step / 2.0f;
        add(StockNuke, cursor, scale);
    }
    return step;
}

void MapRenderer::RenderObjectInfoPopup(WorldObject *object, float &x, float &y, float &width,
                                        float &rowHeight, float &indent)
{
    (void)indent;
    const float s = m_drawScale;
    const float a = (1.0f - m_popupFade) * g_renderer->m_alpha;
    // Never more than 80 % opaque: the unit stays visible under it.
    const float b = a < 0.8f ? a : 0.8f;

    Colour background1 = StylePrimary("PopupBackground");
    Colour background2 = StyleSecondary("PopupBackground");
    Colour border = StylePrimary("PopupBorder");
    Colour font = StylePrimary("FontPopup");
    ScaleAlpha(background1, b);
    ScaleAlpha(background2, b);
    ScaleAlpha(border, b);
    ScaleAlpha(font, b);

    y += rowHeight;
    if (object->m_stateTimer <= Fixed::Hundredths(10)) width -= 7.0f * s;

    const bool base = object->m_type == TypeAirBase || object->m_type == TypeCarrier;
    int fighters = -1, bombers = -1, nukes = -1;
    // For air bases and carriers, states 0 and 1 supply the fighter and bomber counts and
    // m_nukeSupply the nukes. Other units keep all three at -1, which lays out no icons.
    if (base) {
        WorldObjectState *fighterState = StateOf(object, 0);
        WorldObjectState *bomberState = StateOf(object, 1);
        fighters = fighterState ? fighterState->m_numTimesPermitted : -1;
        bombers = bomberState ? bomberState->m_numTimesPermitted : -1;
        nukes = object->m_nukeSupply;
    }

    const int helpLines = NumHelpLines(m_helpLines);
    // Base popups are 1.9 rows tall to hold the stock row; other popups are one row tall, plus 0.6
    // rows per help line.
    float h = base ? -1.9f * rowHeight : -rowHeight;
    h -= 0.6f * rowHeight * (float)helpLines;
    PopupBox(x, y, width, h, background1, background2, border);
    y -= rowHeight;

    WorldObjectState *current = StateOf(object, object->m_currentState);
    char text[POPUP_TEXT_SIZE];
    const float textY = y + (rowHeight - 1.8f * s) / 2.0f;
    if (current) {
        PhraseWithText("dialog_mapr_mode", 'M', current->GetStateName(), text);
        g_renderer->TextSimple(x + s, textY, font, 1.8f * s, text);
        // The timer shows on the right only while it is positive and the current state's stock is
        // not zero.
        if (object->m_stateTimer > Fixed(0) && current->m_numTimesPermitted != 0) {
            PhraseWithNumber("dialog_mapr_secs", 'S', object->m_stateTimer.IntValue(), text);
            g_renderer->TextRightSimple(x + width - s, textY, font, 1.8f * s, text);
        }
    }

    if (helpLines > 0) RenderHelpLines(x, y, rowHeight, s, b);

    y -= rowHeight;
    const int MAX_STOCK_ICONS = 128;
    StockIcon icons[MAX_STOCK_ICONS];
    int numIcons = 0;
    // The stock row lies one row below the mode line and is drawn 1.4 scale units up from there.
    const float step = LayoutStockRow(fighters, bombers, nukes, width, s, x, icons, MAX_STOCK_ICONS, numIcons);
    const float rowY = y + 1.4f * s;
    const Colour white(255, 255, 255, (int)(255.0f * b));
    if (fighters == 0 && bombers == 0 && nukes == 0) {
        Phrase("dialog_mapr_empty", text);
        // The empty phrase uses the layout step as its text size, in half-transparent white.
        g_renderer->TextSimple(x + step / 2.0f, rowY - step / 2.0f, Colour(255, 255, 255, 150), step, text);
        return;
    }
    if (numIcons == 0 || !g_resource) return;
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    Image *pictures[3] = { g_resource->GetImage("graphics/fighter.bmp"), g_resource->GetImage("graphics/bomber.bmp"),
                           g_resource->GetImage("graphics/nuke.bmp") };
    for (int i = 0; i < numIcons; ++i) {
        const StockIcon &icon = icons[i];
        g_renderer->BlitRotated(pictures[icon.type], icon.x, rowY, icon.halfSize, icon.halfSize, white, 0.0f);
    }
}

void MapRenderer::RenderStateMenu(WorldObject *object, float &x, float &y, float &width, float &rowHeight,
                                  float &indent)
{
    (void)indent;
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    const float s = m_drawScale;
    const float a = (1.0f - m_popupFade) * g_renderer->m_alpha;
    const int textAlpha = (int)(255.0f * a);
    const float inset = 0.3f * s;

    Colour background1 = StylePrimary("PopupBackground");
    Colour background2 = StyleSecondary("PopupBackground");
    Colour border = StylePrimary("PopupBorder");
    Colour highlight1 = StylePrimary("PopupHighlight");
    Colour highlight2 = StyleSecondary("PopupHighlight");
    Colour selection1 = StylePrimary("PopupSelection");
    Colour selection2 = StyleSecondary("PopupSelection");
    Colour font = StylePrimary("FontPopup");
    for (Colour *colour : { &background1, &background2, &border, &highlight1, &highlight2, &selection1,
                            &selection2, &font }) {
        ScaleAlpha(*colour, a);
    }
    const bool highlightHorizontal = StyleHorizontal("PopupHighlight");
    const bool backgroundHorizontal = StyleHorizontal("PopupBackground");

    y += rowHeight;
    const int numStates = object->m_states.Size();
    // The cancel row exists only for units that can queue actions and have orders queued; it adds
    // one row below the states.
    const bool cancelRow = object->IsActionQueueable() && object->m_actionQueue.Size() > 0;
    float h = -(float)numStates * rowHeight;
    if (cancelRow) h -= rowHeight;
    PopupBox(x, y, width, h, background1, background2, border);

    char text[POPUP_TEXT_SIZE];
    float rx, ry, rw, rh;
    if (cancelRow) {
        GetPopupRect(object, -1, rx, ry, rw, rh);
        // The cancel row is highlighted when m_popupRow is 255.
        if (m_popupRow == 255) {
            g_renderer->RectFillGradient(rx + inset, ry + inset, rw - 2.0f * inset, rh - 2.0f * inset, highlight1,
                                         highlight2, highlightHorizontal);
        }
        Phrase("dialog_mapr_cancel_all_orders", text);
        g_renderer->TextSimple(rx + s, ry + (rh - 1.8f * s) / 2.0f, font, 1.8f * s, text);
    }

    const int alertLevel = world->GetAlertLevel();
    for (int k = 0; k < numStates; ++k) {
        WorldObjectState *state = object->m_states[k];
        if (!state) continue;
        GetPopupRect(object, k, rx, ry, rw, rh);
        const int stock = state->m_numTimesPermitted;
        const int level = state->m_alertLevelPermitted;
        // A state is permitted when its level is at or above the world's current alert level.
        const bool permitted = level >= alertLevel;
        const bool underMouse = k == m_popupRow;

        // The hover highlight is drawn only for a row that can be used; the current state also
        // gets the selection fill and a border.
        if (underMouse && stock != 0 && permitted) {
            g_renderer->RectFillGradient(rx + inset, ry + inset, rw - 2.0f * inset, rh - 2.0f * inset, highlight1,
                                         highlight2, highlightHorizontal);
        }
        if (k == object->m_currentState) {
            g_renderer->RectFillGradient(rx + inset, ry + inset, rw - 2.0f * inset, rh - 2.0f * inset, selection1,
                                         selection2, backgroundHorizontal);
            g_renderer->Rect(rx + inset, ry + inset, rw - 2.0f * inset, rh - 2.0f * inset, border, 1.0f);
        }

        int seconds;
        // The current state shows the whole seconds left on its timer; every other state shows its
        // preparation time.
        if (k == object->m_currentState) {
            seconds = object->m_stateTimer > Fixed(0) ? object->m_stateTimer.IntValue() : 0;
        } else {
            seconds = state->m_timeToPrepare.IntValue();
        }

        // State names are the rules' own data: copied, never a format.
        if (stock != -1) {
            snprintf(text, sizeof(text), "%s (%u)", state->GetStateName(), (unsigned)stock);
        } else {
            snprintf(text, sizeof(text), "%s", state->GetStateName());
        }
        // Rows that can't be used are drawn grey at half the text alpha.
        const Colour colour = permitted && stock != 0 ? font : Colour(100, 100, 100, (int)(textAlpha * 0.5f));
        const float textY = ry + (rh - 1.8f * s) / 2.0f;
        g_renderer->TextSimple(rx + s, textY, colour, 1.8f * s, text);

        // The right side shows the level required when the state is not permitted, and otherwise
        // the seconds, when there are any and stock remains.
        if (!permitted) {
            PhraseWithNumber("dialog_worldstatus_korvex_x", 'D', level, text);
            g_renderer->TextRightSimple(rx + rw - s, textY, colour, 1.8f * s, text);
        } else if (seconds > 0 && stock != 0) {
            PhraseWithNumber("dialog_mapr_secs", 'S', seconds, text);
            g_renderer->TextRightSimple(rx + rw - s, textY, colour, 1.8f * s, text);
        }

        // An unusable row under the mouse is darkened and shows its reason centred in red: no
        // stock left, or the level it needs.
        if (underMouse && (stock == 0 || !permitted)) {
            g_renderer->RectFill(rx, ry, rw, rh, Colour(0, 0, 0, 100));
            if (stock == 0) {
                Phrase("dialog_mapr_empty", text);
            } else {
                PhraseWithNumber("dialog_mapr_not_before_korvex_x", 'D', level, text);
            }
            g_renderer->TextCentreSimple(rx + rw / 2.0f, textY, Colour(255, 0, 0, 255), 1.8f * s, text);
        }
    }
}

MapRenderer::OddsBand MapRenderer::GetOddsBand(int odds)
{
    // Example: odds of 15 fall in the band from 10 to 19, shown yellow as medium; 20 to 25 is
    // high, and 26 and above is very high.
    if (odds <= 0) return { "odds_zero", Colour(150, 150, 150, 255) };
    if (odds <= 4) return { "odds_vlow", Colour(255, 0, 0, 255) };
    if (odds <= 9) return { "odds_low", Colour(255, 150, 0, 255) };
    if (odds <= 19) return { "odds_med", Colour(255, 255, 0, 255) };
    if (odds <= 25) return { "odds_high", Colour(150, 255, 0, 255) };
    return { "odds_vhigh", Colour(0, 255, 0, 255) };
}

void MapRenderer::RenderOddsPopup(WorldObject *object, float &x, float &y, float &width, float &rowHeight,
                                  float &indent)
{
    (void)indent;
    // World-event objects get no odds popup.
    if (object->m_teamId == WORLD_EVENT_TEAM_ID) return;
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    const float s = m_drawScale;
    const float a = (1.0f - m_popupFade) * g_renderer->m_alpha;

    Colour background1 = StylePrimary("PopupBackground");
    Colour background2 = StyleSecondary("PopupBackground");
    Colour border = StylePrimary("PopupBorder");
    Colour font = StylePrimary("FontPopup");
    ScaleAlpha(background1, a);
    ScaleAlpha(background2, a);
    ScaleAlpha(border, a);
    ScaleAlpha(font, a);

    // The title row is drawn only when nothing is selected; with a unit selected, the odds box
    // alone is shown.
    if (m_selectedObjectId == -1) {
        g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
        PopupBox(x, y, width, rowHeight, background1, background2, border);
        SetStyleFont("FontPopup");
        char title[POPUP_TEXT_SIZE];
        PopupTitle(object, title);
        g_renderer->Text(x + s, y + (rowHeight - 1.8f * s) / 2.0f, font, 1.8f * s, "%s", title);
    }
    y += rowHeight;

    WorldObject *selected = world->GetWorldObject(m_selectedObjectId);
    if (selected) {
        const int helpLines = NumHelpLines(m_helpLines);
        const float h = -rowHeight - 0.6f * rowHeight * (float)helpLines;
        PopupBox(x, y, width, h, background1, background2, border);
        // The odds depend on the selected unit's type and id and on this object's type. The box
        // below the title row is one row tall, plus 0.6 rows per help line.
        const int odds = world->GetAttackOdds(selected->m_type, object->m_type, selected->m_objectId);
        const OddsBand band = GetOddsBand(odds);
        Colour colour = band.colour;
        // The band's own alpha is replaced by the popup fade.
        colour.m_a = (unsigned char)(int)(255.0f * a);
        char text[POPUP_TEXT_SIZE];
        Phrase(band.phraseId, text);
        MakeUpperCase(text);
        g_renderer->TextSimple(x + s, y - 1.8f * s - 0.5f * s, colour, 1.8f * s, text);
        if (helpLines > 0) {
            y -= rowHeight;
            RenderHelpLines(x, y, rowHeight, s, a);
        }
    }
    RestoreDefaultFont();
}
