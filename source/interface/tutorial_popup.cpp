/*
 * Runs the tutorial's pointer popups from opening to removal. OpenTutorialPopup builds a popup of
 * the named kind, gives it its name, text, target and arrow geometry, copies any kind-specific
 * number, registers it and parks it off screen. Each frame, Render skips while a restart is
 * pending or the kind's IsDue fails. Otherwise Show waits out the tutorial window's typing, draws
 * the box once ready, works out the highlight (a frame round a button, a ring round a map point or
 * an arrow at the view's edge), draws it and eases the box beside the target. Show sets
 * m_shownThisFrame and Update reads and clears it, so a popup whose Show did not run since the
 * last Update is parked at that Update.
 */
#include "interface/tutorial_popup.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/app.h"
#include "interface/components/style_drawing.h"
#include "interface/components/text_wrapping.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "world/world.h"
#include "world/world_object.h"
#include "wyvarn/wyvarn.h"

namespace {

// Where a popup waits while its step is not due.
const int PARKED = -1000;

// Truncates to TUTORIAL_POPUP_TEXT_SIZE - 1 characters and stores "" for null; every caller passes
// a buffer of that size.
void CopyText(char *buffer, const char *text)
{
    snprintf(buffer, TUTORIAL_POPUP_TEXT_SIZE, "%s", text ? text : "");
}

// The map a popup points into, when a game shows one.
MapRenderer *Map()
{
    // Null when there is no application or no map renderer, and then map-bound targets report no
    // target.
    return g_app && g_app->m_mapRenderer ? g_app->m_mapRenderer : nullptr;
}

// Shifts by whole turns into [-180, 180]: 370 becomes 10 and -200 becomes 160. Only screen
// conversion uses it; the nearest-copy search works on unwrapped values.
float WrapLongitude(float longitude)
{
    while (longitude > 180.0f) longitude -= 360.0f;
    while (longitude < -180.0f) longitude += 360.0f;
    return longitude;
}

}   // namespace

// --- the context ------------------------------------------------------------------------

void PopupContext::SetChapter(const char *name)
{
    // A null name stores "", which IsChapter treats as no chapter.
    snprintf(m_chapter, sizeof(m_chapter), "%s", name ? name : "");
}

// An empty chapter matches nothing, not even an empty name.
bool PopupContext::IsChapter(const char *name) const
{
    return m_chapter[0] && name && strcasecmp(m_chapter, name) == 0;
}

// --- the popup --------------------------------------------------------------------------

TutorialPopup::TutorialPopup()
    : WyvWindow("TutorialPopup", "tutorial_popup", true),
      m_targetKind(PopupTargetNone),
      m_targetObjectId(-1),
      m_targetLongitude(0.0f),
      m_targetLatitude(0.0f),
      m_bearing(0.0f),
      m_distance(200.0f),
      m_radius(50.0f),
      m_currentX(0.0f),
      m_currentY(0.0f),
      m_dragOffsetX(0.0f),
      m_dragOffsetY(0.0f),
      m_mission(CurrentPopupContext().m_mission),
      m_shownThisFrame(true),
      m_waitTimer(0.0f)
{
    m_textId[0] = '\0';
    m_targetWindow[0] = '\0';
    m_targetButton[0] = '\0';
    SetSize(100, 50);
    // Starts parked; Place treats a position below -500 on both axes as not yet placed and jumps
    // straight to its place instead of easing in.
    SetPosition(PARKED, PARKED);
}

TutorialPopup::~TutorialPopup() {}

void TutorialPopup::SetNameAndText(const char *name, const char *textId)
{
    // Every earlier popup of the name goes; a restarted mission replaces its
    // popups rather than doubling them.
    while (WyvGetWindow(name)) WyvRemoveWindow(name);
    SetName(name);
    // Only the phrase id is kept; DrawBox looks it up every frame and draws no text while the
    // language table lacks it.
    CopyText(m_textId, textId);
}

void TutorialPopup::SetTargetUnit(int objectId)
{
    // Only the kind and id change; fields of an earlier target kind stay but are no longer read.
    m_targetKind = PopupTargetObject;
    m_targetObjectId = objectId;
}

void TutorialPopup::SetTargetPosition(float longitude, float latitude)
{
    m_targetKind = PopupTargetPosition;
    m_targetLongitude = longitude;
    m_targetLatitude = latitude;
}

