// The map's mouse and keys: picking, the highlight and its popup, the state
// menu, selection, and clicks that become orders. An order never changes the
// world here: it leaves as a request letter through the client, and the
// world changes when the server's update brings it back to every peer. What
// changes at once is presentation only: the selection, the highlight, the
// state menu, a marker animation and a sound.

#include <cmath>
#include <cstring>

#include "app/game.h"
#include "jorrel/input_manager.h"
#include "jorrel/key_ids.h"
#include "korvex.h"
#include "network/client_to_server.h"
#include "renderer/animated_icon.h"
#include "renderer/map_renderer.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/recount_clock.h"
#include "world/team.h"
#include "world/whiteboard.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "world_seams/sound_seam.h"

namespace {

// The row that cancels every queued order, as m_popupRow holds it.
const int POPUP_ROW_CANCEL = 255;
// GetPopupRect's row numbers for the cancel row.
const int POPUP_RECT_CANCEL_ROW = -1;

// A stroke gets a new point at this pace, or sooner when the pen moved far.
const double STROKE_POINT_SECONDS = 0.03333;
const double STROKE_FAST_POINT_SECONDS = 0.01667;
const float STROKE_FAR_DEGREES = 45.0f;

World *TheWorld()
{
    return GetAppSeam().GetWorld();
}

ClientToServer *Client()
{
    return GetAppSeam().GetClientToServer();
}

void PlaySound(const char *eventName)
{
    GetSoundSeam().TriggerEvent("Interface", eventName);
}

int MyTeamId()
{
    World *world = TheWorld();
    return world ? world->m_myTeamId : -1;
}

bool GameHasWinner()
{
    Game *game = GetAppSeam().GetGame();
    return game && game->m_winner != -1;
}

// An object of another team that the local player has never laid eyes on:
// neither picked nor highlighted while the game runs, so the map gives
// nothing away.
bool IsHiddenFromMe(WorldObject *object, int myTeamId)
{
    if (myTeamId < 0 || myTeamId >= (int)object->m_visible.Size()) return false;
    if (World::IsCityId(object->m_objectId)) return false;
    if (object->m_teamId == myTeamId || GameHasWinner()) return false;
    return !object->m_visible[myTeamId] && object->m_lastSeenTime[myTeamId].DoubleValue() < 1e-8;
}

// The longitude folded into -180 .. 180, one turn at most.
float WrapLongitude(float longitude)
{
    if (longitude < -180.0f) longitude += 360.0f;
    if (longitude > 180.0f) longitude -= 360.0f;
    return longitude;
}

bool IsCarrierOrAirBase(const WorldObject *object)
{
    return object->m_type == TypeCarrier || object->m_type == TypeAirBase;
}

// Where a stroke from last to (longitude, latitude) meets the 180 degree
// meridian, when it crosses it: the stroke is drawn as two pieces, one
// ending at the meridian on the last point's side and one starting on the
// new point's side, at the same latitude.
bool MeridianCrossing(float lastLongitude, float lastLatitude, float longitude, float latitude,
                      float &lastSide, float &newSide, float &crossLatitude)
{
    float unwrapped;
    if (longitude >= 90.0f && lastLongitude <= -90.0f) {
        unwrapped = longitude - 360.0f;
        lastSide = -180.0f;
        newSide = 180.0f;
    } else if (longitude <= -90.0f && lastLongitude >= 90.0f) {
        unwrapped = longitude + 360.0f;
        lastSide = 180.0f;
        newSide = -180.0f;
    } else {
        return false;
    }
    const float denominator = unwrapped - lastLongitude;
    crossLatitude = denominator == 0.0f
                        ? lastLatitude
                        : lastLatitude + (latitude - lastLatitude) * (lastSide - lastLongitude) / denominator;
    return true;
}

// The straight distance the pen moved, measured the short way across the
// meridian when it crossed it.
float StrokeDistance(float lastLongitude, float lastLatitude, float longitude, float latitude)
{
    if (longitude >= 90.0f && lastLongitude <= -90.0f) longitude -= 360.0f;
    else if (longitude <= -90.0f && lastLongitude >= 90.0f) longitude += 360.0f;
    const float dx = longitude - lastLongitude;
    const float dy = latitude - lastLatitude;
    return sqrtf(dx * dx + dy * dy);
}

} // namespace

