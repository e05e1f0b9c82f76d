// The show rules of the tutorial's popups: which step of which mission each
// kind points at, read from the frame's context only.

#include <cstring>
#include <strings.h>

#include "interface/tutorial_popup.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "wyvarn/wyvarn.h"

namespace {

// The tutorial's sides: the computer's team 0 and the player's team 1.
const int ENEMY_TEAM = 0;
const int PLAYER_TEAM = 1;

// State numbers the rules rely on.
const int SILO_LAUNCH = 0;
const int SILO_AIR_DEFENCE = 1;
const int AIRBASE_FIGHTERS = 0;
const int AIRBASE_BOMBERS = 1;
const int CARRIER_FIGHTERS = 0;
const int CARRIER_ANTI_SUB = 2;
const int SUB_LAUNCH = 2;

// A null world gives a null team, so every caller must handle null.
Team *GetTeam(const PopupContext &context, int teamId)
{
    return context.m_world ? context.m_world->GetTeam(teamId) : nullptr;
}

WorldObject *GetObject(const PopupContext &context, int objectId)
{
    // -1 is the no-object id and is rejected before the world lookup.
    return context.m_world && objectId != -1 ? context.m_world->GetWorldObject(objectId) : nullptr;
}

int ToPlace(const PopupContext &context, int type)
{
    Team *team = GetTeam(context, PLAYER_TEAM);
    // m_unitsAvailable is indexed by unit type; a missing team or a type outside the array counts
    // as none left to place.
    if (!team || type < 0 || type >= (int)team->m_unitsAvailable.Size()) return 0;
    return team->m_unitsAvailable[type];
}

bool HasAnyToPlace(const PopupContext &context, std::initializer_list<int> types)
{
    for (int type : types) {
        if (ToPlace(context, type) > 0) return true;
    }
    return false;
}

bool HasStructuresOrShipsToPlace(const PopupContext &context)
{
    // True while any structure or ship type still has a unit to place; the unit-panel rules wait
    // on this.
    return HasAnyToPlace(context, { TypeSilo, TypeRadarStation, TypeAirBase, TypeBattleShip, TypeCarrier, TypeSub });
}

// The local team's nukes in flight and launches queued at the object.
int AimedAt(const PopupContext &context, int objectId)
{
    if (!context.m_world) return 0;
    int inFlight = 0, queued = 0;
    // The world fills both counts by reference, and summing them lets a launch count as soon as it
    // is ordered, before it flies.
    context.m_world->CountNukesAimedAt(objectId, inFlight, queued);
    return inFlight + queued;
}

// A missing structure counts as dealt with.
bool Targeted(const PopupContext &context, int objectId)
{
    // Example: a standing radar with one queued launch and none in flight counts as targeted.
    return !GetObject(context, objectId) || AimedAt(context, objectId) > 0;
}

bool GoneOrAimedAtBy(const PopupContext &context, int objectId, int count)
{
    // Like Targeted but with a threshold: a count of 10 needs at least ten nukes flying or queued
    // at a standing object.
    return !GetObject(context, objectId) || AimedAt(context, objectId) >= count;
}

// Uses left of a state; -1 stands for unlimited, which is plenty.
int Stock(WorldObject *object, int state)
{
    if (!object || state < 0 || state >= object->m_states.Size()) return 0;
    const int stock = object->m_states.GetData(state)->m_numTimesPermitted;
    // Any negative stock maps to 1<<30 (1,073,741,824), so tests such as Stock > Queued hold for
    // an unlimited state.
    return stock < 0 ? 1 << 30 : stock;
}

int Queued(WorldObject *object)
{
    // A null object counts as having nothing queued.
    return object ? object->m_actionQueue.Size() : 0;
}

bool StandsStill(WorldObject *object)
{
    // Exact comparison with Fixed zero, so any nonzero velocity component counts as moving. The
    // object must not be null.
    return object->m_vel.x == Fixed(0) && object->m_vel.y == Fixed(0) && object->m_vel.z == Fixed(0);
}

bool IsUnit(WorldObject *object, int teamId, int type)
{
    // Null-safe, so it can test the result of a lookup directly.
    return object && object->m_teamId == teamId && object->m_type == type;
}

WorldObject *Selected(const PopupContext &context)
{
    return GetObject(context, context.m_selectedId);
}

bool NothingSelected(const PopupContext &context)
{
    // Tests only the id, not whether the object still exists.
    return context.m_selectedId == -1;
}

bool AnyChapter(const PopupContext &context, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (context.IsChapter(name)) return true;
    }
    return false;
}

