// The layers of the map that show what lives on it, as the local player is
// allowed to see it: the population glow, the marks on units that still
// hold nukes, the units themselves (or the fading ghosts of enemies out of
// sight), gunfire, cities with their names, the local fleets' route
// previews and the texts that events leave on the map. Also the drawing
// seam through which the world's objects draw themselves.
//
// Drawing only reads the world. The one thing it starts is a fleet's route
// preview, which lives in the fleet's presentation list and never in the
// simulation.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "jorrel/input_manager.h"
#include "korvex.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "resource/image.h"
#include "resource/resource.h"
#include "world/blip.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/gun_fire.h"
#include "world/moving_object.h"
#include "world/object_drawing.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_message.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"

namespace {

const int PHRASE_BUFFER_SIZE = 256;

bool PreferenceOn(const char *key)
{
    return (g_preferences ? g_preferences->GetInt(key, -1) : -1) != 0;
}

Image *Picture(const char *name)
{
    return g_resource ? g_resource->GetImage(name) : nullptr;
}

// The map's font: its glyphs flipped, since the map's y grows upwards.
void SetMapFont()
{
    g_renderer->SetFont("kremlin", true, false, false, nullptr);
}

void RestoreDefaultFont()
{
    g_renderer->SetFont(nullptr, false, false, false, nullptr);
}

// A phrase with its count put in for "*N".
void CountPhrase(const char *id, int count, char (&text)[PHRASE_BUFFER_SIZE])
{
    if (!g_languageTable) {
        snprintf(text, sizeof(text), "%d", count);
        return;
    }
    snprintf(text, sizeof(text), "%s", g_languageTable->LookupPhrase(__FILE__, __LINE__, id));
    g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'N', count, text, sizeof(text));
}

// The launch stock of one state; 0 for a state the object does not have.
int StateStock(WorldObject *object, int state)
{
    if (!object->m_states.ValidIndex(state)) return 0;
    WorldObjectState *entry = object->m_states.GetData(state);
    return entry ? entry->m_numTimesPermitted : 0;
}

float FourthRoot(float value)
{
    return sqrtf(sqrtf(value > 0.0f ? value : 0.0f));
}

// The world's objects draw through this: pictures by data name, looked up
// in the resource cache. A picture the data lacks is skipped rather than
// drawn as the cache's placeholder.
class MapDrawSeam : public DrawSeam
{
public:
    void Blit(const char *imageName, float x, float y, float width, float height, const Colour &colour) override
    {
        Image *image = Find(imageName);
        if (image) g_renderer->Blit(image, x, y, width, height, colour);
    }

    void BlitRotated(const char *imageName, float x, float y, float halfWidth, float halfHeight,
                     const Colour &colour, float angle) override
    {
        Image *image = Find(imageName);
        if (image) g_renderer->BlitRotated(image, x, y, halfWidth, halfHeight, colour, angle);
    }

    void Line(float x1, float y1, float x2, float y2, const Colour &colour, float lineWidth) override
    {
        if (g_renderer) g_renderer->Line(x1, y1, x2, y2, colour, lineWidth);
    }

    // A texture of its own for this one draw, freed with the image.
    void BlitPixelsAdditive(const Bitmap &pixels, float x, float y, float width, float height,
                            const Colour &colour) override
    {
        if (!g_renderer) return;
        Image image(&pixels);
        g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
        g_renderer->Blit(&image, x, y, width, height, colour);
        g_renderer->SetNormalBlend();
    }

    // Forgets which pictures exist: a mod may have brought new ones.
    void Forget() { m_exists.clear(); }

private:
    Image *Find(const char *name)
    {
        if (!g_renderer || !g_resource || !name || !name[0]) return nullptr;
        // Whether a file exists is asked of the archives once per name:
        // hundreds of units draw every frame.
        auto known = m_exists.find(name);
        if (known == m_exists.end()) known = m_exists.emplace(name, g_resource->DoesFileExist(name)).first;
        return known->second ? g_resource->GetImage(name) : nullptr;
    }

    std::map<std::string, bool> m_exists;
};

MapDrawSeam s_drawSeam;

} // namespace

void MapRenderer::InstallDrawSeam()
{
    s_drawSeam.Forget();
    SetDrawSeam(&s_drawSeam);
}

void MapRenderer::RemoveDrawSeam()
{
    if (&GetDrawSeam() == &s_drawSeam) SetDrawSeam(nullptr);
}

// --- what the layers decide ----------------------------------------------------------

bool MapRenderer::IsSeenByLocalPlayer(WorldObject *object, int myTeamId) const
{
    if (myTeamId == -1 || m_revealAll) return true;
    return myTeamId >= 0 && myTeamId < (int)object->m_visible.Size() && object->m_visible[myTeamId];
}