void TutorialPopup::SetTargetButton(const char *windowName, const char *buttonName)
{
    // The names are copied, so the request's strings need not outlive the call.
    m_targetKind = PopupTargetButton;
    CopyText(m_targetWindow, windowName);
    CopyText(m_targetButton, buttonName);
}

void TutorialPopup::SetArrowGeometry(float bearing, float distance, float radius)
{
    // Bearing is in degrees clockwise from screen up, distance the pixels from the target point to
    // the box's centre, radius the ring size.
    m_bearing = bearing;
    m_distance = distance;
    m_radius = radius;
}

bool TutorialPopup::IsDue(const PopupContext &context)
{
    (void)context;
    // The base kind is always due; each kind overrides this with its own rule.
    return true;
}

void TutorialPopup::Update()
{
    // m_mission was captured from the context at construction, so any change of mission, including
    // to -1, removes the popup.
    if (CurrentPopupContext().m_mission != m_mission) {
        WyvRemoveWindow(m_name);
        return;
    }
    // Show did not run since the last Update, so the box leaves the screen until its step is due
    // again.
    if (!m_shownThisFrame) SetPosition(PARKED, PARKED);
    else WyvBringWindowToFront(m_name);
    m_shownThisFrame = false;
}

void TutorialPopup::Render(bool hasFocus)
{
    (void)hasFocus;
    // One snapshot serves both IsDue and Show, so both judge the same frame.
    const PopupContext context = CurrentPopupContext();
    // A failed mission's chapter asks only for its restart: a hint for the
    // next step would show the failure as progress.
    if (context.m_restartClickable || !IsDue(context)) return;
    Show(context);
}

bool TutorialPopup::StepWait(const PopupContext &context, float frameTime)
{
    // Typing resets the timer each frame, so the 1.5 s count starts when typing ends: with 0.5 s
    // frames after that, the timer reads 0.5, 1.0, 1.5 and the third frame returns true.
    const bool typing = context.m_tutorialWindowOpen && context.m_tutorialRevealing;
    if (typing) m_waitTimer = 0.0f;
    m_waitTimer += frameTime;
    return !typing && m_waitTimer >= 1.5f;
}