// --- selection ------------------------------------------------------------------------------

void MapRenderer::SetSelectedObjectId(int objectId)
{
    if (objectId == -1 && m_selectedObjectId != -1) PlaySound("DeselectObject");
    if (objectId != -1) PlaySound("SelectObject");
    m_selectedObjectId = objectId;
}

// --- the frame ----------------------------------------------------------------------------------

void MapRenderer::UpdateFrameKeys()
{
    if (g_keys[KEY_F1] && g_keyDeltas[KEY_F1]) m_showFps = !m_showFps;
}

void MapRenderer::UpdateMouseIdle()
{
    if (m_cameraDragging || !g_inputManager) return;
    const float mouseX = (float)g_inputManager->m_mouseX;
    const float mouseY = (float)g_inputManager->m_mouseY;
    if (mouseX == m_lastMouseX && mouseY == m_lastMouseY) {
        // A count of frames, not seconds: the tooltips wait for so many.
        m_mouseIdleTime = (float)((double)m_mouseIdleTime + Fixed(0.1).DoubleValue());
    } else {
        m_lastMouseX = mouseX;
        m_lastMouseY = mouseY;
        m_mouseIdleTime = 0.0f;
    }
}

void MapRenderer::UpdateInput(float longitude, float latitude)
{
    if (UpdateWhiteBoard(longitude, latitude)) return;
    InputManager *input = g_inputManager;
    if (!IsMouseOverMap()) return;
    if (!input) return;

    if (m_popupFade > 0.0f) {
        m_popupFade -= 2.0f * g_advanceTime;
        if (m_popupFade < 0.0f) m_popupFade = 0.0f;
    }

    World *world = TheWorld();
    const int myTeamId = MyTeamId();
    const int picked = PickObject(longitude, latitude);
    WorldObject *object = world ? world->GetWorldObject(picked) : nullptr;

    // A paused game, or a release that ends a camera drag, gives no orders;
    // the highlight below still follows the mouse.
    const bool running = world && world->GetTimeScaleFactor().DoubleValue() >= 1e-8;
    if (running && !m_cameraDragged) {
        // A release is a click on the map only after a press on it: a
        // window that took the press may be gone by the release (the fleet
        // placement closes on it, a button closes its window), and the unit
        // then under the pointer was not clicked.
        if (input->m_lmbUnClicked && WasLeftPressOnMap()) {
            if (m_popupRow != -1) {
                ChoosePopupRow();
            } else if (object && picked == m_highlightedObjectId) {
                ClickObject(picked);
            } else {
                SetCombatTarget(picked, longitude, latitude);
            }
        }
        if (input->m_rmbUnClicked) {
            if (m_selectedObjectId != -1) {
                WorldObject *selected = world->GetWorldObject(m_selectedObjectId);
                // Fleet ids count within a team: only the unit's own fleet
                // mates share it.
                if (selected && object && selected->m_fleetId != -1 &&
                    selected->m_fleetId == object->m_fleetId && selected->m_teamId == object->m_teamId) {
                    m_selectedObjectId = -1;
                } else {
                    SetMovementTarget(longitude, latitude);
                }
            }
            if (picked != -1) {
                if (object && object->m_teamId == myTeamId && m_selectedObjectId == -1) {
                    m_stateMenuTimer = 10.0f;
                    m_stateMenuObjectId = picked;
                    PlaySound("HighlightObject");
                }
            } else {
                m_stateMenuTimer = 0.0f;
                m_stateMenuObjectId = -1;
                m_highlightedObjectId = -1;
            }
        }
    }

    // The highlight: held on the object the left button went down on, so a
    // release over another object is an order against it, not a selection.
    const int previousHighlight = m_highlightedObjectId;
    m_highlightedObjectId = -1;
    if (input->m_lmbClicked) {
        if (object && object->m_teamId == myTeamId) {
            m_highlightedObjectId = picked;
            m_popupFade = 0.0f;
        }
    } else if (input->m_lmbUnClicked) {
        m_stateMenuTimer = 0.0f;
        m_stateMenuObjectId = -1;
    } else if (input->m_lmb) {
        if (picked != -1) m_highlightedObjectId = previousHighlight;
    } else {
        if (!(object && IsHiddenFromMe(object, myTeamId))) m_highlightedObjectId = picked;
        if (m_highlightedObjectId != previousHighlight) m_popupFade = 1.0f;
    }

    const int previousRow = m_popupRow;
    m_popupRow = -1;
    bool rowTest = true;
    if (m_stateMenuTimer > 0.0f) {
        m_stateMenuTimer -= g_advanceTime;
        m_popupFade = 0.0f;
        m_highlightedObjectId = m_stateMenuObjectId;
    }
    if (m_stateMenuTimer <= 0.0f && m_stateMenuObjectId != -1) {
        m_stateMenuTimer = 0.0f;
        m_stateMenuObjectId = -1;
        rowTest = false;
    }
    if (rowTest && m_stateMenuTimer > 0.0f && world) {
        WorldObject *highlighted = world->GetWorldObject(m_highlightedObjectId);
        if (highlighted) m_popupRow = PopupRowAt(highlighted, longitude, latitude);
    }

    if (g_keys[KEY_SPACE]) {
        SetSelectedObjectId(-1);
        m_stateMenuTimer = 0.0f;
    }
    if (m_popupRow != -1 && m_popupRow != previousRow) PlaySound("HighlightObjectState");
    m_cameraDragged = false;
}

