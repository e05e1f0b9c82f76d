/*
 * Sets up and runs the seven tutorial missions on the live game. Tables hold each mission's
 * opening scene (options, territories, unit counts, placed units, camera, speeds, popups) and the
 * per-chapter checks that move the script on. KorvexTutorialHooks connects them to Tutorial:
 * SetupGame makes teams 0 and 1 once server and client are up, StartChapter builds a mission's
 * scene or runs a named chapter's action, and UpdateMission runs the checks each frame. Placed
 * objects a mission needs later go into Tutorial::m_objectIds slots 1 to 3, which popups, camera
 * and checks read back.
 */
#include "app/tutorial_korvex.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/app.h"
#include "app/game.h"
#include "app/game_option.h"
#include "interface/info_window.h"
#include "interface/side_panel.h"
#include "interface/tutorial_popup.h"
#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "renderer/map_renderer.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/nuke.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/interface_seam.h"
#include "world_seams/map_seam.h"
#include "wyvarn/wyvarn.h"

namespace {

// Falls back to the phrase id itself when no language table is loaded, so text still shows,
// untranslated.
const char *TutorialPhrase(const char *id)
{
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

// Case-insensitive comparison that is false when either side is null, so a missing chapter or city
// name never matches.
bool SameName(const char *a, const char *b)
{
    return a && b && strcasecmp(a, b) == 0;
}

// Null without an application; every caller checks the result before touching the map.
MapRenderer *TheMap()
{
    return g_app ? g_app->m_mapRenderer : nullptr;
}

// Windows are touched only where an interface runs; the headless tests and
// the test peer have none.
bool HaveInterface()
{
    return g_app && g_app->m_interface;
}

} // namespace

// --- the scenes -----------------------------------------------------------------------

namespace {

// Element count of a fixed array, as an int so it compares with the int counters used below.
#define COUNT_OF(array) ((int)(sizeof(array) / sizeof((array)[0])))

// An object popup points at a remembered object: its object value is a slot from 1 to 3 of
// Tutorial::m_objectIds, resolved when the popup opens; any other value gives object -1.
#define OBJECT_POPUP(window, cls, text, object, bearing, distance, radius) \
    { window, cls, text, PopupTargetObject, object, 0.0f, 0.0f, "", "", bearing, distance, radius, -1 }
// A position popup points at a longitude and latitude; its last value is passed to the popup as
// is, for example a unit type or a fleet index.
#define POSITION_POPUP(window, cls, text, longitude, latitude, bearing, distance, radius, extra) \
    { window, cls, text, PopupTargetPosition, 0, longitude, latitude, "", "", bearing, distance, radius, extra }
// A button popup points at a named button inside a named window; the remaining values follow the
// same order as the other two kinds.
#define BUTTON_POPUP(window, cls, text, targetWindow, targetButton, bearing, distance, radius, extra) \
    { window, cls, text, PopupTargetButton, 0, 0.0f, 0.0f, targetWindow, targetButton, bearing, distance, radius, extra }

// Mission 1: the player's silo against two enemy radar stations.
const TutorialPlacement kPlacements1[] = {
    { 1, TypeSilo, 18, 52, TUTORIAL_NO_FLEET, 1 },
    { 0, TypeRadarStation, 42, 54, TUTORIAL_NO_FLEET, 2 },
    { 0, TypeRadarStation, 41, 45, TUTORIAL_NO_FLEET, 3 },
    { 1, TypeRadarStation, 27, 65, TUTORIAL_NO_FLEET, 0 },
    { 1, TypeRadarStation, 25, 45, TUTORIAL_NO_FLEET, 0 },
};
const TutorialPopupRow kPopups1[] = {
    OBJECT_POPUP("silo", "Mission1SiloPopup", "tutorial_silofocus_popup1", 1, 300, 130, 50),
    OBJECT_POPUP("siloselect", "Mission1SiloSelectPopup", "tutorial_silofocus_selectpopup", 1, 300, 130, 50),
    OBJECT_POPUP("deselect", "Mission1Deselect", "tutorial_mission1deselect_popup", 1, 300, 130, 50),
    OBJECT_POPUP("radar1", "Mission1RadarTarget", "tutorial_mission1destroyradar_popup", 2, 90, 150, 50),
    OBJECT_POPUP("radar2", "Mission1RadarTarget", "tutorial_mission1destroyradar_popup", 3, 90, 150, 50),
};

// Mission 2: four silos against two nukes from a submarine. The radar
// station's first state reaches far, so the silos see the nukes early.
const TutorialUnitCount kCounts2[] = { { 1, TypeSilo, 4 } };
const TutorialPlacement kPlacements2[] = {
    { 1, TypeRadarStation, 10, 50, TUTORIAL_NO_FLEET, 0 },
};
const TutorialPopupRow kPopups2[] = {
    BUTTON_POPUP("unit", "UnitPanelPopup", "tutorial_unitpanel_popup", "Toolbar", "Placement", 340, 70, 0, -1),
    BUTTON_POPUP("selectsilo", "SelectSiloPopup", "tutorial_silo_popup", TUTORIAL_SIDE_PANEL, "Silo", 90, 160, 0, -1),
    POSITION_POPUP("placesilo", "PlaceSilosPopup", "tutorial_silo_place", 11.3f, 50.6f, 130, 200, 70, -1),
};

// Mission 3: radar cover, silos and a first strike.
const TutorialUnitCount kCounts3[] = { { 1, TypeSilo, 4 }, { 1, TypeRadarStation, 3 } };
const TutorialPlacement kPlacements3[] = {
    { 0, TypeSilo, 42, 54, TUTORIAL_NO_FLEET, 1 },
    { 0, TypeAirBase, 45, 48, TUTORIAL_NO_FLEET, 2 },
    { 0, TypeAirBase, 40, 61, TUTORIAL_NO_FLEET, 3 },
};
const TutorialPopupRow kPopups3[] = {
    BUTTON_POPUP("unit", "UnitPanelPopup", "tutorial_unitpanel_popup", "Toolbar", "Placement", 340, 70, 0, -1),
    BUTTON_POPUP("selectradar", "SelectRadarPopup", "tutorial_radar_popup", TUTORIAL_SIDE_PANEL, "Radar", 90, 160, 0, -1),
    POSITION_POPUP("placeradar", "PlaceRadarPopup", "tutorial_radar_place", 26.5f, 48, 170, 200, 60, -1),
    BUTTON_POPUP("selectsilo", "Mission3SelectSilosPopup", "tutorial_silo_popup", TUTORIAL_SIDE_PANEL, "Silo", 90, 160, 0, -1),
    POSITION_POPUP("placesilo", "Mission3PlaceSilosPopup", "tutorial_silo_place", 12, 50, 130, 200, 60, -1),
    // The world status window's fastest speed button.
    BUTTON_POPUP("acceltime", "AccelTimePopup", "tutorial_acceltime_popup", "WorldStatus", "Fast", 100, 300, 0, -1),
    POSITION_POPUP("silosnuke", "SilosIntoNukeModePopup", "tutorial_silosnuke_popup", 12, 50, 300, 200, 20, -1),
    OBJECT_POPUP("nukeenemysilo", "NukeEnemySiloPopup", "tutorial_nukenemeysilo_popup", 1, 90, 200, 50),
    OBJECT_POPUP("nukeairbase1", "NukeEnemyAirBasePopup", "tutorial_nukeenemyairbase_popup", 2, 130, 100, 50),
    OBJECT_POPUP("nukeairbase2", "NukeEnemyAirBasePopup", "tutorial_nukeenemyairbase_popup", 3, 50, 100, 50),
    POSITION_POPUP("nukecities", "NukeEnemyCitiesPopup", "tutorial_nukenemeycities_popup", 42.3f, 56.8f, 50, 200, 50, -1),
};

// Mission 4: air bases, fighters and bombers.
const TutorialUnitCount kCounts4[] = { { 1, TypeAirBase, 3 } };
const TutorialPlacement kPlacements4[] = {
    { 0, TypeRadarStation, 42, 54, TUTORIAL_NO_FLEET, 1 },
    { 0, TypeAirBase, 51, 60, TUTORIAL_NO_FLEET, 2 },
    { 0, TypeAirBase, 54, 54, TUTORIAL_NO_FLEET, 3 },
};
const TutorialPopupRow kPopups4[] = {
    BUTTON_POPUP("unit", "UnitPanelPopup", "tutorial_unitpanel_popup", "Toolbar", "Placement", 340, 70, 0, -1),
    BUTTON_POPUP("selectairbase", "SelectAirBasePopup", "tutorial_selectairbase_popup", TUTORIAL_SIDE_PANEL, "AirBase", 90, 160, 0, -1),
    POSITION_POPUP("placeairbase", "PlaceAirBasePopup", "tutorial_placeairbase_popup", 26.5f, 48, 170, 200, 60, -1),
    OBJECT_POPUP("clickairbase", "ClickOnAirbasePopup", "tutorial_clickairbase_popup", 0, 270, 200, 50),
    POSITION_POPUP("scouthere", "ScoutFightersHerePopup", "tutorial_scouthere_popup", 53, 57, 180, 100, 60, -1),
    BUTTON_POPUP("toggleradar", "ToggleRadarPopup", "tutorial_radartoolbar_popup", "Toolbar", "Radar", 0, 70, 0, -1),
    OBJECT_POPUP("switchtobombers", "SwitchToBomberModePopup", "tutorial_switchtobombers_popup", 0, 270, 200, 50),
    OBJECT_POPUP("clickonairbasebomber", "ClickOnAirbaseBomberPopup", "tutorial_clickairbasebomber_popup", 0, 270, 200, 50),
    OBJECT_POPUP("nukeradar", "NukeEnemyBuildingPopup", "tutorial_nukebuilding_popup", 1, 140, 110, 50),
    OBJECT_POPUP("nukeradar2", "NukeEnemyBuildingPopup", "tutorial_nukebuilding_popup", 2, 60, 150, 50),
    OBJECT_POPUP("nukeradar3", "NukeEnemyBuildingPopup", "tutorial_nukebuilding_popup", 3, 90, 150, 50),
};

// Mission 5: two enemy fleets in the Atlantic.
const TutorialUnitCount kCounts5[] = { { 1, TypeBattleShip, 6 }, { 1, TypeCarrier, 6 } };
const TutorialPlacement kPlacements5[] = {
    { 0, TypeBattleShip, -28, 5, 0, 0 },
    { 0, TypeBattleShip, -32, 9, 0, 0 },
    { 0, TypeCarrier, -26, 6, 0, 0 },
    { 0, TypeCarrier, -61, 32, 1, 0 },
    { 0, TypeBattleShip, -66, 33, 1, 0 },
    { 0, TypeCarrier, -64, 36, 1, 0 },
};
const TutorialPopupRow kPopups5[] = {
    BUTTON_POPUP("unit", "UnitPanelPopup", "tutorial_unitpanel_popup", "Toolbar", "Placement", 340, 70, 0, -1),
    BUTTON_POPUP("selectfleet", "SelectFleetPopup", "tutorial_selectfleet_popup", TUTORIAL_SIDE_PANEL, "FleetMode", 90, 160, 0, -1),
    BUTTON_POPUP("addbattleship", "AddShipToFleetPopup", "tutorial_addbattleship_popup", TUTORIAL_SIDE_PANEL, "BattleShip", 45, 150, 0, TypeBattleShip),
    BUTTON_POPUP("addcarrier", "AddShipToFleetPopup", "tutorial_addcarrier_popup", TUTORIAL_SIDE_PANEL, "Carrier", 130, 150, 0, TypeCarrier),
    POSITION_POPUP("deployfleet", "DeployFleetPopup", "tutorial_deployfleet_popup", -18, 51, 70, 150, 70, -1),
    POSITION_POPUP("selectdeployedfleed", "SelectDeployedFleetPopup", "tutorial_selectdeployedfleet_popup", 0, 0, 70, 150, 30, -1),
    POSITION_POPUP("movefleetsouth", "MoveFleetSouthPopup", "tutorial_movefleet_popup", -29.5f, 17, 100, 150, 40, -1),
    POSITION_POPUP("destroyfleet1", "DestroyEnemyFleetPopup", "tutorial_destroyfleet_popup", -28, 5, 130, 150, 50, 0),
    POSITION_POPUP("destroyfleet2", "DestroyEnemyFleetPopup", "tutorial_destroyfleet_popup", -63, 34, 350, 150, 50, 1),
    BUTTON_POPUP("toggleradar", "ToggleOrdersPopup", "tutorial_orderstoolbar_popup", "Toolbar", "Orders", 0, 70, 0, -1),
};

// Mission 6: submarines in the Pacific, silos in South Asia.
const TutorialUnitCount kCounts6[] = { { 1, TypeCarrier, 6 }, { 1, TypeSub, 6 } };
const TutorialPlacement kPlacements6[] = {
    { 0, TypeSilo, 123, 46, TUTORIAL_NO_FLEET, 1 },
    { 0, TypeSilo, 104, 29, TUTORIAL_NO_FLEET, 2 },
    { 0, TypeSub, -147, 41, 0, 0 },
    { 0, TypeSub, -152, 42, 0, 0 },
    { 0, TypeSub, -150, 45, 0, 0 },
    { 0, TypeSub, -127, 14, 1, 0 },
    { 0, TypeSub, -133, 15, 1, 0 },
    { 0, TypeSub, -130, 19, 1, 0 },
};
const TutorialPopupRow kPopups6[] = {
    BUTTON_POPUP("showterritories", "ShowTerritoryPopup", "tutorial_territorytoolbar_popup", "Toolbar", "Territory", 0, 70, 0, -1),
    BUTTON_POPUP("unit", "Mission6UnitPanelPopup", "tutorial_unitpanel_popup", "Toolbar", "Placement", 340, 70, 0, -1),
    BUTTON_POPUP("selectfleet", "SelectFleetPopup", "tutorial_selectfleet_popup", TUTORIAL_SIDE_PANEL, "FleetMode", 90, 160, 0, -1),
    BUTTON_POPUP("addcarrier", "AddShipToFleetPopup", "tutorial_addcarrier_popup", TUTORIAL_SIDE_PANEL, "Carrier", 130, 150, 0, TypeCarrier),
    POSITION_POPUP("deployfleet", "DeployCarriersPopup", "tutorial_deployfleet_popup", -150, 50, 70, 150, 70, -1),
    BUTTON_POPUP("addsub", "AddSubToFleetPopup", "tutorial_addsub_popup", TUTORIAL_SIDE_PANEL, "Sub", 50, 150, 0, 0),
    POSITION_POPUP("deploysubs", "DeploySubsPopup", "tutorial_deployfleet_popup", -160, 50, 70, 150, 70, -1),
    POSITION_POPUP("selectsubs", "SelectSubsPopup", "tutorial_selectdeployedfleet_popup", 0, 0, 70, 150, 30, -1),
    POSITION_POPUP("movesubs", "MoveSubsToChinaPopup", "tutorial_movesubs_popup", 137, 23, 180, 150, 50, -1),
    OBJECT_POPUP("switchtodepth", "SwitchToDepthChargeModePopup", "tutorial_switchtodepth_popup", 0, 0, 150, 60),
    POSITION_POPUP("destroysubs1", "DestroyEnemySubsPopup", "tutorial_destroysubs_popup", -150, 43, 300, 150, 40, 0),
    POSITION_POPUP("destroysubs2", "DestroyEnemySubsPopup", "tutorial_destroysubs_popup", -130, 16, 70, 150, 40, 1),
    OBJECT_POPUP("substonuke", "SwitchSubsToNukeModePopup", "tutorial_substonuke_popup", 0, 0, 150, 60),
    OBJECT_POPUP("nukesilo1", "SubNukeEnemySiloPopup", "tutorial_nukesilo_popup", 1, 300, 150, 50),
    OBJECT_POPUP("nukesilo2", "SubNukeEnemySiloPopup", "tutorial_nukesilo_popup", 2, 230, 150, 50),
};

// Mission 7: a whole game against the computer player.
const TutorialUnitCount kCounts7[] = {
    { 1, TypeBattleShip, 6 }, { 1, TypeCarrier, 6 }, { 1, TypeSub, 6 },
    { 1, TypeSilo, 6 }, { 1, TypeRadarStation, 6 }, { 1, TypeAirBase, 4 },
    { 0, TypeBattleShip, 0 }, { 0, TypeCarrier, 0 }, { 0, TypeSub, 0 },
    { 0, TypeSilo, 3 }, { 0, TypeRadarStation, 4 }, { 0, TypeAirBase, 2 },
};
const TutorialPlacement kPlacements7[] = {
    { 0, TypeBattleShip, 166, 13, 0, 0 },
    { 0, TypeBattleShip, 168, 15, 0, 0 },
    { 0, TypeCarrier, 164, 15, 0, 0 },
    { 0, TypeCarrier, 166, 17, 0, 0 },
    { 0, TypeBattleShip, 158, 29, 1, 0 },
    { 0, TypeBattleShip, 160, 31, 1, 0 },
    { 0, TypeCarrier, 156, 31, 1, 0 },
    { 0, TypeCarrier, 158, 33, 1, 0 },
    { 0, TypeSub, 170, 6, 2, 0 },
    { 0, TypeSub, 172, 8, 2, 0 },
    { 0, TypeSub, 168, 8, 2, 0 },
    { 0, TypeSub, 172, 10, 2, 0 },
};
const TutorialPopupRow kPopups7[] = {
    BUTTON_POPUP("showterritory", "ShowTerritoryPopup", "tutorial_showterritory_popup", "Toolbar", "Territory", 340, 70, 0, -1),
    BUTTON_POPUP("unit", "UnitPanelPopup", "tutorial_unitpanel_popup", "Toolbar", "Placement", 340, 70, 0, -1),
    POSITION_POPUP("placeradar", "Mission7PlacementPopup", "tutorial_m7placeradar_popup", -122, 47, 220, 200, 90, TypeRadarStation),
    POSITION_POPUP("placesilos", "Mission7PlacementPopup", "tutorial_m7placesilos_popup", -92, 39, 140, 200, 70, TypeSilo),
    POSITION_POPUP("placeairbases", "Mission7PlacementPopup", "tutorial_m7placeairbases_popup", -122, 47, 140, 200, 90, TypeAirBase),
    POSITION_POPUP("placefleets", "PlaceFleetsInPacificPopup", "tutorial_placefleetspacific_popup", -130, 35, 130, 200, 70, -1),
    POSITION_POPUP("movefleets", "Misssion7FleetsToChinaPopup", "tutorial_m7fleettarget_popup", 135, 21, 180, 150, 70, -1),
    POSITION_POPUP("scoutchina", "Mission7ScoutChinaPopup", "tutorial_m7scoutchina_popuup", 109, 34, 180, 150, 80, -1),
    POSITION_POPUP("enemysubs", "Mission7EnemySubsPopup", "tutorial_m7enemysubs_popup", 0, 0, 180, 150, 40, -1),
};

// The places a popup asks the player to build on lie inside the player's
// territory (or its sea) of this game's map; tests hold them to it.

#define SCENE_LIST(array) array, COUNT_OF(array)

// One row per mission, in mission order: GetTutorialScene reads row mission-1, so reordering or
// dropping a row hands a mission another mission's scene. Each row names the start chapter that
// triggers it, its level-name phrase and the set-up values BuildTutorialScene applies.
const TutorialScene kScenes[] = {
    { "Start", 1, "tutorial_levelname_1", true, true, true, 15, 3, 2, nullptr, 0, SCENE_LIST(kPlacements1),
      TutorialCameraNone, 0, 0, 0, 20, 20, false, 1800, SCENE_LIST(kPopups1) },
    { "Mission2Start", 2, "tutorial_levelname_2", true, false, true, 15, 3, 2, SCENE_LIST(kCounts2),
      SCENE_LIST(kPlacements2), TutorialCameraNone, 0, 0, 0, 20, 5, false, 0, SCENE_LIST(kPopups2) },
    { "Mission3Start", 3, "tutorial_levelname_3", true, false, false, 15, 3, 2, SCENE_LIST(kCounts3),
      SCENE_LIST(kPlacements3), TutorialCameraObject, 3, 0, 0, 20, 1, false, 360, SCENE_LIST(kPopups3) },
    { "Mission4Start", 4, "tutorial_levelname_4", true, false, false, 15, 3, 2, SCENE_LIST(kCounts4),
      SCENE_LIST(kPlacements4), TutorialCameraObject, 3, 0, 0, 20, 5, false, 0, SCENE_LIST(kPopups4) },
    { "Mission5Start", 5, "tutorial_levelname_5", true, true, false, 15, 3, 2, SCENE_LIST(kCounts5),
      SCENE_LIST(kPlacements5), TutorialCameraPosition, 0, -20, 40, 20, 5, false, 0, SCENE_LIST(kPopups5) },
    { "Mission6Start", 6, "tutorial_levelname_6", true, true, false, 15, 4, 0, SCENE_LIST(kCounts6),
      SCENE_LIST(kPlacements6), TutorialCameraPosition, 0, -150, 45, 20, 5, false, 0, SCENE_LIST(kPopups6) },
    { "Mission7Start", 7, "tutorial_levelname_7", false, true, false, 25, 4, 0, SCENE_LIST(kCounts7),
      SCENE_LIST(kPlacements7), TutorialCameraNone, 0, 0, 0, 20, 5, true, 0, SCENE_LIST(kPopups7) },
};

} // namespace

// The first scene whose start chapter matches the name, ignoring case; null for a null name or a
// chapter that starts no scene.
const TutorialScene *FindTutorialScene(const char *chapter)
{
    for (const TutorialScene &scene : kScenes) {
        if (SameName(scene.m_chapter, chapter)) return &scene;
    }
    return nullptr;
}

// Accepts 1 to the number of scene rows (7); anything else gives null.
const TutorialScene *GetTutorialScene(int mission)
{
    if (mission < 1 || mission > COUNT_OF(kScenes)) return nullptr;
    return &kScenes[mission - 1];
}

// --- placing ----------------------------------------------------------------------------

int TutorialPlaceUnit(World *world, int teamId, int type, int fleet, float longitude, float latitude)
{
    // Returns -1 without a world or team, when a fleet is missing, or when the object type cannot
    // be created; callers store that -1 as the remembered id.
    if (!world) return -1;
    Team *team = world->GetTeam(teamId);
    if (!team) return -1;
    Fleet *target = nullptr;
    // For fleet 0 on a team with no fleets, Size() is 0, so fleet 0 is created; asking for fleet 2
    // while only fleet 0 exists creates nothing, and the lookup below decides. Rows must therefore
    // bring fleet indices in ascending first appearance.
    if (fleet != TUTORIAL_NO_FLEET) {
        // Fleets are made in order, so only the next index may be new.
        if (fleet == team->m_fleets.Size()) team->CreateFleet();
        target = team->GetFleet(fleet);
        if (!target) {
            LogWrite("Tutorial: team %d has no fleet %d, unit not placed\n", teamId, fleet);
            return -1;
        }
    }
    // The fleet is settled before the object is made, so a missing fleet leaves no stray object in
    // the world.
    WorldObject *object = WorldObject::CreateObject(type);
    if (!object) return -1;
    object->SetTeamId(teamId);
    // The id comes from adding the object to the world; it is what fleets, popups and checks refer
    // to.
    const int id = world->AddWorldObject(object);
    object->SetPosition(Fixed(longitude), Fixed(latitude));
    // The unit joins the fleet's parallel lists of ids and types, and the fleet is marked active;
    // both lists grow together so their indices stay paired.
    if (target) {
        target->m_fleetMembers.PutDataAtEnd(id);
        target->m_memberType.PutDataAtEnd(type);
        target->m_active = true;
        object->m_fleetId = fleet;
    }
    return id;
}

// --- chapter actions ------------------------------------------------------------------

namespace {

void RequestSpeed(int teamId, int speed)
{
    // Speed requests go through the client like any player's; without a client the request is
    // dropped.
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    if (client) client->RequestGameSpeed(teamId, speed);
}

void SetOption(Game *game, const char *name, int value)
{
    // An option the game does not have is skipped silently.
    GameOption *option = game ? game->GetOption(name) : nullptr;
    if (option) option->m_currentValue = value;
}

void OpenPopup(Tutorial &tutorial, const TutorialPopupRow &row)
{
    TutorialPopupRequest request;
    request.m_windowName = row.m_window;
    request.m_className = row.m_className;
    request.m_textId = row.m_textId;
    request.m_targetKind = row.m_kind;
    // Only slots 1 to 3 are resolved; button and position popups carry 0 and get -1. The id is
    // read now, so the popup must open after the placements that fill the slot.
    request.m_objectId = row.m_object >= 1 && row.m_object <= 3 ? tutorial.m_objectIds[row.m_object - 1] : -1;
    request.m_longitude = row.m_longitude;
    request.m_latitude = row.m_latitude;
    request.m_targetWindow = row.m_targetWindow;
    request.m_targetButton = row.m_targetButton;
    request.m_bearing = row.m_bearing;
    request.m_distance = row.m_distance;
    request.m_radius = row.m_radius;
    request.m_extra = row.m_extra;
    // A failed open is logged with the class name and the chapter carries on without that popup.
    if (!OpenTutorialPopup(request)) LogWrite("Tutorial: no popup of kind %s\n", row.m_className);
}

void RemoveWindow(const char *name)
{
    if (HaveInterface() && WyvGetWindow(name)) WyvRemoveWindow(name);
}

// The unit panel never closes itself in the tutorial, so a chapter that
// begins once the player has placed everything closes it: left open it
// would stand greyed out for the rest of the mission.
void CloseSpentUnitPanel()
{
    // Without an interface there are no windows, so nothing is closed.
    if (!HaveInterface()) return;
    SidePanel *panel = dynamic_cast<SidePanel *>(WyvGetWindow(TUTORIAL_SIDE_PANEL));
    World *world = g_app->m_world;
    Team *player = world ? world->GetTeam(world->m_myTeamId) : nullptr;
    // A fleet index other than -1 leaves the panel open, and it also stays while any unit type
    // still has a count above 0.
    if (!panel || !player || panel->m_fleetIndex != -1) return;
    for (unsigned int type = 0; type < player->m_unitsAvailable.Size(); ++type) {
        if (player->m_unitsAvailable[type] > 0) return;
    }
    RemoveWindow(TUTORIAL_PLACEMENT);
    RemoveWindow(TUTORIAL_SIDE_PANEL);
}

// What the player had selected or looked at belonged to the world just
// cleared. The unit panel keeps describing a unit whose object is gone, so
// without this a mission would open on the previous mission's unit.
void ForgetTheClearedWorldsUnit()
{
    // The map seam is cleared even without an interface, so the headless runs start with nothing
    // selected too.
    GetMapSeam().SetSelectedObjectId(-1);
    if (!HaveInterface()) return;
    if (InfoWindow *info = dynamic_cast<InfoWindow *>(WyvGetWindow(INFO_WINDOW_NAME))) info->SetInfo(-1, -1);
}

} // namespace

// Resets the world for a mission and builds its opening. Order matters: options come before
// ClearWorld and AssignCities; territories are replaced before cities are assigned; unit counts
// are set after the clear; placements fill the remembered slots that the camera and the popups
// then read. Without a world or game nothing happens; without team 0 or 1 it stops right after
// clearing the world.
void BuildTutorialScene(Tutorial &tutorial, const TutorialScene &scene)
{
    World *world = g_app ? g_app->m_world : nullptr;
    Game *game = g_app ? g_app->m_game : nullptr;
    // Level name, victory lock, side panel and radar flag are applied before the reset, so they
    // hold even if the teams turn out to be missing.
    if (!world || !game) return;

    tutorial.SetLevelName(scene.m_levelName);
    game->m_victoryTimerLocked = scene.m_lock;
    if (scene.m_removeSidePanel) RemoveWindow(TUTORIAL_SIDE_PANEL);
    if (MapRenderer *map = TheMap()) {
        if (scene.m_radarLayerOff) map->SetTutorialFlag();
    }

    // The mission reset. The options are set every time, so that a mission
    // chosen after mission 7 does not keep its larger cities.
    SetOption(game, "CitiesPerTerritory", scene.m_citiesPerTerritory);
    SetOption(game, "PopulationPerTerritory", 100);
    // Everything placed by the previous mission goes here, which is why the remembered ids are
    // reset below.
    world->ClearWorld();
    ForgetTheClearedWorldsUnit();
    Team *cpu = world->GetTeam(0);
    Team *player = world->GetTeam(1);
    // Stops with the world already cleared but nothing rebuilt.
    if (!cpu || !player) return;
    // Straight into the lists: the game start has already counted a
    // territory against the one each team may hold.
    Team *teams[2] = { cpu, player };
    const int territories[2] = { scene.m_cpuTerritory, scene.m_playerTerritory };
    for (int i = 0; i < 2; ++i) {
        teams[i]->m_territories.Empty();
        teams[i]->m_territories.PutDataAtEnd(territories[i]);
        teams[i]->m_numTerritories = 1;
    }
    // Runs after both teams hold their single new territory, so cities go to those territories.
    world->AssignCities();
    // Only the player's counts are zeroed first; team 0 keeps its previous counts unless a count
    // row of this scene names it, as mission 7's rows do.
    for (int type = 0; type < NumObjectTypes; ++type) player->m_unitsAvailable[type] = 0;
    for (int i = 0; i < scene.m_numCounts; ++i) {
        Team *team = world->GetTeam(scene.m_counts[i].m_team);
        // Each row sets one team's available count for one type, overwriting rather than adding.
        if (team) team->m_unitsAvailable[scene.m_counts[i].m_type] = scene.m_counts[i].m_count;
    }

    // Cleared so a slot this mission does not fill reads -1, not an object id from the previous
    // world.
    for (int i = 0; i < 3; ++i) tutorial.m_objectIds[i] = -1;
    for (int i = 0; i < scene.m_numPlacements; ++i) {
        const TutorialPlacement &p = scene.m_placements[i];
        const int id = TutorialPlaceUnit(world, p.m_team, p.m_type, p.m_fleet, p.m_longitude, p.m_latitude);
        // A failed placement stores -1 in its slot, so later lookups of that slot find nothing.
        if (p.m_remember >= 1 && p.m_remember <= 3) tutorial.m_objectIds[p.m_remember - 1] = id;
        // Mission 2's radar station sees the nukes from far away.
        if (scene.m_mission == 2 && p.m_type == TypeRadarStation) {
            WorldObject *radar = world->GetWorldObject(id);
            // Only the first state's range is raised, to 180; a radar station without states is
            // left as made.
            if (radar && radar->m_states.Size() > 0) radar->m_states.GetData(0)->m_radarRange = Fixed(180);
        }
    }

    // The camera moves after the placements because an object camera follows a remembered id;
    // slots outside 1 to 3 leave the camera where it is.
    if (MapRenderer *map = TheMap()) {
        if (scene.m_cameraKind == TutorialCameraObject && scene.m_cameraObject >= 1 && scene.m_cameraObject <= 3) {
            map->CameraMoveToObject(tutorial.m_objectIds[scene.m_cameraObject - 1], TUTORIAL_CAMERA_ZOOM,
                                    TUTORIAL_CAMERA_SPEED);
        } else if (scene.m_cameraKind == TutorialCameraPosition) {
            map->CameraMoveTo(TUTORIAL_CAMERA_ZOOM, TUTORIAL_CAMERA_SPEED, scene.m_cameraLongitude,
                              scene.m_cameraLatitude);
        }
    }

    // Speeds are asked for per team, team 0 first, through the same client request the player
    // uses.
    RequestSpeed(0, scene.m_cpuSpeed);
    RequestSpeed(1, scene.m_playerSpeed);
    // An AI team 0 gets its action timer drawn from the synced random stream, up to its action
    // speed, so every peer draws the same value; the assault timer starts at 4000.
    if (scene.m_cpuComputer) {
        cpu->SetTeamType(TypeAI);
        cpu->m_aiActionTimer = SyncRandomFloat(cpu->m_aiActionSpeed);
        cpu->m_aiAssaultTimer = Fixed(4000);
    } else {
        cpu->SetTeamType(TypeLocalPlayer);
    }
    // The player stays the local team whatever team 0 became.
    world->m_myTeamId = 1;
    // A positive advance moves the game clock forward at once; 0 leaves it alone.
    if (scene.m_clockAdvance > 0) world->m_theDate.AdvanceTime(Fixed(scene.m_clockAdvance));

    // Popups open last, after the slots they point at are filled, and only where windows exist.
    if (HaveInterface()) {
        for (int i = 0; i < scene.m_numPopups; ++i) OpenPopup(tutorial, scene.m_popups[i]);
    }
}

// Moves the game clock forward to the given number of seconds and never back: at 500 s a target of
// 800 advances 300; at 900 it advances 0.
void AdvanceClockToMinute(World *world, int seconds)
{
    if (!world) return;
    int advance = seconds - world->m_theDate.GetSeconds();
    if (advance < 0) advance = 0;
    world->m_theDate.AdvanceTime(Fixed(advance));
}

// Has every team-0 silo fire ten nukes at once: each is put into state 0 and given ten action
// orders, each aimed at a point Nuke::FindTarget picks for it.
void QueueEnemySiloLaunches(World *world)
{
    if (!world) return;
    // Slot order keeps the order of the queued launches the same on every run.
    for (WorldObject *silo : world->ObjectsInSlotOrder()) {
        if (silo->m_type != TypeSilo || silo->m_teamId != 0) continue;
        // Straight into the launch state: no order could do it before the
        // Korvex level allows launches.
        if (silo->m_currentState != 0) {
            // The state timer is reset with the state, so the silo starts the state fresh instead
            // of carrying time from its old one.
            silo->m_currentState = 0;
            silo->m_stateTimer = Fixed(0);
        }
        for (int i = 0; i < 10; ++i) {
            Fixed longitude = Fixed(0), latitude = Fixed(0);
            // If FindTarget sets nothing, the order aims at longitude 0, latitude 0.
            Nuke::FindTarget(0, 1, silo->m_objectId, Fixed(360), longitude, latitude);
            ActionOrder *order = new ActionOrder();
            // Orders aim at a position and do not follow a target, so the nuke flies to the point
            // even if the object there moves.
            order->m_targetObjectId = -1;
            order->m_longitude = longitude;
            order->m_latitude = latitude;
            order->m_pursueTarget = false;
            silo->RequestAction(order);
        }
    }
}

// One-off actions for chapters that start no scene, keyed by chapter name ignoring case; any other
// name does nothing. Game-clock jumps move the war on to the stage the chapter talks about.
void RunTutorialChapterAction(Tutorial &tutorial, const char *chapter)
{
    (void)tutorial;
    World *world = g_app ? g_app->m_world : nullptr;
    Game *game = g_app ? g_app->m_game : nullptr;
    if (!world) return;

    // Advances the clock 2500 s, sets the player's speed to 20, then places a lone team-0
    // submarine and launches one nuke from it at each named city.
    if (SameName(chapter, "M2DestroyNukes")) {
        world->m_theDate.AdvanceTime(Fixed(2500));
        RequestSpeed(1, 20);
        const int sub = TutorialPlaceUnit(world, 0, TypeSub, TUTORIAL_NO_FLEET, -37.0f, 44.5f);
        const char *targets[2] = { "LONDON", "BERLIN" };
        for (const char *name : targets) {
            Fixed longitude = Fixed(0), latitude = Fixed(0);
            // Cities are matched by name ignoring case; a name not found leaves the target at 0, 0
            // and the nuke is still launched.
            for (int i = 0; i < world->m_cities.Size(); ++i) {
                City *city = world->m_cities.GetData(i);
                if (city && SameName(city->m_name, name)) {
                    longitude = city->m_longitude;
                    latitude = city->m_latitude;
                    break;
                }
            }
            world->LaunchNuke(0, sub, longitude, latitude);
        }
    } else if (SameName(chapter, "M3SiloPlacement")) {
        // At alert level 1 or 2 the clock is reset and set to 360 s; at any other level it is left
        // alone.
        const int level = world->GetAlertLevel();
        if (level == 1 || level == 2) {
            world->m_theDate.ResetTime();
            world->m_theDate.AdvanceTime(Fixed(360));
        }
    } else if (SameName(chapter, "M3GameSpeed")) {
        RequestSpeed(0, 20);
    } else if (SameName(chapter, "M3Korvex1")) {
        // Only from alert level 3 on; the clock goes to 800 s unless it is already later.
        if (world->GetAlertLevel() >= 3) AdvanceClockToMinute(world, 800);
    } else if (SameName(chapter, "M4LaunchFighters")) {
        world->m_theDate.AdvanceTime(Fixed(600));
    } else if (SameName(chapter, "M4LaunchBombers")) {
        if (MapRenderer *map = TheMap()) map->m_showRadar = false;
    } else if (SameName(chapter, "M5BattleShipInfo")) {
        world->m_theDate.AdvanceTime(Fixed(720));
    } else if (SameName(chapter, "M6DestroySubs")) {
        world->m_theDate.AdvanceTime(Fixed(360));
    } else if (SameName(chapter, "M6EnemyLaunch")) {
        // Mission 6's end unlocks the victory timer that the game set-up locked, slows the player
        // to speed 5 and makes the enemy silos fire before the clock moves 120 s.
        if (game) game->m_victoryTimerLocked = false;
        RequestSpeed(1, 5);
        QueueEnemySiloLaunches(world);
        world->m_theDate.AdvanceTime(Fixed(120));
    }
}

// --- the checks -----------------------------------------------------------------------

namespace {

Team *TeamOf(TutorialCheckContext &c, int teamId)
{
    return c.m_world ? c.m_world->GetTeam(teamId) : nullptr;
}

// Units of that type the team has in play; 0 when the world or team is missing, so a check reads
// "none left" without a world.
int Live(TutorialCheckContext &c, int teamId, int type)
{
    Team *team = TeamOf(c, teamId);
    return team ? team->m_unitsInPlay[type] : 0;
}

int Seen(TutorialCheckContext &c, int teamId)
{
    Team *team = TeamOf(c, teamId);
    return team ? team->CountEnemyStructuresSeen() : 0;
}

// which is a slot from 1 to 3; a slot still at -1 finds no object.
WorldObject *Remembered(TutorialCheckContext &c, int which)
{
    return c.m_world ? c.m_world->GetWorldObject(c.m_tutorial->m_objectIds[which - 1]) : nullptr;
}

// Launches left in one state of an object; a missing state or a negative count both give 0.
int Stock(WorldObject *object, int state)
{
    if (!object || state >= object->m_states.Size()) return 0;
    const int stock = object->m_states.GetData(state)->m_numTimesPermitted;
    return stock > 0 ? stock : 0;
}

bool FleetInMotion(TutorialCheckContext &c, int teamId, int index)
{
    Team *team = TeamOf(c, teamId);
    Fleet *fleet = team ? team->GetFleet(index) : nullptr;
    return fleet && fleet->IsInMotion();
}

// -1 without a game, which neither PlayerWon nor ComputerWon accepts.
int Winner(TutorialCheckContext &c)
{
    return c.m_game ? c.m_game->m_winner : -1;
}

// Mission 1
bool SiloReady(TutorialCheckContext &c)
{
    // The silo remembered in slot 1 has reached state 0.
    WorldObject *silo = Remembered(c, 1);
    return silo && silo->m_currentState == 0;
}
bool NoEnemyRadar(TutorialCheckContext &c) { return Live(c, 0, TypeRadarStation) == 0; }
bool NoStrikesLeft1(TutorialCheckContext &c) { return CountRemainingStrikes(c.m_world, 1) == 0; }

// Mission 2
bool SidePanelOpen(TutorialCheckContext &c) { return c.m_view.m_sidePanelOpen; }
bool PlacementOpen(TutorialCheckContext &c) { return c.m_view.m_placementOpen; }
bool FourSilos(TutorialCheckContext &c) { return Live(c, 1, TypeSilo) == 4; }
// Success needs both: no team-0 nuke still flying and no player deaths at all.
bool NukesStopped(TutorialCheckContext &c)
{
    Team *player = TeamOf(c, 1);
    return Live(c, 0, TypeNuke) == 0 && player && player->m_friendlyDeaths == 0;
}
bool PlayerLostPeople(TutorialCheckContext &c)
{
    Team *player = TeamOf(c, 1);
    return player && player->m_friendlyDeaths > 0;
}

// Mission 3
bool RadarSeesAll(TutorialCheckContext &c) { return Live(c, 1, TypeRadarStation) == 3 && Seen(c, 1) == 3; }
// Both checks need exactly three player radars; with all three enemy structures seen the chapter
// moves on, with two or fewer it goes to the failure chapter. Three radars seeing more than three
// fire neither.
bool RadarSeesTooLittle(TutorialCheckContext &c)
{
    return Live(c, 1, TypeRadarStation) == 3 && Seen(c, 1) <= 2;
}
bool GameSpedUp(TutorialCheckContext &c)
{
    return c.m_world && c.m_world->GetTimeScaleFactor() > Fixed(1);
}
bool KorvexOne(TutorialCheckContext &c) { return c.m_world && c.m_world->GetAlertLevel() == 1; }
// True only while nothing is selected and at least one player silo is in state 0.
bool SiloInLaunchMode(TutorialCheckContext &c)
{
    if (c.m_view.m_selectedId != -1 || !c.m_world) return false;
    for (WorldObject *object : c.m_world->ObjectsInSlotOrder()) {
        if (object->m_type == TypeSilo && object->m_teamId == 1 && object->m_currentState == 0) return true;
    }
    return false;
}
bool EnemyBasesGone(TutorialCheckContext &c)
{
    return Live(c, 0, TypeAirBase) == 0 && Live(c, 0, TypeSilo) == 0;
}
// The grace before mission 3 fails: once nothing is in the air and nothing
// is left to launch, the player has one second of game-free time for the
// last explosions to count. failTimer holds the chapter time at which it
// runs out, -1 while idle.
bool GraceRunOut(TutorialCheckContext &c)
{
    // Nukes of either team count as left, and so does each player silo's remaining state-0 stock.
    // Example: at chapter time 12.3 s with nothing left, the timer is set to 13.3 and the check
    // fails; a frame at 13.3 s or later clears the timer and succeeds. Any nuke or stock seen in
    // between sets the timer back to -1.
    if (!c.m_world) return false;
    Tutorial &t = *c.m_tutorial;
    int left = 0;
    for (WorldObject *object : c.m_world->ObjectsInSlotOrder()) {
        if (object->m_type == TypeNuke) ++left;
        else if (object->m_type == TypeSilo && object->m_teamId == 1) left += Stock(object, 0);
    }
    const float now = (float)t.GetChapterTime();
    if (left > 0) {
        t.m_failTimer = -1.0f;
        return false;
    }
    if (t.m_failTimer < 0.0f) {
        t.m_failTimer = now + 1.0f;
        return false;
    }
    if (now < t.m_failTimer) return false;
    t.m_failTimer = -1.0f;
    return true;
}

// Mission 4
bool ThreeAirBases(TutorialCheckContext &c) { return Live(c, 1, TypeAirBase) == 3; }
bool FiveFighters(TutorialCheckContext &c) { return Live(c, 1, TypeFighter) >= 5; }
bool FoundAll(TutorialCheckContext &c)
{
    // Seen returns 0 without a world, so the world is present whenever the clock line runs. The
    // check keeps running every frame until the chapter switches; the clock never moves back, so
    // only the first run advances it.
    if (Seen(c, 1) != 3) return false;
    // The fighters have found everything: the war moves on to the bombers.
    if (c.m_world->GetAlertLevel() >= 2) AdvanceClockToMinute(c.m_world, 1200);
    return true;
}
bool ThreeBombers(TutorialCheckContext &c) { return Live(c, 1, TypeBomber) >= 3; }
bool PlayerNukeFlying(TutorialCheckContext &c) { return Live(c, 1, TypeNuke) >= 1; }
bool NoStrikesLeft4(TutorialCheckContext &c) { return CountRemainingStrikes(c.m_world, 4) == 0; }
bool NothingSeen(TutorialCheckContext &c) { return Seen(c, 1) == 0; }

// Mission 5
bool FleetModeShown(TutorialCheckContext &c) { return c.m_view.m_sidePanelOpen && c.m_view.m_sidePanelMode == 1; }
// A fleet is on the map once it has ships: the placements a player sends
// add them, and leave the fleet's own flag as it was.
bool FleetPlaced(Fleet *fleet) { return fleet && fleet->m_fleetMembers.Size() > 0; }
// Both of the player's first two fleets must hold ships; a missing fleet counts as not placed.
bool TwoFleetsPlaced(TutorialCheckContext &c)
{
    Team *player = TeamOf(c, 1);
    return player && FleetPlaced(player->GetFleet(0)) && FleetPlaced(player->GetFleet(1));
}
// Row with an empty chapter: runs in every mission-5 chapter after M5CreateFleet, but not inside
// Mission5Failed itself and never if M5CreateFleet is absent. Example: M5CreateFleet at index 40,
// Mission5Failed at 50, current 42: it checks whether the player has any battleship or carrier
// left.
bool ShipsLost(TutorialCheckContext &c)
{
    const int failed = c.m_tutorial->GetChapterIndex("Mission5Failed");
    const int created = c.m_tutorial->GetChapterIndex("M5CreateFleet");
    const int current = c.m_tutorial->GetCurrentChapter();
    if (current == failed || created < 0 || current <= created) return false;
    return Live(c, 1, TypeBattleShip) == 0 && Live(c, 1, TypeCarrier) == 0;
}
bool FleetMoving(TutorialCheckContext &c) { return FleetInMotion(c, 1, 0) || FleetInMotion(c, 1, 1); }
// Four or more gunfire entries in the world.
bool ShotsFired(TutorialCheckContext &c) { return c.m_world && c.m_world->m_gunfire.NumUsed() >= 4; }
bool EnemyShipsGone(TutorialCheckContext &c)
{
    return Live(c, 0, TypeBattleShip) == 0 && Live(c, 0, TypeCarrier) == 0;
}

// Mission 6
bool TerritoriesShown(TutorialCheckContext &c) { return c.m_view.m_territoryLayer; }
bool SixCarriers(TutorialCheckContext &c) { return Live(c, 1, TypeCarrier) == 6; }
bool SixSubs(TutorialCheckContext &c) { return Live(c, 1, TypeSub) == 6; }
// Any fleet of the local team that is moving and holds at least one submarine.
bool SubFleetMoving(TutorialCheckContext &c)
{
    Team *team = c.m_world ? c.m_world->GetMyTeam() : nullptr;
    if (!team) return false;
    for (int f = 0; f < team->m_fleets.Size(); ++f) {
        Fleet *fleet = team->m_fleets.GetData(f);
        if (!fleet || !fleet->IsInMotion()) continue;
        if (fleet->HasMemberOfType(TypeSub)) return true;
    }
    return false;
}
bool EnemySubsGone(TutorialCheckContext &c) { return Live(c, 0, TypeSub) == 0; }
bool SubsNearSilo(TutorialCheckContext &c)
{
    if (!c.m_world) return false;
    // The silo is the one GetNearestObject returns for these arguments; without one the check
    // fails.
    const int siloId = c.m_world->GetNearestObject(0, Fixed(0), Fixed(0), TypeSilo, false);
    WorldObject *silo = c.m_world->GetWorldObject(siloId);
    if (!silo) return false;
    int near = 0;
    for (WorldObject *object : c.m_world->ObjectsInSlotOrder()) {
        if (object->m_type != TypeSub) continue;
        // Submarines of any team within distance 45 of that silo count; three or more are needed.
        if (c.m_world->GetDistance(object->m_longitude, object->m_latitude, silo->m_longitude, silo->m_latitude) <=
            Fixed(45)) {
            ++near;
        }
    }
    return near >= 3;
}
bool EnemySilosGone(TutorialCheckContext &c) { return Live(c, 0, TypeSilo) == 0; }
// False while either mission-6 failure chapter is current.
bool NotFailed6(TutorialCheckContext &c)
{
    return !c.m_tutorial->IsCurrentChapter("Mission6Failed1") && !c.m_tutorial->IsCurrentChapter("Mission6Failed2");
}
bool PlayerNukeFlying6(TutorialCheckContext &c) { return Live(c, 1, TypeNuke) >= 1; }

// Mission 7
bool PlayerWon(TutorialCheckContext &c) { return Winner(c) == 1; }
bool ComputerWon(TutorialCheckContext &c) { return Winner(c) == 0; }
bool EnemyNukeFlying(TutorialCheckContext &c) { return Live(c, 0, TypeNuke) >= 1; }
// Team 0's nuke count must have dropped to 9 or fewer.
bool EnemyFiredOne(TutorialCheckContext &c)
{
    return c.m_game && c.m_game->m_nukeCount[0] <= 9;
}

// Each row holds mission, chapter (empty for any chapter of that mission), condition, result,
// target chapter, delay in seconds and the mission that follows. Per frame the first matching row
// in table order wins, so a chapter's success row placed before its failure row takes priority
// when both hold.
const TutorialCheck kChecks[] = {
    { 1, "SiloFocus", SiloReady, CheckNext, nullptr, 1.0f, 0 },
    { 1, "Mission1DestroyRadar", NoEnemyRadar, CheckComplete, nullptr, 1.0f, 2 },
    { 1, "Mission1DestroyRadar", NoStrikesLeft1, CheckFail, "Mission1Failed", 0.5f, 0 },

    { 2, "Mission2Start", SidePanelOpen, CheckNext, nullptr, 1.0f, 0 },
    { 2, "M2SelectSilo", PlacementOpen, CheckNext, nullptr, 1.0f, 0 },
    { 2, "M2PlaceSilos", FourSilos, CheckNext, nullptr, 1.0f, 0 },
    { 2, "M2DestroyNukes", NukesStopped, CheckComplete, nullptr, 1.0f, 3 },
    { 2, "M2DestroyNukes", PlayerLostPeople, CheckGoTo, "Mission2Failed", 0.5f, 0 },

    { 3, "Mission3Start", PlacementOpen, CheckNext, nullptr, 1.0f, 0 },
    { 3, "M3RadarPlacement", RadarSeesAll, CheckNext, nullptr, 1.0f, 0 },
    { 3, "M3RadarPlacement", RadarSeesTooLittle, CheckGoTo, "Mission3Failed1", 0.5f, 0 },
    { 3, "M3SiloPlacement", FourSilos, CheckNext, nullptr, 1.0f, 0 },
    { 3, "M3GameSpeed", GameSpedUp, CheckNext, nullptr, 1.0f, 0 },
    { 3, "M3Korvex1", KorvexOne, CheckNext, nullptr, 1.0f, 0 },
    { 3, "M3DestroyEnemy", SiloInLaunchMode, CheckNext, nullptr, 2.0f, 0 },
    { 3, "M3SilosTakeTime", EnemyBasesGone, CheckComplete, nullptr, 1.0f, 4 },
    { 3, "M3SilosTakeTime", GraceRunOut, CheckFail, "Mission3Failed2", 0.5f, 0 },

    { 4, "Mission4Start", ThreeAirBases, CheckNext, nullptr, 1.0f, 0 },
    { 4, "M4LaunchFighters", FiveFighters, CheckNext, nullptr, 1.0f, 0 },
    { 4, "M4Radar", FoundAll, CheckNext, nullptr, 5.0f, 0 },
    { 4, "M4LaunchBombers", ThreeBombers, CheckNext, nullptr, 1.0f, 0 },
    { 4, "M4BomberInfo", PlayerNukeFlying, CheckNext, nullptr, 10.0f, 0 },
    { 4, "M4BomberInfo", NoStrikesLeft4, CheckFail, "Mission4Failed", 0.5f, 0 },
    { 4, "M4NukesLaunched", NothingSeen, CheckComplete, nullptr, 1.0f, 5 },
    { 4, "M4NukesLaunched", NoStrikesLeft4, CheckFail, "Mission4Failed", 0.5f, 0 },

    { 5, "Mission5Start", FleetModeShown, CheckNext, nullptr, 1.0f, 0 },
    { 5, "M5CreateFleet", TwoFleetsPlaced, CheckNext, nullptr, 1.0f, 0 },
    { 5, "", ShipsLost, CheckFail, "Mission5Failed", 0.5f, 0 },
    { 5, "M5BattleShipInfo", FleetMoving, CheckNext, nullptr, 1.0f, 0 },
    { 5, "M5DestroyEnemy", ShotsFired, CheckNext, nullptr, 5.0f, 0 },
    { 5, "M5DestroyEnemy2", EnemyShipsGone, CheckComplete, nullptr, 1.0f, 6 },

    { 6, "Mission6Start", TerritoriesShown, CheckNext, nullptr, 5.0f, 0 },
    { 6, "Mission6SubIntro", SixCarriers, CheckNext, nullptr, 1.0f, 0 },
    { 6, "Mission6PlaceSubs", SixSubs, CheckNext, nullptr, 1.0f, 0 },
    { 6, "M6SubInfo", SubFleetMoving, CheckNext, nullptr, 1.0f, 0 },
    { 6, "M6DestroySubs", EnemySubsGone, CheckNext, nullptr, 1.0f, 0 },
    { 6, "M6MoveSubs", SubsNearSilo, CheckNext, nullptr, 2.0f, 0 },
    { 6, "M6EnemyLaunch", PlayerNukeFlying6, CheckNext, nullptr, 10.0f, 0 },
    { 6, "M6LaunchExplanation", EnemySilosGone, CheckComplete, nullptr, 1.0f, 7 },

    // However the player wins, the tutorial counts as finished.
    { 7, "Mission7Start", PlayerWon, CheckVictory, "M7Victory", 1.0f, 0 },
    { 7, "Mission7Start", ComputerWon, CheckGoTo, "Mission7Failed", 1.0f, 0 },
    { 7, "Mission7Start", EnemyNukeFlying, CheckNext, nullptr, 3.0f, 0 },
    { 7, "Mission7EnemyAttack", PlayerWon, CheckVictory, "M7Victory", 1.0f, 0 },
    { 7, "Mission7EnemyAttack", ComputerWon, CheckGoTo, "Mission7Failed", 1.0f, 0 },
    { 7, "Mission7EnemyAttack", EnemyFiredOne, CheckNext, nullptr, 10.0f, 0 },
    { 7, "Mission7Retaliate", PlayerWon, CheckVictory, "M7Victory", 1.0f, 0 },
    { 7, "Mission7Retaliate", ComputerWon, CheckGoTo, "Mission7Failed", 1.0f, 0 },
};

// Rows that no failure chapter may run.
bool RowBlocked(TutorialCheckContext &c, const TutorialCheck &row)
{
    // Only mission 6 is blocked, and only while one of its failure chapters is current.
    if (row.m_mission == 6) return !NotFailed6(c);
    return false;
}

// Shown with a zero position and -1 as its third value, with the phrase translated when a table is
// loaded.
void ShowLargeMessage(const char *phrase)
{
    GetInterfaceSeam().ShowMessage(0.0f, 0.0f, -1, TutorialPhrase(phrase), true);
}

} // namespace

// Hands out the table and its row count for callers outside this file.
const TutorialCheck *GetTutorialChecks(int &count)
{
    count = COUNT_OF(kChecks);
    return kChecks;
}

// Nukes in flight of any team always count. Mission 1 adds every silo's state-0 stock; mission 4
// adds each bomber's state-1 stock and the nuke supply of air bases whose state-1 stock is above
// 0. Example in mission 4: one bomber with stock 1 and an air base with stock 2 and supply 3 give
// 4. Other missions count nukes only.
int CountRemainingStrikes(World *world, int mission)
{
    if (!world) return 0;
    int strikes = 0;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (object->m_type == TypeNuke) {
            ++strikes;
        } else if (mission == 1 && object->m_type == TypeSilo) {
            strikes += Stock(object, 0);
        } else if (mission == 4 && object->m_type == TypeBomber) {
            strikes += Stock(object, 1);
        } else if (mission == 4 && object->m_type == TypeAirBase && Stock(object, 1) > 0) {
            strikes += object->m_nukeSupply > 0 ? object->m_nukeSupply : 0;
        }
    }
    return strikes;
}