PopupHighlight TutorialPopup::ComputeHighlight(const PopupContext &context, bool highlight, double t)
{
    // Defaults to the box's own corner with m_hasTarget false, so a popup without a target kind is
    // never placed.
    PopupHighlight result;
    result.m_targetX = (float)m_x;
    result.m_targetY = (float)m_y;
    if (m_targetKind == PopupTargetNone) return result;
    result.m_hasTarget = true;
    // Runs between -1 and 1 with a period of 2π/5, about 1.26 s.
    const float pulse = (float)std::sin(5.0 * t);

    if (m_targetKind == PopupTargetButton) {
        WyvWindow *window = WyvGetWindow(m_targetWindow);
        // A missing window means no target, so Show stops before highlighting or placing.
        if (!window) return result;
        float x = (float)window->m_x, y = (float)window->m_y;
        float w = (float)window->m_w, h = (float)window->m_h;
        // Button positions are relative to their window; without the named button the whole window
        // is framed.
        if (WyvButton *button = window->GetButton(m_targetButton)) {
            x += (float)button->m_x;
            y += (float)button->m_y;
            w = (float)button->m_w;
            h = (float)button->m_h;
        }
        // The box keeps to its target while it still waits, so that it
        // appears in its place instead of sliding in from afar.
        result.m_targetX = x + w / 2.0f;
        result.m_targetY = y + h / 2.0f;
        if (highlight) {
            // p runs from 2 to 6 pixels: (0.5 × -1 + 1) × 4 = 2 and (0.5 × 1 + 1) × 4 = 6; the
            // frame grows by p on each side.
            const float p = (0.5f * pulse + 1.0f) * 4.0f;
            result.m_kind = PopupHighlight::FRAME;
            result.m_frameX = x - p;
            result.m_frameY = y - p;
            result.m_frameW = w + 2.0f * p;
            result.m_frameH = h + 2.0f * p;
        }
        return result;
    }

    MapRenderer *map = Map();
    if (!map) return result;
    float longitude = 0.0f, latitude = 0.0f;
    if (m_targetKind == PopupTargetPosition) {
        longitude = m_targetLongitude;
        latitude = m_targetLatitude;
        // Scaled by the zoom factor plus a 4-pixel pulse: radius 50 at zoom factor 2 gives 25 ± 4.
        result.m_ringRadius = m_radius / map->GetZoomFactor() + 4.0f * pulse;
    } else {
        // The object is looked up by id every frame; an unknown or destroyed one gives no target.
        WorldObject *object = context.m_world ? context.m_world->GetWorldObject(m_targetObjectId) : nullptr;
        if (!object) return result;
        // Object targets are offset by 0.3 degrees on both axes, and their ring pulses by ±10%
        // without zoom scaling.
        longitude = (float)object->m_longitude.DoubleValue() + 0.3f;
        latitude = (float)object->m_latitude.DoubleValue() + 0.3f;
        result.m_ringRadius = (1.0f + 0.1f * pulse) * m_radius;
    }

    if (map->IsOnScreen(longitude, latitude, true)) {
        map->LonLatToScreen(result.m_targetX, result.m_targetY, WrapLongitude(longitude), latitude);
        if (highlight) result.m_kind = PopupHighlight::RING;
        return result;
    }

    // Off the view: an arrow at the view's edge, towards whichever copy of
    // the point lies nearest the camera, so a target just across the date
    // line is shown across it.
    float cameraLongitude = 0.0f, cameraLatitude = 0.0f;
    map->GetCameraPosition(cameraLongitude, cameraLatitude);
    float nearest = longitude;
    float best = -1.0f;
    // Example: camera at longitude 170, target at -175; the copies give dx of -345, 15 and -705,
    // so 185 wins and the arrow points east across the date line.
    for (float copy : { longitude, longitude + 360.0f, longitude - 360.0f }) {
        const float dx = copy - cameraLongitude;
        const float dy = latitude - cameraLatitude;
        const float d = dx * dx + dy * dy;
        if (best < 0.0f || d < best) {
            best = d;
            nearest = copy;
        }
    }
    float edgeLongitude = 0.0f, edgeLatitude = 0.0f;
    map->ClipLineToView(nearest, latitude, edgeLongitude, edgeLatitude);
    // Unit direction from the edge point to the target; a zero length leaves both parts at zero
    // rather than dividing by it.
    float dx = nearest - edgeLongitude;
    float dy = latitude - edgeLatitude;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) {
        dx /= length;
        dy /= length;
    }
    // atan(dx / dy), turned half round when dy is positive, without the
    // division: a target level with the edge point (dy 0) points sideways.
    result.m_arrowAngle = std::atan2(-dx, -dy);
    result.m_arrowLongitude = edgeLongitude;
    result.m_arrowLatitude = edgeLatitude;
    // The box's target point becomes the arrow's screen position, so the box stands beside the
    // arrow.
    map->LonLatToScreen(result.m_targetX, result.m_targetY, WrapLongitude(edgeLongitude), edgeLatitude);
    if (highlight) result.m_kind = PopupHighlight::ARROW;
    return result;
}

void TutorialPopup::Place(float targetX, float targetY, float frameTime)
{
    // Example: bearing 90, distance 200, box 200 by 50 gives a = 0, placeX = targetX + 100 and
    // placeY = targetY - 25, putting the box's centre 200 pixels right of the target.
    const double a = ((double)m_bearing - 90.0) * M_PI / 180.0;
    const float placeX = targetX + (float)std::cos(a) * m_distance - (float)m_w / 2.0f;
    const float placeY = targetY + (float)std::sin(a) * m_distance - (float)m_h / 2.0f;

    const bool held = g_inputManager && g_inputManager->m_lmb && WyvGetWindowAtMouse() == this;
    if (held) {
        // The player moves the box; where it is let go is kept relative to
        // the target.
        m_currentX = (float)m_x;
        m_currentY = (float)m_y;
        m_dragOffsetX = m_currentX - placeX;
        m_dragOffsetY = m_currentY - placeY;
    } else if (m_x < -500 && m_y < -500) {
        m_currentX = placeX;
        m_currentY = placeY;
    } else {
        const float screenW = g_windowManager ? (float)g_windowManager->m_screenW : 1024.0f;
        const float screenH = g_windowManager ? (float)g_windowManager->m_screenH : 768.0f;
        float goalX = placeX + m_dragOffsetX;
        float goalY = placeY + m_dragOffsetY;
        // Keeps a 10-pixel margin; for a box too large for the screen the right and bottom limits,
        // applied last, win.
        if (goalX < 10.0f) goalX = 10.0f;
        if (goalY < 10.0f) goalY = 10.0f;
        if (goalX > screenW - (float)m_w - 10.0f) goalX = screenW - (float)m_w - 10.0f;
        if (goalY > screenH - (float)m_h - 10.0f) goalY = screenH - (float)m_h - 10.0f;
        // Eases in over about 1/20 s; a slow frame lands on the goal
        // rather than overshooting it.
        float k = frameTime * 20.0f;
        if (k > 1.0f) k = 1.0f;
        if (k < 0.0f) k = 0.0f;
        m_currentX = goalX * k + m_currentX * (1.0f - k);
        m_currentY = goalY * k + m_currentY * (1.0f - k);
    }
    // Rounds to the nearest pixel; the float position is kept so easing does not stall on
    // rounding.
    SetPosition((int)std::lround(m_currentX), (int)std::lround(m_currentY));
}

