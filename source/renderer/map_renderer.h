#ifndef _included_map_renderer_h
#define _included_map_renderer_h

// The world map during a game: the camera, the land, territory and border
// layers, and the questions the rules ask of the map. The App owns the one
// map renderer for the whole run and installs it as the map seam, so the
// simulation reaches its territory tests without knowing about drawing.
//
// Map coordinates: x is longitude (-180 west .. 180 east), y latitude
// (-100 .. 100, north up). Because the view may cross the 180 degree
// meridian, every layer is drawn twice, the second time into a view
// shifted by the wrap offset of 360 degrees.
//
// Nothing here changes the simulation: the territory tests only read the
// application's territory map, and drawing reads the world.

#include "math/fixed.h"
#include "render/colour.h"
#include "world_seams/map_seam.h"
#include "zorbin/darray.h"
#include "zorbin/llist.h"

class AnimatedIcon;
class Image;
class World;
class WorldObject;

#define MAP_RENDERER_NUM_TERRITORIES 6
#define MAP_RENDERER_MAX_TEAMS 7
#define MAP_RENDERER_NUM_OBJECT_TYPES 14
#define MAP_RENDERER_BITMAP_NAME_SIZE 256

// The zoom level's range, and the smallest share of 360 degrees a view
// may show.
#define MAP_MAX_ZOOM_LEVEL 30.0f
#define MAP_MIN_ZOOM_FACTOR 0.05f

class MapRenderer : public MapSeam
{
public:
    MapRenderer();
    ~MapRenderer() override;

    MapRenderer(const MapRenderer &) = delete;
    MapRenderer &operator=(const MapRenderer &) = delete;

    // (Re)fetches every picture the map draws; called at start-up and again
    // whenever the resource cache was flushed or a mod replaced files.
    void Init();
    // Drops what belongs to one game only (animations, help lines); the
    // camera and the flags stay for the next game.
    void Reset();

    // --- the frame ------------------------------------------------------------------
    // The per-frame step before Render: viewport, the mouse's map position
    // and the camera.
    void Update();
    void Render();

    // --- queries and small setters -------------------------------------------------
    int GetSelectedObjectId() override { return m_selectedObjectId; }
    int GetHighlightedObjectId() override { return m_highlightedObjectId; }
    Image *GetTerritoryBitmap(int territoryId);
    float GetDrawScale() const { return m_drawScale; }
    void GetCameraPosition(float &longitude, float &latitude) const;
    void SetCamera(int zoomLevel, float longitude, float latitude);
    void SetTutorialFlag();
    void ClearTutorialFlag();
    bool IsAutoCameraOn() const { return m_autoCam; }

    bool GetShowWhiteBoard() const { return m_showWhiteBoard; }
    void SetShowWhiteBoard(bool show) { m_showWhiteBoard = show; }
    bool GetShowAllWhiteBoards() const { return m_showAllWhiteBoards; }
    void SetShowAllWhiteBoards(bool show) { m_showAllWhiteBoards = show; }
    bool IsWhiteBoardEditing() const { return m_whiteBoardEditing; }
    bool IsWhiteBoardDrawing() const { return m_whiteBoardDrawing; }
    void SetWhiteBoardEditing(bool editing);
    void SetWhiteBoardDrawing(bool drawing);

    // --- territory tests: answered by the application's territory map -------------
    // The map seam's form: the caller's values are copies, so a clamped
    // longitude is not handed back.
    bool IsValidTerritory(int teamId, Fixed longitude, Fixed latitude, bool seaArea) override;
    int GetTerritoryOwner(const Fixed &longitude, const Fixed &latitude, bool seaArea);
    int GetTerritoryAt(const Fixed &longitude, const Fixed &latitude);
    int GetFirstTerritoryAt(const Fixed &longitude, const Fixed &latitude);
    bool IsCoastline(const Fixed &longitude, const Fixed &latitude);

