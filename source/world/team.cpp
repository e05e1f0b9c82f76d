/*
 * Holds one team's identity, unit stocks, territories, fleets and the queue of sightings its
 * computer player reacts to. Most methods work only on the team's own fields; the colour,
 * population, targeting and territory-draw methods read the world through the app seam and return
 * a neutral answer when there is none. Fleets are looked up by position, so CreateFleet numbers
 * each new fleet with the list's size before appending it, which keeps a fleet's id equal to its
 * index. Territory draws come from SyncRandom, so every peer that calls them in the same order
 * gets the same territories.
 */
#include "world/team.h"

#include <cctype>
#include <cstring>

#include "math/random_number.h"
#include "render/colour.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"

// Bounds the territory ids that AddTerritory accepts and the range AssignRandomTerritory draws
// from.
#define TEAM_TERRITORY_COUNT 6

// -1 marks no type, object, team or fleet; the position is left to Fixed's default constructor.
AIEvent::AIEvent()
    : m_type(-1), m_objectId(-1), m_dispatchCount(0), m_teamId(-1), m_fleetId(-1)
{
}

// 20 is the fastest speed IsPermittedGameSpeed allows, and the silo launch timer only starts
// counting down once the computer player reaches state 3 or higher.
Team::Team()
    : m_type(TypeUnassigned),
      m_clientId(-1),
      m_teamId(-1),
      m_allianceId(-1),
      m_randSeed(0),
      m_nameSet(false),
      m_readyToStart(false),
      m_desiredGameSpeed(20),
      m_enemyKills(0),
      m_friendlyDeaths(0),
      m_collateralDamage(0),
      m_aiActionTimer(0),
      m_aiActionSpeed(5),
      m_aggression(0),
      m_aiAssaultTimer(0),
      m_enemyStructuresSeen(0),
      m_maxEnemyStructuresSeen(0),
      m_unitCredits(53),
      m_numTerritories(0),
      m_aiState(0),
      m_aiStrikePhase(0),
      m_previousAiState(-1),
      m_aiStrikeTimer(0),
      m_siloLaunchTimer(10),
      m_targetTeam(-1),
      m_colourFade(1.0f),
      m_awaitingRejoin(false)
{
    // The marker lets GetTeamName tell a name that was never set apart from a real one.
    strcpy(m_name, TEAM_NAME_NOT_SET);

    // The arrays are indexed by object type and by team slot, and every count and flag is cleared
    // here so that each starts at zero or false.
    m_unitsAvailable.Initialise(NumObjectTypes);
    m_unitsInPlay.Initialise(NumObjectTypes);
    for (int i = 0; i < NumObjectTypes; ++i) {
        m_unitsAvailable[i] = 0;
        m_unitsInPlay[i] = 0;
    }
    m_ceaseFire.Initialise(WORLD_OBJECT_TEAM_SLOTS);
    m_sharingRadar.Initialise(WORLD_OBJECT_TEAM_SLOTS);
    for (int i = 0; i < WORLD_OBJECT_TEAM_SLOTS; ++i) {
        m_ceaseFire[i] = false;
        m_sharingRadar[i] = false;
    }
}

Team::~Team()
{
    // The team owns its fleets and events, so both are deleted along with the lists.
    m_fleets.EmptyAndDelete();
    m_aiEvents.EmptyAndDelete();
}

void Team::SetTeamType(int type)
{
    m_type = type;
}

void Team::SetTeamId(int id)
{
    m_teamId = id;
}

void Team::SetTeamName(const char *name)
{
    // A null name is stored as empty. strncpy leaves no terminator when the source fills the
    // buffer, so the last byte is forced, and a longer name is cut to TEAM_NAME_SIZE - 1
    // characters.
    if (!name) name = "";
    strncpy(m_name, name, TEAM_NAME_SIZE);
    m_name[TEAM_NAME_SIZE - 1] = '\0';
}

