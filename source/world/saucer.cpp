// The saucer's raid. Its target is a city index of its own, so a state
// change (which clears the combat target) never loses the city, and a world
// without cities sends it away instead of dividing by zero.

#include "world/saucer.h"

#include <cstring>

#include "math/random_number.h"
#include "misc/language_table.h"
#include "world/city.h"
#include "world/object_drawing.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_message.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"

namespace {

// Indices of the states in the order the constructor adds them: flight first, attack second.
const int SAUCER_STATE_FLIGHT = 0;
const int SAUCER_STATE_ATTACK = 1;

// Draws after the first that may still find an empty city.
const int EXTRA_TARGET_DRAWS = 20;

// The constructor and each killing strike set the timer to this many seconds, and Update counts it
// down.
const int STRIKE_INTERVAL_SECONDS = 20;

// A city left with fewer people is wiped out.
const int SURVIVAL_THRESHOLD = 1000;

// The city must not be null; callers pass only indices below the city count.
bool IsPopulated(City *city)
{
    return city->m_population > 0;
}

}  // namespace

Saucer::Saucer()
    : m_beamSize(Fixed::Hundredths(5)),
      m_attackTimer(STRIKE_INTERVAL_SECONDS),
      m_spin(0.0f),
      m_leaving(false),
      m_targetCityIndex(-1)
{
    SetType(TypeSaucer);
    strcpy(m_bitmapName, "graphics/saucer.bmp");
    m_speed = Fixed::Hundredths(20);
    m_turnRate = Fixed::Hundredths(10);
    m_movementType = MovementTypeAir;
    m_range = Fixed(2000);
    m_life = 10;

    // These calls must stay in this order, because the state numbers SAUCER_STATE_FLIGHT and
    // SAUCER_STATE_ATTACK are their positions.
    AddState(WORLD_PHRASE("state_flight"), Fixed(0), Fixed(0), Fixed(10), Fixed(180), true, -1, 5);
    AddState(WORLD_PHRASE("state_attack"), Fixed(0), Fixed(0), Fixed(10), Fixed(180), true, -1, 5);
    InitialiseTimers();
}

Saucer::~Saucer()
{
}

Fixed Saucer::GetActionRange()
{
    return Fixed(0);
}

void Saucer::Action(int /*targetObjectId*/, Fixed longitude, Fixed latitude)
{
    if (m_currentState == SAUCER_STATE_FLIGHT) SetWaypoint(longitude, latitude);
}

City *Saucer::TargetCity()
{
    World *world = GetAppSeam().GetWorld();
    // A missing world, an index of -1 or an index the list no longer holds gives null, and Update
    // then picks a new target.
    if (!world || m_targetCityIndex < 0 || !world->m_cities.ValidIndex(m_targetCityIndex)) {
        return nullptr;
    }
    return world->m_cities.GetData(m_targetCityIndex);
}

void Saucer::PickRandomTarget()
{
    // Set first, so a saucer that ends up leaving is in flight.
    SetState(SAUCER_STATE_FLIGHT);

    World *world = GetAppSeam().GetWorld();
    uint32_t numCities = world ? static_cast<uint32_t>(world->m_cities.Size()) : 0u;
    if (numCities == 0) {
        m_leaving = true;
        return;
    }

    // Example: a draw of 1234 with 10 cities gives index 4. Populations are simulation state, so
    // every peer makes the same number of draws.
    int index = static_cast<int>(SyncRandom() % numCities);
    for (int i = 0; i < EXTRA_TARGET_DRAWS && !IsPopulated(world->m_cities.GetData(index)); ++i) {
        index = static_cast<int>(SyncRandom() % numCities);
    }

    // After 21 draws that all find empty cities the saucer leaves, even if other cities still have
    // people.
    City *city = world->m_cities.GetData(index);
    if (!IsPopulated(city)) {
        m_leaving = true;
        return;
    }
    // Copies: the waypoint may move the longitude across the date line.
    Fixed longitude = city->m_longitude;
    Fixed latitude = city->m_latitude;
    SetWaypoint(longitude, latitude);
    m_targetCityIndex = index;
    // The beam starts from nothing at each new city and grows only while attacking.
    m_beamSize = Fixed(0);
}

