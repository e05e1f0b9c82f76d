// The last thing the map draws, once in each view: what the pointer would
// do. With a unit selected, a target marker at the pointer or on the
// object under it, the weapon that would be launched, the order line, the
// unit's ranges and queued orders and the popup of the object under the
// pointer; with nothing selected, a ring round the highlighted object and
// its popup; otherwise a help box. The help lines are collected afresh on
// every call and printed by the next one, so both views of a frame show
// the same lines. Presentation only: previews never change the world.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "interface/components/text_wrapping.h"
#include "jorrel/input_manager.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"
#include "misc/string_utils.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "world/fleet.h"
#include "world/moving_object.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"

namespace {

// Size of every stack buffer this file fills with a phrase or a button name; snprintf cuts longer
// text to 255 characters plus the terminator.
const int OVERLAY_TEXT_SIZE = 256;

bool TooltipsOn()
{
    // Tooltips count as on unless the preference exists and is exactly 0: with no preferences
    // object, or with the key absent so that the default -1 comes back, they show.
    return !g_preferences || g_preferences->GetInt("InterfaceTooltips", -1) != 0;
}

Image *Picture(const char *name)
{
    // Returns null when no resource cache exists.
    return g_resource ? g_resource->GetImage(name) : nullptr;
}

// A picture that is really there: the cache answers a missing file with a
// placeholder, which the help lines must not show as a mouse button.
Image *ExistingPicture(const char *name)
{
    return g_resource && g_resource->DoesFileExist(name) ? g_resource->GetImage(name) : nullptr;
}

void SetMapFont(const char *name)
{
    // Each SetMapFont call below is paired with RestoreDefaultFont once its text is drawn, so
    // later drawing gets the default font with every flag off.
    g_renderer->SetFont(name, true, false, false, nullptr);
}

void RestoreDefaultFont()
{
    g_renderer->SetFont(nullptr, false, false, false, nullptr);
}

// The object, unless it is gone or a world event (team 255), which the
// overlay never describes.
WorldObject *PresentObject(World *world, int id)
{
    WorldObject *object = world ? world->GetWorldObject(id) : nullptr;
    if (object && object->m_teamId == WORLD_EVENT_TEAM_ID) return nullptr;
    return object;
}

Fleet *FleetOf(World *world, WorldObject *object)
{
    // A fleet id of -1 means the unit has no fleet. The fleet is looked up through the owning
    // team, so a missing team also gives null.
    if (!world || !object || object->m_fleetId == -1) return nullptr;
    Team *team = world->GetTeam(object->m_teamId);
    return team ? team->GetFleet(object->m_fleetId) : nullptr;
}

// The rotation that turns an icon drawn pointing north towards (dx, dy):
// the same turn as atan(-dx / dy), plus half a turn when dy is negative,
// and defined when dy is 0.
float PointingAngle(float dx, float dy)
{
    // Example: a target straight north (0, 1) gives 0, one straight south (0, -1) gives pi, and
    // one due east (1, 0) gives -pi/2.
    return atan2f(-dx, dy);
}

float Clamp01(float value)
{
    // Used for the order-line dash and the help box fade, which both need a fraction between 0 and
    // 1.
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

} // namespace

// --- helpers ------------------------------------------------------------------------------------

void MapRenderer::GetPointerPosition(float &longitude, float &latitude) const
{
    // Without an input manager the pointer is taken as screen position (0, 0).
    const float x = g_inputManager ? (float)g_inputManager->m_mouseX : 0.0f;
    const float y = g_inputManager ? (float)g_inputManager->m_mouseY : 0.0f;
    ScreenToLonLat(longitude, latitude, false, x, y);
}

void MapRenderer::AddHelpLine(LList<char *> *lines, const char *phraseId)
{
    // Each line is a heap copy of the phrase and belongs to the list; ReplaceHelpLines and
    // RenderPlacementHelpBox free the copies with EmptyAndDeleteArray. A null list adds nothing.
    if (lines) lines->PutData(CopyString(WORLD_PHRASE(phraseId)));
}

void MapRenderer::ReplaceHelpLines(LList<char *> *lines)
{
    // Takes ownership of lines, which may be null. The previous list and its strings are freed
    // first, and the new list is what the next RenderTooltips or popup call prints.
    if (m_helpLines) {
        m_helpLines->EmptyAndDeleteArray();
        delete m_helpLines;
    }
    m_helpLines = lines;
}

float MapRenderer::OrderLineEnd(float x1, float y1, float x2, float y2)
{
    // Straight distances to the point and to its copies a turn away: the
    // nearest copy is where the short way ends.
    const float dy = y2 - y1;
    const float here = std::sqrt((x2 - x1) * (x2 - x1) + dy * dy);
    const float west = std::sqrt((x2 - 360.0f - x1) * (x2 - 360.0f - x1) + dy * dy);
    const float east = std::sqrt((x2 + 360.0f - x1) * (x2 + 360.0f - x1) + dy * dy);
    // Example: from 170 to -170 at equal latitude, here is 340, west 700 and east 20, so the end
    // moves to 190 and the line crosses the date line in 20 degrees instead of spanning the map.
    // The sign checks keep the end unchanged when both points lie on the same side of 0.
    if (here > west) {
        if (x1 < 0.0f && x2 > 0.0f) return x2 - 360.0f;
    } else if (here > east) {
        if (x1 > 0.0f && x2 < 0.0f) return x2 + 360.0f;
    }
    return x2;
}

bool MapRenderer::IsBoxInView(float west, float south, float east, float north) const
{
    float left, right, top, bottom;
    ViewWindow(left, right, top, bottom);
    // Latitude is rejected first. The box then passes if it overlaps the view window as it is, or
    // overlaps the window shifted right by the wrap offset.
    if (north < bottom || south > top) return false;
    const float offset = (float)GetWrapOffset();
    return (east >= left && west <= right) || (east >= left + offset && west <= right + offset);
}

// --- the order line -----------------------------------------------------------------------------

void MapRenderer::RenderOrderLine(const Colour &colour, bool animate, float x1, float y1, float x2, float y2,
                                  float width)
{
    if (!g_renderer) return;
    x2 = OrderLineEnd(x1, y1, x2, y2);
    // Hundreds of units draw their orders in both views every frame: a copy
    // that lies in neither view is left out, which shows the same picture.
    const float west = x1 < x2 ? x1 : x2;
    const float east = x1 < x2 ? x2 : x1;
    const float south = y1 < y2 ? y1 : y2;
    const float north = y1 < y2 ? y2 : y1;
    // The box is padded by one degree on each side, so a line whose end sits just outside the
    // window still draws. unshifted is kept because the animated dash below follows only this
    // copy.
    const bool unshifted = IsBoxInView(west - 1.0f, south - 1.0f, east + 1.0f, north + 1.0f);
    if (unshifted) g_renderer->Line(x1, y1, x2, y2, colour, width);
    const float offset = (float)GetWrapOffset();
    // The copy shifted by the wrap offset is tested on its own, so a line near the seam can draw
    // in both copies in the same call.
    if (IsBoxInView(west + offset - 1.0f, south - 1.0f, east + offset + 1.0f, north + 1.0f)) {
        g_renderer->Line(x1 + offset, y1, x2 + offset, y2, colour, width);
    }

    if (animate && unshifted) {
        // A bright dash runs from the unit to its target once a second.
        const double now = HighResTime();
        // The fractional part of the clock gives the start of the dash, from 0 to 1. The end lies
        // 0.2 further but is clamped at 1, so the dash shortens as it reaches the target. Example:
        // at time 12.9 the dash covers 0.9 to 1.0 of the line.
        const float from = Clamp01((float)(now - std::floor(now)));
        const float to = Clamp01(from + 0.2f);
        g_renderer->Line(x1 + (x2 - x1) * from, y1 + (y2 - y1) * from, x1 + (x2 - x1) * to, y1 + (y2 - y1) * to,
                         colour, width * 2.0f);
    }
}

// --- order previews -----------------------------------------------------------------------------

void MapRenderer::RenderObjectOrders(WorldObject *object, bool withRanges)
{
    World *world = GetAppSeam().GetWorld();
    if (!object || !world || !g_renderer) return;
    // Objects of other teams show no orders. When m_myTeamId is -1, no team filter applies.
    if (object->m_teamId != world->m_myTeamId && world->m_myTeamId != -1) return;

    const double time = GetAppSeam().GetLastFrameTime();
    const bool moving = WorldObject::IsMovingObject(object->m_type);
    float ox, oy;
    GetDrawnPosition(object, ox, oy);

    if (withRanges) {
        Fixed range = object->GetActionRange();
        // The state menu previews the range of the row under the mouse.
        WorldObject *highlighted = world->GetWorldObject(m_highlightedObjectId);
        // The row indexes the highlighted object's states, and that state's range replaces the one
        // drawn round this object.
        if (m_popupRow != -1 && highlighted && m_popupRow >= 0 && m_popupRow < highlighted->m_states.Size()) {
            range = highlighted->m_states[m_popupRow]->m_actionRange;
        }
        const float actionRange = range.FloatValue();
        // Zero, negative and above-180 ranges draw no circle. The combat circle uses 40 segments,
        // and its label sits at the circle's northern edge.
        if (actionRange > 0.0f && actionRange <= 180.0f) {
            const Colour red(255, 0, 0, 255);
            g_renderer->Circle(ox, oy, actionRange, 40, red, 1.0f);
            if (TooltipsOn()) {
                SetMapFont("kremlin");
                g_renderer->TextCentreSimple(ox, oy + actionRange, red, 1.0f, WORLD_PHRASE("dialog_mapr_combat_range"));
                RestoreDefaultFont();
            }
        }
        if (moving) {
            const Fixed fuel = static_cast<MovingObject *>(object)->m_range;
            // Fuel below 1e-8 or above 180 draws no blue circle. The fuel circle has 50 segments
            // and twice the line width of the combat circle.
            if (fuel >= Fixed(1e-8) && fuel <= Fixed(180)) {
                const float fuelRange = fuel.FloatValue();
                const Colour blue(0, 0, 255, 255);
                g_renderer->Circle(ox, oy, fuelRange, 50, blue, 2.0f);
                if (TooltipsOn()) {
                    SetMapFont("kremlin");
                    g_renderer->TextCentreSimple(ox, oy + fuelRange, blue, 1.0f, WORLD_PHRASE("dialog_mapr_fuel_range"));
                    RestoreDefaultFont();
                }
            }
        }
    }

    Image *cursor = Picture("graphics/cursor_target.bmp");
    WorldObject *target = world->GetWorldObject(object->GetTargetObjectId());
    if (target) {
        float tx, ty;
        GetDrawnPosition(target, tx, ty);
        const Colour red(255, 0, 0, 150);
        // The marker spins with the frame clock (angle -time) and is blitted only when its
        // 2-degree box is in view. RenderOrderLine does its own view test, so the line can show
        // while the marker is off screen.
        if (IsBoxInView(tx - 2.0f, ty - 2.0f, tx + 2.0f, ty + 2.0f)) {
            g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
            g_renderer->BlitRotated(cursor, tx, ty, 2.0f, 2.0f, red, (float)-time);
            g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
        }
        RenderOrderLine(red, true, ox, oy, tx, ty, 0.5f);
    } else if (moving) {
        MovingObject *mover = static_cast<MovingObject *>(object);
        // With no target object, a moving unit's waypoint is drawn. A fleet's target replaces the
        // unit's own only when both of its coordinates are non-zero.
        Fixed wx = mover->m_targetLongitude;
        Fixed wy = mover->m_targetLatitude;
        Fleet *fleet = FleetOf(world, object);
        if (fleet && fleet->m_targetLongitude != Fixed(0) && fleet->m_targetLatitude != Fixed(0)) {
            wx = fleet->m_targetLongitude;
            wy = fleet->m_targetLatitude;
        }
        // A waypoint at exactly (0, 0) is treated as no waypoint, and nothing is drawn.
        if (wx != Fixed(0) || wy != Fixed(0)) {
            // Nukes, and bombers in state 1, show their waypoint in red; every other mover shows
            // it in blue.
            const bool strike = object->m_type == TypeNuke ||
                                (object->m_type == TypeBomber && object->m_currentState == 1);
            const Colour colour = strike ? Colour(255, 0, 0, 150) : Colour(0, 0, 255, 150);
            const float x = wx.FloatValue();
            const float y = wy.FloatValue();
            if (IsBoxInView(x - 2.0f, y - 2.0f, x + 2.0f, y + 2.0f)) {
                g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
                g_renderer->BlitRotated(cursor, x, y, 2.0f, 2.0f, colour, 0.0f);
                g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
            }
            RenderOrderLine(colour, true, ox, oy, wx.FloatValue(), wy.FloatValue(), 0.5f);
        }
    }

    if (object->m_actionQueue.Size() == 0) return;
    const char *iconName = nullptr;
    const int type = object->m_type;
    const int state = object->m_currentState;
    // Queued orders are drawn only for these type and state pairs: silos in state 0 and subs in
    // state 2 show the nuke icon, air bases and carriers show fighters in state 0 and bombers in
    // state 1. Any other pair returns without drawing the queue.
    if ((type == TypeSilo && state == 0) || (type == TypeSub && state == 2)) {
        iconName = "graphics/nuke.bmp";
    } else if ((type == TypeAirBase || type == TypeCarrier) && state == 0) {
        iconName = "graphics/fighter.bmp";
    } else if ((type == TypeAirBase || type == TypeCarrier) && state == 1) {
        iconName = "graphics/bomber.bmp";
    }
    if (!iconName) return;
    Image *icon = Picture(iconName);
    const Colour white(255, 255, 255, 100);
    for (int i = 0; i < object->m_actionQueue.Size(); ++i) {
        ActionOrder *action = object->m_actionQueue[i];
        if (!action) continue;
        float x = action->m_longitude.FloatValue();
        float y = action->m_latitude.FloatValue();
        WorldObject *aimedAt = world->GetWorldObject(action->m_targetObjectId);
        // An order aimed at an object follows that object's predicted drawn position; otherwise
        // the order stays at its stored coordinates.
        if (aimedAt) GetDrawnPosition(aimedAt, x, y);
        if (IsBoxInView(x - 1.0f, y - 1.0f, x + 1.0f, y + 1.0f)) {
            g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
            // Each icon is turned to point from the unit towards its order's point.
            g_renderer->BlitRotated(icon, x, y, 1.0f, 1.0f, white, PointingAngle(x - ox, y - oy));
            g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
        }
        RenderOrderLine(white, true, ox, oy, x, y, 0.5f);
    }
}

// --- the pointer overlay --------------------------------------------------------------------

void MapRenderer::PreviewSelection(WorldObject *selected, WorldObject *highlighted, float pointerLongitude,
                                   float pointerLatitude, double time, SelectionPreview &preview)
{
    World *world = GetAppSeam().GetWorld();
    const float z = m_zoomFactor;
    preview.markerColour = Colour(50, 50, 50, 100);
    preview.iconColour = Colour(100, 100, 100, 100);
    // Below zoom 0.25 the marker and icon scale with the zoom; above it they stay fixed. The two
    // formulas meet at 0.25, where 8 * 0.25 = 2 and 12 * 0.25 = 3.
    preview.markerHalfSize = z <= 0.25f ? 8.0f * z : 2.0f;
    preview.iconSize = z <= 0.25f ? 12.0f * z : 3.0f;
    preview.markerAngle = 0.0f;
    preview.onHighlight = false;

    // Both codes are recomputed every frame: the combat code against the highlighted id, the
    // movement code against the pointer. Without a fleet, fleetCanGo stays true, so it never stops
    // the line from animating.
    preview.combatCode = selected->IsValidCombatTarget(m_highlightedObjectId);
    preview.movementCode = selected->IsValidMovementTarget(Fixed(pointerLongitude), Fixed(pointerLatitude));
    Fleet *fleet = FleetOf(world, selected);
    preview.hasFleet = fleet != nullptr;
    preview.fleetCanGo = fleet ? fleet->IsValidFleetPosition(Fixed(pointerLongitude), Fixed(pointerLatitude)) : true;

    const int c = preview.combatCode;
    const int m = preview.movementCode;
    const Colour red(255, 0, 0, 255);
    const Colour blue(0, 0, 255, 255);
    preview.markerX = pointerLongitude;
    preview.markerY = pointerLatitude;
    // A positive combat code moves the marker onto the highlighted object and spins it at full
    // clock speed. Landing shows blue and other combat codes show red; only launch codes other
    // than landing turn the icon red.
    if (highlighted && c > 0) {
        GetDrawnPosition(highlighted, preview.markerX, preview.markerY);
        preview.onHighlight = true;
        preview.markerColour = c == TargetLand ? blue : red;
        preview.markerHalfSize *= 1.5f;
        preview.markerAngle = (float)-time;
        if (c != TargetLand && c >= TargetLaunchNuke) preview.iconColour = red;
    } else if (fleet) {
        // A fleet member's marker spins blue at half speed only where the fleet can go; otherwise
        // it keeps the grey default size and colour.
        if (preview.fleetCanGo) {
            preview.markerColour = blue;
            preview.markerHalfSize *= 1.5f;
            preview.markerAngle = (float)(-0.5 * time);
        }
        if (m >= TargetLaunchNuke) preview.iconColour = blue;
    } else if (m >= 1) {
        preview.markerColour = blue;
        preview.markerHalfSize *= 1.5f;
        preview.markerAngle = (float)(-0.5 * time);
        if (m != 1) preview.iconColour = blue;
        // Aircraft land on a base under the pointer.
        if (highlighted && (highlighted->m_type == TypeCarrier || highlighted->m_type == TypeAirBase) &&
            (selected->m_type == TypeFighter || selected->m_type == TypeBomber)) {
            GetDrawnPosition(highlighted, preview.markerX, preview.markerY);
            preview.onHighlight = true;
        }
    }
    // shownCode prefers the combat code when it is positive. The line animates unless the unit's
    // fleet cannot reach the pointer; for example, a fleet ship with combat code 0 over a blocked
    // spot gives animateLine false.
    preview.shownCode = c > 0 ? c : m;
    preview.animateLine = c > 0 || preview.fleetCanGo || !fleet;
}

void MapRenderer::AddSelectionHelpLines(LList<char *> *lines, const SelectionPreview &preview, bool movingUnit,
                                        bool highlightExists)
{
    // Lines are added in this order: the launch action, then attack, then move or land, and
    // finally the deselect hint, which is added on every call.
    switch (preview.shownCode) {
    case TargetLaunchNuke: AddHelpLine(lines, "tooltip_spawnnuke"); break;
    case TargetLaunchFighter: AddHelpLine(lines, "tooltip_spawnfighter"); break;
    case TargetLaunchBomber: AddHelpLine(lines, "tooltip_spawnbomber"); break;
    default: break;
    }
    if (preview.combatCode == TargetAttack) AddHelpLine(lines, "tooltip_attacK");
    if (movingUnit) {
        // Movement code 1 is the plain move case. With any other movement code, a fleet member
        // still gets the fleet line, chosen by the fleet's own position test.
        if (preview.movementCode == 1) {
            if (highlightExists && preview.combatCode == TargetLand) AddHelpLine(lines, "tooltip_landobject");
            if (!preview.hasFleet) {
                AddHelpLine(lines, "tooltip_moveobject");
            } else {
                AddHelpLine(lines, preview.fleetCanGo ? "tooltip_movefleet" : "tooltip_cantmovehere");
            }
        } else if (preview.hasFleet) {
            AddHelpLine(lines, preview.fleetCanGo ? "tooltip_movefleet" : "tooltip_cantmovehere");
        }
    }
    AddHelpLine(lines, "tooltip_spacetodeselect");
}

void MapRenderer::AddHighlightHelpLines(LList<char *> *lines, WorldObject *highlighted)
{
    World *world = GetAppSeam().GetWorld();
    // Only the player's own objects get hints, and cities and radar stations get none. A fleet of
    // more than one member offers fleet selection, a lone nuke gets no select line, and
    // battleships and fighters get no state line.
    if (!world || !highlighted || highlighted->m_teamId != world->m_myTeamId) return;
    const int type = highlighted->m_type;
    if (type == TypeCity || type == TypeRadarStation) return;
    Fleet *fleet = FleetOf(world, highlighted);
    if (fleet && fleet->m_fleetMembers.Size() > 1) {
        AddHelpLine(lines, "tooltip_selectfleet");
    } else if (type != TypeNuke) {
        AddHelpLine(lines, "tooltip_selectobject");
    }
    if (type != TypeBattleShip && type != TypeFighter) AddHelpLine(lines, "tooltip_setobjectstate");
}

void MapRenderer::RenderTooltips()
{
    World *world = GetAppSeam().GetWorld();
    if (!g_renderer) return;
    const float s = m_drawScale;
    float mx, my;
    GetPointerPosition(mx, my);

    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    if (m_cameraDragging) {
        // While the camera is dragged, a move icon 4 scale units square is drawn centred on the
        // pointer.
        g_renderer->Blit(Picture("gui/move.bmp"), mx - 2.0f * s, my - 2.0f * s, 4.0f * s, 4.0f * s,
                         Colour(255, 255, 255, 255));
    }

    WorldObject *selected = PresentObject(world, m_selectedObjectId);
    WorldObject *highlighted = PresentObject(world, m_highlightedObjectId);
    // The list is filled during this call but installed only at the end. The help box and popups
    // drawn here therefore still print the previous call's lines, so both views of a frame agree.
    LList<char *> *lines = new LList<char *>();
    const double time = GetAppSeam().GetLastFrameTime();

    if (selected) {
        SelectionPreview preview;
        PreviewSelection(selected, highlighted, mx, my, time, preview);
        float sx, sy;
        GetDrawnPosition(selected, sx, sy);

        // Additive blending stays on for the marker, the message text, the launch icon and the
        // stock count. It is reset to normal before the orders are drawn.
        g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
        g_renderer->BlitRotated(Picture("graphics/cursor_target.bmp"), preview.markerX, preview.markerY,
                                preview.markerHalfSize, preview.markerHalfSize, preview.markerColour,
                                preview.markerAngle);

        const int shown = preview.shownCode;
        // state is null when m_currentState is out of range; the required-level message then fills
        // in 0.
        WorldObjectState *state = selected->m_currentState >= 0 && selected->m_currentState < selected->m_states.Size()
                                      ? selected->m_states[selected->m_currentState]
                                      : nullptr;
        // These three codes tell why the pointer can't be used. The level message fills its 'D'
        // field with the alert level the current state permits.
        if (shown == TargetOutOfRange || shown == TargetStockUsedUp || shown == TargetLevelNotReached) {
            char text[OVERLAY_TEXT_SIZE];
            if (shown == TargetOutOfRange) {
                snprintf(text, sizeof(text), "%s", WORLD_PHRASE("dialog_mapr_out_of_range"));
            } else if (shown == TargetStockUsedUp) {
                snprintf(text, sizeof(text), "%s", WORLD_PHRASE("dialog_mapr_empty"));
            } else {
                snprintf(text, sizeof(text), "%s", WORLD_PHRASE("dialog_mapr_korvex_x_required"));
                ReplaceWorldFlagNumber(__FILE__, __LINE__, 'D', state ? state->m_alertLevelPermitted : 0, text,
                                       sizeof(text));
            }
            SetMapFont("kremlin");
            g_renderer->TextCentreSimple(preview.markerX, preview.markerY + preview.markerHalfSize,
                                         Colour(255, 255, 255, 255), 2.0f, text);
            RestoreDefaultFont();
        }

        if (shown >= TargetLaunchNuke) {
            // Launch codes other than the three known ones fall back to the target cursor picture.
            const char *iconName = shown == TargetLaunchNuke      ? "graphics/nuke.bmp"
                                   : shown == TargetLaunchFighter ? "graphics/fighter.bmp"
                                   : shown == TargetLaunchBomber  ? "graphics/bomber.bmp"
                                                                  : "graphics/cursor_target.bmp";
            g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
            g_renderer->BlitRotated(Picture(iconName), preview.markerX, preview.markerY, preview.iconSize / 2.0f,
                                    preview.iconSize / 2.0f, preview.iconColour,
                                    PointingAngle(preview.markerX - sx, preview.markerY - sy));
        }

        AddSelectionHelpLines(lines, preview, WorldObject::IsMovingObject(selected->m_type), highlighted != nullptr);

        if (shown >= TargetLaunchNuke && state && state->m_numTimesPermitted != -1) {
            // The count is the state's permitted uses minus the orders already queued, drawn just
            // left of the marker. A limit of -1 shows no count, and a negative result hides it.
            // Example: 5 permitted with 2 queued shows 3.
            const int left = state->m_numTimesPermitted - selected->m_actionQueue.Size();
            if (left >= 0) {
                SetMapFont("kremlin");
                g_renderer->Text(preview.markerX - 2.0f, preview.markerY, Colour(255, 255, 255, 255), 2.0f, "%d",
                                 left);
                RestoreDefaultFont();
            }
        }

        g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
        // The selected unit's orders and ranges come before the thick pointer line. The popup of
        // the highlighted object is drawn only when the combat code is non-zero.
        RenderObjectOrders(selected, true);
        RenderOrderLine(preview.markerColour, preview.animateLine, sx, sy, preview.markerX, preview.markerY, 2.0f);
        if (highlighted && preview.combatCode != 0) RenderObjectPopup(highlighted);

        Fleet *fleet = FleetOf(world, selected);
        if (fleet) {
            // The other fleet members show their orders without range circles; the selected unit
            // is skipped because its orders were already drawn above.
            for (int i = 0; i < fleet->m_fleetMembers.Size(); ++i) {
                WorldObject *member = world->GetWorldObject(fleet->m_fleetMembers[i]);
                if (member && member != selected) RenderObjectOrders(member, false);
            }
        }
    } else if (highlighted) {
        const float z = m_zoomFactor;
        // The ring radius uses the same zoom formula as the preview icon size: 12 * zoom up to
        // zoom 0.25, and 3 beyond it.
        const float radius = z <= 0.25f ? 12.0f * z : 3.0f;
        float hx, hy;
        GetDrawnPosition(highlighted, hx, hy);
        Team *team = world ? world->GetTeam(highlighted->m_teamId) : nullptr;
        // The team colour at alpha 150 and a faint white ring are drawn at the same radius. A
        // missing team or world falls back to grey.
        Colour colour = team ? team->GetTeamColour() : Colour(128, 128, 128, 255);
        colour.m_a = 150;
        g_renderer->Circle(hx, hy, radius, 30, colour, 2.0f);
        g_renderer->Circle(hx, hy, radius, 30, Colour(255, 255, 255, 100), 2.0f);
        RenderObjectOrders(highlighted, true);
        RenderObjectPopup(highlighted);
        AddHighlightHelpLines(lines, highlighted);
    }

    // The help box appears only when nothing is highlighted. With an object highlighted, the
    // popups print the help lines inside their own boxes.
    if (!highlighted) RenderHelpBox(mx, my);
    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    ReplaceHelpLines(lines);
}

// --- help lines and boxes ---------------------------------------------------------------------

void MapRenderer::RenderHelpLines(float x, float &y, float rowHeight, float indent, float alpha)
{
    // y is passed by reference, so callers continue below the last line. Each line steps down 0.4
    // rows, plus 0.2 rows more for every line after the first, so n lines use 0.6n - 0.2 rows.
    if (!g_renderer || !m_helpLines || m_helpLines->Size() == 0) return;
    const float s = m_drawScale;
    Colour colour = g_styleTable ? g_styleTable->GetPrimaryColour("FontPopup") : Colour(255, 255, 255, 255);
    colour.m_a = (unsigned char)(colour.m_a * alpha);
    const float textSize = 1.08f * s;
    const float iconSize = 1.62f * s;

    // A line that starts with a mouse button's name shows the button's
    // picture in its place.
    const char *buttons[2] = { WORLD_PHRASE("tooltip_lmb"), nullptr };
    char leftButton[OVERLAY_TEXT_SIZE];
    snprintf(leftButton, sizeof(leftButton), "%s", buttons[0]);
    char rightButton[OVERLAY_TEXT_SIZE];
    snprintf(rightButton, sizeof(rightButton), "%s", WORLD_PHRASE("tooltip_rmb"));
    const char *prefixes[2] = { leftButton, rightButton };
    const char *pictures[2] = { "gui/lmb.bmp", "gui/rmb.bmp" };

    for (int i = 0; i < m_helpLines->Size(); ++i) {
        const char *line = m_helpLines->GetData(i);
        if (!line) continue;
        y -= 0.4f * rowHeight;
        if (i > 0) y -= 0.2f * rowHeight;

        Image *picture = nullptr;
        size_t skip = 0;
        for (int b = 0; b < 2 && !picture; ++b) {
            const size_t length = strlen(prefixes[b]);
            // A prefix matches only over its full length, and an empty phrase never matches.
            if (length == 0 || strncmp(line, prefixes[b], length) != 0) continue;
            // The first matching button whose picture file exists wins. If the left button matches
            // but has no picture, the right button is still tried; if neither yields a picture,
            // the whole line prints as plain text.
            picture = ExistingPicture(pictures[b]);
            skip = length;
        }
        if (picture) {
            g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
            g_renderer->Blit(picture, x + indent, y + 1.32f * s, iconSize, -iconSize,
                             Colour(255, 255, 255, (int)(255.0f * alpha)));
            // Spaces after the button's name are skipped, and the text starts 2 scale units right
            // of the picture.
            const char *rest = line + skip;
            while (*rest == ' ') ++rest;
            g_renderer->TextSimple(x + indent + 2.0f * s, y, colour, textSize, rest);
        } else {
            g_renderer->TextSimple(x + indent, y, colour, textSize, line);
        }
    }
}

void MapRenderer::RenderHelpBox(float longitude, float latitude)
{
    if (!g_renderer || !TooltipsOn() || !m_helpLines || m_helpLines->Size() == 0) return;
    const float s = m_drawScale;
    const float rowHeight = 2.8f * s;
    const float width = 18.0f * s;
    const float x = longitude - 6.0f * s;
    const float y = latitude - 6.0f * s + rowHeight;
    // The height is negative, so the box extends downward, 0.6 rows per line to match
    // RenderHelpLines' spacing. Example: at scale 1 with 3 lines, the box is 18 wide and 5.04
    // tall.
    const float height = -0.6f * rowHeight * (float)m_helpLines->Size();

    // Fades in from the 11th to the 20th frame in which the mouse is still.
    const float fade = Clamp01(m_mouseIdleTime - 1.0f);
    Colour background1 = g_styleTable ? g_styleTable->GetPrimaryColour("PopupBackground") : Colour(0, 0, 0, 200);
    Colour background2 = g_styleTable ? g_styleTable->GetSecondaryColour("PopupBackground") : Colour(0, 0, 0, 200);
    Colour border = g_styleTable ? g_styleTable->GetPrimaryColour("PopupBorder") : Colour(255, 255, 255, 255);
    // All three colours share the fade: at an idle time of 1 or less the box is fully transparent,
    // and from 2 onward it is fully opaque.
    background1.m_a = (unsigned char)(background1.m_a * fade);
    background2.m_a = (unsigned char)(background2.m_a * fade);
    border.m_a = (unsigned char)(border.m_a * fade);
    Style *style = g_styleTable ? g_styleTable->GetStyle("PopupBackground") : nullptr;

    g_renderer->RectFillGradient(x, y, width, height, background1, background2, style ? style->m_horizontal : true);
    g_renderer->Rect(x, y, width, height, border, 1.0f);
    SetMapFont("kremlin");
    // Lines start half a scale unit below the top edge and are indented by one scale unit.
    float lineY = y - 0.5f * s;
    RenderHelpLines(x, lineY, rowHeight, s, fade);
    RestoreDefaultFont();
}

void MapRenderer::RenderPlacementHelpBox()
{
    if (!g_renderer) return;
    if (TooltipsOn() && m_helpLines && m_helpLines->Size() > 0) {
        float mx, my;
        GetPointerPosition(mx, my);
        g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
        // The help box, a little higher so that the placement icon shows.
        RenderHelpBox(mx, my - 1.5f * m_drawScale);
    }
    // Unlike ReplaceHelpLines, this empties the current list in place after drawing, even when
    // tooltips are off. The lines therefore show once, unless they are collected again.
    if (m_helpLines) m_helpLines->EmptyAndDeleteArray();
}

void MapRenderer::RenderTextTooltip(const char *text)
{
    // The copy of the last text lives for the whole run.
    static std::string s_lastText;
    if (!text) text = "";
    // The timer restarts whenever the text differs from the previous call's text, even when
    // nothing is drawn. Null counts as the empty string.
    if (s_lastText != text) {
        s_lastText = text;
        m_tooltipStartTime = (float)HighResTime();
    }
    // Nothing shows while a state menu is open, or for text of one character or less.
    if (!g_renderer || !TooltipsOn() || m_stateMenuObjectId != -1 || strlen(text) <= 1) return;
    const float elapsed = (float)HighResTime() - m_tooltipStartTime;
    if (elapsed <= 0.5f) return;
    // The box appears after 0.5 seconds and fades in linearly, reaching its 0.8 alpha cap at 1.3
    // seconds.
    const float alpha = elapsed - 0.5f < 0.8f ? elapsed - 0.5f : 0.8f;

    const float z = m_zoomFactor;
    const float size = 4.0f * z;
    float mx, my;
    GetPointerPosition(mx, my);

    g_renderer->SetFont("zerothre", false, false, false, nullptr);
    // Split at its newlines only: the box grows to the widest line.
    WrappedText wrapped(text, false, 1.0f, size);
    const int lines = wrapped.m_lines.Size();
    float widest = 0.0f;
    for (int i = 0; i < lines; ++i) {
        const float w = g_renderer->TextWidth(wrapped.m_lines[i], size);
        if (w > widest) widest = w;
    }
    // The box starts 5 zoom units right of the pointer, with 2 units of padding on each side of
    // the widest line and one text size of height per line.
    const float x = mx + 5.0f * z;
    const float y = my - 2.0f * z;
    const float width = 4.0f * z + widest;
    const float height = (float)lines * size;

    Colour background1 = g_styleTable ? g_styleTable->GetPrimaryColour("TooltipBackground") : Colour(0, 0, 0, 200);
    Colour background2 = g_styleTable ? g_styleTable->GetSecondaryColour("TooltipBackground") : Colour(0, 0, 0, 200);
    Colour border = g_styleTable ? g_styleTable->GetPrimaryColour("TooltipBorder") : Colour(255, 255, 255, 255);
    background1.m_a = (unsigned char)(background1.m_a * alpha);
    background2.m_a = (unsigned char)(background2.m_a * alpha);
    border.m_a = (unsigned char)(border.m_a * alpha);
    Style *style = g_styleTable ? g_styleTable->GetStyle("TooltipBackground") : nullptr;
    g_renderer->RectFillGradient(x, y, width, height, background1, background2, style ? style->m_horizontal : true);
    g_renderer->Rect(x, y, width, height, border, 1.0f);

    g_renderer->SetFont(nullptr, true, false, false, nullptr);
    const Colour white(255, 255, 255, (int)(255.0f * alpha));
    for (int i = 0; i < lines; ++i) {
        // Lines are drawn bottom-up from y: the first line is placed highest, at (lines - 1) text
        // sizes above the box's base.
        g_renderer->TextSimple(x + 2.0f * z, y + (float)(lines - 1 - i) * size, white, size, wrapped.m_lines[i]);
    }
    RestoreDefaultFont();
}