// A name needs at least one character that is not whitespace, so "   " fails and " a" passes; a
// null name fails.
bool Team::IsValidName(const char *name)
{
    if (!name) return false;
    bool hasVisible = false;
    size_t length = 0;
    for (const char *c = name; *c; ++c, ++length) {
        if (!isspace(static_cast<unsigned char>(*c))) hasVisible = true;
    }
    return hasVisible && length < TEAM_NAME_SIZE + 1;
}

const char *Team::GetTeamName() const
{
    if (strcmp(m_name, TEAM_NAME_NOT_SET) == 0) return WORLD_PHRASE("team_name_not_set");
    return m_name;
}

const char *Team::GetTeamTypeName() const
{
    switch (m_type) {
    case TypeUnassigned: return WORLD_PHRASE("team_unassigned");
    case TypeLocalPlayer: return WORLD_PHRASE("team_local");
    case TypeRemotePlayer: return WORLD_PHRASE("team_remote");
    case TypeAI: return WORLD_PHRASE("team_ai");
    default: return WORLD_PHRASE("unknown");
    }
}

Colour Team::GetTeamColour() const
{
    // A team with no alliance is drawn in a fixed grey.
    if (m_allianceId == -1) return Colour(100, 100, 100, 255);

    Colour colour = World::GetAllianceColour(m_allianceId);
    World *world = GetAppSeam().GetWorld();
    Team *myTeam = world ? world->GetMyTeam() : nullptr;
    // Only another member of the local team's alliance is darkened, and only while a game runs: a
    // channel of 200 becomes 100.
    if (myTeam && myTeam->m_allianceId == m_allianceId && myTeam->m_teamId != m_teamId &&
        GetAppSeam().IsGameRunning()) {
        // Allies are drawn darker than the local team during a game.
        colour.m_r = colour.m_r / 2;
        colour.m_g = colour.m_g / 2;
        colour.m_b = colour.m_b / 2;
    }
    return colour;
}

int Team::GetRemainingPopulation() const
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return 0;
    // Walked by its nodes: the computer player asks this every tick. The
    // list never holds a null city (the strikes walk it without asking), and
    // the team's id is read once: a store through a city could not change it
    // in the compiler's eyes, so it was read again for every city.
    const int teamId = m_teamId;
    int total = 0;
    for (LListNode<City *> *node = world->m_cities.m_head; node; node = node->m_next) {
        const City *city = node->m_data;
        if (city->m_teamId == teamId) total += city->m_population;
    }
    return total;
}

// Each unit of the team counts once for its current target and once more for every queued order
// aimed at the object, so one unit with that target and two such orders counts 3.
int Team::CountUnitsTargeting(int objectId) const
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return 0;
    int count = 0;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (object->m_teamId != m_teamId) continue;
        if (object->m_targetObjectId == objectId) ++count;
        for (int q = 0; q < object->m_actionQueue.Size(); ++q) {
            ActionOrder *order = object->m_actionQueue.GetData(q);
            if (order && order->m_targetObjectId == objectId) ++count;
        }
    }
    return count;
}

bool Team::HasTerritory(int territoryId) const
{
    // By its nodes: an indexed search would move the list's cursor for
    // every territory owner asked about.
    for (const LListNode<int> *node = m_territories.m_head; node; node = node->m_next) {
        if (node->m_data == territoryId) return true;
    }
    return false;
}

// The count rises together with the list and stops at the TerritoriesPerTeam option. A repeated id
// is not checked for here.
void Team::AddTerritory(int territoryId)
{
    // The id arrives from peers and indexes the territory pictures.
    if (territoryId < 0 || territoryId >= TEAM_TERRITORY_COUNT) return;
    if (m_numTerritories >= CurrentOptionValue("TerritoriesPerTeam")) return;
    m_territories.PutDataAtEnd(territoryId);
    ++m_numTerritories;
}

void Team::RemoveTerritory(int territoryId)
{
    // An id the team does not hold is ignored; otherwise its first entry is removed and the count
    // lowered with it.
    int index = m_territories.FindData(territoryId);
    if (index == -1) return;
    m_territories.RemoveData(index);
    --m_numTerritories;
}

