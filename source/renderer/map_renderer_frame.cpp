// One frame of the map: the projection of the visible window, the land,
// coastline, water, territory and border layers, drawn once in the view
// and once more in the view shifted by 360 degrees, so that the far side of
// the world shows beyond the 180 degree meridian.

#include <GL/gl.h>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "jorrel/input_manager.h"
#include "korvex.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "renderer/map_renderer.h"
#include "resource/image.h"
#include "resource/resource.h"
#include "world/earth_data.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "wyvarn/wyv_window.h"
#include "wyvarn/wyvarn.h"

namespace {

// The whole map picture: its top row at latitude 100, 200 degrees high.
const float MAP_LEFT = -180.0f;
const float MAP_TOP = 100.0f;
const float MAP_WIDTH = 360.0f;
const float MAP_HEIGHT = -200.0f;

const int PHRASE_BUFFER_SIZE = 256;

int PreferenceInt(const char *key)
{
    return g_preferences ? g_preferences->GetInt(key, -1) : -1;
}

Colour StyleColour(const char *style, float worldColourFactor)
{
    if (!g_styleTable) return Colour(255, 255, 255, 255);
    return MapRenderer::BlendedColour(g_styleTable->GetPrimaryColour(style),
                                      g_styleTable->GetSecondaryColour(style), worldColourFactor);
}

// The local team's world-colour factor: 1 while it has all its people, 1.0
// without a local team (spectators see the primary colours).
float WorldColourFactor()
{
    World *world = GetAppSeam().GetWorld();
    Team *myTeam = world ? world->GetMyTeam() : nullptr;
    return myTeam ? myTeam->m_colourFade : 1.0f;
}

bool IsChatWindowName(const char *name)
{
    return strcasecmp(name, "comms window") == 0;
}

bool IsChatWindowWithoutButton(WyvWindow *window)
{
    return IsChatWindowName(window->m_name) && strcasecmp(WyvGetClickedButton(), "none") == 0;
}

} // namespace

Colour MapRenderer::BlendedColour(const Colour &primary, const Colour &secondary, float factor)
{
    return primary * factor + secondary * (1.0f - factor);
}

// --- update ----------------------------------------------------------------------------

void MapRenderer::Update()
{
    UpdateFrameKeys();
    UpdateMouseIdle();

    float w, h;
    WindowSize(w, h);
    m_viewportX = 0;
    m_viewportY = 0;
    m_viewportWidth = (int)w;
    m_viewportHeight = (int)h;

    // The pointer's map position, not wrapped; the same small south-west
    // correction as ScreenToLonLat.
    const float visibleWidth = m_zoomFactor * 360.0f;
    const float visibleHeight = h / w * 360.0f * m_zoomFactor;
    const float mouseX = g_inputManager ? (float)g_inputManager->m_mouseX : 0.0f;
    const float mouseY = g_inputManager ? (float)g_inputManager->m_mouseY : 0.0f;
    const float correction = (1.0f - m_zoomFactor) / 3.0f;
    const float longitude = m_cameraLongitude - visibleWidth / 2.0f + mouseX * visibleWidth / w - correction;
    const float latitude = m_cameraLatitude - visibleHeight / 2.0f + (h - mouseY) * visibleHeight / h - correction;

    UpdateCamera(longitude, latitude);
    // Flights the tutorial records move the camera from here.
    UpdateCameraFlight();

    UpdateInput(longitude, latitude);
}

// --- render ---------------------------------------------------------------------------

void MapRenderer::SetMapViewport(float left, float right, float bottom, float top)
{
    m_drawnLeft = left;
    m_drawnRight = right;
    m_drawnBottom = bottom;
    m_drawnTop = top;
    g_renderer->SetViewport(m_viewportX, m_viewportY, m_viewportWidth, m_viewportHeight, left, right,
                            bottom, top);
}

bool MapRenderer::IsBoxInDrawnView(float left, float bottom, float right, float top) const
{
    return right >= m_drawnLeft && left <= m_drawnRight && top >= m_drawnBottom && bottom <= m_drawnTop;
}