bool FleetHasMembers(Fleet *fleet)
{
    // A fleet with no members is treated like no fleet at all.
    return fleet && fleet->m_fleetMembers.Size() > 0;
}

Fleet *TeamFleet(const PopupContext &context, int teamId, int index)
{
    Team *team = GetTeam(context, teamId);
    // A negative index gives null without asking the team.
    return team && index >= 0 ? team->GetFleet(index) : nullptr;
}

// The fleet of the last object of the player's team of that type (any type
// for -1) that belongs to one.
Fleet *LastPlayerFleet(const PopupContext &context, int type)
{
    Fleet *found = nullptr;
    if (!context.m_world) return found;
    // Each match overwrites found, so the last qualifying object in slot order decides. Fleet ids
    // the team cannot resolve are skipped.
    for (WorldObject *object : context.m_world->ObjectsInSlotOrder()) {
        if (object->m_teamId != PLAYER_TEAM || object->m_fleetId < 0) continue;
        if (type != -1 && object->m_type != type) continue;
        if (Fleet *fleet = TeamFleet(context, PLAYER_TEAM, object->m_fleetId)) found = fleet;
    }
    return found;
}

float Degrees(const Fixed &value)
{
    // Narrows the fixed-point value to float for the m_targetLongitude and m_targetLatitude
    // fields.
    return (float)value.DoubleValue();
}

bool IsPointWithin(const PopupContext &context, const Fixed &longitude, const Fixed &latitude, float centreLongitude,
                   float centreLatitude, float within)
{
    // Dereferences context.m_world, so a world is needed. The limit is in the units GetDistance
    // returns, and the comparison is strict.
    const Fixed distance =
        context.m_world->GetDistance(longitude, latitude, Fixed(centreLongitude), Fixed(centreLatitude));
    return distance.DoubleValue() < within;
}

}   // namespace

// --- mission 1 ---------------------------------------------------------------------------

bool ClickNextPopup::IsDue(const PopupContext &context)
{
    // Due whenever the tutorial allows clicking Next, whatever the chapter.
    return context.m_nextClickable;
}

bool Mission1SiloPopup::IsDue(const PopupContext &context)
{
    WorldObject *silo = GetObject(context, m_targetObjectId);
    // Needs a chapter index above 3 and the target silo standing but not yet in launch state.
    // Switching the silo to launch, or losing it, ends the popup.
    return context.m_chapterIndex > 3 && silo && silo->m_currentState != SILO_LAUNCH;
}

bool Mission1SiloSelectPopup::IsDue(const PopupContext &context)
{
    const int radar1 = context.m_objectIds[1];
    const int radar2 = context.m_objectIds[2];
    // With both radars gone there is nothing left to strike.
    if (!GetObject(context, radar1) && !GetObject(context, radar2)) return false;
    // Also done once every standing radar has a nuke aimed at it, because a missing radar counts
    // as targeted.
    if (Targeted(context, radar1) && Targeted(context, radar2)) return false;
    WorldObject *silo = GetObject(context, m_targetObjectId);
    // Due while the silo is in launch state but not selected, so the popup prompts the player to
    // select it.
    return silo && silo->m_currentState == SILO_LAUNCH && context.m_selectedId != m_targetObjectId;
}

bool Mission1Deselect::IsDue(const PopupContext &context)
{
    // Applies only while m_targetObjectId is the current selection.
    if (m_targetObjectId == -1 || context.m_selectedId != m_targetObjectId) return false;
    int standing = 0, aimedAt = 0;
    // Counts the radars still standing and those of them with a nuke aimed at them; the popup is
    // due when the two counts match. Example: one radar destroyed and the other aimed at gives 1
    // == 1, so it is due. With both gone, 0 == 0 is also due.
    for (int i = 1; i <= 2; ++i) {
        if (!GetObject(context, context.m_objectIds[i])) continue;
        ++standing;
        if (AimedAt(context, context.m_objectIds[i]) > 0) ++aimedAt;
    }
    return standing == aimedAt;
}