void TutorialMissionComplete(int mission)
{
    ShowLargeMessage("tutorial_missioncomplete");
    if (!g_preferences) return;
    // The stored value only rises: with 3 stored, finishing mission 2 leaves it at 3; an unset key
    // reads -1, so any mission is stored.
    if (g_preferences->GetInt("TutorialCompleted", -1) < mission) {
        g_preferences->SetInt("TutorialCompleted", mission);
        g_preferences->Save();
    }
}

void TutorialMissionFailed()
{
    ShowLargeMessage("tutorial_missionfailed");
}

// Runs the first row of the current mission whose chapter and condition match, then stops. Nothing
// runs while no chapter is current.
void RunTutorialChecks(TutorialCheckContext &context)
{
    Tutorial &t = *context.m_tutorial;
    const int mission = t.GetCurrentMission();
    if (t.GetCurrentChapter() < 0) return;
    for (const TutorialCheck &row : kChecks) {
        if (row.m_mission != mission) continue;
        // An empty chapter name makes a row apply to every chapter of its mission.
        if (row.m_chapter[0] && !t.IsCurrentChapter(row.m_chapter)) continue;
        if (RowBlocked(context, row)) continue;
        // Conditions run only for rows that pass the filters, so GraceRunOut's timer and
        // FoundAll's clock jump happen only while their chapter is current and no earlier row
        // matched.
        if (!row.m_condition(context)) continue;

        // A target chapter missing from the script gives -1, which SetNextChapter takes as the
        // chapter after the current one.
        const int target = row.m_target ? t.GetChapterIndex(row.m_target) : -1;
        switch (row.m_result) {
        case CheckNext:
            t.SetNextChapter(-1, row.m_delay);
            break;
        case CheckGoTo:
            t.SetNextChapter(target, row.m_delay);
            break;
        case CheckFail:
            TutorialMissionFailed();
            t.SetNextChapter(target, row.m_delay);
            break;
        case CheckComplete:
            TutorialMissionComplete(mission);
            t.SetNextChapter(-1, row.m_delay);
            // The mission number changes now, before the chapter switch is due, so the finished
            // mission's rows stop matching from the next frame.
            t.SetCurrentMission(row.m_nextMission);
            break;
        case CheckVictory:
            TutorialMissionComplete(mission);
            t.SetNextChapter(target, row.m_delay);
            break;
        }
        return;
    }
}