int MapRenderer::WorldMessageShownLength(float t, int length, bool renderFull)
{
    if (renderFull || t >= 1.0f) return length;
    int cut = (int)(t * (float)length - 1.0f);
    if (cut < 0) cut = 0;
    return cut < length ? cut : length;
}

int MapRenderer::NukesLeftToFire(WorldObject *object)
{
    int n = 0;
    switch (object->m_type) {
    case TypeSilo: n = StateStock(object, 0); break;
    case TypeSub: n = StateStock(object, 2); break;
    case TypeAirBase:
    case TypeCarrier: n = object->m_nukeSupply > 0 ? StateStock(object, 1) : 0; break;
    case TypeBomber: n = StateStock(object, 1); break;
    default: break;
    }
    if (object->UsingNukes()) n -= object->m_actionQueue.Size();
    return n;
}

// --- population -------------------------------------------------------------------------

void MapRenderer::RenderPopulation()
{
    ProfileSection profile("Population Density");
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    Image *glow = Picture("graphics/explosion.bmp");
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    for (int i = 0; i < world->m_cities.Size(); ++i) {
        City *city = world->m_cities.GetData(i);
        if (!city || city->m_teamId == -1) continue;
        const float population = (float)(city->m_population > 0 ? city->m_population : 0);
        const float s = FourthRoot(population) * 0.5f;
        Colour colour = ObjectTeamColour(world, city->m_teamId);
        const float share = population / 10000000.0f;
        colour.m_a = (unsigned char)(int)((share < 1.0f ? share : 1.0f) * 255.0f);
        // Added at no strength a glow leaves every pixel as it was.
        if (colour.m_a == 0 || s <= 0.0f) continue;
        const float x = city->m_longitude.FloatValue() - s / 2.0f;
        const float y = city->m_latitude.FloatValue() - s / 2.0f;
        if (!IsBoxInDrawnView(x, y, x + s, y + s)) continue;
        g_renderer->Blit(glow, x, y, s, s, colour);
    }
}

// --- the nukes overlay and the marker ------------------------------------------------------

void MapRenderer::RenderNukeOverlay()
{
    World *world = GetAppSeam().GetWorld();
    if (!world || world->m_myTeamId == -1) return;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (object->m_teamId != world->m_myTeamId) continue;
        if (NukesLeftToFire(object) > 0) RenderObjectMarker(object->m_objectId);
    }
}

void MapRenderer::RenderObjectMarker(int objectId)
{
    World *world = GetAppSeam().GetWorld();
    WorldObject *object = world ? world->GetWorldObject(objectId) : nullptr;
    if (!object) return;

    const Fixed ahead = PredictionSeconds(world);
    const float x = (object->m_longitude + object->m_vel.x * ahead).FloatValue();
    const float y = (object->m_latitude + object->m_vel.y * ahead).FloatValue();
    const float s = m_zoomFactor > 0.25f ? 5.0f : m_zoomFactor * 20.0f;
    const float h = s / 2.0f;

    Colour colour = ObjectTeamColour(world, object->m_teamId);
    // Blinks once a second.
    if (fmod(2.0 * GetAppSeam().GetLastFrameTime(), 2.0) < 1.0) colour.m_a = 100;

    g_renderer->Line(x - h - 5.0f, y, x - h, y, colour, 1.0f);
    g_renderer->Line(x + h + 5.0f, y, x + h, y, colour, 1.0f);
    g_renderer->Line(x, y + h + 5.0f, x, y + h, colour, 1.0f);
    g_renderer->Line(x, y - h - 5.0f, x, y - h, colour, 1.0f);
    g_renderer->Rect(x - h, y - h, s, s, colour, 2.0f);
}

// --- objects ---------------------------------------------------------------------------------

void MapRenderer::RenderIncomingNukes(float longitude, float latitude, int inFlight, int queued, bool restoreFont)
{
    Colour colour(255, 0, 0, 255);
    float size = 2.0f;
    if (inFlight != 0) {
        size = 2.0f + 0.2f * sinf(10.0f * (float)GetAppSeam().GetLastFrameTime());
    } else {
        colour.m_a = 100;
    }
    g_renderer->BlitRotated(Picture("graphics/nukesymbol.bmp"), longitude, latitude, size, size, colour, 0.0f);

    SetMapFont();
    float y = latitude + 1.6f;
    char text[PHRASE_BUFFER_SIZE];
    if (queued > 0) {
        colour.m_a = 100;
        CountPhrase("dialog_mapr_nukes_in_queue", queued, text);
        g_renderer->TextCentreSimple(longitude, y, colour, 0.75f, text);
        y += 0.5f;
    }
    if (inFlight > 0) {
        colour.m_a = 255;
        CountPhrase("dialog_mapr_nukes_in_flight", inFlight, text);
        g_renderer->TextCentreSimple(longitude, y, colour, 0.75f, text);
    }
    if (restoreFont) RestoreDefaultFont();
}