bool MapRenderer::IsTextInDrawnView(float x, float y, float size, const char *text) const
{
    if (!text) return false;
    // Without a font nothing is drawn; a glyph may reach a size above or
    // below its line.
    const float width = g_renderer->TextWidth(text, size);
    if (width < 0.0f) return false;
    const float halfWidth = width / 2.0f + size;
    return IsBoxInDrawnView(x - halfWidth, y - 2.0f * size, x + halfWidth, y + 2.0f * size);
}

void MapRenderer::RenderFps()
{
    m_fpsTimer -= g_advanceTime;
    ++m_fpsFrames;
    if (m_fpsTimer <= 0.0f) {
        m_fpsTimer = 1.0f;
        m_fps = m_fpsFrames;
        m_fpsFrames = 0;
    }
    char text[PHRASE_BUFFER_SIZE];
    snprintf(text, sizeof(text), "%s",
             g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, "dialog_mapr_fps") : "*F");
    if (g_languageTable) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'F', m_fps, text, sizeof(text));
    g_renderer->SetupFor2D();
    g_renderer->TextSimple(150.0f, 5.0f, Colour(255, 255, 255, 255), 12.0f, text);
}

void MapRenderer::Render()
{
    if (!g_renderer) return;
    ProfileSection profile("MapRenderer");

    if (m_showFps) RenderFps();

    const float worldColourFactor = WorldColourFactor();
    float w, h;
    WindowSize(w, h);
    if (m_viewportWidth <= 0 || m_viewportHeight <= 0) {
        m_viewportWidth = (int)w;
        m_viewportHeight = (int)h;
    }
    const float popupScale = g_preferences ? g_preferences->GetFloat("InterfacePopupScale", -1.0f) : -1.0f;
    m_drawScale = m_zoomFactor / (1.0f - 0.1f * popupScale) / (h / 800.0f);

    float left, right, top, bottom;
    ViewWindow(left, right, top, bottom);
    const float offset = (float)GetWrapOffset();

    for (int view = 0; view < 2; ++view) {
        const float shift = view == 0 ? 0.0f : offset;
        SetMapViewport(left + shift, right + shift, bottom, top);
        RenderLandLayers(worldColourFactor);
    }

    // The units and effects, once in each view (the radar's veil and the
    // route previews run in both).
    for (int view = 0; view < 2; ++view) {
        const float shift = view == 0 ? 0.0f : offset;
        SetMapViewport(left + shift, right + shift, bottom, top);
        RenderObjectLayers();
    }

    // The pointer overlay, once per view: the second call prints the help
    // lines the first one collected.
    for (int view = 0; view < 2; ++view) {
        const float shift = view == 0 ? 0.0f : offset;
        SetMapViewport(left + shift, right + shift, bottom, top);
        WyvWindow *window = WyvGetWindowAtMouse();
        if (!window || IsChatWindowWithoutButton(window)) {
            RenderTooltips();
        } else if (strcmp(window->m_name, "Placement") == 0) {
            RenderPlacementHelpBox();
        }
    }

    g_renderer->SetNormalBlend();
}

void MapRenderer::RenderLandLayers(float worldColourFactor)
{
    RenderLand(worldColourFactor);
    RenderCoastlines();
    RenderCountryControl();
    if (PreferenceInt("RenderBorders") != 0) RenderBorders();
}

void MapRenderer::RenderLand(float worldColourFactor)
{
    const Colour colour = StyleColour("WorldLand", worldColourFactor);
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    g_renderer->Blit(m_blurBitmap, MAP_LEFT, MAP_TOP, MAP_WIDTH, MAP_HEIGHT, colour);
    // The top and bottom edges of the map, across both copies of the world.
    g_renderer->Line(-540.0f, 100.0f, 1080.0f, 100.0f, colour, 1.0f);
    g_renderer->Line(-540.0f, -100.0f, 1080.0f, -100.0f, colour, 1.0f);
    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
}