void TutorialPopup::Show(const PopupContext &context)
{
    // g_advanceTime drives both the wait and the easing.
    const bool ready = StepWait(context, g_advanceTime);
    // In the chapter "SiloFocus" the highlight shows at once, while the box's text still waits for
    // the timer.
    const bool highlight = ready || context.IsChapter("SiloFocus");
    m_shownThisFrame = true;
    // DrawBox runs before Place because it resizes the box to its text, and Place centres the box
    // using that size.
    if (ready) DrawBox();

    const double t = g_lastFrameTime;
    const PopupHighlight target = ComputeHighlight(context, highlight, t);
    // Without a target the popup is not moved and AfterShow does not run, but m_shownThisFrame is
    // already set, so the box stays where it last was instead of parking.
    if (!target.m_hasTarget) return;
    DrawHighlight(target, t);
    Place(target.m_targetX, target.m_targetY, g_advanceTime);
    AfterShow(context);
}

void TutorialPopup::DrawBox()
{
    if (!g_renderer || !g_styleTable) return;
    const float x = (float)m_x, y = (float)m_y, w = (float)m_w, h = (float)m_h;
    FillStyleGradient(x, y, w, h, "TooltipBackground");
    g_renderer->Rect(x, y, w - 1.0f, h - 1.0f, g_styleTable->GetPrimaryColour("TooltipBorder"), 1.0f);
    // The shadow is drawn from the box's right edge.
    RenderShadow(m_x + m_w, m_y, m_h, m_w, 15, 0.5f * g_renderer->m_alpha);

    if (!g_languageTable || !g_languageTable->DoesPhraseExist(m_textId)) return;
    const Style *font = g_styleTable->GetStyle("FontTooltip");
    const float size = font ? font->m_size : 12.0f;
    SelectStyleFont(font);
    // Wrapped to the box's width minus the 5-pixel left inset.
    WrappedText wrapped(LOOKUP_PHRASE(m_textId), true, w - 5.0f, size);
    for (int i = 0; i < wrapped.m_lines.Size(); ++i) {
        g_renderer->TextSimple(x + 5.0f, y + 5.0f + (float)i * (size + 2.0f), Colour(255, 255, 255, 255), size,
                               wrapped.m_lines.GetData(i));
    }
    // Fits the height to the text: three lines of size 12 give 3 × 14 + 10 = 52. This frame was
    // drawn with the old size; the width is always reset to 200.
    SetSize(200, (int)((float)wrapped.m_lines.Size() * (size + 2.0f) + 10.0f));
    RestoreDefaultFont();
}

void TutorialPopup::DrawHighlight(const PopupHighlight &highlight, double t)
{
    if (!g_renderer || !g_styleTable) return;
    g_renderer->SetBlendMode(1);
    const Colour border = g_styleTable->GetPrimaryColour("TooltipBorder");
    switch (highlight.m_kind) {
    case PopupHighlight::FRAME:
        g_renderer->Rect(highlight.m_frameX, highlight.m_frameY, highlight.m_frameW, highlight.m_frameH, border,
                         3.0f);
        break;
    case PopupHighlight::RING:
        g_renderer->Circle(highlight.m_targetX, highlight.m_targetY, highlight.m_ringRadius, 40, border, 4.0f);
        break;
    case PopupHighlight::ARROW: {
        Image *arrow = g_resource ? g_resource->GetImage("graphics/arrow.bmp") : nullptr;
        if (!arrow) break;
        // The arrow's half-size pulses between 27 and 33 pixels.
        const float half = (1.0f + 0.1f * (float)std::sin(5.0 * t)) * 30.0f;
        Colour opaque = border;
        // The arrow ignores the border style's alpha.
        opaque.m_a = 255;
        g_renderer->SetBlendMode(2);
        g_renderer->BlitRotated(arrow, highlight.m_targetX, highlight.m_targetY, half, half, opaque,
                                highlight.m_arrowAngle);
        // Restores the blend mode set at the top so the other cases and later drawing see the same
        // mode.
        g_renderer->SetBlendMode(1);
        break;
    }
    case PopupHighlight::NONE:
        break;
    }
}