bool Mission1RadarTarget::IsDue(const PopupContext &context)
{
    WorldObject *silo = GetObject(context, context.m_objectIds[0]);
    // The object in m_objectIds[0] must exist, be in launch state and be selected.
    if (!silo || silo->m_currentState != SILO_LAUNCH || context.m_selectedId != context.m_objectIds[0]) return false;
    // Due while this popup's target stands with nothing aimed at it, so the hint leaves a radar
    // once it is targeted.
    return GetObject(context, m_targetObjectId) && AimedAt(context, m_targetObjectId) == 0;
}

// --- placing structures (missions 2 to 4) ------------------------------------------------

bool UnitPanelPopup::IsDue(const PopupContext &context)
{
    // Points at opening the side panel while anything is left to place.
    return HasStructuresOrShipsToPlace(context) && !context.m_sidePanelOpen;
}

bool SelectSiloPopup::IsDue(const PopupContext &context)
{
    // The side panel is open but no placement window is open yet, and silos remain.
    return context.m_sidePanelOpen && !context.m_placementOpen && ToPlace(context, TypeSilo) > 0;
}

bool PlaceSilosPopup::IsDue(const PopupContext &context)
{
    // Due whenever a placement window is open, for any unit type.
    return context.m_placementOpen;
}

bool SelectRadarPopup::IsDue(const PopupContext &context)
{
    return context.m_sidePanelOpen && !context.m_placementOpen && ToPlace(context, TypeRadarStation) > 0;
}

bool PlaceRadarPopup::IsDue(const PopupContext &context)
{
    // Unlike PlaceSilosPopup, this rule also needs radars left, so it drops once the last radar is
    // placed.
    return context.m_placementOpen && ToPlace(context, TypeRadarStation) > 0;
}

bool Mission3SelectSilosPopup::IsDue(const PopupContext &context)
{
    // Only once no radar is left to place, so this silo hint follows the radar hints.
    return ToPlace(context, TypeRadarStation) == 0 && SelectSiloPopup::IsDue(context);
}

bool Mission3PlaceSilosPopup::IsDue(const PopupContext &context)
{
    return ToPlace(context, TypeRadarStation) == 0 && PlaceSilosPopup::IsDue(context);
}

bool AccelTimePopup::IsDue(const PopupContext &context)
{
    // Radars and silos must both be used up first.
    if (!context.m_world || ToPlace(context, TypeRadarStation) > 0 || ToPlace(context, TypeSilo) > 0) return false;
    // Raising the time scale to 20 or more, or an alert level below 2, ends it.
    return context.m_world->GetTimeScaleFactor() < Fixed(20) && context.m_world->GetAlertLevel() >= 2;
}

// --- mission 3: striking -------------------------------------------------------------------

bool SilosIntoNukeModePopup::IsDue(const PopupContext &context)
{
    // Needs alert level exactly 1 and nothing selected.
    if (!context.m_world || context.m_world->GetAlertLevel() != 1 || !NothingSelected(context)) return false;
    // The first player silo in slot order that is in air-defence state with launches left becomes
    // the point the popup aims at, and the search stops there.
    for (WorldObject *object : context.m_world->ObjectsInSlotOrder()) {
        if (IsUnit(object, PLAYER_TEAM, TypeSilo) && object->m_currentState == SILO_AIR_DEFENCE &&
            Stock(object, SILO_LAUNCH) > 0) {
            m_targetLongitude = Degrees(object->m_longitude);
            m_targetLatitude = Degrees(object->m_latitude);
            return true;
        }
    }
    return false;
}

bool NukeEnemySiloPopup::IsDue(const PopupContext &context)
{
    // Due while the target silo stands, something is selected and at most 19 nukes are aimed at
    // it; the 20th ends it.
    return AnyChapter(context, { "m3destroyenemy", "m3silostaketime" }) && GetObject(context, m_targetObjectId) &&
           !NothingSelected(context) && AimedAt(context, m_targetObjectId) <= 19;
}

bool NukeEnemyAirBasePopup::IsDue(const PopupContext &context)
{
    // Waits until the object in m_objectIds[0] is gone or has 10 nukes aimed at it, then shows
    // until a fifth nuke is aimed at this target.
    return AnyChapter(context, { "m3destroyenemy", "m3silostaketime" }) && GetObject(context, m_targetObjectId) &&
           !NothingSelected(context) && GoneOrAimedAtBy(context, context.m_objectIds[0], 10) &&
           AimedAt(context, m_targetObjectId) <= 4;
}