    // --- projection ------------------------------------------------------------------
    // Pixel of a map point, y counted from the top of the window.
    void LonLatToScreen(float &x, float &y, float longitude, float latitude) const;
    // Where the line from the view centre to an off-screen point leaves the
    // view, kept 2.5 draw-scale units inside its edges.
    void ClipLineToView(float pointLongitude, float pointLatitude, float &outLongitude,
                        float &outLatitude) const;
    // The unshifted view.
    void GetVisibleBounds(float &left, float &right, float &top, float &bottom) const;
    // withMargin widens the view by 2 degrees on every side.
    bool IsOnScreen(float longitude, float latitude, bool withMargin) const;
    // Window pixel (y from the top) to map position.
    void ScreenToLonLat(float &longitude, float &latitude, bool noWrap, float x, float y) const;
    float GetZoomFactor() override { return m_zoomFactor; }
    // 360 when the camera is west of 0, else -360.
    int GetWrapOffset() const;

    // --- the map seam ----------------------------------------------------------------
    void SetRevealAll(bool reveal) override { m_revealAll = reveal; }
    bool GetRevealAll() override { return m_revealAll; }
    void DeleteDisplayList(const char *name) override;
    const char *GetUnitImageName(int type) override;
    float GetCameraLongitude() override { return m_cameraLongitude; }
    float GetCameraLatitude() override { return m_cameraLatitude; }

    // --- camera ----------------------------------------------------------------------
    void UpdateCamera(float mouseLongitude, float mouseLatitude);
    void UpdateCameraDrag();
    void CameraMoveTo(int targetZoomLevel, int speed, float longitude, float latitude);
    void CameraMoveToObject(int objectId, int targetZoomLevel, int speed);
    void UpdateCameraFlight();
    void ToggleAutoCam();
    void UpdateAutoCam();

    // --- drawing -------------------------------------------------------------------
    // The radar-coverage discs (or their outlines) of the local team's
    // objects, or of every team sharing its radar with it.
    void RenderRadarRanges(bool sharedRadar, bool outlines);
    void RenderCoastlines();
    void RenderCountryControl();
    void RenderBorders();
    // A plain picture of the world in place of land and coastlines.
    void RenderMapPicture();
    // No window, or only the chat window without a pressed button, lies
    // under the mouse.
    bool IsMouseOverMap() const;
    // The left press that this frame's left edges belong to went down on
    // the map: outside every window, or on the chat window off its buttons.
    bool WasLeftPressOnMap() const;

    // --- object and effect layers (map_renderer_objects.cpp, map_renderer_effects.cpp) ---
    // One pass of the unit and effect layers in the view already set: the
    // frame runs it once unshifted and once shifted by 360 degrees.
    void RenderObjectLayers();
    // The world's objects draw themselves through the map's drawing seam
    // while this renderer is installed; Init installs it.
    static void InstallDrawSeam();
    static void RemoveDrawSeam();
    void RenderPopulation();
    void RenderNukeOverlay();
    // The blinking square round one object; nothing for an id naming none.
    void RenderObjectMarker(int objectId);
    void RenderObjects();
    void RenderGunfire();
    void RenderCities();
    void RenderBlips();
    void RenderWorldMessages();
    void RenderRadar();
    void RenderNodes();
    void RenderExplosions();
    // Every map animation, deleting the finished ones.
    void RenderAnimations();
    void RenderRadiation();
    void RenderWhiteBoards();
    // The red symbol and counts over something that nukes are aimed at.
    // restoreFont: the default font comes back afterwards (the cities layer
    // keeps its own font for the names that follow).
    void RenderIncomingNukes(float longitude, float latitude, int inFlight, int queued, bool restoreFont);

