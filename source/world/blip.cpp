#include "world/blip.h"

#include <cstring>

#include "world/fleet.h"
#include "world/node.h"
#include "world/object_drawing.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"
#include "world_seams/map_seam.h"

namespace {

// The preview advances 0.4 degrees a frame whatever the game speed: a
// movement step covers speed x time scale x 0.1.
const int PACE = 4;
const int TURN_RATE = 40;

const Colour FORMATION_COLOUR(100, 100, 100, 200);

// The preview lasts while the player keeps a ship of the fleet under the
// mouse or selected. An object of another team never belongs to the fleet,
// whatever its fleet number.
bool ShowsOtherFleet(World *world, int objectId, int teamId, int fleetId)
{
    WorldObject *object = world->GetWorldObject(objectId);
    return object && (object->m_fleetId != fleetId || object->m_teamId != teamId);
}

}  // namespace

Blip::Blip()
    : m_previewFleetId(-1),
      m_destinationNodeId(-1),
      m_destinationLongitude(0),
      m_destinationLatitude(0),
      m_pathCheckTimer(0),
      m_kind(0)
{
    SetType(TypeInvalid);
    strcpy(m_bitmapName, "graphics/blip.bmp");
    m_speed = Fixed(PACE);
    m_turnRate = Fixed(TURN_RATE);
    m_range = UnlimitedRange();
    m_maxHistorySize = -1;
    m_movementType = MovementTypeSea;
    m_historyTimer = Fixed(0);
    // Not a phrase: the state's name is shown as it stands.
    AddState("Blip", Fixed(0), Fixed(0), Fixed(0), Fixed(0), false, -1, -1);
}

Fixed Blip::GetSize()
{
    return WorldObject::GetSize() * Fixed(0.5);
}

void Blip::SetWaypoint(Fixed &longitude, Fixed &latitude)
{
    World *world = GetAppSeam().GetWorld();
    if (world && world->GetDistance(m_longitude, m_latitude, longitude, latitude, true) >
                     world->GetSeamDistance(m_longitude, m_latitude, longitude, latitude)) {
        Vector3<Fixed> target(longitude, latitude, Fixed(0));
        Vector3<Fixed> start(m_longitude, m_latitude, Fixed(0));
        Fixed crossLongitude, crossLatitude;
        world->GetSeamCrossing(target, start, crossLongitude, crossLatitude);
        if (crossLongitude < Fixed(0)) longitude -= Fixed(360);
        else longitude += Fixed(360);
    }
    MovingObject::SetWaypoint(longitude, latitude);
}

bool Blip::Update()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return true;

    // Paused or over: the pace would divide by zero, and a preview of a
    // fleet that cannot sail shows nothing.
    Fixed timeScale = world->GetTimeScaleFactor();
    if (timeScale == Fixed(0)) return true;
    m_speed = Fixed(PACE) / timeScale;
    m_turnRate = Fixed(TURN_RATE) / timeScale;

    MapSeam &map = GetMapSeam();
    int highlightedId = map.GetHighlightedObjectId();
    int selectedId = map.GetSelectedObjectId();
    if (ShowsOtherFleet(world, highlightedId, m_teamId, m_previewFleetId)) return true;
    if (ShowsOtherFleet(world, selectedId, m_teamId, m_previewFleetId)) return true;
    if (highlightedId == -1 && selectedId == -1) return true;

    // One trail sample a frame, all kept.
    m_historyTimer -= Fixed::Hundredths(1);
    if (m_historyTimer <= Fixed(0)) {
        m_positionHistory.PutNewest(m_longitude, m_latitude);
        m_historyTimer = Fixed::Hundredths(1);
    }

    Render();

    // Re-planned every tenth frame, and on the first.
    m_pathCheckTimer -= Fixed(0.1);
    if (m_pathCheckTimer <= Fixed(0)) {
        m_pathCheckTimer = Fixed(1);
        if (m_destinationLongitude != Fixed(0) && m_destinationLatitude != Fixed(0)) {
            if (world->IsSailable(m_longitude, m_latitude, m_destinationLongitude, m_destinationLatitude)) {
                Fixed longitude = m_destinationLongitude;
                Fixed latitude = m_destinationLatitude;
                SetWaypoint(longitude, latitude);
                m_destinationLongitude = Fixed(0);
                m_destinationLatitude = Fixed(0);
                m_destinationNodeId = -1;
            } else {
                // The reachable node with the shortest way on; the first
                // in list order on a tie.
                Fixed best = World::MaxDistance();
                Node *chosen = nullptr;
                for (int i = 0; i < world->m_nodes.Size(); ++i) {
                    Node *node = world->m_nodes.GetData(i);
                    int route = node->GetRouteIndex(m_destinationNodeId);
                    if (route == -1) continue;
                    Fixed score = node->m_routes.GetData(route)->totalDistance +
                                  world->GetDistance(m_longitude, m_latitude, node->m_longitude, node->m_latitude);
                    if (!(score < best)) continue;
                    if (!world->IsSailable(m_longitude, m_latitude, node->m_longitude, node->m_latitude)) continue;
                    best = score;
                    chosen = node;
                }
                if (chosen && chosen->m_longitude != Fixed(0) && chosen->m_latitude != Fixed(0)) {
                    Fixed longitude = chosen->m_longitude;
                    Fixed latitude = chosen->m_latitude;
                    SetWaypoint(longitude, latitude);
                }
            }
        }
    }

    return MoveToWaypoint();
}

void Blip::Render()
{
    MovingObject::Render();

    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    Team *myTeam = world->GetMyTeam();
    Fleet *fleet = myTeam ? myTeam->GetFleet(m_previewFleetId) : nullptr;
    if (!fleet) return;

    // Grey icons of the fleet's ships in their formation around the marker.
    MapSeam &map = GetMapSeam();
    Fixed ahead(PredictionTime());
    int count = fleet->m_fleetMembers.Size();
    for (int i = 0; i < count; ++i) {
        WorldObject *member = world->GetWorldObject(fleet->m_fleetMembers.GetData(i));
        if (!member) continue;
        Fixed size = WorldObject::GetSize();
        Fixed dx(0), dy(0);
        Fleet::GetFormationPosition(count, i, dx, dy);
        dx += m_vel.x * ahead;
        dy += m_vel.y * ahead;
        float twice = (size * Fixed(2)).FloatValue();
        GetDrawSeam().Blit(map.GetUnitImageName(member->m_type), (m_longitude + dx - size).FloatValue(),
                           (m_latitude + dy + size).FloatValue(), twice, -twice, FORMATION_COLOUR);
    }
}
