// The objects' slots listed by type (see world_object_index.h).

#include "world/world_object_index.h"

#include <algorithm>

static_assert(NumObjectTypes + 1 == World::OBJECT_TYPE_BITS,
              "one bit per object type and one for every other value");

void World::ListObjectSlot(int slot, int type)
{
    std::vector<int> &slots = m_slotsOfType[ObjectTypeBitIndex(type)];
    auto at = std::lower_bound(slots.begin(), slots.end(), slot);
    // Still listed when the slot was freed without RemoveWorldObject.
    if (at != slots.end() && *at == slot) return;
    slots.insert(at, slot);
}

void World::UnlistObjectSlot(int slot, int type)
{
    std::vector<int> &slots = m_slotsOfType[ObjectTypeBitIndex(type)];
    auto at = std::lower_bound(slots.begin(), slots.end(), slot);
    if (at != slots.end() && *at == slot) slots.erase(at);
}