    // What the layers decide, apart from drawing them.
    // The local player sees the object as it is (not its ghost).
    bool IsSeenByLocalPlayer(WorldObject *object, int myTeamId) const;
    // How many characters of a map message show t half-seconds after it
    // appeared: it types itself out over the first half second.
    static int WorldMessageShownLength(float t, int length, bool renderFull);
    // The nukes a unit of the local team still has to fire in the state
    // that launches them, less those already queued.
    static int NukesLeftToFire(WorldObject *object);
    // The shimmering glow colour over the strike with that index.
    static Colour RadiationColour(int index, double time);
    // A computer player's target point lies within 60 degrees of the centre
    // of a territory held by a team that is no friend of the local one.
    static bool IsEnemyTargetPoint(World *world, const Fixed &longitude, const Fixed &latitude);

    // --- popups and pointer overlay (map_renderer_popups.cpp, map_renderer_overlay.cpp) ---
    // The pointer overlay: what a click or key would do with the selected
    // unit, or the ring and popup of the highlighted object, and the help
    // lines that the popups and the help box print.
    void RenderTooltips();
    // Range circles, target or waypoint marker with its order line, and
    // queued launches of one of the local team's objects.
    void RenderObjectOrders(WorldObject *object, bool withRanges);
    // A line the short way round the world, also in the shifted view;
    // animate adds the bright dash running from the unit to its target.
    void RenderOrderLine(const Colour &colour, bool animate, float x1, float y1, float x2, float y2,
                         float width);
    // Prints the help lines downwards from y; y is left below the last one.
    void RenderHelpLines(float x, float &y, float rowHeight, float indent, float alpha);
    void RenderHelpBox(float longitude, float latitude);
    // The placement icons' help lines at the pointer; the list is emptied.
    void RenderPlacementHelpBox();
    void RenderTextTooltip(const char *text);

    void RenderObjectPopup(WorldObject *object);
    // Row -2 is the popup itself (y its top edge), row k >= 0 state k and
    // row -1 the row that cancels all orders (y the lower edge of the row).
    // The state menu's row test uses the same rectangles.
    void GetPopupRect(WorldObject *object, int row, float &x, float &y, float &width, float &rowHeight);
    void RenderCityPopup(WorldObject *object, float &x, float &y, float &width, float &rowHeight,
                         float &indent);
    void RenderObjectInfoPopup(WorldObject *object, float &x, float &y, float &width, float &rowHeight,
                               float &indent);
    void RenderStateMenu(WorldObject *object, float &x, float &y, float &width, float &rowHeight,
                         float &indent);
    void RenderOddsPopup(WorldObject *object, float &x, float &y, float &width, float &rowHeight,
                         float &indent);
    void GetPopupSizes(float &titleSize, float &textSize, float &gap) const;

    // Where an object is drawn: its last simulated position advanced by its
    // velocity over the prediction time at the game's speed.
    void GetDrawnPosition(WorldObject *object, float &longitude, float &latitude) const;
    // The pointer's map position, the longitude wrapped once into -180..180.
    void GetPointerPosition(float &longitude, float &latitude) const;

    // Whether the box (west, south, east, north) meets the view or its copy
    // shifted by the wrap offset: what lies in neither is not drawn.
    bool IsBoxInView(float west, float south, float east, float north) const;

    // The far end of an order line moved by 360 degrees when the short way
    // crosses the 180 degree meridian.
    static float OrderLineEnd(float x1, float y1, float x2, float y2);

    // The odds band of the attack-odds popup.
    struct OddsBand
    {
        const char *phraseId;
        Colour colour;             // alpha 255
    };
    static OddsBand GetOddsBand(int odds);

    // One icon of an air base's or carrier's stock row.
    enum StockIconType { StockFighter, StockBomber, StockNuke };
    struct StockIcon
    {
        StockIconType type;
        float x;                   // centre
        float halfSize;
    };
    // fighters, bombers or nukes of -1 leave that group out. The step
    // between icons shrinks so that the row fits the width; answers the
    // step. No icons with all three 0: the row then says it is empty.
    static float LayoutStockRow(int fighters, int bombers, int nukes, float width, float scale, float left,
                                StockIcon *icons, int maxIcons, int &numIcons);