void MapRenderer::CallOutlineList(const char *name, bool borders)
{
    if (!g_resource) return;
    unsigned int list = 0;
    if (g_resource->GetDisplayList(name, list)) {
        // Compiled once: the outlines are the largest vertex sets of the map
        // and are drawn twice every frame.
        EarthData *earth = GetAppSeam().GetEarthData();
        glNewList(list, GL_COMPILE);
        if (earth) {
            LList<Island *> &outlines = borders ? earth->m_borders : earth->m_islands;
            for (int i = 0; i < outlines.Size(); ++i) {
                Island *island = outlines[i];
                if (!island) continue;
                glBegin(GL_LINE_STRIP);
                for (int p = 0; p < island->m_points.Size(); ++p) {
                    const Vector3<float> *point = island->m_points[p];
                    glVertex2f(point->x, point->y);
                }
                glEnd();
            }
        }
        glEndList();
    }
    glCallList(list);
}

void MapRenderer::RenderCoastlines()
{
    ProfileSection profile("Coastlines");
    const Colour colour = StyleColour("WorldCoastlines", WorldColourFactor());
    glColor4ub(colour.m_r, colour.m_g, colour.m_b, colour.m_a);
    glLineWidth(1.5f);
    CallOutlineList("MapCoastlines", false);
}

void MapRenderer::RenderBorders()
{
    ProfileSection profile("Borders");
    Colour colour = StyleColour("WorldBorders", WorldColourFactor());
    colour.m_a = (unsigned char)(colour.m_a / 2);
    glColor4ub(colour.m_r, colour.m_g, colour.m_b, colour.m_a);
    glLineWidth(0.5f);
    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    CallOutlineList("MapBorders", true);
}

void MapRenderer::RenderCountryControl()
{
    ProfileSection profile("Country Control");
    const float worldColourFactor = WorldColourFactor();
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);

    const int renderWater = PreferenceInt("RenderWater");
    if (renderWater > 0) {
        const Colour colour = StyleColour("WorldWater", worldColourFactor);
        const bool shaded = renderWater == 2 && PreferenceInt("ScreenColourDepth") > 16;
        if (g_resource) {
            m_waterBitmap = g_resource->GetImage(shaded ? "graphics/water_shaded.bmp" : "graphics/water.bmp");
        }
        g_renderer->Blit(m_waterBitmap, MAP_LEFT, MAP_TOP, MAP_WIDTH, MAP_HEIGHT, colour);
    }

    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    const int alertLevel = world->GetAlertLevel();
    Team *myTeam = world->GetMyTeam();

    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams[i];
        if (!team) continue;
        const bool highlighted = team->m_teamId >= 0 && team->m_teamId < MAP_RENDERER_MAX_TEAMS &&
                                 m_highlightTerritory[team->m_teamId] && alertLevel > 3;
        if (highlighted || m_showTerritories) {
            Colour colour = team->GetTeamColour();
            colour.m_a = 120;
            for (int t = 0; t < team->m_territories.Size(); ++t) {
                const int territory = team->m_territories[t];
                g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
                BlitTerritoryTint(territory, colour);
                if (m_showTerritories && territory >= 0 && territory < (int)world->m_territoryCentres.Size()) {
                    // A team's name is the player's text: drawn as it stands.
                    char name[TEAM_NAME_SIZE];
                    snprintf(name, sizeof(name), "%s", team->GetTeamName());
                    for (char *c = name; *c; ++c) *c = (char)toupper((unsigned char)*c);
                    const Vector3<Fixed> &centre = world->m_territoryCentres[territory];
                    // The map's y grows upwards: the glyphs are flipped.
                    g_renderer->SetFont("kremlin", true, false, false, nullptr);
                    g_renderer->TextCentreSimple(centre.x.FloatValue(), centre.y.FloatValue(),
                                                 Colour(255, 255, 255, 255), 7.0f, name);
                    g_renderer->SetFont(nullptr, false, false, false, nullptr);
                }
            }
        }

        if (alertLevel > 3 && team == myTeam) {
            // The depth test keeps overlapping discs from darkening each
            // other: their union is shaded evenly.
            g_renderer->SetDepthBuffer(true, true);
            g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
            const float radius = 5.0f / world->GetUnitScaleFactor().FloatValue();
            for (WorldObject *object : world->ObjectsInSlotOrder()) {
                if (object->m_teamId != team->m_teamId || WorldObject::IsMovingObject(object->m_type)) continue;
                g_renderer->CircleFill(object->m_longitude.FloatValue(), object->m_latitude.FloatValue(), radius,
                                       40, Colour(0, 0, 0, 30));
            }
            g_renderer->SetDepthBuffer(false, false);
        }
    }
}

