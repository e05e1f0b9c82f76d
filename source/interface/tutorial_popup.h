#ifndef _included_tutorial_popup_h
#define _included_tutorial_popup_h

// The tutorial's pointer popups: small tooltip boxes that point at the one
// thing the player should use next (a unit, a place on the map, a button of
// another window). Each step of a mission has its own kind, which decides
// every frame whether its step is due; while it is, the box stands at a
// fixed bearing and distance from its target, the target is highlighted and
// the box follows it as the view moves. While the step is not due the box
// parks itself off screen. A popup lives for the mission that made it.
//
// The chapter actions open popups through OpenTutorialPopup with the kind's
// class name, e.g.
//
//     TutorialPopupRequest request = TutorialPopupRequest::Button("unit", "UnitPanelPopup",
//         "tutorial_unitpanel_popup", "Toolbar", "Placement", 340, 70, 0);
//     OpenTutorialPopup(request);

#include "wyvarn/wyv_window.h"

class World;

#define TUTORIAL_POPUP_TEXT_SIZE 256

enum TutorialPopupTargetKind
{
    PopupTargetNone = 0,
    PopupTargetObject = 1,     // a world object, by id
    PopupTargetPosition = 2,   // a map position
    PopupTargetButton = 3      // a button of a window, or the whole window
};

// Everything a popup's show rule reads, gathered once per frame; tests
// fill it by hand.
struct PopupContext
{
    World *m_world = nullptr;          // null outside a game
    int m_mission = -1;                // the tutorial's current mission, -1 for none
    char m_chapter[TUTORIAL_POPUP_TEXT_SIZE] = "";   // current chapter's name, "" for none
    int m_chapterIndex = -1;
    bool m_nextClickable = false;
    bool m_restartClickable = false;   // a failed mission's chapter, left only by Restart
    int m_objectIds[3] = { -1, -1, -1 };   // the mission's remembered objects 1 to 3
    int m_selectedId = -1;             // the map's selected object
    bool m_sidePanelOpen = false;
    int m_sidePanelMode = 0;           // 1 while it shows fleet placement
    bool m_placementOpen = false;
    int m_placementUnitType = -1;      // what the "Placement" window places; -1 for a fleet
    bool m_territoryLayer = false;     // the map's territory layer switch
    bool m_tutorialWindowOpen = false; // the window "Tutorial"
    bool m_tutorialRevealing = false;  // ... still typing out its message

    void SetChapter(const char *name);
    bool IsChapter(const char *name) const;   // without regard to case
};

// The context of this frame, read from the application, its tutorial, the
// map and the windows.
PopupContext CurrentPopupContext();

// Tests hand the popups a context of their own; null restores the
// application's.
typedef PopupContext (*PopupContextSource)();
void SetPopupContextSource(PopupContextSource source);

// Where a popup's target is on screen and how it is highlighted; worked
// out without drawing.
struct PopupHighlight
{
    enum { NONE, FRAME, RING, ARROW } m_kind = NONE;
    bool m_hasTarget = false; // false: the window is not placed this frame
    float m_targetX = 0.0f;   // the point the box keeps its bearing from
    float m_targetY = 0.0f;
    float m_frameX = 0.0f, m_frameY = 0.0f, m_frameW = 0.0f, m_frameH = 0.0f;   // FRAME
    float m_ringRadius = 0.0f;                                                // RING
    float m_arrowLongitude = 0.0f, m_arrowLatitude = 0.0f;   // ARROW: the view's edge point
    float m_arrowAngle = 0.0f;                               // radians, for Renderer::BlitRotated
};

class TutorialPopup : public WyvWindow
{
public:
    TutorialPopup();
    ~TutorialPopup() override;

    // Removes every window that has the name already, renames this one and
    // keeps the phrase id of its text.
    void SetNameAndText(const char *name, const char *textId);
    void SetTargetUnit(int objectId);
    void SetTargetPosition(float longitude, float latitude);
    void SetTargetButton(const char *windowName, const char *buttonName);
    void SetArrowGeometry(float bearing, float distance, float radius);