bool NukeEnemyCitiesPopup::IsDue(const PopupContext &context)
{
    // Due once slot 0 has 20 nukes aimed at it and slots 1 and 2 have 5 each, with a gone object
    // counting as done. Example: 20, 5 and 3 aimed keeps it hidden.
    return AnyChapter(context, { "m3destroyenemy", "m3silostaketime" }) && !NothingSelected(context) &&
           GoneOrAimedAtBy(context, context.m_objectIds[0], 20) &&
           GoneOrAimedAtBy(context, context.m_objectIds[1], 5) && GoneOrAimedAtBy(context, context.m_objectIds[2], 5);
}

// --- mission 4: air bases -------------------------------------------------------------------

bool SelectAirBasePopup::IsDue(const PopupContext &context)
{
    return context.m_sidePanelOpen && !context.m_placementOpen && ToPlace(context, TypeAirBase) > 0;
}

bool PlaceAirBasePopup::IsDue(const PopupContext &context)
{
    // Shows in the placement window only while air bases remain.
    return context.m_placementOpen && ToPlace(context, TypeAirBase) > 0;
}

bool ClickOnAirbasePopup::IsDue(const PopupContext &context)
{
    // Runs only in the two fighter chapters, after every air base is placed and with nothing
    // selected.
    if (!context.m_world || !AnyChapter(context, { "M4LaunchFighters", "M4AboutFighters" })) return false;
    if (ToPlace(context, TypeAirBase) > 0 || !NothingSelected(context)) return false;
    int found = -1;
    // Picks the last player air base in slot order that is in fighter state with more fighters
    // than queued actions. Example: stock 5 with 5 queued is skipped. The id goes to
    // m_targetObjectId for the popup to point at.
    for (WorldObject *object : context.m_world->ObjectsInSlotOrder()) {
        if (IsUnit(object, PLAYER_TEAM, TypeAirBase) && object->m_currentState == AIRBASE_FIGHTERS &&
            Stock(object, AIRBASE_FIGHTERS) > Queued(object)) {
            found = object->m_objectId;
        }
    }
    if (found == -1) return false;
    m_targetObjectId = found;
    return true;
}

bool ScoutFightersHerePopup::IsDue(const PopupContext &context)
{
    if (!AnyChapter(context, { "M4LaunchFighters", "M4AboutFighters" })) return false;
    WorldObject *selected = Selected(context);
    // Stock >= 1 excludes an empty base even with nothing queued; the second test needs a launch
    // still free. Example: 3 fighters with 2 queued is due.
    return selected && selected->m_type == TypeAirBase && selected->m_currentState == AIRBASE_FIGHTERS &&
           Stock(selected, AIRBASE_FIGHTERS) >= 1 && Stock(selected, AIRBASE_FIGHTERS) > Queued(selected);
}

bool ToggleRadarPopup::IsDue(const PopupContext &context)
{
    return context.IsChapter("M4Radar");
}

bool SwitchToBomberModePopup::IsDue(const PopupContext &context)
{
    if (!context.m_world || !context.IsChapter("M4LaunchBombers")) return false;
    int last = -1;
    for (WorldObject *object : context.m_world->ObjectsInSlotOrder()) {
        // Bases without bombers are skipped, so an empty base in bomber state does not end the
        // popup.
        if (!IsUnit(object, PLAYER_TEAM, TypeAirBase) || Stock(object, AIRBASE_BOMBERS) <= 0) continue;
        // Any qualifying base already in bomber state means the switch is done.
        if (object->m_currentState == AIRBASE_BOMBERS) return false;
        last = object->m_objectId;
    }
    // Otherwise the last base with bombers, in slot order, becomes the target.
    m_targetObjectId = last;
    return true;
}

bool ClickOnAirbaseBomberPopup::IsDue(const PopupContext &context)
{
    if (!context.m_world || !AnyChapter(context, { "M4LaunchBombers", "M4BomberInfo", "M4NukesLaunched" })) {
        return false;
    }
    // Hidden once all three objects in m_objectIds are aimed at or gone.
    if (Targeted(context, context.m_objectIds[0]) && Targeted(context, context.m_objectIds[1]) &&
        Targeted(context, context.m_objectIds[2])) {
        return false;
    }
    if (!NothingSelected(context)) return false;
    int found = -1;
    // Same choice as ClickOnAirbasePopup, but for bases in bomber state with bombers to spare.
    for (WorldObject *object : context.m_world->ObjectsInSlotOrder()) {
        if (IsUnit(object, PLAYER_TEAM, TypeAirBase) && object->m_currentState == AIRBASE_BOMBERS &&
            Stock(object, AIRBASE_BOMBERS) > Queued(object)) {
            found = object->m_objectId;
        }
    }
    if (found == -1) return false;
    m_targetObjectId = found;
    return true;
}

