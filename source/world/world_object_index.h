#ifndef _included_world_object_index_h
#define _included_world_object_index_h

// The objects of one type in slot order, without visiting every slot: for
// searches that want only a few types (air defence, the units' target
// searches). Within one type bit the objects come in the order of
// ObjectsInSlotOrder, so a search whose answer for each type depends only on
// that type's objects keeps its answer; one that mixes types must put what it
// collects back into slot order.

#include <vector>

#include "world/world.h"
#include "world/world_object.h"

// Calls visit(slot, object) for every object listed under the type bit
// (World::ObjectTypeBitIndex), in slot order. For searches only: nothing may
// be added or removed while it runs.
template <class Visit>
void ForEachObjectOfTypeBit(World &world, int bit, Visit &&visit)
{
    const std::vector<int> &slots = world.SlotsOfTypeBit(bit);
    for (int slot : slots) {
        // A slot freed behind the lists' back (and maybe reused by another
        // type) stays listed: its object, if any, is listed under its own
        // type.
        if (!world.m_objects.ValidIndex(slot)) continue;
        WorldObject *object = world.m_objects.GetData(slot);
        if (!object || World::ObjectTypeBitIndex(object->m_type) != bit) continue;
        visit(slot, object);
    }
}

// Calls visit(slot, object) for every object of the types that aim nukes or
// are nukes, one type list after another: for tallies and gatherings whose
// order does not matter.
template <class Visit>
void ForEachAimingObject(World &world, Visit &&visit)
{
    static const int aimingTypes[] = { TypeNuke, TypeSilo, TypeSub, TypeBomber, TypeAirBase, TypeCarrier };
    for (int type : aimingTypes) ForEachObjectOfTypeBit(world, World::ObjectTypeBitIndex(type), visit);
}

#endif