// The rows are the popup's own rectangles, so a click chooses the row that
// is lit up.
int MapRenderer::PopupRowAt(WorldObject *object, float longitude, float latitude)
{
    longitude = WrapLongitude(longitude);
    float x, y, width, height;
    for (int i = 0; i < object->m_states.Size(); ++i) {
        GetPopupRect(object, i, x, y, width, height);
        if (x <= longitude && longitude <= x + width && y <= latitude && latitude <= y + height) return i;
    }
    if (object->IsActionQueueable() && object->m_actionQueue.Size() > 0) {
        GetPopupRect(object, POPUP_RECT_CANCEL_ROW, x, y, width, height);
        if (x <= longitude && longitude <= x + width && y <= latitude && latitude <= y + height) {
            return POPUP_ROW_CANCEL;
        }
    }
    return -1;
}

// --- picking ------------------------------------------------------------------------------------

int MapRenderer::PickObject(float longitude, float latitude)
{
    World *world = TheWorld();
    if (!world) return -1;
    if (longitude > 180.0f) longitude -= 360.0f;
    if (longitude < -180.0f) longitude += 360.0f;

    float radius = m_selectedObjectId == -1 ? 5.0f : 2.0f;
    if (m_zoomFactor <= 0.25f) radius *= 4.0f * m_zoomFactor;
    const Fixed pointLongitude(longitude);
    const Fixed pointLatitude(latitude);
    const int myTeamId = world->m_myTeamId;

    // Objects in slot order, then cities in list order; a tie keeps the
    // earlier candidate, so an object wins over a city at the same spot.
    Fixed best(radius);
    int answer = -1;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (IsHiddenFromMe(object, myTeamId)) continue;
        const Fixed distance =
            world->GetDistance(pointLongitude, pointLatitude, object->m_longitude, object->m_latitude, false);
        if ((best - distance).DoubleValue() >= 1e-8) {
            best = distance;
            answer = object->m_objectId;
        }
    }
    for (int i = 0; i < world->m_cities.Size(); ++i) {
        if (!world->m_cities.ValidIndex(i)) continue;
        WorldObject *city = world->m_cities.GetData(i);
        if (!city) continue;
        const Fixed distance =
            world->GetDistance(pointLongitude, pointLatitude, city->m_longitude, city->m_latitude, false);
        if ((best - distance).DoubleValue() >= 1e-8) {
            best = distance;
            answer = WORLD_CITY_ID_BASE + i;
        }
    }
    return answer;
}

// --- clicks and orders ------------------------------------------------------------------------