void MapRenderer::RenderObjects()
{
    ProfileSection profile("Objects");
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    const int myTeamId = world->m_myTeamId;

    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        const float longitude = object->m_longitude.FloatValue();
        const float latitude = object->m_latitude.FloatValue();
        const bool onScreen = IsOnScreen(longitude, latitude, true);
        {
            // The unit's name is looked up only for the profiler's window.
            ProfileSection unit(g_profiler ? WorldObject::GetName(object->m_type) : "");
            g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
            // A nuke is drawn wherever it flies: its trail may cross the view.
            if (onScreen || object->m_type == TypeNuke) {
                if (object->m_teamId == myTeamId || IsSeenByLocalPlayer(object, myTeamId)) {
                    object->Render();
                } else {
                    object->RenderGhost(myTeamId);
                }
            }
            // The toolbar's "Orders": the local team's orders, off screen too.
            if (m_showOrders && (myTeamId == -1 || object->m_teamId == myTeamId)) {
                RenderObjectOrders(object, false);
            }
        }
        if (onScreen && (object->m_numNukesInFlight != 0 || object->m_numNukesInQueue != 0)) {
            RenderIncomingNukes(longitude, latitude, object->m_numNukesInFlight, object->m_numNukesInQueue, true);
        }
    }

    // Route previews of the selected and the highlighted ship's fleets.
    Team *myTeam = world->GetMyTeam();
    if (!myTeam) return;
    auto localShip = [&](int objectId) -> MovingObject * {
        WorldObject *object = objectId == -1 ? nullptr : world->GetWorldObject(objectId);
        if (!object || object->m_teamId != myTeamId || !WorldObject::IsMovingObject(object->m_type)) return nullptr;
        MovingObject *mover = static_cast<MovingObject *>(object);
        return mover->m_movementType == MovementTypeSea ? mover : nullptr;
    };
    auto preview = [&](MovingObject *ship) {
        Fleet *fleet = ship->m_fleetId == -1 ? nullptr : myTeam->GetFleet(ship->m_fleetId);
        if (fleet) fleet->CreateBlips();
    };
    if (MovingObject *selected = localShip(m_selectedObjectId)) {
        float pointerLongitude = 0.0f, pointerLatitude = 0.0f;
        if (g_inputManager) {
            ScreenToLonLat(pointerLongitude, pointerLatitude, false, (float)g_inputManager->m_mouseX,
                           (float)g_inputManager->m_mouseY);
        }
        if (m_selectedObjectId != m_highlightedObjectId &&
            selected->IsValidPosition(Fixed(pointerLongitude), Fixed(pointerLatitude))) {
            preview(selected);
        }
    }
    if (m_highlightedObjectId != m_selectedObjectId) {
        if (MovingObject *highlighted = localShip(m_highlightedObjectId)) preview(highlighted);
    }
}

// --- gunfire -----------------------------------------------------------------------------------

void MapRenderer::RenderGunfire()
{
    ProfileSection profile("Gunfire");
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    const int myTeamId = world->m_myTeamId;
    for (int i = 0; i < world->m_gunfire.Size(); ++i) {
        if (!world->m_gunfire.ValidIndex(i)) continue;
        GunFire *shell = world->m_gunfire.GetData(i);
        if (!shell || !IsOnScreen(shell->m_longitude.FloatValue(), shell->m_latitude.FloatValue(), true)) continue;
        // The local team's own shells always show.
        if (shell->m_teamId != myTeamId && !IsSeenByLocalPlayer(shell, myTeamId)) continue;
        shell->Render();
    }
}

// --- cities ------------------------------------------------------------------------------------