TutorialView CurrentTutorialView()
{
    // Fields left unset without a map or interface keep the TutorialView defaults.
    TutorialView view;
    if (MapRenderer *map = TheMap()) {
        view.m_selectedId = map->GetSelectedObjectId();
        view.m_territoryLayer = map->m_showTerritories;
    }
    if (HaveInterface()) {
        WyvWindow *panel = WyvGetWindow(TUTORIAL_SIDE_PANEL);
        view.m_sidePanelOpen = panel != nullptr;
        // The mode is read only when the side panel window is a SidePanel.
        if (SidePanel *side = dynamic_cast<SidePanel *>(panel)) view.m_sidePanelMode = side->m_mode;
        view.m_placementOpen = WyvGetWindow(TUTORIAL_PLACEMENT) != nullptr;
    }
    return view;
}

// --- set-up and hooks -----------------------------------------------------------------

bool KorvexTutorialHooks::SetupGame(Tutorial &t)
{
    (void)t;
    // Returns false, and is called again next frame, until an application with a running server, a
    // connected client, a world and a game exists.
    if (!g_app) return false;
    Server *server = g_app->GetServer();
    ClientToServer *client = g_app->m_clientToServer;
    World *world = g_app->m_world;
    Game *game = g_app->m_game;
    if (!server || !server->IsRunning() || !client || !client->IsConnected() || !world || !game) return false;

    game->m_victoryTimerLocked = true;
    SetOption(game, "TerritoriesPerTeam", 1);
    SetOption(game, "CitiesPerTerritory", 15);
    SetOption(game, "PopulationPerTerritory", 100);
    SetOption(game, "MaxSpectators", 0);

    // Both teams start as local players on this client's id; BuildTutorialScene later makes team 0
    // the computer where a scene asks for it.
    world->AddTeam(0, TypeLocalPlayer, client->m_clientId);
    world->AddTeam(1, TypeLocalPlayer, client->m_clientId);
    Team *cpuTeam = world->GetTeam(0);
    Team *playerTeam = world->GetTeam(1);
    // A team still missing after AddTeam ends the program with the failed name, file and line.
    if (!cpuTeam) FatalError("Assertion failed : '%s'\n\n%s\nline number %d", "cpuTeam", __FILE__, __LINE__);
    if (!playerTeam) FatalError("Assertion failed : '%s'\n\n%s\nline number %d", "playerTeam", __FILE__, __LINE__);
    cpuTeam->SetTeamName(TutorialPhrase("tutorial_team_name_cpu"));
    playerTeam->SetTeamName(TutorialPhrase("tutorial_team_name_player"));
    cpuTeam->m_readyToStart = true;
    playerTeam->m_readyToStart = true;
    // Both teams are marked ready so the game can start without a lobby, and the player plays team
    // 1.
    world->m_myTeamId = 1;
    return true;
}