void MapRenderer::ClickObject(int objectId)
{
    if (objectId == m_selectedObjectId) {
        SetSelectedObjectId(-1);
        return;
    }
    World *world = TheWorld();
    if (!world) return;
    WorldObject *selected = world->GetWorldObject(m_selectedObjectId);
    WorldObject *object = world->GetWorldObject(objectId);
    const int myTeamId = world->m_myTeamId;
    if (!object || object->m_teamId != myTeamId) return;

    if (selected && selected->m_teamId == myTeamId &&
        (selected->m_type == TypeFighter || selected->m_type == TypeBomber) && IsCarrierOrAirBase(object)) {
        if (ClientToServer *client = Client()) client->RequestLanding(selected->m_objectId, objectId, 0);
        CreateAnimatedIcon(ANIMATED_ICON_ACTION_MARKER, selected->m_objectId, object->m_longitude.FloatValue(),
                           object->m_latitude.FloatValue());
        SetSelectedObjectId(-1);
        return;
    }
    if ((!object->IsActionable() && !WorldObject::IsMovingObject(object->m_type)) || object->m_type == TypeNuke) {
        SetSelectedObjectId(-1);
        return;
    }
    SetSelectedObjectId(objectId);
}

void MapRenderer::ChoosePopupRow()
{
    World *world = TheWorld();
    WorldObject *object = world ? world->GetWorldObject(m_highlightedObjectId) : nullptr;
    ClientToServer *client = Client();
    const int row = m_popupRow;

    if (object && g_keys[KEY_SHIFT] && object->m_fleetId != -1) {
        // Every ship of the same kind in the fleet takes the state; each
        // that cannot says so.
        Team *team = world->GetTeam(object->m_teamId);
        Fleet *fleet = team ? team->GetFleet(object->m_fleetId) : nullptr;
        for (int i = 0; fleet && i < fleet->m_fleetMembers.Size(); ++i) {
            WorldObject *member = world->GetWorldObject(fleet->m_fleetMembers[i]);
            if (!member || member->m_type != object->m_type) continue;
            if (row == POPUP_ROW_CANCEL) {
                if (client) client->RequestClearActionQueue(member->m_objectId);
                PlaySound("SelectObjectState");
            } else if (member->m_currentState != row && member->CanSetState(row)) {
                if (client) client->RequestStateChange(member->m_objectId, row);
                PlaySound("SelectObjectState");
            } else {
                PlaySound("Error");
            }
        }
    } else if (object) {
        if (row == POPUP_ROW_CANCEL) {
            if (client) client->RequestClearActionQueue(object->m_objectId);
            PlaySound("SelectObjectState");
        } else {
            if (client) client->RequestStateChange(object->m_objectId, (unsigned char)row);
            if (row == object->m_currentState || object->CanSetState(row)) {
                PlaySound("SelectObjectState");
                if (row >= 0 && row < object->m_states.Size() && object->m_states[row]->m_isActionable) {
                    SetSelectedObjectId(object->m_objectId);
                }
            } else {
                PlaySound("Error");
            }
        }
    }
    m_stateMenuTimer = 0.0f;
    m_stateMenuObjectId = -1;
}

