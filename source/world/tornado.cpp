// The roaming storm. Its walk over the objects, the random waypoints it
// hands out and its decay are simulation and run in slot order.

#include "world/tornado.h"

#include <cstring>

#include "math/random_number.h"
#include "world/object_drawing.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"

namespace {

// Storms this big no longer give their size away.
const int MAX_FEEDING_SIZE = 40;

// The float 0.001 as the original decay widened it, then rounded.
Fixed DecayPerTick()
{
    return Fixed(static_cast<double>(0.001f));
}

void RandomPoint(Fixed &longitude, Fixed &latitude)
{
    longitude = SyncRandomSignedFloat(Fixed(360));
    latitude = SyncRandomSignedFloat(Fixed(180));
}

}  // namespace

Tornado::Tornado()
    : m_spin(0.0f),
      m_size(0)
{
    SetType(TypeTornado);
    strcpy(m_bitmapName, "graphics/tornado.bmp");
    m_speed = Fixed::Hundredths(10);
    m_turnRate = Fixed::Hundredths(4);
    m_movementType = MovementTypeAir;
    m_range = Fixed(600);

    // Not a phrase: the storm's only state is shown as it stands.
    AddState("WOOSH", Fixed(0), Fixed(0), Fixed(5), UnlimitedActionRange(), false, -1, 5);
    InitialiseTimers();
}

Tornado::~Tornado()
{
}

Fixed Tornado::GetActionRange()
{
    return m_size / Fixed(1.5);
}

Fixed Tornado::GetSize()
{
    return m_size;
}

void Tornado::SetSize(Fixed size)
{
    m_size = size;
}

void Tornado::SetRandomWaypoint()
{
    Fixed longitude, latitude;
    RandomPoint(longitude, latitude);
    SetWaypoint(longitude, latitude);
}

bool Tornado::Update()
{
    World *world = GetAppSeam().GetWorld();

    Fixed reach = GetActionRange();
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (object->m_type == TypeNuke) {
            if (world->GetDistance(m_longitude, m_latitude, object->m_longitude, object->m_latitude) >
                reach) {
                continue;
            }
            // A nuke locked on its target ignores the new waypoint, but the
            // draws are made all the same.
            Fixed longitude, latitude;
            RandomPoint(longitude, latitude);
            static_cast<MovingObject *>(object)->SetWaypoint(longitude, latitude);
        } else if (object->m_type == TypeTornado && object->m_objectId != m_objectId) {
            if (world->GetDistance(m_longitude, m_latitude, object->m_longitude, object->m_latitude) >
                reach) {
                continue;
            }
            Tornado *other = static_cast<Tornado *>(object);
            if (m_size < Fixed(MAX_FEEDING_SIZE) && other->GetSize() > m_size) {
                other->m_size = other->GetSize() + Fixed::Hundredths(20);
                m_size = m_size - Fixed::Hundredths(20);
            }
        }
    }

    if (MoveToWaypoint()) SetRandomWaypoint();

    m_size = m_size - DecayPerTick();

    bool finished = MovingObject::Update();
    return finished || m_size < Fixed::Hundredths(50);
}

void Tornado::Render()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    m_spin += 0.05f;
    Fixed ahead = PredictionSeconds(world);
    float x = (m_longitude + m_vel.x * ahead).FloatValue() + 10 * m_vel.x.FloatValue();
    float y = (m_latitude + m_vel.y * ahead).FloatValue() + 10 * m_vel.y.FloatValue();
    float half = (m_size * Fixed(0.5)).FloatValue();
    GetDrawSeam().BlitRotated(m_bitmapName, x, y, half, half, Colour(50, 50, 200, 200), m_spin);
}
