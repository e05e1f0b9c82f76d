/*
 * Sets up and tears down the world map's pictures and cached display lists, forwards the rules'
 * territory tests to the application's territory map, converts between window pixels and map
 * degrees, and draws the radar-coverage discs. Init resets per-game state, installs the drawing
 * seam and fetches pictures from the resource cache; the destructor undoes all three and also
 * deletes the coastline, border and white-board lists. Every projection method derives the visible
 * window from the camera position, the zoom factor and the window's aspect ratio, and handles
 * views that run past the 180 degree meridian. The radar layer gathers one disc per object, drops
 * those another disc fully covers and draws only copies that reach into the drawn view.
 */
#include "renderer/map_renderer.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <vector>

#include "app/app.h"
#include "interface/interface.h"
#include "jorrel/window_manager.h"
#include "misc/debug_utils.h"
#include "render/renderer.h"
#include "renderer/animated_icon.h"
#include "resource/image.h"
#include "resource/resource.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"

namespace {

// The pictures of the earth by territory id; the order of the loads below
// is the order the cache first sees them in.
const char *const TERRITORY_IMAGE_NAMES[MAP_RENDERER_NUM_TERRITORIES] = {
    "earth/northamerica.bmp", "earth/southamerica.bmp", "earth/europe.bmp",
    "earth/russia.bmp", "earth/southasia.bmp", "earth/africa.bmp"
};
// Indices into TERRITORY_IMAGE_NAMES; each id 0..5 appears once, so Init fills every slot. For
// example, step 1 loads id 3, "earth/russia.bmp".
const int TERRITORY_LOAD_ORDER[MAP_RENDERER_NUM_TERRITORIES] = { 0, 3, 4, 1, 2, 5 };

// The destructor deletes the cached lists "WhiteBoard0" to "WhiteBoard6".
const int WHITE_BOARD_LISTS = 7;

// May be null; each territory test below then answers false or -1 instead of asking it.
TerritoryMap *Territories()
{
    return GetAppSeam().GetTerritoryMap();
}

// snprintf cuts a longer name to MAP_RENDERER_BITMAP_NAME_SIZE - 1 characters and always
// terminates the slot.
void SetName(char *slot, const char *name)
{
    snprintf(slot, MAP_RENDERER_BITMAP_NAME_SIZE, "%s", name);
}

// Deletes the display list the cache holds under the name, if any.
void DeleteCachedList(const char *name)
{
    if (!g_resource) return;
    unsigned int list = 0;
    // The cache entry goes even when its stored id is 0; only a nonzero id is passed to
    // glDeleteLists.
    if (!g_resource->FindDisplayList(name, list)) return;
    g_resource->DeleteDisplayList(name);
    if (list) glDeleteLists(list, 1);
}

} // namespace