bool NukeEnemyBuildingPopup::IsDue(const PopupContext &context)
{
    if (!AnyChapter(context, { "M4LaunchBombers", "M4BomberInfo", "M4NukesLaunched" })) return false;
    WorldObject *selected = Selected(context);
    // Needs an air base selected, and shows until a second nuke is aimed at the target (AimedAt <=
    // 1).
    return selected && selected->m_type == TypeAirBase && GetObject(context, m_targetObjectId) &&
           AimedAt(context, m_targetObjectId) <= 1;
}

// --- mission 5: fleets ------------------------------------------------------------------------

bool SelectFleetPopup::IsDue(const PopupContext &context)
{
    // Shows while the side panel is in any mode other than 1 and ships remain; AddShipToFleetPopup
    // and PlaceFleetsInPacificPopup both need mode 1.
    return context.m_sidePanelOpen && context.m_sidePanelMode != 1 &&
           HasAnyToPlace(context, { TypeBattleShip, TypeCarrier, TypeSub });
}

bool AddShipToFleetPopup::IsDue(const PopupContext &context)
{
    // m_unitType picks which ship type must remain; AddSubToFleetPopup sets it to TypeSub before
    // calling this.
    return context.m_sidePanelOpen && context.m_sidePanelMode == 1 && ToPlace(context, m_unitType) > 0 &&
           !context.m_placementOpen;
}

bool DeployFleetPopup::IsDue(const PopupContext &context)
{
    return context.m_placementOpen;
}

bool SelectDeployedFleetPopup::IsDue(const PopupContext &context)
{
    if (!context.IsChapter("M5BattleshipInfo") || !NothingSelected(context)) return false;
    // Without a player fleet, the target point keeps its previous value but the popup is still
    // due.
    if (Fleet *fleet = LastPlayerFleet(context, -1)) {
        m_targetLongitude = Degrees(fleet->m_longitude);
        m_targetLatitude = Degrees(fleet->m_latitude);
    }
    return true;
}

bool MoveFleetSouthPopup::IsDue(const PopupContext &context)
{
    // Shares its chapter with SelectDeployedFleetPopup: that one shows with nothing selected, this
    // one once something is.
    return context.IsChapter("M5BattleshipInfo") && !NothingSelected(context);
}

bool DestroyEnemyFleetPopup::IsDue(const PopupContext &context)
{
    // Due while the enemy fleet at m_fleetIndex still has members, after battleships and carriers
    // are placed.
    return ToPlace(context, TypeBattleShip) == 0 && ToPlace(context, TypeCarrier) == 0 &&
           AnyChapter(context, { "M5DestroyEnemy", "M5FleetInfo" }) &&
           FleetHasMembers(TeamFleet(context, ENEMY_TEAM, m_fleetIndex));
}

bool ToggleOrdersPopup::IsDue(const PopupContext &context)
{
    return context.IsChapter("M5DestroyEnemy2");
}

bool ShowTerritoryPopup::IsDue(const PopupContext &context)
{
    (void)context;
    // Always due; AfterShow removes the window once the territory layer is on.
    return true;
}

void ShowTerritoryPopup::AfterShow(const PopupContext &context)
{
    // Removes the window under this popup's name as soon as territories are shown on the map.
    if (context.m_territoryLayer) WyvRemoveWindow(m_name);
}

// --- mission 6: carriers and subs ---------------------------------------------------------------

bool Mission6UnitPanelPopup::IsDue(const PopupContext &context)
{
    // Reuses the unit-panel rule, except in the opening chapter.
    return !context.IsChapter("Mission6Start") && UnitPanelPopup::IsDue(context);
}

bool DeployCarriersPopup::IsDue(const PopupContext &context)
{
    return context.IsChapter("Mission6SubIntro") && DeployFleetPopup::IsDue(context);
}

bool AddSubToFleetPopup::IsDue(const PopupContext &context)
{
    if (!context.IsChapter("Mission6PlaceSubs")) return false;
    // Sets the ship type before deferring to the base rule, which reads m_unitType.
    m_unitType = TypeSub;
    return AddShipToFleetPopup::IsDue(context);
}

