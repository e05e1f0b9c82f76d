// The later layers of the map's object pass: radar coverage with the veil
// over everything the local team cannot see, the travel nodes for
// debugging, explosions, the map animations, the glow over past strikes and
// the teams' white boards. The pass itself, in the order every frame draws
// its layers, is here too.

#include <GL/gl.h>
#include <cmath>
#include <cstdio>

#include "korvex.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "renderer/animated_icon.h"
#include "renderer/map_renderer.h"
#include "resource/image.h"
#include "resource/resource.h"
#include "world/node.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/whiteboard.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"

namespace {

int PreferenceInt(const char *key)
{
    return g_preferences ? g_preferences->GetInt(key, -1) : -1;
}

// Team ids name the white boards' display lists "WhiteBoard0" .. "WhiteBoard6".
const int WHITE_BOARD_NAME_SIZE = 32;

void CompileWhiteBoard(const WhiteBoard &board)
{
    const std::vector<WhiteBoardPoint> &points = board.GetLines();
    bool open = false;
    for (const WhiteBoardPoint &point : points) {
        if (!open || point.m_startsLine) {
            if (open) glEnd();
            glBegin(GL_LINE_STRIP);
            open = true;
        }
        glVertex2f(point.m_longitude, point.m_latitude);
    }
    if (open) glEnd();
}

} // namespace

// --- the pass ------------------------------------------------------------------------------

void MapRenderer::RenderObjectLayers()
{
    if (m_showPopulation) RenderPopulation();
    if (m_showNukes) RenderNukeOverlay();
    RenderObjects();
    RenderGunfire();
    RenderCities();
    RenderBlips();
    RenderWorldMessages();
    if (m_showRadar) RenderRadar();
    RenderNodes();

    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    RenderExplosions();
    RenderAnimations();
    if (PreferenceInt("RenderRadiation") != 0) RenderRadiation();

    if (m_markedObjectId != -1) RenderObjectMarker(m_markedObjectId);
    RenderWhiteBoards();
}

// --- radar coverage ------------------------------------------------------------------------

void MapRenderer::RenderRadar()
{
    ProfileSection profile("Radar");
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    // The depth buffer is the mask: a disc or outline claims its pixels,
    // later fragments at the same (zero) depth fail the test. Overlapping
    // discs thus tint their union once, only the outer arcs of the
    // outlines survive, and the veil darkens only what nothing claimed.
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    g_renderer->SetDepthBuffer(true, true);
    RenderRadarRanges(false, false);
    RenderRadarRanges(false, true);

    const int myTeamId = world->m_myTeamId;
    if (myTeamId != -1) {
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (!team || team->m_teamId == myTeamId) continue;
            if (myTeamId < 0 || myTeamId >= (int)team->m_sharingRadar.Size() || !team->m_sharingRadar[myTeamId]) {
                continue;
            }
            // One call covers every team that shares with the local one.
            RenderRadarRanges(true, false);
            RenderRadarRanges(true, true);
            break;
        }
    }

    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    g_renderer->RectFill(-180.0f, -100.0f, 360.0f, 200.0f, Colour(0, 0, 0, 150));
    g_renderer->SetDepthBuffer(false, false);
}

// --- travel nodes -----------------------------------------------------------------------------

bool MapRenderer::IsEnemyTargetPoint(World *world, const Fixed &longitude, const Fixed &latitude)
{
    const int myTeamId = world->m_myTeamId;
    if (myTeamId == -1) return false;
    for (int territory = 0; territory < WORLD_NUM_TERRITORIES; ++territory) {
        const int owner = world->GetTerritoryOwner(territory);
        if (owner == -1 || world->IsFriend(myTeamId, owner)) continue;
        if (territory >= (int)world->m_territoryCentres.Size()) continue;
        const Vector3<Fixed> &centre = world->m_territoryCentres[territory];
        if (world->GetDistance(longitude, latitude, centre.x, centre.y) <= Fixed(60)) return true;
    }
    return false;
}

void MapRenderer::RenderNodes()
{
    if (PreferenceInt("RenderNodes") != 1) return;
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    for (int i = 0; i < world->m_aiPlacementPoints.Size(); ++i) {
        const Vector3<Fixed> *point = world->m_aiPlacementPoints.GetData(i);
        if (!point) continue;
        g_renderer->CircleFill(point->x.FloatValue(), point->y.FloatValue(), 0.5f, 20, Colour(0, 255, 0, 55));
    }
    const Colour targetColour(255, 0, 0, 255);
    for (int i = 0; i < world->m_aiTargetPoints.Size(); ++i) {
        const Vector3<Fixed> *point = world->m_aiTargetPoints.GetData(i);
        if (!point) continue;
        if (IsEnemyTargetPoint(world, point->x, point->y)) {
            g_renderer->CircleFill(point->x.FloatValue(), point->y.FloatValue(), 1.0f, 20, targetColour);
        } else {
            g_renderer->Circle(point->x.FloatValue(), point->y.FloatValue(), 1.0f, 20, targetColour, 1.0f);
        }
    }

    g_renderer->SetFont(nullptr, true, false, false, nullptr);
    for (int i = 0; i < world->m_nodes.Size(); ++i) {
        Node *node = world->m_nodes.GetData(i);
        if (!node) continue;
        const float x = node->m_longitude.FloatValue();
        const float y = node->m_latitude.FloatValue();
        g_renderer->CircleFill(x, y, 1.0f, 20, Colour(255, 255, 255, 150));
        g_renderer->Text(x + 0.5f, y + 0.5f, Colour(255, 255, 255, 255), 2.0f, "%d", i);
        for (int r = 0; r < node->m_routes.Size(); ++r) {
            const Route *route = node->m_routes.GetData(r);
            if (!route || !world->m_nodes.ValidIndex(route->nextNodeId)) continue;
            const Node *next = world->m_nodes.GetData(route->nextNodeId);
            if (!next) continue;
            g_renderer->Line(x, y, next->m_longitude.FloatValue(), next->m_latitude.FloatValue(),
                             Colour(255, 255, 255, 35), 1.0f);
        }
    }
    g_renderer->SetFont(nullptr, false, false, false, nullptr);
}