// The view starts on the whole world: a zoom factor of 1 makes ViewWindow 360 degrees wide, and
// the drawn window covers the map's full range until SetMapViewport sets it. No object is
// selected, highlighted or marked (-1).
MapRenderer::MapRenderer()
    : m_viewportX(0), m_viewportY(0), m_viewportWidth(0), m_viewportHeight(0), m_zoomLevel(0.0f),
      m_highlightedObjectId(-1), m_selectedObjectId(-1), m_popupRow(-1), m_popupFade(0.0f),
      m_stateMenuTimer(0.0f), m_stateMenuObjectId(-1), m_drawScale(1.0f), m_drawnLeft(-180.0f),
      m_drawnRight(180.0f), m_drawnBottom(-100.0f), m_drawnTop(100.0f), m_radarBitmap(nullptr),
      m_blurBitmap(nullptr), m_waterBitmap(nullptr), m_explosionBitmap(nullptr),
      m_travelNodesBitmap(nullptr), m_sailableBitmap(nullptr), m_lastMouseX(0.0f), m_lastMouseY(0.0f),
      m_tutorialFlag(false), m_cameraTargetLongitude(0.0f), m_cameraTargetLatitude(0.0f),
      m_cameraRateLongitude(0.0f), m_cameraRateLatitude(0.0f), m_cameraIdleTime(0.0f),
      m_cameraTargetZoomLevel(0), m_cameraFlightSpeed(0), m_autoCam(false), m_cameraArrived(true),
      m_autoCamTimer(20.0f), m_cameraFlying(false), m_cameraDragged(false), m_cameraDragging(false),
      m_fpsFrames(0), m_fps(0), m_fpsTimer(1.0f), m_showFps(false), m_tooltipStartTime(0.0f),
      m_showWhiteBoard(false), m_whiteBoardEditing(false), m_whiteBoardDrawing(false),
      m_showAllWhiteBoards(true), m_penDown(false), m_eraserDown(false), m_strokeTimer(0.0),
      m_lastStrokeLongitude(0.0f), m_lastStrokeLatitude(0.0f), m_showRadar(false),
      m_showPopulation(false), m_showOrders(false), m_showTerritories(false), m_revealAll(false),
      m_showNukes(false), m_markedObjectId(-1), m_cameraLongitude(0.0f), m_cameraLatitude(0.0f),
      m_zoomFactor(1.0f), m_helpLines(nullptr), m_mouseIdleTime(0.0f)
{
    // Pictures stay null until Init; a zero tint rectangle goes with no measured picture.
    for (int i = 0; i < MAP_RENDERER_NUM_TERRITORIES; ++i) {
        m_territoryBitmaps[i] = nullptr;
        m_tintBoundsImage[i] = nullptr;
        for (int k = 0; k < 4; ++k) m_tintBounds[i][k] = 0;
    }
    for (int i = 0; i < MAP_RENDERER_MAX_TEAMS; ++i) m_highlightTerritory[i] = false;
    // Empty names make GetUnitImageName fall back to the seam's table until Init stores them.
    for (int i = 0; i < MAP_RENDERER_NUM_OBJECT_TYPES; ++i) m_unitBitmapNames[i][0] = '\0';
}

MapRenderer::~MapRenderer()
{
    // Reset frees the animations and help lines this object owns; the pictures belong to the
    // resource cache and are left alone.
    Reset();
    RemoveDrawSeam();
    // The lists live in the graphics context, the names in the cache; both
    // go, or a later renderer would call a list this one deleted.
    DeleteCachedList("MapCoastlines");
    DeleteCachedList("MapBorders");
    char name[32];
    for (int team = 0; team < WHITE_BOARD_LISTS; ++team) {
        snprintf(name, sizeof(name), "WhiteBoard%d", team);
        DeleteCachedList(name);
    }
}

void MapRenderer::Init()
{
    // Reset runs first, so calling Init again also drops the animations and help lines of a
    // running game. Without a resource cache the pictures and names keep their earlier values,
    // which are null and empty on the first call.
    Reset();
    InstallDrawSeam();
    if (!g_resource) return;

    m_radarBitmap = g_resource->GetImage("graphics/radar.bmp");
    m_blurBitmap = g_resource->GetImage("graphics/blur.bmp");
    m_waterBitmap = g_resource->GetImage("graphics/water.bmp");
    m_explosionBitmap = g_resource->GetImage("graphics/explosion.bmp");
    // The loaded picture goes into its territory's own slot, whatever the load order.
    for (int i = 0; i < MAP_RENDERER_NUM_TERRITORIES; ++i) {
        const int id = TERRITORY_LOAD_ORDER[i];
        m_territoryBitmaps[id] = g_resource->GetImage(TERRITORY_IMAGE_NAMES[id]);
    }
    m_travelNodesBitmap = g_resource->GetImage("earth/travel_nodes.bmp");
    m_sailableBitmap = g_resource->GetImage("earth/sailable.bmp");

    // Only these nine types get a name here; the other types keep empty names, so the seam's table
    // answers for them.
    SetName(m_unitBitmapNames[TypeSilo], "graphics/silo.bmp");
    SetName(m_unitBitmapNames[TypeRadarStation], "graphics/radarstation.bmp");
    SetName(m_unitBitmapNames[TypeNuke], "graphics/nuke.bmp");
    SetName(m_unitBitmapNames[TypeSub], "graphics/sub.bmp");
    SetName(m_unitBitmapNames[TypeBattleShip], "graphics/battleship.bmp");
    SetName(m_unitBitmapNames[TypeAirBase], "graphics/airbase.bmp");
    SetName(m_unitBitmapNames[TypeFighter], "graphics/fighter.bmp");
    SetName(m_unitBitmapNames[TypeBomber], "graphics/bomber.bmp");
    SetName(m_unitBitmapNames[TypeCarrier], "graphics/carrier.bmp");
}