bool DeploySubsPopup::IsDue(const PopupContext &context)
{
    return context.IsChapter("Mission6PlaceSubs") && DeployFleetPopup::IsDue(context);
}

bool SelectSubsPopup::IsDue(const PopupContext &context)
{
    if (!context.IsChapter("M6SubInfo") || !NothingSelected(context)) return false;
    // Like SelectDeployedFleetPopup, but only fleets holding a player sub count.
    if (Fleet *fleet = LastPlayerFleet(context, TypeSub)) {
        m_targetLongitude = Degrees(fleet->m_longitude);
        m_targetLatitude = Degrees(fleet->m_latitude);
    }
    return true;
}

bool MoveSubsToChinaPopup::IsDue(const PopupContext &context)
{
    // Something must be selected, in either of the two sub chapters.
    return !NothingSelected(context) && AnyChapter(context, { "M6SubInfo", "M6MoveSubs" });
}

bool SwitchToDepthChargeModePopup::IsDue(const PopupContext &context)
{
    if (!context.m_world || !context.IsChapter("M6DestroySubs")) return false;
    int hunting = 0;
    int idle = -1;
    // Counts carriers in anti-sub state; each other carrier with zero velocity becomes the
    // candidate, so the last one in slot order wins.
    for (WorldObject *object : context.m_world->ObjectsInSlotOrder()) {
        if (!IsUnit(object, PLAYER_TEAM, TypeCarrier)) continue;
        if (object->m_currentState == CARRIER_ANTI_SUB) ++hunting;
        else if (StandsStill(object)) idle = object->m_objectId;
    }
    // Due while fewer than three carriers hunt and a still carrier exists. Example: two hunting
    // and one moving gives no target.
    if (hunting >= 3 || idle == -1) return false;
    m_targetObjectId = idle;
    return true;
}

bool DestroyEnemySubsPopup::IsDue(const PopupContext &context)
{
    if (!context.m_world || !context.IsChapter("M6DestroySubs")) return false;
    int hunting = 0;
    for (WorldObject *object : context.m_world->ObjectsInSlotOrder()) {
        if (IsUnit(object, PLAYER_TEAM, TypeCarrier) && object->m_currentState == CARRIER_ANTI_SUB) ++hunting;
    }
    // Takes over at three hunting carriers, the same count that ends SwitchToDepthChargeModePopup.
    return hunting >= 3 && FleetHasMembers(TeamFleet(context, ENEMY_TEAM, m_fleetIndex));
}

bool SwitchSubsToNukeModePopup::IsDue(const PopupContext &context)
{
    if (!context.m_world || !AnyChapter(context, { "M6EnemyLaunch", "M6LaunchExplanation" })) return false;
    if (!NothingSelected(context)) return false;
    int launching = 0;
    int waiting = -1;
    // Every sub not in launch state is a candidate, and the last one becomes the target.
    for (WorldObject *object : context.m_world->ObjectsInSlotOrder()) {
        if (!IsUnit(object, PLAYER_TEAM, TypeSub)) continue;
        if (object->m_currentState == SUB_LAUNCH) ++launching;
        else waiting = object->m_objectId;
    }
    // Due while at most two subs launch and one waits. Example: three launching is not due.
    if (waiting == -1 || launching > 2) return false;
    m_targetObjectId = waiting;
    return true;
}

bool SubNukeEnemySiloPopup::IsDue(const PopupContext &context)
{
    if (!AnyChapter(context, { "M6EnemyLaunch", "M6LaunchExplanation" })) return false;
    WorldObject *selected = Selected(context);
    // Due while a sub is selected and the target still stands.
    return selected && selected->m_type == TypeSub && GetObject(context, m_targetObjectId);
}

// --- mission 7: the whole game ------------------------------------------------------------------

bool Mission7PlacementPopup::IsDue(const PopupContext &context)
{
    // Applies only to the placement window of this popup's own unit type.
    if (!context.m_world || !context.m_placementOpen || context.m_placementUnitType != m_unitType) return false;
    const Fixed longitude(m_targetLongitude), latitude(m_targetLatitude);
    int near = 0;
    // Counts player units of that type within m_distance of the target point; the popup is due
    // until three stand there.
    for (WorldObject *object : context.m_world->ObjectsInSlotOrder()) {
        if (!IsUnit(object, PLAYER_TEAM, m_unitType)) continue;
        if (context.m_world->GetDistance(object->m_longitude, object->m_latitude, longitude, latitude).DoubleValue() <
            m_distance) {
            ++near;
        }
    }
    return near < 3;
}