void MapRenderer::SetCombatTarget(int targetId, float longitude, float latitude)
{
    if (m_selectedObjectId == -1) return;
    World *world = TheWorld();
    WorldObject *selected = world ? world->GetWorldObject(m_selectedObjectId) : nullptr;
    if (!selected) {
        SetSelectedObjectId(-1);
        return;
    }

    // Launches left after the orders already queued; -1 is an unlimited
    // stock.
    int launches = -1;
    if (selected->m_currentState >= 0 && selected->m_currentState < selected->m_states.Size()) {
        launches = selected->m_states[selected->m_currentState]->m_numTimesPermitted;
    }
    const bool unlimited = launches == -1;
    if (!unlimited) {
        launches -= selected->m_actionQueue.Size();
        if (launches == 0) {
            SetSelectedObjectId(-1);
            return;
        }
        // More orders queued than the stock holds: another would only be
        // refused by the world.
        if (launches < 1) return;
    }

    WorldObject *target = world->GetWorldObject(targetId);
    const Fixed targetLongitude = target ? target->m_longitude : Fixed(longitude);
    const Fixed targetLatitude = target ? target->m_latitude : Fixed(latitude);

    bool refused = false;
    if (IsCarrierOrAirBase(selected)) {
        refused = selected->IsValidMovementTarget(targetLongitude, targetLatitude) <= 0;
    } else if (!target && (selected->m_type == TypeSub || selected->m_type == TypeBattleShip)) {
        refused = true;
    }
    if (refused) {
        PlaySound("Error");
        m_tooltipStartTime = 0.0f;
        return;
    }

    ClientToServer *client = Client();
    if (client) {
        if (selected->IsAircraft()) client->RequestSetWaypoint(selected->m_objectId, targetLongitude, targetLatitude);
        client->RequestActionOnObject(selected->m_objectId, targetId, targetLongitude, targetLatitude);
    }

    const int slot = CreateAnimatedIcon(ANIMATED_ICON_ACTION_MARKER, selected->m_objectId,
                                        targetLongitude.FloatValue(), targetLatitude.FloatValue());
    int targetType;
    bool combat = false;
    if (target) {
        targetType = selected->IsValidCombatTarget(targetId);
        combat = targetType > 0;
        // A carrier or air base launching fighters at an object shows the
        // fighter it sends, in the plain colour.
        if (targetType == 0 && IsCarrierOrAirBase(selected) && selected->m_currentState == 0) targetType = 3;
    } else {
        targetType = selected->IsValidMovementTarget(targetLongitude, targetLatitude);
    }
    if (ActionMarker *marker = static_cast<ActionMarker *>(GetAnimatedIcon(slot))) {
        marker->m_targetType = targetType;
        marker->m_combatTarget = combat;
    }
    if (targetType > 0) PlaySound("SetCombatTarget");

    if (unlimited || launches < 2 || !selected->IsActionQueueable()) SetSelectedObjectId(-1);

    // The target's popup shows the new count of nukes aimed at it at once.
    if (target) target->m_nukeCountTimer = RecountClock() + 0.1;
}

void MapRenderer::SetMovementTarget(float longitude, float latitude)
{
    World *world = TheWorld();
    WorldObject *selected = world ? world->GetWorldObject(m_selectedObjectId) : nullptr;
    if (!selected || !WorldObject::IsMovingObject(selected->m_type)) return;
    const Fixed targetLongitude(longitude);
    const Fixed targetLatitude(latitude);
    ClientToServer *client = Client();

    if (selected->m_fleetId == -1) {
        if (client) client->RequestSetWaypoint(selected->m_objectId, targetLongitude, targetLatitude);
        const int slot = CreateAnimatedIcon(ANIMATED_ICON_ACTION_MARKER, selected->m_objectId,
                                            targetLongitude.FloatValue(), targetLatitude.FloatValue());
        if (ActionMarker *marker = static_cast<ActionMarker *>(GetAnimatedIcon(slot))) marker->m_targetType = 1;
        PlaySound("SetMovementTarget");
        SetSelectedObjectId(-1);
        return;
    }

    Team *team = world->GetTeam(selected->m_teamId);
    Fleet *fleet = team ? team->GetFleet(selected->m_fleetId) : nullptr;
    if (!fleet || !fleet->IsValidFleetPosition(targetLongitude, targetLatitude) ||
        world->GetClosestNode(targetLongitude, targetLatitude) == -1) {
        PlaySound("Error");
        return;
    }
    if (client) {
        client->RequestFleetMovement((unsigned char)selected->m_teamId, selected->m_fleetId, targetLongitude,
                                     targetLatitude);
    }
    const int members = fleet->m_fleetMembers.Size();
    for (int i = 0; i < members; ++i) {
        WorldObject *member = world->GetWorldObject(fleet->m_fleetMembers[i]);
        if (!member) continue;
        // The member's own place in the formation around the target.
        Fixed memberLongitude = targetLongitude;
        Fixed memberLatitude = targetLatitude;
        Fleet::GetFormationPosition(members, i, memberLongitude, memberLatitude);
        const int slot = CreateAnimatedIcon(ANIMATED_ICON_ACTION_MARKER, member->m_objectId,
                                            memberLongitude.FloatValue(), memberLatitude.FloatValue());
        if (ActionMarker *marker = static_cast<ActionMarker *>(GetAnimatedIcon(slot))) marker->m_targetType = 1;
        PlaySound("SetMovementTarget");
    }
    SetSelectedObjectId(-1);
}

