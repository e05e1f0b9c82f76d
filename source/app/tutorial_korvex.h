#ifndef _included_tutorial_korvex_h
#define _included_tutorial_korvex_h

// The seven tutorial missions as scenes: the one-time set-up that turns a
// fresh local game into a two-team tutorial game, what each chapter does
// when it becomes current (placements, counts, clock, camera, popups) and
// the checks that decide when a chapter is done. Team 0 is the computer's
// side, team 1 the player's.
//
// The tutorial game changes this instance's world directly, outside the
// lock-step command stream; only game speeds travel as commands. That is
// sound only while this client is the game's one peer, so the tutorial's
// server admits no other client and is never advertised.
//
// Scenes and checks are tables, so that tests read them without a game.

#include "app/tutorial.h"

class Game;
class World;
class WorldObject;

// --- chapter actions --------------------------------------------------------------

#define TUTORIAL_NO_FLEET 255

// One unit a chapter places. fleet: TUTORIAL_NO_FLEET, or the index of the
// team's fleet it joins (the fleet is created when the index is new).
// remember: 1 to 3 keeps its id as that remembered object, 0 does not.
struct TutorialPlacement
{
    int m_team;
    int m_type;
    float m_longitude;
    float m_latitude;
    int m_fleet;
    int m_remember;
};

// One popup a chapter opens. kind as the popups' target kinds; object 1 to
// 3 names a remembered object, 0 one chosen when shown.
struct TutorialPopupRow
{
    const char *m_window;
    const char *m_className;
    const char *m_textId;
    int m_kind;
    int m_object;
    float m_longitude;
    float m_latitude;
    const char *m_targetWindow;
    const char *m_targetButton;
    float m_bearing;
    float m_distance;
    float m_radius;
    int m_extra;
};

// How many of a unit type a team may still place.
struct TutorialUnitCount
{
    int m_team;
    int m_type;
    int m_count;
};

enum TutorialCameraKind
{
    TutorialCameraNone,
    TutorialCameraObject,      // a remembered object
    TutorialCameraPosition
};

// The scene a mission's start chapter builds, in the order the fields
// appear here.
struct TutorialScene
{
    const char *m_chapter;
    int m_mission;
    const char *m_levelName;
    bool m_lock;                 // the victory timer stays off
    bool m_removeSidePanel;
    bool m_radarLayerOff;
    int m_citiesPerTerritory;    // 0: the set-up's 15
    int m_cpuTerritory;
    int m_playerTerritory;
    const TutorialUnitCount *m_counts;   // after the player's counts are cleared
    int m_numCounts;
    const TutorialPlacement *m_placements;
    int m_numPlacements;
    int m_cameraKind;
    int m_cameraObject;
    float m_cameraLongitude;
    float m_cameraLatitude;
    int m_cpuSpeed;
    int m_playerSpeed;
    bool m_cpuComputer;          // team 0 plays on its own; otherwise it is made local
    int m_clockAdvance;          // seconds, after the reset
    const TutorialPopupRow *m_popups;
    int m_numPopups;
};

// The scene whose start chapter is named so (without regard to case), or
// null.
const TutorialScene *FindTutorialScene(const char *chapter);
const TutorialScene *GetTutorialScene(int mission);   // 1 to 7

// The camera flies at this zoom level and speed.
#define TUTORIAL_CAMERA_ZOOM 10
#define TUTORIAL_CAMERA_SPEED 200

// Names this file's actions and checks test and windows it uses.
#define TUTORIAL_CLICK_NEXT_WINDOW "clicknextpopup"
#define TUTORIAL_SIDE_PANEL "Side Panel"
#define TUTORIAL_PLACEMENT "Placement"

// Creates a unit of a team at a place, stores it in the world and, for a
// fleet index, adds it to that fleet (created first when it is the team's
// next index). The new object's id, -1 when the team or fleet is missing.
int TutorialPlaceUnit(World *world, int teamId, int type, int fleet, float longitude, float latitude);

// Builds a scene: the mission reset and everything after it. Popups and
// window changes only where an interface exists.
void BuildTutorialScene(Tutorial &tutorial, const TutorialScene &scene);

// The actions of chapters that are not a mission's start.
void RunTutorialChapterAction(Tutorial &tutorial, const char *chapter);

// Advances the game clock by the seconds given less the seconds part of the
// time of day, by nothing when that is negative.
void AdvanceClockToMinute(World *world, int seconds);

// "M6EnemyLaunch": every silo of team 0 in its launch state, ten launch
// orders each at targets the computer player's choice picks.
void QueueEnemySiloLaunches(World *world);

// --- checks -----------------------------------------------------------------------

// What the checks read outside the world: the map and the windows.
struct TutorialView
{
    int m_selectedId = -1;
    bool m_sidePanelOpen = false;
    int m_sidePanelMode = 0;     // 1 while it shows fleet placement
    bool m_placementOpen = false;
    bool m_territoryLayer = false;
};

// This frame's view, from the map renderer and the window list.
TutorialView CurrentTutorialView();

struct TutorialCheckContext
{
    Tutorial *m_tutorial;
    World *m_world;
    Game *m_game;
    TutorialView m_view;
};

enum TutorialCheckResult
{
    CheckNext,          // the chapter after this one
    CheckGoTo,          // the named chapter, quietly
    CheckFail,          // "mission failed", then the named chapter after 0.5 s
    CheckComplete,      // "mission complete", the next chapter after 1 s, the next mission
    CheckVictory        // the tutorial is won: mission 7 is recorded, then the named chapter
};

// One row of a mission's checks. An empty chapter name tests its own
// condition in every chapter of the mission.
struct TutorialCheck
{
    int m_mission;
    const char *m_chapter;
    bool (*m_condition)(TutorialCheckContext &context);
    int m_result;
    const char *m_target;
    float m_delay;
    int m_nextMission;
};

// The rows of every mission in the order they are tested.
const TutorialCheck *GetTutorialChecks(int &count);

// Runs the rows of the tutorial's current mission; the first row whose
// condition holds acts, further rows of the same chapter are not tested.
void RunTutorialChecks(TutorialCheckContext &context);

// "Mission complete" on screen, and TutorialCompleted raised to the mission
// (never lowered) and saved.
void TutorialMissionComplete(int mission);
void TutorialMissionFailed();

// What is left to strike with in missions 1 and 4.
int CountRemainingStrikes(World *world, int mission);

// --- the hooks ----------------------------------------------------------------------

class KorvexTutorialHooks : public TutorialHooks
{
public:
    bool SetupGame(Tutorial &t) override;
    void StartChapter(Tutorial &t, int index) override;
    void UpdateMission(Tutorial &t) override;
};

// Installs the hooks; the application does this when it starts a tutorial.
void InstallKorvexTutorialHooks();

#endif