    // What the selected unit would do at the pointer, and the help lines
    // that say so.
    struct SelectionPreview
    {
        int combatCode;            // WorldObject::IsValidCombatTarget of the highlighted object
        int movementCode;          // WorldObject::IsValidMovementTarget of the pointer
        bool hasFleet;
        bool fleetCanGo;           // the fleet may move to the pointer; true without a fleet
        bool onHighlight;          // the marker sits on the highlighted object
        float markerX, markerY;
        float markerHalfSize;
        float markerAngle;         // radians
        float iconSize;
        Colour markerColour;
        Colour iconColour;
        int shownCode;             // the combat code when above 0, else the movement code
        bool animateLine;
    };
    void PreviewSelection(WorldObject *selected, WorldObject *highlighted, float pointerLongitude,
                          float pointerLatitude, double time, SelectionPreview &preview);
    // Appends the help-line texts of a selection preview, in order.
    static void AddSelectionHelpLines(LList<char *> *lines, const SelectionPreview &preview, bool movingUnit,
                                      bool highlightExists);
    // The help lines of the highlighted object while nothing is selected.
    void AddHighlightHelpLines(LList<char *> *lines, WorldObject *highlighted);
    // Appends the translated phrase (a copy) to the list.
    static void AddHelpLine(LList<char *> *lines, const char *phraseId);
    // Hands over the new help-line list, freeing the old one.
    void ReplaceHelpLines(LList<char *> *lines);

    // The style's primary colour drifting towards its secondary one as the
    // local team loses its people: primary x f + secondary x (1 - f),
    // byte by byte.
    static Colour BlendedColour(const Colour &primary, const Colour &secondary, float factor);

    // --- the record ------------------------------------------------------------------
    int m_viewportX;
    int m_viewportY;
    int m_viewportWidth;
    int m_viewportHeight;
    float m_zoomLevel;
    int m_highlightedObjectId;
    int m_selectedObjectId;
    int m_popupRow;
    float m_popupFade;
    float m_stateMenuTimer;
    int m_stateMenuObjectId;
    float m_drawScale;
    // The window of the view being drawn, in degrees, as SetMapViewport set it.
    float m_drawnLeft;
    float m_drawnRight;
    float m_drawnBottom;
    float m_drawnTop;
    Image *m_territoryBitmaps[MAP_RENDERER_NUM_TERRITORIES];   // the resource cache's
    Image *m_radarBitmap;
    Image *m_blurBitmap;
    Image *m_waterBitmap;
    Image *m_explosionBitmap;
    Image *m_travelNodesBitmap;
    Image *m_sailableBitmap;
    float m_lastMouseX;
    float m_lastMouseY;
    bool m_tutorialFlag;
    float m_cameraTargetLongitude;     // 0: no target on that axis
    float m_cameraTargetLatitude;
    float m_cameraRateLongitude;
    float m_cameraRateLatitude;
    float m_cameraIdleTime;
    int m_cameraTargetZoomLevel;       // -1: none
    int m_cameraFlightSpeed;
    bool m_autoCam;
    bool m_cameraArrived;
    float m_autoCamTimer;
    bool m_cameraFlying;
    bool m_cameraDragged;
    bool m_cameraDragging;
    int m_fpsFrames;
    int m_fps;
    float m_fpsTimer;
    bool m_showFps;
    float m_tooltipStartTime;
    bool m_showWhiteBoard;
    bool m_whiteBoardEditing;
    bool m_whiteBoardDrawing;
    bool m_showAllWhiteBoards;
    bool m_penDown;
    bool m_eraserDown;
    double m_strokeTimer;
    float m_lastStrokeLongitude;
    float m_lastStrokeLatitude;
    bool m_showRadar;
    bool m_showPopulation;
    bool m_showOrders;
    bool m_highlightTerritory[MAP_RENDERER_MAX_TEAMS];
    bool m_showTerritories;
    bool m_revealAll;
    bool m_showNukes;
    int m_markedObjectId;
    float m_cameraLongitude;
    float m_cameraLatitude;
    float m_zoomFactor;
    char m_unitBitmapNames[MAP_RENDERER_NUM_OBJECT_TYPES][MAP_RENDERER_BITMAP_NAME_SIZE];
    LList<char *> *m_helpLines;        // owned, strings owned; null when none
    float m_mouseIdleTime;