bool PlaceFleetsInPacificPopup::IsDue(const PopupContext &context)
{
    // Needs the panel in mode 1 with a placement window open.
    return context.m_sidePanelOpen && context.m_sidePanelMode == 1 && context.m_placementOpen;
}

bool Misssion7FleetsToChinaPopup::IsDue(const PopupContext &context)
{
    if (!context.m_world) return false;
    // Blocked only when units remain to place and the alert level is above 3 at the same time.
    if (HasStructuresOrShipsToPlace(context) && context.m_world->GetAlertLevel() > 3) return false;
    Team *team = GetTeam(context, PLAYER_TEAM);
    if (!team) return false;
    bool farAway = false;
    for (int i = 0; i < team->m_fleets.Size(); ++i) {
        Fleet *fleet = team->m_fleets.GetData(i);
        // Fleets with members more than 20 from longitude 131, latitude 23 count as far away. If
        // any member of such a fleet is moving, the popup waits.
        if (!FleetHasMembers(fleet) ||
            IsPointWithin(context, fleet->m_longitude, fleet->m_latitude, 131.0f, 23.0f, 20.0f)) {
            continue;
        }
        farAway = true;
        for (int m = 0; m < fleet->m_fleetMembers.Size(); ++m) {
            WorldObject *member = GetObject(context, fleet->m_fleetMembers.GetData(m));
            if (member && !StandsStill(member)) return false;
        }
    }
    // Due when at least one far fleet exists and all far fleets stand still.
    return farAway;
}

bool Mission7ScoutChinaPopup::IsDue(const PopupContext &context)
{
    Team *team = GetTeam(context, PLAYER_TEAM);
    if (!team) return false;
    for (int i = 0; i < team->m_fleets.Size(); ++i) {
        Fleet *fleet = team->m_fleets.GetData(i);
        // Only fleets with members, at positive longitude and within 10 of longitude 131, latitude
        // 23, count.
        if (!FleetHasMembers(fleet) || fleet->m_longitude <= Fixed(0) ||
            !IsPointWithin(context, fleet->m_longitude, fleet->m_latitude, 131.0f, 23.0f, 10.0f)) {
            continue;
        }
        for (int m = 0; m < fleet->m_fleetMembers.Size(); ++m) {
            WorldObject *carrier = GetObject(context, fleet->m_fleetMembers.GetData(m));
            if (!carrier || carrier->m_type != TypeCarrier) continue;
            // Queued actions reduce the fighters left only while the carrier is in fighter state.
            // Example: 4 fighters with 1 queued gives 3 left, so the popup is due.
            int left = Stock(carrier, CARRIER_FIGHTERS);
            if (carrier->m_currentState == CARRIER_FIGHTERS) left -= Queued(carrier);
            if (left > 0) return true;
        }
    }
    return false;
}

bool Mission7EnemySubsPopup::IsDue(const PopupContext &context)
{
    // Watches the enemy fleet at index 2 and aims at the fleet's position once any of its subs is
    // in launch state.
    Fleet *fleet = TeamFleet(context, ENEMY_TEAM, 2);
    if (!FleetHasMembers(fleet)) return false;
    for (int m = 0; m < fleet->m_fleetMembers.Size(); ++m) {
        WorldObject *sub = GetObject(context, fleet->m_fleetMembers.GetData(m));
        if (sub && sub->m_type == TypeSub && sub->m_currentState == SUB_LAUNCH) {
            m_targetLongitude = Degrees(fleet->m_longitude);
            m_targetLatitude = Degrees(fleet->m_latitude);
            return true;
        }
    }
    return false;
}

// --- the kinds by class name ----------------------------------------------------------------------