// Tops the team up to the TerritoriesPerTeam option, one territory per pass of the outer loop.
void Team::AssignRandomTerritory()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    int wanted = CurrentOptionValue("TerritoriesPerTeam");
    for (int have = m_numTerritories; have < wanted; ++have) {
        for (;;) {
            // With no territory left the draws could never end. Every peer
            // sees the same owners, so every peer stops at the same point.
            int freeCount = 0;
            for (int t = 0; t < TEAM_TERRITORY_COUNT; ++t) {
                if (world->GetTerritoryOwner(t) == -1) ++freeCount;
            }
            if (freeCount == 0) return;

            // A territory that already has an owner is drawn again rather than skipped, so the
            // number of draws varies, but identically on every peer.
            unsigned int territory = SyncRandom() % TEAM_TERRITORY_COUNT;
            if (world->GetTerritoryOwner(static_cast<int>(territory)) != -1) continue;
            AddTerritory(static_cast<int>(territory));
            break;
        }
    }
}

// Sightings of the team's own units are ignored. A duplicate is dropped: for an event without a
// fleet, one of the same type on the same object; for a fleet event, one of the same type on the
// same fleet of the same team, or on the same object.
void Team::AddEvent(int type, int objectId, int teamId, int fleetId, Fixed longitude, Fixed latitude)
{
    if (teamId == m_teamId) return;

    for (int i = 0; i < m_aiEvents.Size(); ++i) {
        AIEvent *event = m_aiEvents.GetData(i);
        if (event->m_type != type) continue;
        if (fleetId == -1) {
            if (event->m_objectId == objectId) return;
        } else if ((event->m_fleetId == fleetId && event->m_teamId == teamId) ||
                   event->m_objectId == objectId) {
            return;
        }
    }

    AIEvent *event = new AIEvent();
    event->m_type = type;
    event->m_objectId = objectId;
    event->m_teamId = teamId;
    event->m_fleetId = fleetId;
    event->m_longitude = longitude;
    event->m_latitude = latitude;
    m_aiEvents.PutDataAtEnd(event);
}

// An invalid index changes nothing. The event is unlinked first and then deleted, so a pointer to
// it from GetEvent is invalid afterwards.
void Team::DeleteEvent(int index)
{
    if (!m_aiEvents.ValidIndex(index)) return;
    AIEvent *event = m_aiEvents.GetData(index);
    m_aiEvents.RemoveData(index);
    delete event;
}

AIEvent *Team::GetEvent(int index)
{
    if (!m_aiEvents.ValidIndex(index)) return nullptr;
    return m_aiEvents.GetData(index);
}

bool Team::CanCreateFleet() const
{
    return m_fleets.Size() < TEAM_MAX_FLEETS;
}

// The new fleet's id is its index in m_fleets, which is what GetFleet looks it up by.
bool Team::CreateFleet()
{
    if (!CanCreateFleet()) return false;
    Fleet *fleet = new Fleet();
    fleet->m_fleetId = m_fleets.Size();
    fleet->m_teamId = m_teamId;
    m_fleets.PutDataAtEnd(fleet);
    return true;
}

Fleet *Team::GetFleet(int fleetId)
{
    if (!m_fleets.ValidIndex(fleetId)) return nullptr;
    return m_fleets.GetData(fleetId);
}

// Keeps the state being left so callers can see where the computer player came from.
void Team::SetAIState(int state)
{
    m_previousAiState = m_aiState;
    m_aiState = state;
}

bool Team::IsPermittedGameSpeed(int speed)
{
    return speed == 0 || speed == 1 || speed == 5 || speed == 10 || speed == 20;
}

// A refused speed leaves the stored speed as it was.
bool Team::SetDesiredGameSpeed(int speed)
{
    if (!IsPermittedGameSpeed(speed)) return false;
    m_desiredGameSpeed = speed;
    return true;
}