    // --- input, orders and animations (map_renderer_input.cpp, animated_icon.cpp) ---
    // The order markers, sonar rings and launch pointers, owned.
    DArray<AnimatedIcon *> m_animations;

    // An ANIMATED_ICON_* animation at a map point, in the lowest free slot of
    // m_animations; the slot, or -1 for an unknown type. Callers adjust the
    // new icon through the slot.
    int CreateAnimatedIcon(int type, int objectId, float longitude, float latitude);
    // The rules' form: a launch pointer also takes the object as its
    // launcher and retires the launcher's older pointers.
    int CreateAnimatedIcon(int type, int objectId, Fixed longitude, Fixed latitude) override;
    void SetAnimatedIconTeam(int index, int teamId) override;
    // The animation in a slot; null for a free or unknown slot.
    AnimatedIcon *GetAnimatedIcon(int slot);
    int GetNumSonarPings() override;
    void GetSonarPing(int index, Fixed &longitude, Fixed &latitude, int &teamId) override;
    void SetSonarPingVisible(int index, int teamId, bool visible) override;

    // The frame's first steps: the frame-rate key and the mouse-idle count.
    void UpdateFrameKeys();
    void UpdateMouseIdle();
    // Everything after the camera: the pen, the pick, clicks become orders,
    // the highlight and the state menu. The position is the mouse's,
    // unwrapped.
    void UpdateInput(float longitude, float latitude);
    // The object (or city id) under a map point; -1 for none.
    int PickObject(float longitude, float latitude);
    void ClickObject(int objectId);
    void ChoosePopupRow();
    void SetCombatTarget(int targetId, float longitude, float latitude);
    void SetMovementTarget(float longitude, float latitude);
    // The white-board pen and eraser; true when they took the mouse.
    bool UpdateWhiteBoard(float longitude, float latitude);
    void SetSelectedObjectId(int objectId) override;

private:
    // The sonar ping that is the index-th among the animations, slot order.
    AnimatedIcon *SonarPingAt(int index);
    // The state-menu row (a state index, 255 to cancel all orders, -1 none)
    // under a map point for the highlighted object.
    int PopupRowAt(WorldObject *object, float longitude, float latitude);

    // The pixel rectangle (x0, y0, x1, y1; row 0 at latitude -100, ends
    // excluded) that holds each territory picture's set pixels, and the
    // picture it was measured on.
    Image *m_tintBoundsImage[MAP_RENDERER_NUM_TERRITORIES];
    int m_tintBounds[MAP_RENDERER_NUM_TERRITORIES][4];

    // The visible window of the unshifted view, in degrees.
    void ViewWindow(float &left, float &right, float &top, float &bottom) const;
    // Window width and height in points; 1 x 1 without a window manager.
    static void WindowSize(float &width, float &height);
    void RenderLand(float worldColourFactor);
    void RenderLandLayers(float worldColourFactor);
    void RenderFps();
    void SetMapViewport(float left, float right, float bottom, float top);
    // Whether a box in degrees reaches into the view being drawn (shifted
    // or not): software GL still spends time on what lands off screen.
    bool IsBoxInDrawnView(float left, float bottom, float right, float top) const;
    // The same for a line of text centred on x with its top at y, glyphs
    // size high, in the current font.
    bool IsTextInDrawnView(float x, float y, float size, const char *text) const;
    // A territory's tint over the smallest rectangle that holds its mask:
    // the same picture as blitting the whole map, at a fraction of the
    // pixels (six of them are drawn every frame with the territories on).
    void BlitTerritoryTint(int territoryId, const Colour &colour);
    // One call of a cached display list, compiling it from the outlines on
    // first use.
    void CallOutlineList(const char *name, bool borders);
};

#endif
