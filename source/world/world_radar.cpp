// Radar visibility: which team sees which object, projectile, explosion and
// sonar ping, recomputed from the radar grid once per tick. Teams are
// visited in team-list order and objects in slot order on every peer; the
// computer players' events and the seen flags depend on that order.

#include "world/world.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "app/game.h"
#include "world/explosion.h"
#include "world/gun_fire.h"
#include "world/team.h"
#include "world/world_object.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/map_seam.h"

namespace {

// Kinds of sighting a computer player reacts to (Team::AddEvent).
const int AI_EVENT_SHIP = 0;
const int AI_EVENT_SUB = 1;
const int AI_EVENT_AIRCRAFT = 2;

bool IsTeamSlot(int teamId)
{
    return teamId >= 0 && teamId < WORLD_OBJECT_TEAM_SLOTS;
}

void ClearVisibility(WorldObject *object)
{
    for (int t = 0; t < WORLD_OBJECT_TEAM_SLOTS; ++t) object->m_visible[t] = false;
}

// What a computer team makes of a first sighting; -1 for nothing.
int SightingEventType(const WorldObject *object, int viewerTeamId)
{
    MapSeam &map = GetMapSeam();
    switch (object->m_type) {
    case TypeSub:
        return map.IsValidTerritory(viewerTeamId, object->m_longitude, object->m_latitude, true)
                   ? AI_EVENT_SHIP : AI_EVENT_SUB;
    case TypeBattleShip:
    case TypeCarrier:
        return map.IsValidTerritory(viewerTeamId, object->m_longitude, object->m_latitude, true)
                   ? AI_EVENT_SHIP : -1;
    case TypeFighter:
    case TypeBomber:
        return map.IsValidTerritory(viewerTeamId, object->m_longitude, object->m_latitude, false)
                   ? AI_EVENT_AIRCRAFT : -1;
    default:
        return -1;
    }
}

// For each viewing team slot, the teams whose radar it sees through: its
// own and every team that shares its radar with it (IsRadarCellVisible as
// bits, for RadarGrid::GetCellTeamMask). Read once per visibility pass:
// nothing in the pass changes the sharing or the grid.
void RadarViewMasks(World &world, unsigned int masks[WORLD_OBJECT_TEAM_SLOTS])
{
    const int gridTeams = world.m_radarGrid.GetNumTeams() < 32 ? world.m_radarGrid.GetNumTeams() : 32;
    auto bit = [gridTeams](int teamId) {
        return teamId >= 0 && teamId < gridTeams ? 1u << teamId : 0u;
    };
    for (int viewer = 0; viewer < WORLD_OBJECT_TEAM_SLOTS; ++viewer) {
        unsigned int mask = bit(viewer);
        for (LListNode<Team *> *node = world.m_teams.m_head; node; node = node->m_next) {
            Team *other = node->m_data;
            if (other->m_teamId == viewer || !other->m_sharingRadar[viewer]) continue;
            mask |= bit(other->m_teamId);
        }
        masks[viewer] = mask;
    }
}

// A team's first sight of an object: the local player's warning about
// enemy submarines and the computer players' events.
void ReportFirstSighting(World &world, WorldObject *object, Team *viewerTeam, int alertLevel, AppSeam &app)
{
    int owner = object->m_teamId;
    int viewer = viewerTeam->m_teamId;
    if (viewer == world.m_myTeamId && object->m_type == TypeSub && owner != viewer && app.HasDockAttention()) {
        app.SetStatusSubIcon("StatusIconSub");
        app.SetStatusCaption(WORLD_PHRASE("tray_icon_enemy_subs_detected"));
    }

    if (alertLevel <= 3 && viewerTeam->m_type == TypeAI && owner != viewer) {
        int eventType = SightingEventType(object, viewer);
        if (eventType != -1) {
            viewerTeam->AddEvent(eventType, object->m_objectId, owner, object->m_fleetId,
                                 object->m_longitude, object->m_latitude);
        }
    }
}

} // namespace

