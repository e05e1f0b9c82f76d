// One tick of the world: one lock-step update, 0.1 s of real time. Every
// peer runs exactly the same ticks in the same order, so the order of the
// steps below and of the walks inside them is part of the game and must not
// change. Only the colour fade (presentation) uses floats.

#include "world/world.h"
#include "world/profile_section.h"
#include "world/recount_clock.h"

#include "app/game.h"
#include "jorrel/key_ids.h"
#include "math/random_number.h"
#include "math/sync_log.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"
#include "misc/profiler.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/gun_fire.h"
#include "world/saucer.h"
#include "world/team.h"
#include "world/world_message.h"
#include "world/world_object.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/client_seam.h"
#include "world_seams/input_seam.h"
#include "world_seams/interface_seam.h"
#include "world_seams/map_seam.h"

namespace {

bool TrackingSynchronisation()
{
    return g_preferences && g_preferences->GetInt("NetworkTrackSynchronisation", -1) != 0;
}

// The tick's step of 0.1 s, as Fixed rounds it (slightly below 0.1).
Fixed TickSeconds()
{
    return Fixed(0.1);
}

}  // namespace

int World::ComputeTimeScaleFactor()
{
    switch (CurrentOptionValue("GameSpeed")) {
        case 0: {
            // The slowest speed any player asked for; computer teams always
            // ask for the fastest and are not asked.
            int slowest = -1;
            for (int i = 0; i < m_teams.Size(); ++i) {
                Team *team = m_teams.GetData(i);
                if (team->m_type == TypeAI) continue;
                if (slowest == -1 || team->m_desiredGameSpeed < slowest) {
                    slowest = team->m_desiredGameSpeed;
                }
            }
            return slowest == -1 ? 20 : slowest;
        }
        case 1: return 1;
        case 2: return 5;
        case 3: return 10;
        case 4: return GetAlertLevel() > 3 ? 10 : 20;
        default: return 20;
    }
}

bool World::CanSetTimeScale(Fixed requested)
{
    if (m_myTeamId == -1) return false;
    if (CurrentWinner() != -1) return false;
    if (CurrentOptionValue("GameSpeed") != 0) return false;

    static const int SLOWEST[] = {0, 1, 5, 10};
    int option = CurrentOptionValue("SlowestSpeed");
    int slowest = option >= 0 && option <= 3 ? SLOWEST[option] : 20;
    return requested >= Fixed(slowest);
}

void World::ObjectOutOfFuel(int objectId)
{
    (void)objectId;
}

void World::ApplySharingOptions()
{
    int radarSharing = CurrentOptionValue("RadarSharing");
    // The teams walked by their nodes, in list order: an indexed walk inside
    // another would start the inner one over from the head every time.
    for (LListNode<Team *> *node = m_teams.m_head; node; node = node->m_next) {
        Team *team = node->m_data;
        switch (radarSharing) {
            case 0:
                for (int t = 0; t < WORLD_MAX_TEAMS; ++t) team->m_sharingRadar[t] = false;
                break;
            case 1:
            case 2:
                // With 2 the players set their own flags; only the computer
                // teams follow their alliances.
                if (radarSharing == 2 && team->m_type != TypeAI) break;
                {
                    // Only flags are set here, no alliance changes: IsFriend
                    // once per team pair from one walk over the teams.
                    FriendMemo friends(this, team->m_teamId);
                    for (LListNode<Team *> *at = m_teams.m_head; at; at = at->m_next) {
                        Team *other = at->m_data;
                        team->m_sharingRadar[other->m_teamId] = other != team && friends.IsFriend(other->m_teamId);
                    }
                }
                break;
            case 3:
                for (int t = 0; t < WORLD_MAX_TEAMS; ++t) team->m_sharingRadar[t] = true;
                break;
            default:
                break;
        }
    }

    if (CurrentOptionValue("PermitDefection") == 0) {
        for (LListNode<Team *> *node = m_teams.m_head; node; node = node->m_next) {
            Team *team = node->m_data;
            // As above: the flags set here change no alliance.
            FriendMemo friends(this, team->m_teamId);
            for (LListNode<Team *> *at = m_teams.m_head; at; at = at->m_next) {
                Team *other = at->m_data;
                team->m_ceaseFire[other->m_teamId] = other != team && friends.IsFriend(other->m_teamId);
            }
        }
    }
}