void MapRenderer::Reset()
{
    // Size counts free slots as well; ValidIndex skips them, so only live animations are deleted
    // before Empty clears the array.
    for (int i = 0; i < m_animations.Size(); ++i) {
        if (m_animations.ValidIndex(i)) delete m_animations.GetData(i);
    }
    m_animations.Empty();
    if (m_helpLines) {
        // The strings are freed with the list's array delete before the list itself goes.
        m_helpLines->EmptyAndDeleteArray();
        delete m_helpLines;
        m_helpLines = nullptr;
    }
}

// --- queries and small setters ------------------------------------------------------

Image *MapRenderer::GetTerritoryBitmap(int territoryId)
{
    // An id outside 0..5 gets null rather than a read past the array.
    if (territoryId < 0 || territoryId >= MAP_RENDERER_NUM_TERRITORIES) return nullptr;
    return m_territoryBitmaps[territoryId];
}

void MapRenderer::GetCameraPosition(float &longitude, float &latitude) const
{
    longitude = m_cameraLongitude;
    latitude = m_cameraLatitude;
}

void MapRenderer::SetCamera(int zoomLevel, float longitude, float latitude)
{
    m_cameraLongitude = longitude;
    m_cameraLatitude = latitude;
    // The target zoom level follows, so both agree; m_zoomFactor, which the projection reads, is
    // not changed here.
    m_zoomLevel = (float)zoomLevel;
    m_cameraTargetZoomLevel = zoomLevel;
}

void MapRenderer::SetTutorialFlag()
{
    m_tutorialFlag = true;
    // Entering the tutorial turns the radar display off; clearing the flag does not turn it back
    // on.
    m_showRadar = false;
}

void MapRenderer::ClearTutorialFlag()
{
    m_tutorialFlag = false;
}

void MapRenderer::SetWhiteBoardEditing(bool editing)
{
    // An unchanged mode returns early and keeps the pen and eraser as they are.
    if (editing == m_whiteBoardEditing) return;
    m_whiteBoardEditing = editing;
    // The pen cursor only while the pen is on as well: planning with the
    // pen put away keeps the default cursor.
    if (g_app && g_app->m_interface) {
        if (!editing) g_app->m_interface->SetMouseCursor(nullptr);
        else if (m_whiteBoardDrawing) g_app->m_interface->SetMouseCursor("gui/pen.bmp");
    }
    // Any change of mode lifts the pen and eraser, so a stroke in progress ends.
    m_penDown = false;
    m_eraserDown = false;
}

void MapRenderer::SetWhiteBoardDrawing(bool drawing)
{
    if (drawing == m_whiteBoardDrawing) return;
    m_whiteBoardDrawing = drawing;
    // Unlike SetWhiteBoardEditing, this sets the pen cursor whether or not editing is on.
    if (g_app && g_app->m_interface) g_app->m_interface->SetMouseCursor(drawing ? "gui/pen.bmp" : nullptr);
    m_penDown = false;
    m_eraserDown = false;
}

// --- territory tests ------------------------------------------------------------------

bool MapRenderer::IsValidTerritory(int teamId, Fixed longitude, Fixed latitude, bool seaArea)
{
    TerritoryMap *territories = Territories();
    return territories && territories->IsValidTerritory(teamId, longitude, latitude, seaArea);
}

int MapRenderer::GetTerritoryOwner(const Fixed &longitude, const Fixed &latitude, bool seaArea)
{
    TerritoryMap *territories = Territories();
    return territories ? territories->GetTerritoryOwner(longitude, latitude, seaArea) : -1;
}