void MapRenderer::RenderCities()
{
    ProfileSection profile("Cities");
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    SetMapFont();
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    Image *picture = Picture("graphics/city.bmp");
    const unsigned char alpha = (unsigned char)(int)((1.0f - fminf(m_zoomFactor, 0.8f)) * 200.0f);

    // Neutral towns stay off the map; a neutral capital still marks its country.
    auto shown = [this](City *city) {
        return city && (city->m_capital || city->m_teamId != -1) &&
               IsOnScreen(city->m_longitude.FloatValue(), city->m_latitude.FloatValue(), true);
    };

    for (int i = 0; i < world->m_cities.Size(); ++i) {
        City *city = world->m_cities.GetData(i);
        if (!shown(city)) continue;
        const float longitude = city->m_longitude.FloatValue();
        const float latitude = city->m_latitude.FloatValue();
        const float m = FourthRoot((float)city->m_population) / 25.0f;
        const float size = m_zoomFactor > 0.2f ? m : m_zoomFactor * 5.0f * m;
        Colour colour = city->m_teamId == -1 ? Colour(100, 100, 100, 100) : ObjectTeamColour(world, city->m_teamId);
        colour.m_a = alpha;
        const float x = longitude - size / 2.0f;
        const float y = latitude - size / 2.0f;
        if (IsBoxInDrawnView(x, y, x + size, y + size)) g_renderer->Blit(picture, x, y, size, size, colour);
        if (city->m_numNukesInFlight != 0 || city->m_numNukesInQueue != 0) {
            RenderIncomingNukes(longitude, latitude, city->m_numNukesInFlight, city->m_numNukesInQueue, false);
        }
    }

    const bool cityNames = PreferenceOn("RenderCityNames");
    const bool countryNames = PreferenceOn("RenderCountryNames");
    const unsigned char nameAlpha = (unsigned char)(int)((1.0f - sqrtf(m_zoomFactor)) * 200.0f);
    // Names are added to the picture: at no strength (fully zoomed out)
    // they would leave every pixel as it was.
    if ((cityNames || countryNames) && nameAlpha != 0) {
        const Colour cityColour(120, 180, 255, nameAlpha);
        const Colour countryColour(150, 255, 150, nameAlpha);
        const float zoomRoot = FourthRoot(m_zoomFactor);
        for (int i = 0; i < world->m_cities.Size(); ++i) {
            City *city = world->m_cities.GetData(i);
            if (!shown(city)) continue;
            const float longitude = city->m_longitude.FloatValue();
            const float latitude = city->m_latitude.FloatValue();
            const float u = FourthRoot((float)city->m_population) / 25.0f;
            float size = u;
            // Names come from the earth data: drawn as they stand.
            if (cityNames && city->m_name) {
                size = zoomRoot * 0.8f * (0.5f * u * u);
                const char *name = g_languageTable ? g_languageTable->LookupCityName(city->m_name) : city->m_name;
                if (IsTextInDrawnView(longitude, latitude, size, name)) {
                    g_renderer->TextCentreSimple(longitude, latitude, cityColour, size, name);
                }
            }
            if (countryNames && city->m_capital && city->m_country) {
                const char *country =
                    g_languageTable ? g_languageTable->LookupCityName(city->m_country) : city->m_country;
                if (IsTextInDrawnView(longitude, latitude - size, size, country)) {
                    g_renderer->TextCentreSimple(longitude, latitude - size, countryColour, size, country);
                }
            }
        }
    }
    RestoreDefaultFont();
}

// --- route previews ------------------------------------------------------------------------

void MapRenderer::RenderBlips()
{
    World *world = GetAppSeam().GetWorld();
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    Team *myTeam = world ? world->GetTeam(world->m_myTeamId) : nullptr;
    if (!myTeam) return;
    for (int f = 0; f < myTeam->m_fleets.Size(); ++f) {
        Fleet *fleet = myTeam->GetFleet(f);
        if (!fleet) continue;
        // Each blip's update moves it one step and draws it; the count is
        // read again every step because finished blips leave the list.
        for (int b = 0; b < fleet->m_movementBlips.Size(); ++b) {
            Blip *blip = fleet->m_movementBlips.GetData(b);
            if (blip && !blip->Update()) continue;
            fleet->m_movementBlips.RemoveData(b);
            delete blip;
            --b;
        }
    }
}

// --- map messages --------------------------------------------------------------------------

void MapRenderer::RenderWorldMessages()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    SetMapFont();
    const float predictionTime = GetAppSeam().GetPredictionTime();
    for (int i = 0; i < world->m_messages.Size(); ++i) {
        WorldMessage *message = world->m_messages.GetData(i);
        if (!message) continue;
        Team *team = world->GetTeam(message->m_teamId);
        const Colour colour = team ? team->GetTeamColour() : Colour(100, 100, 100, 155);
        const float t = (3.0f - (message->m_timer.FloatValue() - predictionTime)) * 2.0f;

        char text[WORLD_MESSAGE_SIZE];
        snprintf(text, sizeof(text), "%s", message->m_message);
        const int length = (int)strlen(text);
        text[WorldMessageShownLength(t, length, message->m_renderFull)] = '\0';

        // The growing text keeps the left edge of the whole text.
        const float longitude = message->m_longitude.FloatValue();
        const float latitude = message->m_latitude.FloatValue();
        const float x = longitude - g_renderer->TextWidth(message->m_message, 3.0f) / 2.0f;
        g_renderer->TextSimple(x, latitude + 3.0f, Colour(255, 255, 255, 255), 3.0f, text);
        if (message->m_messageType == MessageTypeNukeLaunch) {
            g_renderer->Circle(longitude, latitude, 3.0f, 30, colour, 2.0f);
        }
    }
    RestoreDefaultFont();
}