void World::UpdateObjects(bool tracking)
{
    // The bound is read again after every object: an object added in a later
    // slot runs in this same tick, one put into an earlier, reused slot waits
    // for the next. The walk is the same on every peer.
    unsigned teamSlots = 0;
    for (LListNode<Team *> *node = m_teams.m_head; node; node = node->m_next) {
        int teamId = node->m_data->m_teamId;
        if (teamId < 0 || teamId >= WORLD_OBJECT_TEAM_SLOTS || (teamSlots >> teamId) & 1u) {
            teamSlots = 0;
            break;
        }
        teamSlots |= 1u << teamId;
    }
    m_objectStepTeamSlots = teamSlots;
    for (int slot = 0; slot < m_objects.Size(); ++slot) {
        if (!m_objects.ValidIndex(slot)) continue;
        WorldObject *object = m_objects.GetData(slot);
        // The type's name only matters to a running profiler.
        ProfileSection section(g_profiler ? WorldObject::GetTypeName(object->m_type) : "");

        Fixed oldLongitude = object->m_longitude;
        Fixed oldLatitude = object->m_latitude;
        Fixed oldRadius = object->m_previousRadarRange;

        if (tracking) SyncLogWrite("%s", object->LogState());
        bool finished = object->Update();
        if (tracking) SyncLogWrite("%s", object->LogState());

        if (object->m_teamId == WORLD_EVENT_TEAM_ID) {
            if (finished) RemoveWorldObject(slot);
            continue;
        }
        if (finished) {
            m_radarGrid.RemoveCoverage(oldLongitude, oldLatitude, oldRadius, object->m_teamId);
            RemoveWorldObject(slot);
            continue;
        }
        Fixed radius = object->GetRadarRange();
        m_radarGrid.UpdateCoverage(oldLongitude, oldLatitude, oldRadius,
                                   object->m_longitude, object->m_latitude, radius,
                                   object->m_teamId, object->m_radarCell);
        object->m_previousRadarRange = radius;
    }
    m_objectStepTeamSlots = 0;
}

void World::UpdateFleets(bool tracking)
{
    // Teams in joining order, fleets in id order; a fleet without members
    // is skipped but stays in its team's list.
    for (int t = 0; t < m_teams.Size(); ++t) {
        Team *team = m_teams.GetData(t);
        for (int f = 0; f < team->m_fleets.Size(); ++f) {
            Fleet *fleet = team->m_fleets.GetData(f);
            if (fleet->m_fleetMembers.Size() == 0) continue;
            if (tracking) SyncLogWrite("%s", fleet->LogState());
            fleet->Update();
            if (tracking) SyncLogWrite("%s", fleet->LogState());
        }
    }
}

// A projectile that arrives (or whose charge goes off) strikes while it
// still has range; one that has flown its range vanishes without effect.
void World::UpdateGunfire()
{
    for (int slot = 0; slot < m_gunfire.Size(); ++slot) {
        if (!m_gunfire.ValidIndex(slot)) continue;
        GunFire *shot = m_gunfire.GetData(slot);
        bool arrived = shot->Update();
        if (!arrived && shot->m_range > Fixed(0)) continue;
        if (shot->m_range > Fixed(0)) shot->Impact();
        m_gunfire.RemoveData(slot);
        delete shot;
    }
}

void World::UpdateExplosions()
{
    for (int slot = 0; slot < m_explosions.Size(); ++slot) {
        if (!m_explosions.ValidIndex(slot)) continue;
        WorldObject *explosion = m_explosions.GetData(slot);
        if (explosion->Update()) {
            m_explosions.RemoveData(slot);
            delete explosion;
        }
    }
}

void World::UpdateMessages()
{
    // A fixed amount per tick, whatever the game speed: a message lives 30
    // ticks.
    Fixed step = TickSeconds();
    for (int i = 0; i < m_messages.Size();) {
        WorldMessage *message = m_messages.GetData(i);
        message->m_timer -= step;
        bool expired = message->m_timer.DoubleValue() < Fixed::TOLERANCE;
        bool orphaned = message->m_objectId != -1 && !GetWorldObject(message->m_objectId);
        if (expired || orphaned) {
            m_messages.RemoveData(i);
            delete message;
            continue;
        }
        ++i;
    }
}

