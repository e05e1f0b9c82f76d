#include "world/world.h"

#include <cstdlib>
#include <ctime>

#include "app/game.h"
#include "app/game_option.h"
#include "math/random_number.h"
#include "world/chat_message.h"
#include "world/city.h"
#include "world/gun_fire.h"
#include "world/node.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world_message.h"
#include "world/world_object.h"
#include "world/world_object_lookup.h"
#include "world_seams/app_seam.h"

World::World()
    : m_timeScaleFactor(20),
      m_nextObjectId(0),
      m_objects(1),
      m_gunfire(1),
      m_explosions(1),
      m_chatLinesAdded(0),
      m_myTeamId(-1),
      m_numNukesGiven(0)
{
    m_territoryCentres.Initialise(WORLD_NUM_TERRITORIES);
    for (int i = 0; i < WORLD_NUM_TERRITORIES; ++i) {
        m_territoryCentres[i] = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
    }

    static const int s_startMinutes[6] = { -1, 30, 20, 12, 6, 0 };
    m_alertLevelStartMinute.Initialise(6);
    for (int i = 0; i < 6; ++i) m_alertLevelStartMinute[i] = s_startMinutes[i];

    m_firstLaunchDone.Initialise(WORLD_MAX_TEAMS);
    for (int i = 0; i < WORLD_MAX_TEAMS; ++i) m_firstLaunchDone[i] = false;

    for (int i = 0; i < WORLD_NUM_FAMOUS_CITIES; ++i) m_famousCityNuked[i] = false;
}

template <class T>
static void DeleteUsedSlots(FastDArray<T> &array)
{
    for (int i = 0; i < array.Size(); ++i) {
        if (array.ValidIndex(i)) delete array.GetData(i);
    }
    array.Empty();
}

World::~World()
{
    DeleteUsedSlots(m_gunfire);
    m_nodes.EmptyAndDelete();
    // Objects go before the teams: their destructors lower the teams' live
    // counts while a game runs.
    DeleteUsedSlots(m_objects);
    DeleteUsedSlots(m_explosions);
    m_chat.EmptyAndDelete();
    m_teams.EmptyAndDelete();
    m_strikePositions.EmptyAndDelete();
    m_aiPlacementPoints.EmptyAndDelete();
    m_aiTargetPoints.EmptyAndDelete();
    m_spectators.EmptyAndDelete();
    m_messages.EmptyAndDelete();
}

void World::Init()
{
    unsigned int now = static_cast<unsigned int>(time(nullptr));
    srand(now);
    FreeRandomSeed(now);
    // Every peer starts the same stream; the game start re-seeds it with the
    // seed the teams agreed on.
    SyncRandomSeed(0);
    m_radarGrid.Initialise(1, WORLD_MAX_TEAMS);
}

// --- identities ----------------------------------------------------------------

int World::AddWorldObject(WorldObject *object)
{
    Team *team = GetTeam(object->m_teamId);
    if (team && object->m_type >= 0 && object->m_type < NumObjectTypes) {
        team->m_unitsInPlay[object->m_type] += 1;
        object->m_countedTeamId = team->m_teamId;
    }

    int slot = m_objects.PutData(object);
    ListObjectSlot(slot, object->m_type);
    int id = NextObjectId();
    object->m_objectId = id;

    int index = SlotIndexOfId(id);
    if (static_cast<int>(m_objectSlots.size()) <= index) {
        m_objectSlots.resize(index + 1, -1);
    }
    m_objectSlots[index] = slot;
    return id;
}

int World::GenerateUniqueId()
{
    return NextObjectId();
}

int World::NextObjectId()
{
    ++m_nextObjectId;
    if (IsCityId(m_nextObjectId)) m_nextObjectId = WORLD_CITY_ID_END;
    return m_nextObjectId;
}

WorldObject *World::GetWorldObject(int id)
{
    if (id < 0) return nullptr;

    if (IsCityId(id)) {
        int index = id - WORLD_CITY_ID_BASE;
        if (!m_cities.ValidIndex(index)) return nullptr;
        return m_cities.GetData(index);
    }

    return FindWorldObject(id);
}

void World::RemoveWorldObject(int slot)
{
    if (!m_objects.ValidIndex(slot)) return;
    WorldObject *object = m_objects.GetData(slot);
    m_objects.RemoveData(slot);
    if (object) {
        UnlistObjectSlot(slot, object->m_type);
        int id = object->m_objectId;
        if (id >= 0 && !IsCityId(id)) {
            int index = SlotIndexOfId(id);
            if (index < static_cast<int>(m_objectSlots.size())) m_objectSlots[index] = -1;
        }
        delete object;
    }
}

