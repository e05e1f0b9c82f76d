#ifndef _included_world_object_lookup_h
#define _included_world_object_lookup_h

#include "world/world.h"
#include "world/world_object.h"

// Cities go through GetWorldObject; any other id through the slot index.
inline WorldObject *World::FindWorldObject(int id)
{
    if (id < 0) return nullptr;
    if (IsCityId(id)) return GetWorldObject(id);
    const int index = SlotIndexOfId(id);
    if (index >= static_cast<int>(m_objectSlots.size())) return nullptr;
    int slot = m_objectSlots[index];
    if (slot < 0 || !m_objects.ValidIndex(slot)) return nullptr;
    WorldObject *object = m_objects.GetData(slot);
    // A slot freed behind the index's back may hold a newer object by now.
    if (!object || object->m_objectId != id) return nullptr;
    return object;
}

#endif
