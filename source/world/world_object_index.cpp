// The objects' slots listed by type, so that a search for a few types (air
// defence, the units' target searches) reads only the slots of those types
// instead of every slot. The lists only shorten the walk: the objects come
// out in slot order, as ObjectsInSlotOrder gives them, so every search keeps
// its answers and its order of draws.

#include "world/world.h"

#include <algorithm>

#include "world/world_object.h"

static_assert(NumObjectTypes < 15, "one bit per object type and one for every other value");

namespace {

int TypeBitIndex(int type)
{
    return type >= 0 && type < NumObjectTypes ? type : NumObjectTypes;
}

}  // namespace

unsigned World::ObjectTypeBit(int type)
{
    return 1u << TypeBitIndex(type);
}

void World::ListObjectSlot(int slot, int type)
{
    std::vector<int> &slots = m_slotsOfType[TypeBitIndex(type)];
    auto at = std::lower_bound(slots.begin(), slots.end(), slot);
    // Still listed when the slot was freed without RemoveWorldObject.
    if (at != slots.end() && *at == slot) return;
    slots.insert(at, slot);
}

void World::UnlistObjectSlot(int slot, int type)
{
    std::vector<int> &slots = m_slotsOfType[TypeBitIndex(type)];
    auto at = std::lower_bound(slots.begin(), slots.end(), slot);
    if (at != slots.end() && *at == slot) slots.erase(at);
}

const std::vector<WorldObject *> &World::ObjectsOfTypes(unsigned typeSet)
{
    m_objectsOfTypes.clear();

    // The lists of the set, merged by slot: each slot is in one list at a
    // time for its object's type, so the merge meets each object once.
    struct Cursor
    {
        const int *next;
        const int *end;
        int typeBit;
    };
    Cursor cursors[OBJECT_TYPE_BITS];
    int numCursors = 0;
    for (int bit = 0; bit < OBJECT_TYPE_BITS; ++bit) {
        if (!(typeSet & (1u << bit))) continue;
        const std::vector<int> &slots = m_slotsOfType[bit];
        if (slots.empty()) continue;
        cursors[numCursors++] = Cursor{slots.data(), slots.data() + slots.size(), bit};
    }

    while (numCursors > 0) {
        int lowest = 0;
        for (int c = 1; c < numCursors; ++c) {
            if (*cursors[c].next < *cursors[lowest].next) lowest = c;
        }
        Cursor &cursor = cursors[lowest];
        int slot = *cursor.next;
        int typeBit = cursor.typeBit;
        if (++cursor.next == cursor.end) cursors[lowest] = cursors[--numCursors];

        // A slot listed for a type its object no longer has was freed
        // behind the lists' back (and maybe reused): its object, if any, is
        // listed under its own type.
        if (!m_objects.ValidIndex(slot)) continue;
        WorldObject *object = m_objects.GetData(slot);
        if (!object || TypeBitIndex(object->m_type) != typeBit) continue;
        m_objectsOfTypes.push_back(object);
    }
    return m_objectsOfTypes;
}
