// Drawing of moving units. Presentation only.

#include "world/moving_object.h"

void MovingObject::Render()
{
    WorldObject::Render();
}

void MovingObject::RenderGhost(int teamId)
{
    WorldObject::RenderGhost(teamId);
}

void MovingObject::RenderHistory()
{
}