// --- opening ------------------------------------------------------------------------------

TutorialPopupRequest TutorialPopupRequest::Object(const char *window, const char *className, const char *textId,
                                            int objectId, float bearing, float distance, float radius,
                                            int extra)
{
    // Object fills every shared field; Position and Button start from it with object id -1 and
    // overwrite the kind.
    TutorialPopupRequest request;
    request.m_windowName = window;
    request.m_className = className;
    request.m_textId = textId;
    request.m_targetKind = PopupTargetObject;
    request.m_objectId = objectId;
    request.m_bearing = bearing;
    request.m_distance = distance;
    request.m_radius = radius;
    request.m_extra = extra;
    return request;
}

TutorialPopupRequest TutorialPopupRequest::Position(const char *window, const char *className, const char *textId,
                                              float longitude, float latitude, float bearing, float distance,
                                              float radius, int extra)
{
    TutorialPopupRequest request = Object(window, className, textId, -1, bearing, distance, radius, extra);
    request.m_targetKind = PopupTargetPosition;
    request.m_longitude = longitude;
    request.m_latitude = latitude;
    return request;
}

TutorialPopupRequest TutorialPopupRequest::Button(const char *window, const char *className, const char *textId,
                                            const char *targetWindow, const char *targetButton, float bearing,
                                            float distance, float radius, int extra)
{
    TutorialPopupRequest request = Object(window, className, textId, -1, bearing, distance, radius, extra);
    request.m_targetKind = PopupTargetButton;
    request.m_targetWindow = targetWindow;
    request.m_targetButton = targetButton;
    return request;
}

bool OpenTutorialPopup(const TutorialPopupRequest &request)
{
    TutorialPopup *popup = CreateTutorialPopup(request.m_className);
    if (!popup) {
        LogWrite("Unknown tutorial popup %s\n", request.m_className ? request.m_className : "(null)");
        return false;
    }
    // Older windows of this name are removed here, before the new popup is registered under that
    // name.
    popup->SetNameAndText(request.m_windowName, request.m_textId);
    switch (request.m_targetKind) {
    case PopupTargetObject: popup->SetTargetUnit(request.m_objectId); break;
    case PopupTargetPosition: popup->SetTargetPosition(request.m_longitude, request.m_latitude); break;
    case PopupTargetButton: popup->SetTargetButton(request.m_targetWindow, request.m_targetButton); break;
    default: break;
    }
    popup->SetArrowGeometry(request.m_bearing, request.m_distance, request.m_radius);
    // AddSubToFleetPopup derives from AddShipToFleetPopup, so this cast hands m_extra to it as
    // well.
    if (AddShipToFleetPopup *ship = dynamic_cast<AddShipToFleetPopup *>(popup)) ship->m_unitType = request.m_extra;
    if (Mission7PlacementPopup *place = dynamic_cast<Mission7PlacementPopup *>(popup)) {
        place->m_unitType = request.m_extra;
    }
    if (DestroyEnemyFleetPopup *fleet = dynamic_cast<DestroyEnemyFleetPopup *>(popup)) {
        fleet->m_fleetIndex = request.m_extra;
    }
    if (DestroyEnemySubsPopup *subs = dynamic_cast<DestroyEnemySubsPopup *>(popup)) subs->m_fleetIndex = request.m_extra;
    // The popup is registered under the name SetNameAndText gave it; the popup's later Update and
    // Render calls depend on this registration.
    WyvRegisterWindow(popup);
    // Registering clamps a window onto the screen; a popup starts parked
    // until its step is first due.
    popup->SetPosition(PARKED, PARKED);
    return true;
}