void MapRenderer::BlitTerritoryTint(int territoryId, const Colour &colour)
{
    Image *image = GetTerritoryBitmap(territoryId);
    if (!image || image->Width() <= 0 || image->Height() <= 0) return;
    const int w = image->Width();
    const int h = image->Height();
    int *bounds = m_tintBounds[territoryId];
    if (m_tintBoundsImage[territoryId] != image) {
        // Black adds nothing: only the rectangle round the lit pixels counts.
        int x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Colour c = image->GetColour(x, y);
                if (c.m_r == 0 && c.m_g == 0 && c.m_b == 0) continue;
                if (x < x0) x0 = x;
                if (y < y0) y0 = y;
                if (x + 1 > x1) x1 = x + 1;
                if (y + 1 > y1) y1 = y + 1;
            }
        }
        // One pixel more on every side, for the texture's linear filter.
        bounds[0] = x0 > 0 ? x0 - 1 : 0;
        bounds[1] = y0 > 0 ? y0 - 1 : 0;
        bounds[2] = x1 < w ? x1 + 1 : w;
        bounds[3] = y1 < h ? y1 + 1 : h;
        m_tintBoundsImage[territoryId] = image;
    }
    if (bounds[2] <= bounds[0] || bounds[3] <= bounds[1]) return;

    // The texture coordinates of Renderer::Blit over the whole map (one
    // texel left out on every side), restricted to the rectangle.
    const float texelW = 1.0f / (float)w;
    const float texelH = 1.0f / (float)h;
    const float u0 = texelW + (1.0f - 2.0f * texelW) * (float)bounds[0] / (float)w;
    const float u1 = texelW + (1.0f - 2.0f * texelW) * (float)bounds[2] / (float)w;
    const float v0 = texelH + (1.0f - 2.0f * texelH) * (float)bounds[1] / (float)h;
    const float v1 = texelH + (1.0f - 2.0f * texelH) * (float)bounds[3] / (float)h;
    const float left = MAP_LEFT + MAP_WIDTH * (float)bounds[0] / (float)w;
    const float right = MAP_LEFT + MAP_WIDTH * (float)bounds[2] / (float)w;
    const float bottom = MAP_TOP + MAP_HEIGHT + (-MAP_HEIGHT) * (float)bounds[1] / (float)h;
    const float top = MAP_TOP + MAP_HEIGHT + (-MAP_HEIGHT) * (float)bounds[3] / (float)h;

    const int texture = image->GetTextureID();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    image->m_mipmapping ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glColor4ub(colour.m_r, colour.m_g, colour.m_b, colour.m_a);
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v1);
    glVertex2f(left, top);
    glTexCoord2f(u1, v1);
    glVertex2f(right, top);
    glTexCoord2f(u1, v0);
    glVertex2f(right, bottom);
    glTexCoord2f(u0, v0);
    glVertex2f(left, bottom);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void MapRenderer::RenderMapPicture()
{
    ProfileSection profile("Coastlines");
    if (!g_renderer || !g_resource) return;
    g_renderer->Blit(g_resource->GetImage("graphics/map.bmp"), MAP_LEFT, MAP_TOP, MAP_WIDTH, MAP_HEIGHT,
                     Colour(255, 255, 255, 255));
}

bool MapRenderer::IsMouseOverMap() const
{
    WyvWindow *window = WyvGetWindowAtMouse();
    return !window || IsChatWindowWithoutButton(window);
}

// Asked of the window library, which noted the press when it happened: by
// the release the window that took it may be gone (a button that closes or
// replaces its window), and the map then under the pointer was not clicked.
bool MapRenderer::WasLeftPressOnMap() const
{
    const char *window = WyvGetLastPressWindow();
    return strcasecmp(window, "none") == 0 ||
           (IsChatWindowName(window) && strcasecmp(WyvGetLastPressButton(), "none") == 0);
}