// --- the white board ----------------------------------------------------------------------------

bool MapRenderer::UpdateWhiteBoard(float longitude, float latitude)
{
    if (!m_whiteBoardEditing || !m_whiteBoardDrawing) {
        m_penDown = false;
        m_eraserDown = false;
        return false;
    }
    if (g_keys[KEY_SPACE]) {
        // Puts the pen away as its button does, cursor included.
        SetWhiteBoardDrawing(false);
        return false;
    }
    World *world = TheWorld();
    Team *myTeam = world ? world->GetMyTeam() : nullptr;
    InputManager *input = g_inputManager;
    if (!myTeam || !input || myTeam->m_teamId < 0 || myTeam->m_teamId >= WORLD_MAX_TEAMS) {
        m_penDown = false;
        m_eraserDown = false;
        return false;
    }
    if (!IsMouseOverMap()) {
        m_penDown = false;
        m_eraserDown = false;
        return true;
    }

    WhiteBoard &board = world->m_whiteBoards[myTeam->m_teamId];
    longitude = WrapLongitude(longitude);

    if (input->m_lmbClicked || (input->m_lmb && !m_penDown)) {
        m_penDown = true;
        m_eraserDown = false;
        m_strokeTimer = 0.0;
        board.RequestStartLine(longitude, latitude);
        m_lastStrokeLongitude = longitude;
        m_lastStrokeLatitude = latitude;
        return true;
    }
    if (m_penDown && (input->m_lmb || input->m_lmbUnClicked)) {
        m_eraserDown = false;
        m_strokeTimer += g_advanceTime;
        const bool due = m_strokeTimer >= STROKE_POINT_SECONDS || input->m_lmbUnClicked ||
                         (m_strokeTimer >= STROKE_FAST_POINT_SECONDS &&
                          StrokeDistance(m_lastStrokeLongitude, m_lastStrokeLatitude, longitude, latitude) >=
                              STROKE_FAR_DEGREES);
        if (due) {
            m_strokeTimer = 0.0;
            if (longitude != m_lastStrokeLongitude || latitude != m_lastStrokeLatitude) {
                float lastSide, newSide, crossLatitude;
                if (MeridianCrossing(m_lastStrokeLongitude, m_lastStrokeLatitude, longitude, latitude, lastSide,
                                     newSide, crossLatitude)) {
                    board.RequestAddPoint(lastSide, crossLatitude);
                    board.RequestStartLine(newSide, crossLatitude);
                }
                board.RequestAddPoint(longitude, latitude);
                m_lastStrokeLongitude = longitude;
                m_lastStrokeLatitude = latitude;
            }
        }
        if (input->m_lmbUnClicked) m_penDown = false;
        return true;
    }

    if (input->m_rmbClicked || (input->m_rmb && !m_eraserDown)) {
        m_eraserDown = true;
        m_penDown = false;
        m_strokeTimer = 0.0;
        m_lastStrokeLongitude = longitude;
        m_lastStrokeLatitude = latitude;
        return true;
    }
    if (m_eraserDown && (input->m_rmb || input->m_rmbUnClicked)) {
        m_penDown = false;
        m_strokeTimer += g_advanceTime;
        if (m_strokeTimer >= STROKE_POINT_SECONDS || input->m_rmbUnClicked) {
            m_strokeTimer = 0.0;
            float lastSide, newSide, crossLatitude;
            if (MeridianCrossing(m_lastStrokeLongitude, m_lastStrokeLatitude, longitude, latitude, lastSide,
                                 newSide, crossLatitude)) {
                WhiteBoard::RequestErase(m_lastStrokeLongitude, m_lastStrokeLatitude, lastSide, crossLatitude);
                WhiteBoard::RequestErase(newSide, crossLatitude, longitude, latitude);
            } else {
                WhiteBoard::RequestErase(m_lastStrokeLongitude, m_lastStrokeLatitude, longitude, latitude);
            }
            m_lastStrokeLongitude = longitude;
            m_lastStrokeLatitude = latitude;
        }
        if (input->m_rmbUnClicked) m_eraserDown = false;
        return true;
    }

    // While the pen is out the map takes no clicks.
    m_penDown = false;
    m_eraserDown = false;
    return true;
}