// --- explosions and the radiation glow ----------------------------------------------------------

void MapRenderer::RenderExplosions()
{
    ProfileSection profile("Explosions");
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    const int myTeamId = world->m_myTeamId;
    for (int i = 0; i < world->m_explosions.Size(); ++i) {
        if (!world->m_explosions.ValidIndex(i)) continue;
        WorldObject *explosion = world->m_explosions.GetData(i);
        if (!explosion ||
            !IsOnScreen(explosion->m_longitude.FloatValue(), explosion->m_latitude.FloatValue(), true)) {
            continue;
        }
        // Unlike gunfire, the local team's own blasts need its radar too.
        if (!IsSeenByLocalPlayer(explosion, myTeamId)) continue;
        explosion->Render();
    }
}

void MapRenderer::RenderAnimations()
{
    // An animation that finishes in the first pass is gone before the
    // second one.
    for (int i = 0; i < m_animations.Size(); ++i) {
        if (!m_animations.ValidIndex(i)) continue;
        AnimatedIcon *icon = m_animations.GetData(i);
        if (icon && !icon->Render()) continue;
        m_animations.RemoveData(i);
        delete icon;
    }
}

Colour MapRenderer::RadiationColour(int index, double time)
{
    // Each phase is formed in double precision, its sine taken in single.
    const double i = (double)index;
    const int r = (int)(30.0f * sinf((float)(0.14 * i + time)) + 40.0f);
    const int g = (int)(30.0f * sinf((float)(1.2 * i + time)) + 100.0f);
    const int b = (int)(30.0f * cosf((float)(1.5 * i + time)) + 40.0f);
    const int a = (int)(5.0f * sinf((float)(1.1 * i + time)) + 20.0f);
    return Colour((unsigned char)r, (unsigned char)g, (unsigned char)b, (unsigned char)a);
}

void MapRenderer::RenderRadiation()
{
    World *world = GetAppSeam().GetWorld();
    if (!world || !g_resource) return;
    Image *glow = g_resource->GetImage("graphics/population.bmp");
    const double time = GetAppSeam().GetLastFrameTime();
    for (int i = 0; i < world->m_strikePositions.Size(); ++i) {
        const Vector3<Fixed> *strike = world->m_strikePositions.GetData(i);
        if (!strike) continue;
        g_renderer->BlitRotated(glow, strike->x.FloatValue(), strike->y.FloatValue(), 15.0f, 15.0f,
                                RadiationColour(i, time), 0.0f);
    }
}

// --- white boards -------------------------------------------------------------------------------

void MapRenderer::RenderWhiteBoards()
{
    ProfileSection profile("WhiteBoard");
    if (!m_showWhiteBoard && !m_whiteBoardEditing) return;
    World *world = GetAppSeam().GetWorld();
    Team *myTeam = world ? world->GetMyTeam() : nullptr;
    if (!myTeam || !g_resource) return;

    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        if (!team || team->m_teamId < 0 || team->m_teamId >= WORLD_MAX_TEAMS) continue;
        const bool shown = team == myTeam || (m_showAllWhiteBoards && world->IsFriend(myTeam->m_teamId, team->m_teamId));
        if (!shown) continue;

        WhiteBoard &board = world->m_whiteBoards[team->m_teamId];
        char name[WHITE_BOARD_NAME_SIZE];
        snprintf(name, sizeof(name), "WhiteBoard%d", team->m_teamId);
        const Colour colour = team->GetTeamColour();
        glColor4ub(colour.m_r, colour.m_g, colour.m_b, colour.m_a);
        glLineWidth(3.0f);

        // Boards hold many points and are drawn twice a frame: the strokes
        // are compiled once and again only when the board changes.
        unsigned int list = 0;
        const bool isNew = g_resource->GetDisplayList(name, list);
        if (board.HasChanged() || isNew) {
            glNewList(list, GL_COMPILE);
            CompileWhiteBoard(board);
            glEndList();
            board.ClearChanged();
        }
        glCallList(list);
    }
}