    // Leaves with the mission that made it; hides when its step was not due
    // in the last frame, else comes to the front.
    void Update() override;
    // Shows the box while IsDue holds.
    void Render(bool hasFocus) override;

    // The kind's show rule; kinds whose target is chosen when shown set it
    // here.
    virtual bool IsDue(const PopupContext &context);

    // --- the steps of showing, each usable without a display -------------------------
    // The wait behind the tutorial window's typing: true once its message is
    // complete (or the window is absent) and 1.5 s have passed since.
    bool StepWait(const PopupContext &context, float frameTime);
    // The target point and highlight at absolute time t.
    PopupHighlight ComputeHighlight(const PopupContext &context, bool highlight, double t);
    // Moves the box to its place beside the target point: dragged by the
    // player while the left button holds it, else eased towards the computed
    // place plus the kept drag offset.
    void Place(float targetX, float targetY, float frameTime);
    // Everything the base does once the step is due.
    void Show(const PopupContext &context);

    char m_textId[TUTORIAL_POPUP_TEXT_SIZE];
    int m_targetKind;
    int m_targetObjectId;
    char m_targetWindow[TUTORIAL_POPUP_TEXT_SIZE];
    char m_targetButton[TUTORIAL_POPUP_TEXT_SIZE];
    float m_targetLongitude;
    float m_targetLatitude;
    float m_bearing;
    float m_distance;
    float m_radius;
    float m_currentX;
    float m_currentY;
    float m_dragOffsetX;
    float m_dragOffsetY;
    int m_mission;
    bool m_shownThisFrame;
    float m_waitTimer;

protected:
    // After the box is shown (the territory popup leaves here).
    virtual void AfterShow(const PopupContext &context) { (void)context; }

private:
    void DrawBox();
    void DrawHighlight(const PopupHighlight &highlight, double t);
};

// The kind of popup that a chapter names, by class name ("UnitPanelPopup",
// "AddShipToFleetPopup", ...); null for a name no kind has.
TutorialPopup *CreateTutorialPopup(const char *className);

// One popup row of a chapter's actions.
struct TutorialPopupRequest
{
    const char *m_windowName = "";
    const char *m_className = "";
    const char *m_textId = "";
    int m_targetKind = PopupTargetNone;
    int m_objectId = -1;                  // PopupTargetObject; -1 when chosen when shown
    float m_longitude = 0.0f;             // PopupTargetPosition
    float m_latitude = 0.0f;
    const char *m_targetWindow = "";      // PopupTargetButton: names as they stand
    const char *m_targetButton = "";
    float m_bearing = 0.0f;
    float m_distance = 200.0f;
    float m_radius = 50.0f;
    int m_extra = -1;                     // the unit type or fleet index of kinds that take one

    static TutorialPopupRequest Object(const char *window, const char *className, const char *textId,
                                    int objectId, float bearing, float distance, float radius,
                                    int extra = -1);
    static TutorialPopupRequest Position(const char *window, const char *className, const char *textId,
                                      float longitude, float latitude, float bearing, float distance,
                                      float radius, int extra = -1);
    static TutorialPopupRequest Button(const char *window, const char *className, const char *textId,
                                    const char *targetWindow, const char *targetButton, float bearing,
                                    float distance, float radius, int extra = -1);
};

// Replaces every window of the request's name with a new popup of its kind and
// registers it. False, with nothing changed, for an unknown class name.
bool OpenTutorialPopup(const TutorialPopupRequest &request);

#define CLICK_NEXT_POPUP_NAME "clicknextpopup"

// --- the kinds ------------------------------------------------------------------------
// Each holds its show rule; the base class of the rule it builds on is its
// C++ base.

#define TUTORIAL_POPUP_KIND(Name, Base)                      \
    class Name : public Base                                 \
    {                                                        \
    public:                                                  \
        bool IsDue(const PopupContext &context) override;    \
    };