Team *World::GetTeam(int teamId)
{
    // Walked by its nodes: the rules ask this for nearly every object they
    // look at, and an indexed walk would also move the list's cursor away
    // from the caller's own walk over the teams.
    for (LListNode<Team *> *node = m_teams.m_head; node; node = node->m_next) {
        if (node->m_data->m_teamId == teamId) return node->m_data;
    }
    return nullptr;
}

Team *World::GetMyTeam()
{
    return GetTeam(m_myTeamId);
}

bool World::IsFriend(int teamA, int teamB)
{
    // Both teams found in one walk over the list (the first of each id, as
    // GetTeam finds it): the searches ask this for nearly every object.
    Team *a = nullptr;
    Team *b = nullptr;
    for (LListNode<Team *> *node = m_teams.m_head; node; node = node->m_next) {
        const int id = node->m_data->m_teamId;
        if (!a && id == teamA) a = node->m_data;
        if (!b && id == teamB) b = node->m_data;
        if (a && b) break;
    }
    if (!a || !b) return false;
    return a->m_allianceId == b->m_allianceId;
}

FriendMemo::FriendMemo(World *world, int teamId)
    : m_world(world), m_teamId(teamId), m_haveOwn(false), m_ownAlliance(0)
{
    for (int i = 0; i <= WORLD_MAX_TEAMS; ++i) {
        m_found[i] = false;
        m_alliance[i] = 0;
    }
    for (LListNode<Team *> *node = world->m_teams.m_head; node; node = node->m_next) {
        const int id = node->m_data->m_teamId;
        if (!m_haveOwn && id == teamId) {
            m_haveOwn = true;
            m_ownAlliance = node->m_data->m_allianceId;
        }
        if (id < -1 || id >= WORLD_MAX_TEAMS || m_found[id + 1]) continue;
        m_found[id + 1] = true;
        m_alliance[id + 1] = node->m_data->m_allianceId;
    }
}

int World::GetTerritoryOwner(int territoryId)
{
    // Walked by its nodes, like GetTeam: the computer player asks this for
    // every territory on most of its steps.
    for (LListNode<Team *> *node = m_teams.m_head; node; node = node->m_next) {
        if (node->m_data->HasTerritory(territoryId)) return node->m_data->m_teamId;
    }
    return -1;
}

void World::GetTerritoryOwners(int owners[WORLD_NUM_TERRITORIES])
{
    // The first team in list order holding a territory owns it, even a team
    // whose id is -1.
    bool found[WORLD_NUM_TERRITORIES];
    for (int j = 0; j < WORLD_NUM_TERRITORIES; ++j) {
        owners[j] = -1;
        found[j] = false;
    }
    for (LListNode<Team *> *node = m_teams.m_head; node; node = node->m_next) {
        for (const LListNode<int> *held = node->m_data->m_territories.m_head; held; held = held->m_next) {
            const int territory = held->m_data;
            if (territory < 0 || territory >= WORLD_NUM_TERRITORIES || found[territory]) continue;
            found[territory] = true;
            owners[territory] = node->m_data->m_teamId;
        }
    }
}

int World::GetAlertLevel() const
{
    const uint64_t secondsBits = m_theDate.m_seconds.Bits();
    if (m_alertHeld && m_alertDays == m_theDate.m_days && m_alertSecondsBits == secondsBits) return m_alertLevel;
    m_alertLevel = AlertLevelAt(m_theDate);
    m_alertDays = m_theDate.m_days;
    m_alertSecondsBits = secondsBits;
    m_alertHeld = true;
    return m_alertLevel;
}

int World::AlertLevelAt(const Date &date)
{
    int days = date.GetDays();
    int hours = date.GetHours();
    int minutes = date.GetMinutes();

    if (days > 0 || hours > 0 || minutes > 29) return 1;
    if (minutes >= 13) return 4 - minutes / 10;
    return 5 - minutes / 6;
}

Fixed World::TimeScaleFactorOutsideTick() const
{
    if (CurrentWinner() != -1) return Fixed(0);
    return Fixed(m_timeScaleFactor);
}

void World::SetTimeScaleFactor(Fixed value)
{
    m_timeScaleFactor = value.IntValue();
}

Fixed World::GetUnitScaleFactor() const
{
    if (m_tickHeld) return m_tickUnitScale;
    Game *game = GetAppSeam().GetGame();
    GameOption *option = game ? game->GetOption("WorldScale") : nullptr;
    // Without the option, or with a default that cannot divide, the world
    // keeps its natural scale.
    if (!option || option->m_default == 0.0f) return Fixed(1);
    return Fixed(static_cast<float>(option->m_currentValue) / option->m_default);
}