void KorvexTutorialHooks::StartChapter(Tutorial &t, int index)
{
    (void)index;
    // The "Next" popup opens once per chapter that allows clicking on, and not again while one is
    // already open.
    if (t.IsNextClickable() && HaveInterface() && !WyvGetWindow(TUTORIAL_CLICK_NEXT_WINDOW)) {
        TutorialPopupRequest request = TutorialPopupRequest::Button(TUTORIAL_CLICK_NEXT_WINDOW, "ClickNextPopup",
                                                           "tutorial_clicknext_popup", "Tutorial", "Next", 90,
                                                           170, 0);
        OpenTutorialPopup(request);
    }
    // An index past the last chapter finds nothing and stops here, after any "Next" popup.
    const TutorialChapter *chapter = t.GetChapter(index);
    if (!chapter) return;
    const char *name = chapter->m_name;
    // A chapter that starts a mission rebuilds the world; any other chapter runs its named action.
    if (const TutorialScene *scene = FindTutorialScene(name)) {
        BuildTutorialScene(t, *scene);
    } else {
        RunTutorialChapterAction(t, name);
    }
    // Runs after the scene or action, so a panel left with nothing to place is closed.
    CloseSpentUnitPanel();
}

void KorvexTutorialHooks::UpdateMission(Tutorial &t)
{
    // The context is rebuilt every frame, with the view read fresh from the map and windows.
    TutorialCheckContext context;
    context.m_tutorial = &t;
    context.m_world = g_app ? g_app->m_world : nullptr;
    context.m_game = g_app ? g_app->m_game : nullptr;
    context.m_view = CurrentTutorialView();
    RunTutorialChecks(context);
}

void InstallKorvexTutorialHooks()
{
    // A function-local static, so the installed hooks stay valid for the rest of the program.
    static KorvexTutorialHooks hooks;
    SetTutorialHooks(&hooks);
}