int MapRenderer::GetTerritoryAt(const Fixed &longitude, const Fixed &latitude)
{
    TerritoryMap *territories = Territories();
    return territories ? territories->GetTerritoryAt(longitude, latitude) : -1;
}

int MapRenderer::GetFirstTerritoryAt(const Fixed &longitude, const Fixed &latitude)
{
    TerritoryMap *territories = Territories();
    return territories ? territories->GetFirstTerritoryAt(longitude, latitude) : -1;
}

bool MapRenderer::IsCoastline(const Fixed &longitude, const Fixed &latitude)
{
    TerritoryMap *territories = Territories();
    return territories && territories->IsCoastline(longitude, latitude);
}

// --- the map seam -----------------------------------------------------------------------

void MapRenderer::DeleteDisplayList(const char *name)
{
    if (name) DeleteCachedList(name);
}

const char *MapRenderer::GetUnitImageName(int type)
{
    // An out-of-range type gets an empty string, never null.
    if (type < 0 || type >= MAP_RENDERER_NUM_OBJECT_TYPES) return "";
    // Before the first Init the names are empty; the seam's table answers
    // with the same names then, so objects drawn early still find theirs.
    if (!m_unitBitmapNames[type][0]) return MapSeam::GetUnitImageName(type);
    return m_unitBitmapNames[type];
}

// --- projection ----------------------------------------------------------------------------

void MapRenderer::WindowSize(float &width, float &height)
{
    // The 1 x 1 fallback keeps the h / w ratio below finite and positive.
    width = 1.0f;
    height = 1.0f;
    if (g_windowManager && g_windowManager->m_screenW > 0 && g_windowManager->m_screenH > 0) {
        width = (float)g_windowManager->m_screenW;
        height = (float)g_windowManager->m_screenH;
    }
}

void MapRenderer::ViewWindow(float &left, float &right, float &top, float &bottom) const
{
    float w, h;
    WindowSize(w, h);
    // With a 1024 x 768 window and zoom factor 1 the view is 360 by 270 degrees; camera at (0, 0)
    // gives left -180, right 180, top 135, bottom -135. At zoom 0.5 with the camera at longitude
    // 170, left is 80 and right 260.
    const float horizontal = m_zoomFactor * 360.0f;
    const float vertical = h / w * 360.0f * m_zoomFactor;
    left = m_cameraLongitude - horizontal / 2.0f;
    right = left + horizontal;
    top = m_cameraLatitude + vertical / 2.0f;
    bottom = top - vertical;
}

void MapRenderer::GetVisibleBounds(float &left, float &right, float &top, float &bottom) const
{
    ViewWindow(left, right, top, bottom);
}

void MapRenderer::LonLatToScreen(float &x, float &y, float longitude, float latitude) const
{
    float w, h;
    WindowSize(w, h);
    float left, right, top, bottom;
    ViewWindow(left, right, top, bottom);
    // Moves a view that runs past 180 to the west copy, then moves it back for eastern longitudes.
    // With left 80 and right 260: longitude 100 uses 80..260, giving x = 20/180 of w; longitude
    // -170 uses -280..-100, giving x = 110/180 of w, east of the 180 meridian on screen.
    if (right > 180.0f) {
        left -= 360.0f;
        right -= 360.0f;
    }
    if (left < -180.0f && longitude > 0.0f) {
        left += 360.0f;
        right += 360.0f;
    }
    x = (longitude - left) / (right - left) * w;
    // The top edge maps to y 0, the bottom to the window height.
    y = (latitude - top) / (bottom - top) * h;
}