TUTORIAL_POPUP_KIND(ClickNextPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(Mission1SiloPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(Mission1SiloSelectPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(Mission1Deselect, TutorialPopup)
TUTORIAL_POPUP_KIND(Mission1RadarTarget, TutorialPopup)
TUTORIAL_POPUP_KIND(UnitPanelPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(SelectSiloPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(PlaceSilosPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(SelectRadarPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(PlaceRadarPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(Mission3SelectSilosPopup, SelectSiloPopup)
TUTORIAL_POPUP_KIND(Mission3PlaceSilosPopup, PlaceSilosPopup)
TUTORIAL_POPUP_KIND(AccelTimePopup, TutorialPopup)
TUTORIAL_POPUP_KIND(SilosIntoNukeModePopup, TutorialPopup)
TUTORIAL_POPUP_KIND(NukeEnemySiloPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(NukeEnemyAirBasePopup, TutorialPopup)
TUTORIAL_POPUP_KIND(NukeEnemyCitiesPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(SelectAirBasePopup, TutorialPopup)
TUTORIAL_POPUP_KIND(PlaceAirBasePopup, TutorialPopup)
TUTORIAL_POPUP_KIND(ClickOnAirbasePopup, TutorialPopup)
TUTORIAL_POPUP_KIND(ScoutFightersHerePopup, TutorialPopup)
TUTORIAL_POPUP_KIND(ToggleRadarPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(SwitchToBomberModePopup, TutorialPopup)
TUTORIAL_POPUP_KIND(ClickOnAirbaseBomberPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(NukeEnemyBuildingPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(SelectFleetPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(DeployFleetPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(SelectDeployedFleetPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(MoveFleetSouthPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(ToggleOrdersPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(Mission6UnitPanelPopup, UnitPanelPopup)
TUTORIAL_POPUP_KIND(DeployCarriersPopup, DeployFleetPopup)
TUTORIAL_POPUP_KIND(DeploySubsPopup, DeployFleetPopup)
TUTORIAL_POPUP_KIND(SelectSubsPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(MoveSubsToChinaPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(SwitchToDepthChargeModePopup, TutorialPopup)
TUTORIAL_POPUP_KIND(SwitchSubsToNukeModePopup, TutorialPopup)
TUTORIAL_POPUP_KIND(SubNukeEnemySiloPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(PlaceFleetsInPacificPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(Misssion7FleetsToChinaPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(Mission7ScoutChinaPopup, TutorialPopup)
TUTORIAL_POPUP_KIND(Mission7EnemySubsPopup, TutorialPopup)

#undef TUTORIAL_POPUP_KIND

// Kinds with a number of their own (a unit type or a fleet index).
class AddShipToFleetPopup : public TutorialPopup
{
public:
    AddShipToFleetPopup() : m_unitType(-1) {}
    bool IsDue(const PopupContext &context) override;
    int m_unitType;
};

class AddSubToFleetPopup : public AddShipToFleetPopup
{
public:
    bool IsDue(const PopupContext &context) override;
};

class Mission7PlacementPopup : public TutorialPopup
{
public:
    Mission7PlacementPopup() : m_unitType(-1) {}
    bool IsDue(const PopupContext &context) override;
    int m_unitType;
};

class DestroyEnemyFleetPopup : public TutorialPopup
{
public:
    DestroyEnemyFleetPopup() : m_fleetIndex(-1) {}
    bool IsDue(const PopupContext &context) override;
    int m_fleetIndex;
};

class DestroyEnemySubsPopup : public TutorialPopup
{
public:
    DestroyEnemySubsPopup() : m_fleetIndex(-1) {}
    bool IsDue(const PopupContext &context) override;
    int m_fleetIndex;
};

// Shown until the player switches the territory layer on; then it removes
// itself for the rest of the mission, whatever the layer does later.
class ShowTerritoryPopup : public TutorialPopup
{
public:
    bool IsDue(const PopupContext &context) override;

protected:
    void AfterShow(const PopupContext &context) override;
};

#endif
