#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/world_object.h"
#include "world/world_object_index.h"
#include "world_harness.h"

namespace {

// One step on the world's objects: add one of a type, remove the n-th
// added one the world's way, or free its slot behind the world's back (as
// a test or a reset may).
struct Step
{
    enum Kind { Add, Remove, FreeBehind } kind;
    int value;   // the type to add, else the index of the added object
};

struct Case
{
    const char *name;
    std::vector<Step> steps;
};

int SlotOf(World &world, WorldObject *object)
{
    for (int i = 0; i < world.m_objects.Size(); ++i) {
        if (world.m_objects.ValidIndex(i) && world.m_objects.GetData(i) == object) return i;
    }
    return -1;
}

// The ids and slots the type bit's list gives, as "id@slot".
std::vector<std::string> ListedUnder(World &world, int bit)
{
    std::vector<std::string> found;
    ForEachObjectOfTypeBit(world, bit, [&](int slot, WorldObject *object) {
        found.push_back(std::to_string(object->m_objectId) + "@" + std::to_string(slot));
    });
    return found;
}

// What the full walk gives for the same bit.
std::vector<std::string> WalkedOfBit(World &world, int bit)
{
    std::vector<std::string> found;
    for (int slot = 0; slot < world.m_objects.Size(); ++slot) {
        if (!world.m_objects.ValidIndex(slot)) continue;
        WorldObject *object = world.m_objects.GetData(slot);
        if (object && World::ObjectTypeBitIndex(object->m_type) == bit) {
            found.push_back(std::to_string(object->m_objectId) + "@" + std::to_string(slot));
        }
    }
    return found;
}

TEST(WorldObjectIndex, EachTypesListGivesTheWalksObjectsOfThatTypeInItsOrder)
{
    const int OUTSIDE = 99;   // no type of the table: listed with every other such value
    const Case cases[] = {
        { "added only", { { Step::Add, TypeSilo }, { Step::Add, TypeNuke }, { Step::Add, TypeSilo },
                          { Step::Add, TypeBomber } } },
        { "freed slot reused by another type",
          { { Step::Add, TypeSilo }, { Step::Add, TypeNuke }, { Step::Add, TypeFighter },
            { Step::Remove, 0 }, { Step::Add, TypeBomber }, { Step::Remove, 2 }, { Step::Add, TypeSilo } } },
        { "slot freed behind the back, reused by another type",
          { { Step::Add, TypeNuke }, { Step::Add, TypeSilo }, { Step::FreeBehind, 0 },
            { Step::Add, TypeFighter }, { Step::Add, TypeNuke } } },
        { "slot freed behind the back, reused by the same type",
          { { Step::Add, TypeBomber }, { Step::Add, TypeBomber }, { Step::FreeBehind, 0 },
            { Step::Add, TypeBomber }, { Step::Remove, 2 }, { Step::Add, TypeBomber } } },
        { "later slots before earlier reused ones",
          { { Step::Add, TypeSub }, { Step::Add, TypeCarrier }, { Step::Add, TypeSub }, { Step::Add, TypeSub },
            { Step::Remove, 0 }, { Step::Remove, 2 }, { Step::Add, TypeCarrier }, { Step::Add, TypeSub },
            { Step::Add, TypeCarrier } } },
        { "a value outside the table",
          { { Step::Add, OUTSIDE }, { Step::Add, TypeSilo }, { Step::Add, -3 }, { Step::Remove, 0 },
            { Step::Add, TypeSilo } } },
    };

    for (const Case &c : cases) {
        WorldHarness h;
        World &world = *h.m_world;
        std::vector<WorldObject *> added;
        for (const Step &step : c.steps) {
            if (step.kind == Step::Add) {
                WorldObject *object = new WorldObject();
                object->SetType(step.value);
                world.AddWorldObject(object);
                added.push_back(object);
                continue;
            }
            WorldObject *object = added[step.value];
            int slot = SlotOf(world, object);
            ASSERT_GE(slot, 0) << c.name;
            if (step.kind == Step::Remove) {
                world.RemoveWorldObject(slot);
            } else {
                world.m_objects.RemoveData(slot);
                delete object;
            }
            added[step.value] = nullptr;
        }
        for (int bit = 0; bit < World::OBJECT_TYPE_BITS; ++bit) {
            EXPECT_EQ(ListedUnder(world, bit), WalkedOfBit(world, bit)) << c.name << ", bit " << bit;
        }
        EXPECT_EQ(World::ObjectTypeBitIndex(OUTSIDE), World::ObjectTypeBitIndex(-3));
    }
}

}  // namespace