void MapRenderer::ClipLineToView(float px, float py, float &outLongitude, float &outLatitude) const
{
    float left, right, top, bottom;
    ViewWindow(left, right, top, bottom);
    // Keeps the returned point 2.5 draw-scale units inside each edge, so anything drawn there
    // stays on screen.
    const float margin = m_drawScale * 2.5f;
    top -= margin;
    bottom += margin;
    left += margin;
    right -= margin;

    const float cx = m_cameraLongitude;
    const float cy = m_cameraLatitude;
    const float dx = px - cx;
    const float dy = py - cy;

    // The horizontal edge the line heads for, then the vertical one.
    const float edgeLat = py > top ? top : bottom;
    if (dy != 0.0f) {
        const float lon = cx + dx * (edgeLat - cy) / dy;
        if (lon >= left && lon <= right) {
            outLongitude = lon;
            outLatitude = edgeLat;
            return;
        }
    } else if (dx == 0.0f) {
        outLongitude = cx;
        outLatitude = edgeLat;
        return;
    }
    const float edgeLon = px < left ? left : right;
    if (dx != 0.0f) {
        const float lat = cy + dy * (edgeLon - cx) / dx;
        if (lat >= bottom && lat <= top) {
            outLongitude = edgeLon;
            outLatitude = lat;
            return;
        }
    }
    // Only a point inside the view gets here; the callers pass none.
    outLongitude = px;
    outLatitude = py;
}

bool MapRenderer::IsOnScreen(float longitude, float latitude, bool withMargin) const
{
    float left, right, top, bottom;
    ViewWindow(left, right, top, bottom);
    if (withMargin) {
        left -= 2.0f;
        right += 2.0f;
        top += 2.0f;
        bottom -= 2.0f;
    }
    // The comparisons are strict, so a point exactly on an edge counts as off screen.
    const bool rows = top > latitude && latitude > bottom;
    if (rows && longitude > left && right > longitude) return true;
    // The part of the view beyond either end of the map shows the other
    // end of the world.
    if (left < -180.0f && rows &&
        (right > longitude || (longitude < 180.0f && longitude > left + 360.0f))) {
        return true;
    }
    if (right > 180.0f && rows &&
        (longitude > left || (longitude > -180.0f && longitude < right - 360.0f))) {
        return true;
    }
    return false;
}

void MapRenderer::ScreenToLonLat(float &longitude, float &latitude, bool noWrap, float x, float y) const
{
    float w, h;
    WindowSize(w, h);
    const float horizontal = m_zoomFactor * 360.0f;
    const float vertical = h / w * 360.0f * m_zoomFactor;
    // An unset viewport (width or height 0) falls back to the whole window.
    const float mapWidth = m_viewportWidth > 0 ? (float)m_viewportWidth : w;
    const float mapHeight = m_viewportHeight > 0 ? (float)m_viewportHeight : h;
    // With a 1024 x 768 window, full viewport, zoom 1 and camera (0, 0), pixel (512, 384) gives
    // 512 x 360 / 1024 - 180 = 0 and (768 - 384) x 270 / 768 - 135 = 0. The y term counts up from
    // the viewport's bottom edge because pixels count down from the top.
    longitude = (x - (float)m_viewportX) * horizontal / mapWidth - horizontal / 2.0f + m_cameraLongitude;
    latitude = (((float)m_viewportY + mapHeight) - y) * vertical / mapHeight - vertical / 2.0f +
               m_cameraLatitude;
    // The map's own pointer position sits a little south-west of the
    // pixel, more so when zoomed in; every reader of the pointer agrees.
    const float correction = (1.0f - m_zoomFactor) / 3.0f;
    longitude -= correction;
    latitude -= correction;
    // The longitude is wrapped once only; noWrap keeps positions beyond the map's ends, as input
    // handling needs.
    if (!noWrap) {
        if (longitude < -180.0f) longitude += 360.0f;
        if (longitude > 180.0f) longitude -= 360.0f;
    }
}

int MapRenderer::GetWrapOffset() const
{
    // A camera at exactly 0 counts as east and gets -360.
    return m_cameraLongitude < 0.0f ? 360 : -360;
}

// --- radar circles -----------------------------------------------------------------------------