bool World::IsRadarVisible(Fixed longitude, Fixed latitude, int teamId)
{
    if (!IsTeamSlot(teamId)) return false;
    int column, row;
    m_radarGrid.GetIndices(longitude, latitude, column, row);
    return IsRadarCellVisible(column, row, teamId);
}

// The visibility pass asks this for every team about the same point, so the
// point's cell is found once by the caller.
bool World::IsRadarCellVisible(int column, int row, int teamId)
{
    if (!IsTeamSlot(teamId)) return false;
    if (m_radarGrid.GetCellCoverage(column, row, teamId) > 0) return true;

    // Walked by its nodes, so that the callers' own walks over the teams
    // keep the list's cursor.
    for (LListNode<Team *> *node = m_teams.m_head; node; node = node->m_next) {
        Team *other = node->m_data;
        if (other->m_teamId == teamId || !other->m_sharingRadar[teamId]) continue;
        if (m_radarGrid.GetCellCoverage(column, row, other->m_teamId) != 0) return true;
    }
    return false;
}

void World::UpdateRadar()
{
    int alertLevel = GetAlertLevel();

    // Before the war only the teams' own units and what their allies share
    // are shown; submarines never leave their own team's view.
    if (alertLevel == 5) {
        for (int i = 0; i < m_objects.Size(); ++i) {
            if (!m_objects.ValidIndex(i)) continue;
            WorldObject *object = m_objects.GetData(i);
            ClearVisibility(object);
            if (!IsTeamSlot(object->m_teamId)) continue;
            object->m_visible[object->m_teamId] = true;
            if (object->m_type == TypeSub) continue;
            Team *owner = GetTeam(object->m_teamId);
            if (!owner) continue;
            for (int t = 0; t < m_teams.Size(); ++t) {
                int viewer = m_teams.GetData(t)->m_teamId;
                if (owner->m_sharingRadar[viewer]) object->m_visible[viewer] = true;
            }
        }
        return;
    }

    unsigned int viewMasks[WORLD_OBJECT_TEAM_SLOTS];
    RadarViewMasks(*this, viewMasks);
    // IsRadarVisible for a point whose cell holds these teams' radar.
    auto seesCell = [&viewMasks](unsigned int cellTeams, int viewer) {
        return IsTeamSlot(viewer) && (cellTeams & viewMasks[viewer]) != 0;
    };

    // The viewers in list order with what the pass asks of each, read once:
    // nothing in the pass adds, removes or renumbers teams.
    struct Viewer
    {
        Team *team;
        int id;
        unsigned int mask;
    };
    Viewer listed[WORLD_MAX_TEAMS];
    std::vector<Viewer> spilled;
    int numViewers = 0;
    // While every id is a team slot (AddTeam admits no other), the objects'
    // per-team arrays are indexed without their checks, which could never
    // fire; otherwise the checked arrays stop the pass as they always did.
    bool allSlots = true;
    for (LListNode<Team *> *node = m_teams.m_head; node; node = node->m_next) {
        if (!IsTeamSlot(node->m_data->m_teamId) || numViewers == WORLD_MAX_TEAMS) allSlots = false;
        ++numViewers;
    }
    if (!allSlots) spilled.resize(static_cast<size_t>(numViewers));
    Viewer *viewers = allSlots ? listed : spilled.data();
    int at = 0;
    for (LListNode<Team *> *node = m_teams.m_head; node; node = node->m_next, ++at) {
        const int id = node->m_data->m_teamId;
        viewers[at] = { node->m_data, id, IsTeamSlot(id) ? viewMasks[id] : 0u };
    }

    // While every viewer is a team slot held by no other viewer, a set of
    // per-slot flags is one word, byte t for slot t (copied bytewise, so
    // any byte order works), and the steps below are taken for all viewers
    // at once. Otherwise the viewers are walked one by one.
    bool whole = allSlots;
    unsigned char listedSlot[WORLD_OBJECT_TEAM_SLOTS] = {};
    for (int v = 0; whole && v < numViewers; ++v) {
        whole = listedSlot[viewers[v].id] == 0;
        listedSlot[viewers[v].id] = 1;
    }
    static_assert(WORLD_OBJECT_TEAM_SLOTS <= 8, "the slots' flags fit one word");
    auto slotWord = [](const unsigned char (&bytes)[8]) {
        uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    };
    auto slotFlags = [](const bool *flags) {
        uint64_t word = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Seven bytes as two overlapping words joined in a register: copied
        // through memory, the narrow stores would stall the wide load.
        static_assert(WORLD_OBJECT_TEAM_SLOTS == 7, "two words of four cover the slots");
        uint32_t low, high;
        std::memcpy(&low, flags, sizeof low);
        std::memcpy(&high, flags + 3, sizeof high);
        word = low | static_cast<uint64_t>(high) << 24;
#else
        std::memcpy(&word, flags, WORLD_OBJECT_TEAM_SLOTS);
#endif
        return word;
    };
    auto setSlotFlags = [](bool *flags, uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        const uint32_t low = static_cast<uint32_t>(word);
        const uint32_t high = static_cast<uint32_t>(word >> 24);
        std::memcpy(flags, &low, sizeof low);
        std::memcpy(flags + 3, &high, sizeof high);
#else
        std::memcpy(flags, &word, WORLD_OBJECT_TEAM_SLOTS);
#endif
    };
    // Byte t is 1 for slot t alone (0 outside the slots), and for every viewer.
    uint64_t slotBit[WORLD_OBJECT_TEAM_SLOTS];
    for (int t = 0; t < WORLD_OBJECT_TEAM_SLOTS; ++t) {
        unsigned char bytes[8] = {};
        bytes[t] = 1;
        slotBit[t] = slotWord(bytes);
    }
    auto slotOf = [&slotBit](int teamId) { return IsTeamSlot(teamId) ? slotBit[teamId] : 0u; };
    uint64_t viewerBits = 0;
    for (int v = 0; whole && v < numViewers; ++v) viewerBits |= slotBit[viewers[v].id];
    // Every byte of a viewer, for keeping the other slots' flags.
    const uint64_t viewerBytes = viewerBits * 0xFFu;
    // Which viewers see a cell, by the cell's team bits; filled as the
    // patterns come up (few teams, so few patterns).
    const bool patternTable = whole && m_radarGrid.GetNumTeams() <= WORLD_MAX_TEAMS;
    uint64_t cellViewers[1u << WORLD_MAX_TEAMS];
    bool cellViewersFound[1u << WORLD_MAX_TEAMS];
    if (patternTable) std::memset(cellViewersFound, 0, sizeof cellViewersFound);
    auto viewersSeeing = [&](unsigned int cellTeams) {
        if (patternTable && cellViewersFound[cellTeams]) return cellViewers[cellTeams];
        uint64_t sees = 0;
        for (int v = 0; v < numViewers; ++v) {
            if ((cellTeams & viewers[v].mask) != 0) sees |= slotBit[viewers[v].id];
        }
        if (patternTable) {
            cellViewers[cellTeams] = sees;
            cellViewersFound[cellTeams] = true;
        }
        return sees;
    };

    for (int i = 0; i < m_gunfire.Size(); ++i) {
        if (!m_gunfire.ValidIndex(i)) continue;
        WorldObject *shot = m_gunfire.GetData(i);
        int column, row;
        m_radarGrid.GetIndices(shot->m_longitude, shot->m_latitude, shot->m_radarCell, column, row);
        const unsigned int cellTeams = m_radarGrid.GetCellTeamMask(column, row);
        if (whole) {
            bool *visible = shot->m_visible.m_elements;
            setSlotFlags(visible, (slotFlags(visible) & ~viewerBytes) | viewersSeeing(cellTeams));
            continue;
        }
        for (int v = 0; v < numViewers; ++v) {
            const bool seen = (cellTeams & viewers[v].mask) != 0;
            if (allSlots) shot->m_visible.m_elements[viewers[v].id] = seen;
            else shot->m_visible[viewers[v].id] = seen;
        }
    }

    MapSeam &map = GetMapSeam();
    int numPings = map.GetNumSonarPings();
    for (int p = 0; p < numPings; ++p) {
        Fixed longitude, latitude;
        int pingTeamId;
        map.GetSonarPing(p, longitude, latitude, pingTeamId);
        if (IsTeamSlot(pingTeamId)) map.SetSonarPingVisible(p, pingTeamId, true);
        int column, row;
        m_radarGrid.GetIndices(longitude, latitude, column, row);
        const unsigned int cellTeams = m_radarGrid.GetCellTeamMask(column, row);
        for (int t = 0; t < m_teams.Size(); ++t) {
            int viewer = m_teams.GetData(t)->m_teamId;
            if (viewer == pingTeamId) continue;
            map.SetSonarPingVisible(p, viewer, seesCell(cellTeams, viewer));
        }
    }

    // An explosion is seen by its own team and the team it was aimed at,
    // by everybody when it was nuclear (it started above 30), and otherwise
    // by radar.
    for (int i = 0; i < m_explosions.Size(); ++i) {
        if (!m_explosions.ValidIndex(i)) continue;
        WorldObject *object = m_explosions.GetData(i);
        // Every explosion the world makes is exactly an Explosion; the
        // general cast answers for anything else.
        const Explosion *explosion = typeid(*object) == typeid(Explosion)
                                         ? static_cast<const Explosion *>(object)
                                         : dynamic_cast<const Explosion *>(object);
        int column, row;
        m_radarGrid.GetIndices(object->m_longitude, object->m_latitude, object->m_radarCell, column, row);
        const unsigned int cellTeams = m_radarGrid.GetCellTeamMask(column, row);
        if (whole) {
            uint64_t seen = slotOf(object->m_teamId);
            if (explosion) {
                seen |= slotOf(explosion->m_targetTeamId);
                if (explosion->m_initialIntensity > Fixed(30)) seen = viewerBits;
            }
            bool *visible = object->m_visible.m_elements;
            setSlotFlags(visible, (slotFlags(visible) & ~viewerBytes) | ((seen | viewersSeeing(cellTeams)) & viewerBits));
            continue;
        }
        for (int v = 0; v < numViewers; ++v) {
            int viewer = viewers[v].id;
            bool seen = viewer == object->m_teamId;
            if (explosion) {
                seen = seen || viewer == explosion->m_targetTeamId ||
                       explosion->m_initialIntensity > Fixed(30);
            }
            seen = seen || (cellTeams & viewers[v].mask) != 0;
            if (allSlots) object->m_visible.m_elements[viewer] = seen;
            else object->m_visible[viewer] = seen;
        }
    }

    bool friendsSeeHiddenUnits = CurrentOptionValue("PermitDefection") == 0;
    AppSeam &app = GetAppSeam();

    // One object's sightings; visible and seen are its arrays, checked or not.
    // Nothing the walk calls reads the visible flags, so each is written once
    // with what the last write of the per-viewer steps left: the viewer's own
    // answer, and for a team owner (world events have none) always true.
    auto sightObject = [&](WorldObject *object, unsigned int cellTeams, auto &visible, auto &seen) {
        int owner = object->m_teamId;
        bool worldEvent = owner == WORLD_EVENT_TEAM_ID;
        // Asked at most once: the answer only changes in the object's update.
        int hidden = -1;

        for (int v = 0; v < numViewers; ++v) {
            int viewer = viewers[v].id;
            bool sighted = false;
            // World events are seen wherever they are.
            if (worldEvent || (cellTeams & viewers[v].mask) != 0) {
                // A submerged submarine stays off other teams' radar.
                if (hidden < 0) hidden = object->IsHiddenFrom() ? 1 : 0;
                sighted = hidden == 0 ||
                          (friendsSeeHiddenUnits && IsFriend(owner, viewer)) ||
                          viewer == owner;
                if (sighted) {
                    if (!seen[viewer]) ReportFirstSighting(*this, object, viewers[v].team, alertLevel, app);
                    seen[viewer] = true;
                }
            }
            visible[viewer] = sighted;
        }
        if (!worldEvent && IsTeamSlot(owner) && numViewers > 0) visible[owner] = true;
    };

    if (!whole) {
        for (int i = 0; i < m_objects.Size(); ++i) {
            if (!m_objects.ValidIndex(i)) continue;
            WorldObject *object = m_objects.GetData(i);
            int column, row;
            m_radarGrid.GetIndices(object->m_longitude, object->m_latitude, object->m_radarCell, column, row);
            const unsigned int cellTeams = m_radarGrid.GetCellTeamMask(column, row);
            if (allSlots) {
                sightObject(object, cellTeams, object->m_visible.m_elements, object->m_seen.m_elements);
            } else {
                sightObject(object, cellTeams, object->m_visible, object->m_seen);
            }
        }
        return;
    }

    // Per owner slot, the viewers that see its hidden units: the owner
    // itself and, unless defection is permitted, its friends (IsFriend
    // compares the teams listed with both ids). Nothing the pass calls
    // changes alliances. Owners outside the slots are nobody's friend, as no
    // team holds their ids.
    Team *teamOfSlot[WORLD_OBJECT_TEAM_SLOTS] = {};
    for (int v = 0; v < numViewers; ++v) teamOfSlot[viewers[v].id] = viewers[v].team;
    uint64_t seeHidden[WORLD_OBJECT_TEAM_SLOTS];
    for (int owner = 0; owner < WORLD_OBJECT_TEAM_SLOTS; ++owner) {
        const Team *ownerTeam = teamOfSlot[owner];
        uint64_t bits = 0;
        for (int v = 0; v < numViewers; ++v) {
            const bool friendly = friendsSeeHiddenUnits && ownerTeam &&
                                  ownerTeam->m_allianceId == viewers[v].team->m_allianceId;
            if (friendly || viewers[v].id == owner) bits |= slotBit[viewers[v].id];
        }
        seeHidden[owner] = bits;
    }

    for (int i = 0; i < m_objects.Size(); ++i) {
        if (!m_objects.ValidIndex(i)) continue;
        WorldObject *object = m_objects.GetData(i);
        int column, row;
        m_radarGrid.GetIndices(object->m_longitude, object->m_latitude, object->m_radarCell, column, row);
        const int owner = object->m_teamId;
        // World events are seen wherever they are.
        const bool worldEvent = owner == WORLD_EVENT_TEAM_ID;
        uint64_t sighted = worldEvent ? viewerBits : viewersSeeing(m_radarGrid.GetCellTeamMask(column, row));
        // A submerged submarine stays off other teams' radar; asked only
        // when some viewer would not see through it anyway.
        const uint64_t seesHidden = IsTeamSlot(owner) ? seeHidden[owner] : 0u;
        if ((sighted & ~seesHidden) != 0 && object->IsHiddenFrom()) sighted &= seesHidden;

        bool *seen = object->m_seen.m_elements;
        if ((sighted & ~slotFlags(seen)) != 0) {
            // First sightings, reported in team-list order.
            for (int v = 0; v < numViewers; ++v) {
                const int viewer = viewers[v].id;
                if ((sighted & slotBit[viewer]) == 0 || seen[viewer]) continue;
                ReportFirstSighting(*this, object, viewers[v].team, alertLevel, app);
                seen[viewer] = true;
            }
        }
        // Nothing the reports call reads the visible flags, so they are
        // written once, with the owner's always set (a world event has none).
        bool *visible = object->m_visible.m_elements;
        uint64_t shown = (slotFlags(visible) & ~viewerBytes) | sighted;
        if (!worldEvent && numViewers > 0) shown |= slotOf(owner);
        setSlotFlags(visible, shown);
    }
}