void Saucer::Strike(City *city)
{
    World *world = GetAppSeam().GetWorld();
    int population = city->m_population;

    if (population > 0) {
        // Example: a beam of 2 over 100000 people gives 2/10 × 100000 = 20000 deaths, leaving
        // 80000.
        int deaths = ((m_beamSize / Fixed(10)) * Fixed(population)).IntValue();
        // A beam above 10 would otherwise kill more people than there are.
        if (deaths > population) deaths = population;
        if (deaths > 0) {
            // A city whose owner has left the game still burns; nobody counts it.
            if (Team *owner = world->GetTeam(city->m_teamId)) owner->m_friendlyDeaths += deaths;
            int left = population - deaths;
            // Fewer than 1000 survivors become 0, so the next strike takes the announcing branch.
            city->m_population = left < SURVIVAL_THRESHOLD ? 0 : left;
            // The timer is reset only when someone died. If the deaths round down to 0, the timer
            // stays at 0 and the saucer strikes again next tick with a larger beam.
            m_attackTimer = Fixed(STRIKE_INTERVAL_SECONDS);
        }
        return;
    }

    // This is reached only once the city is already empty: announce it, then look for the next
    // city.
    char text[WORLD_MESSAGE_SIZE];
    strncpy(text, WORLD_PHRASE("alien_attack"), sizeof(text) - 1);
    text[sizeof(text) - 1] = '\0';
    // Falls back to the stored name when there is no language table or the lookup gives null.
    const char *shownName = g_languageTable ? g_languageTable->LookupCityName(city->m_name) : city->m_name;
    ReplaceWorldFlagString(__FILE__, __LINE__, 'C', shownName ? shownName : city->m_name, text,
                           sizeof(text));
    world->AddWorldMessage(city->m_longitude, city->m_latitude, WORLD_EVENT_TEAM_ID, text,
                           MessageTypeCityHit, true);
    PickRandomTarget();
}

bool Saucer::Update()
{
    if (m_leaving) return true;

    World *world = GetAppSeam().GetWorld();
    // Game seconds per update. At a scale factor of 1 this is 0.1, so the timer needs 200 updates
    // to run from 20 down to 0.
    Fixed tick = world->GetTimeScaleFactor() * Fixed(0.1);

    bool skipFlight = false;
    if (m_currentState == SAUCER_STATE_ATTACK) {
        City *city = TargetCity();
        if (!city) {
            PickRandomTarget();
            skipFlight = true;
        } else {
            m_beamSize += Fixed::Hundredths(5);
            // The strike comes on the first attacking update after the timer has reached 0. The
            // timer is held at 0 and never goes below it.
            if (m_attackTimer <= Fixed(0)) {
                Strike(city);
            } else {
                m_attackTimer -= tick;
                if (m_attackTimer < Fixed(0)) m_attackTimer = Fixed(0);
            }
        }
    }

    // A saucer that has just left an emptied city starts its new flight in
    // the same tick.
    if (!skipFlight && !m_leaving && m_currentState == SAUCER_STATE_FLIGHT) {
        // On arrival the saucer keeps the velocity it had before this tick's MoveToWaypoint.
        Vector3<Fixed> velocity = m_vel;
        // A target of longitude 0 and latitude 0 stands for having no waypoint.
        if (m_targetLongitude != Fixed(0) || m_targetLatitude != Fixed(0)) {
            if (MoveToWaypoint()) {
                m_vel = velocity;
                m_targetLongitude = Fixed(0);
                m_targetLatitude = Fixed(0);
                SetState(SAUCER_STATE_ATTACK);
            }
        } else {
            PickRandomTarget();
        }
    }

    // The base update runs in every state, attack included.
    return MovingObject::Update();
}

void Saucer::Render()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    Colour colour(50, 50, 200, 200);
    if (m_currentState == SAUCER_STATE_FLIGHT) RenderHistory();

    // The spin advances once per drawn frame, not per unit of game time, and only affects drawing.
    m_spin += 0.01f;

    float x, y;
    if (m_currentState == SAUCER_STATE_ATTACK) {
        x = m_longitude.FloatValue();
        y = m_latitude.FloatValue();
    } else {
        // In flight the saucer is drawn ahead along its velocity. While attacking it is drawn
        // where it is.
        Fixed ahead = PredictionSeconds(world);
        x = (m_longitude + m_vel.x * ahead).FloatValue() + 2 * m_vel.x.FloatValue();
        y = (m_latitude + m_vel.y * ahead).FloatValue() + 2 * m_vel.y.FloatValue();
    }

    DrawSeam &draw = GetDrawSeam();
    draw.BlitRotated(m_bitmapName, x, y, 4, 4, colour, m_spin);

    if (m_currentState == SAUCER_STATE_ATTACK) {
        // The beam image is square and its side is half the beam size.
        float beam = m_beamSize.FloatValue();
        draw.Blit("graphics/explosion.bmp", m_longitude.FloatValue() - beam * 0.25f,
                  m_latitude.FloatValue() - beam * 0.25f, beam * 0.5f, beam * 0.5f,
                  Colour(200, 100, 100, 255));
    }
}