namespace {

// One instantiation per kind gives a plain function pointer for the table.
template <class Kind>
TutorialPopup *Make()
{
    return new Kind();
}

struct KindEntry
{
    const char *m_className;
    TutorialPopup *(*m_make)();
};

// The lookup compares these names exactly and case-sensitively with a spec's className.
const KindEntry KINDS[] = {
    { "ClickNextPopup", &Make<ClickNextPopup> },
    { "Mission1SiloPopup", &Make<Mission1SiloPopup> },
    { "Mission1SiloSelectPopup", &Make<Mission1SiloSelectPopup> },
    { "Mission1Deselect", &Make<Mission1Deselect> },
    { "Mission1RadarTarget", &Make<Mission1RadarTarget> },
    { "UnitPanelPopup", &Make<UnitPanelPopup> },
    { "SelectSiloPopup", &Make<SelectSiloPopup> },
    { "PlaceSilosPopup", &Make<PlaceSilosPopup> },
    { "SelectRadarPopup", &Make<SelectRadarPopup> },
    { "PlaceRadarPopup", &Make<PlaceRadarPopup> },
    { "Mission3SelectSilosPopup", &Make<Mission3SelectSilosPopup> },
    { "Mission3PlaceSilosPopup", &Make<Mission3PlaceSilosPopup> },
    { "AccelTimePopup", &Make<AccelTimePopup> },
    { "SilosIntoNukeModePopup", &Make<SilosIntoNukeModePopup> },
    { "NukeEnemySiloPopup", &Make<NukeEnemySiloPopup> },
    { "NukeEnemyAirBasePopup", &Make<NukeEnemyAirBasePopup> },
    { "NukeEnemyCitiesPopup", &Make<NukeEnemyCitiesPopup> },
    { "SelectAirBasePopup", &Make<SelectAirBasePopup> },
    { "PlaceAirBasePopup", &Make<PlaceAirBasePopup> },
    { "ClickOnAirbasePopup", &Make<ClickOnAirbasePopup> },
    { "ScoutFightersHerePopup", &Make<ScoutFightersHerePopup> },
    { "ToggleRadarPopup", &Make<ToggleRadarPopup> },
    { "SwitchToBomberModePopup", &Make<SwitchToBomberModePopup> },
    { "ClickOnAirbaseBomberPopup", &Make<ClickOnAirbaseBomberPopup> },
    { "NukeEnemyBuildingPopup", &Make<NukeEnemyBuildingPopup> },
    { "SelectFleetPopup", &Make<SelectFleetPopup> },
    { "AddShipToFleetPopup", &Make<AddShipToFleetPopup> },
    { "DeployFleetPopup", &Make<DeployFleetPopup> },
    { "SelectDeployedFleetPopup", &Make<SelectDeployedFleetPopup> },
    { "MoveFleetSouthPopup", &Make<MoveFleetSouthPopup> },
    { "DestroyEnemyFleetPopup", &Make<DestroyEnemyFleetPopup> },
    { "ToggleOrdersPopup", &Make<ToggleOrdersPopup> },
    { "ShowTerritoryPopup", &Make<ShowTerritoryPopup> },
    { "Mission6UnitPanelPopup", &Make<Mission6UnitPanelPopup> },
    { "DeployCarriersPopup", &Make<DeployCarriersPopup> },
    { "AddSubToFleetPopup", &Make<AddSubToFleetPopup> },
    { "DeploySubsPopup", &Make<DeploySubsPopup> },
    { "SelectSubsPopup", &Make<SelectSubsPopup> },
    { "MoveSubsToChinaPopup", &Make<MoveSubsToChinaPopup> },
    { "SwitchToDepthChargeModePopup", &Make<SwitchToDepthChargeModePopup> },
    { "DestroyEnemySubsPopup", &Make<DestroyEnemySubsPopup> },
    { "SwitchSubsToNukeModePopup", &Make<SwitchSubsToNukeModePopup> },
    { "SubNukeEnemySiloPopup", &Make<SubNukeEnemySiloPopup> },
    { "Mission7PlacementPopup", &Make<Mission7PlacementPopup> },
    { "PlaceFleetsInPacificPopup", &Make<PlaceFleetsInPacificPopup> },
    { "Misssion7FleetsToChinaPopup", &Make<Misssion7FleetsToChinaPopup> },
    { "Mission7ScoutChinaPopup", &Make<Mission7ScoutChinaPopup> },
    { "Mission7EnemySubsPopup", &Make<Mission7EnemySubsPopup> },
};

}   // namespace

TutorialPopup *CreateTutorialPopup(const char *className)
{
    // A null name gives null without scanning the table.
    if (!className) return nullptr;
    for (const KindEntry &kind : KINDS) {
        // The first exact match builds a new object with new; an unknown name falls through to
        // null.
        if (strcmp(kind.m_className, className) == 0) return kind.m_make();
    }
    return nullptr;
}