void World::FadeTeamColours()
{
    float population = static_cast<float>(CurrentOptionValue("TerritoriesPerTeam")) *
                       static_cast<float>(CurrentOptionValue("PopulationPerTerritory")) * 1000000.0f;
    for (int i = 0; i < m_teams.Size(); ++i) {
        Team *team = m_teams.GetData(i);
        float fraction = population > 0.0f
                             ? 1.0f - static_cast<float>(team->m_friendlyDeaths) / population
                             : 1.0f;
        if (fraction < 0.0f) fraction = 0.0f;
        if (fraction > 1.0f) fraction = 1.0f;
        team->m_colourFade = team->m_colourFade * 0.99f + fraction * 0.01f;
    }
}

void World::ReadLocalKeys()
{
    if (GetInterfaceSeam().UsingChatWindow()) return;
    InputSeam &input = GetInputSeam();

    if (CurrentOptionValue("TeamSwitching") == 1) {
        for (int k = 0; k < WORLD_MAX_TEAMS; ++k) {
            if (input.IsKeyHeld(KEY_1 + k)) m_myTeamId = k;
        }
        if (input.IsKeyHeld(KEY_8)) {
            MapSeam &map = GetMapSeam();
            map.SetRevealAll(!map.GetRevealAll());
        }
        if (m_myTeamId >= m_teams.Size()) m_myTeamId = -1;
        return;
    }

    if (m_myTeamId == -1) return;
    static const int SPEEDS[] = {0, 1, 5, 10, 20};
    int speed = -1;
    for (int k = 0; k < 5; ++k) {
        if (input.IsKeyHeld(KEY_0 + k)) speed = SPEEDS[k];
    }
    if (speed != -1 && CanSetTimeScale(Fixed(speed))) {
        GetClientSeam().RequestGameSpeed(m_myTeamId, speed);
    }
}

void World::AlienInvasion()
{
    // Longitude first, then latitude: every peer draws in this order.
    Fixed longitude = SyncRandomSignedFloat(Fixed(360));
    Fixed latitude = SyncRandomSignedFloat(Fixed(180));

    Saucer *saucer = new Saucer();
    saucer->SetTeamId(WORLD_EVENT_TEAM_ID);
    saucer->SetPosition(longitude, latitude);
    saucer->PickRandomTarget();
    AddWorldObject(saucer);

    GetInterfaceSeam().ShowMessage(0.0f, 0.0f, -1, WORLD_PHRASE("alien_invasion"), true);
}

void World::Update()
{
    ProfileSection tick("World Update");

    bool tracking = TrackingSynchronisation();

    m_timeScaleFactor = ComputeTimeScaleFactor();

    m_tickWinner = CurrentWinner();
    m_tickUnitScale = GetUnitScaleFactor();
    m_tickHeld = true;
    Fixed elapsed = m_tickWinner == -1 ? Fixed(m_timeScaleFactor) * TickSeconds() : Fixed(0);
    m_theDate.AdvanceTime(elapsed);

    ApplySharingOptions();

    HoldRecountClock(HighResTime());
    {
        ProfileSection section("Objects");
        UpdateObjects(tracking);
    }
    {
        ProfileSection section("Cities");
        // Walked by its nodes: a city's update leaves the list alone, and
        // the indexed walk paid a cursor step for each of the cities.
        for (LListNode<City *> *node = m_cities.m_head; node; node = node->m_next) node->m_data->Update();
    }
    ReleaseRecountClock();
    {
        ProfileSection section("Fleets");
        UpdateFleets(tracking);
    }
    {
        ProfileSection section("GunFire");
        UpdateGunfire();
    }
    {
        ProfileSection section("Explosions");
        UpdateExplosions();
    }
    {
        ProfileSection section("Radar Coverage");
        UpdateRadar();
    }

    m_votingSystem.Update();

    {
        ProfileSection section("Messages");
        UpdateMessages();
    }
    // The computer players, in team-list order.
    m_aiPopulationsHeld = true;
    m_aiPopulationsSummed = false;
    for (int i = 0; i < m_teams.Size(); ++i) {
        Team *team = m_teams.GetData(i);
        if (team->m_type == TypeAI) team->RunAI();
    }
    m_aiPopulationsHeld = false;
    {
        ProfileSection section("WorldColour");
        FadeTeamColours();
    }

    // The draw is made on every tick at level 1 on every peer, whether or
    // not an invasion follows.
    if (CurrentOptionValue("EnableWorldEvents") == 1 && GetAlertLevel() == 1) {
        Fixed chance = SyncRandomFloat(Fixed(100000));
        if (Fixed(100) >= chance) AlienInvasion();
    }

    ReadLocalKeys();

    m_tickHeld = false;
    {
        ProfileSection section("Game");
        if (Game *game = GetAppSeam().GetGame()) game->Update();
    }
}