void MapRenderer::RenderRadarRanges(bool sharedRadar, bool outlines)
{
    World *world = GetAppSeam().GetWorld();
    if (!world || !g_renderer) return;
    const int myTeamId = world->m_myTeamId;
    // Discs move with their objects by the prediction time at the game's speed, the same
    // extrapolation GetDrawnPosition uses for the objects.
    const float dt = GetAppSeam().GetPredictionTime() * world->GetTimeScaleFactor().FloatValue();

    struct RadarDisc {
        float x, y, range;
        bool own;
    };
    std::vector<RadarDisc> discs;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        // Shared radar takes objects whose owner's m_sharingRadar entry for the local team is set.
        // It skips objects with no owner team and a local team id outside that array.
        if (sharedRadar) {
            Team *owner = world->GetTeam(object->m_teamId);
            if (!owner || myTeamId < 0 || myTeamId >= (int)owner->m_sharingRadar.Size() ||
                !owner->m_sharingRadar[myTeamId]) {
                continue;
            }
        } else if (object->m_teamId != myTeamId) {
            continue;
        }
        const float range = object->GetRadarRange().FloatValue();
        // Objects without radar range add no disc.
        if (range <= 0.0f) continue;

        const float x = object->m_longitude.FloatValue() + object->m_vel.x.FloatValue() * dt;
        const float y = object->m_latitude.FloatValue() + object->m_vel.y.FloatValue() * dt;
        // own groups discs for the hiding test and picks the brighter colour.
        discs.push_back(RadarDisc{x, y, range, object->m_teamId == myTeamId});
    }

    // The depth buffer lets only the first fragment on a pixel through, so
    // a disc that lies wholly inside another of the same colour, outline
    // and all, adds no pixel to the picture: it is left out. The margin
    // holds the outline's width and a pixel or two, and the other disc is
    // taken at the inner radius of its polygon.
    const float pointsPerDegree =
        m_drawnRight > m_drawnLeft ? (float)m_viewportWidth / (m_drawnRight - m_drawnLeft) : 0.0f;
    const float margin = 0.1f + (pointsPerDegree > 0.0f ? 4.0f / pointsPerDegree : 360.0f);
    // A regular 50-sided polygon, as the Circle calls below draw, reaches only cos(pi / 50) of its
    // radius between corners.
    const float inner = cosf((float)M_PI / 50.0f);
    auto hidden = [&](size_t i) {
        const RadarDisc &disc = discs[i];
        for (size_t j = 0; j < discs.size(); ++j) {
            const RadarDisc &other = discs[j];
            if (j == i || other.own != disc.own) continue;
            // Other range 10 gives 9.98; with disc range 5 and margin 1.51 the reach is 3.47, so
            // centres up to 3.47 degrees apart hide the smaller disc. Two equal discs never hide
            // each other, since their reach is negative.
            const float reach = other.range * inner - disc.range - margin;
            if (reach <= 0.0f) continue;
            const float dx = other.x - disc.x;
            const float dy = other.y - disc.y;
            if (dx * dx + dy * dy <= reach * reach) return true;
        }
        return false;
    };

    for (size_t i = 0; i < discs.size(); ++i) {
        const RadarDisc &disc = discs[i];
        // Past the outline's width nothing is drawn; a disc wholly outside
        // the view would only cost the rasteriser.
        const float reach = disc.range + 1.0f;
        bool checked = false;
        // Tests the copies at -360, 0 and +360 degrees, as the drawn view may be the shifted one.
        for (int shift = -360; shift <= 360; shift += 360) {
            const float cx = disc.x + (float)shift;
            if (!IsBoxInDrawnView(cx - reach, disc.y - reach, cx + reach, disc.y + reach)) continue;
            // The hiding test runs at most once per disc, and only when some copy reaches into the
            // view. A hidden disc breaks out, skipping its remaining copies.
            if (!checked) {
                checked = true;
                if (hidden(i)) break;
            }
            // Outlines sit 0.1 degrees outside the fill: three wide and opaque for the local team,
            // one wide at alpha 50 for shared radar. Fills have alpha 30 for the local team and 0
            // otherwise.
            if (outlines) {
                g_renderer->Circle(cx, disc.y, disc.range + 0.1f, 50,
                                   Colour(150, 150, 255, disc.own ? 255 : 50), disc.own ? 3.0f : 1.0f);
            } else {
                g_renderer->CircleFill(cx, disc.y, disc.range, 50, Colour(150, 150, 200, disc.own ? 30 : 0));
            }
        }
    }
}
