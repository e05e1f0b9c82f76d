#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "world/world_object.h"
#include "world/world_object_index.h"
#include "world_harness.h"

namespace {

// One step on the world's objects: add one of a type, remove the n-th
// added one the world's way, free its slot behind the world's back (as
// a test or a reset may), or cut the array to a size behind its back
// (dropping the objects past it), which leaves listed slots past the end.
struct Step
{
    enum Kind { Add, Remove, FreeBehind, Shrink } kind;
    int value;   // the type to add, the size to cut to, else the index of the added object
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
        { "array cut below listed slots",
          { { Step::Add, TypeSilo }, { Step::Add, TypeNuke }, { Step::Add, TypeSilo }, { Step::Add, TypeSilo },
            { Step::Add, OUTSIDE }, { Step::Shrink, 2 } } },
        { "array cut below listed slots, then grown again by a new object",
          { { Step::Add, TypeSilo }, { Step::Add, TypeNuke }, { Step::Add, TypeSilo }, { Step::Add, TypeSilo },
            { Step::Shrink, 1 }, { Step::Add, TypeNuke } } },
        { "array emptied behind the back",
          { { Step::Add, TypeSub }, { Step::Add, TypeSub }, { Step::Shrink, 0 } } },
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
            if (step.kind == Step::Shrink) {
                for (WorldObject *&object : added) {
                    if (object && SlotOf(world, object) >= step.value) {
                        delete object;
                        object = nullptr;
                    }
                }
                world.m_objects.SetSize(step.value);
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

// A visit that answers true ends the walk there; one that never does sees
// the whole list, as a visit without an answer does.
TEST(WorldObjectIndex, AVisitAnsweringTrueEndsTheWalk)
{
    WorldHarness h;
    World &world = *h.m_world;
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
        WorldObject *object = new WorldObject();
        object->SetType(TypeSub);
        ids.push_back(world.AddWorldObject(object));
    }
    // Freed behind the back: the walk passes over it without asking.
    WorldObject *freed = new WorldObject();
    freed->SetType(TypeSub);
    world.AddWorldObject(freed);
    const int freedSlot = SlotOf(world, freed);
    world.m_objects.RemoveData(freedSlot);
    delete freed;

    const int bit = World::ObjectTypeBitIndex(TypeSub);
    struct Case { int stopAt; std::vector<int> seen; };
    const Case cases[] = {
        { 0, { ids[0] } },
        { 2, { ids[0], ids[1], ids[2] } },
        { -1, { ids[0], ids[1], ids[2], ids[3] } },
    };
    for (const Case &c : cases) {
        std::vector<int> seen;
        ForEachObjectOfTypeBit(world, bit, [&](int, WorldObject *object) {
            seen.push_back(object->m_objectId);
            return object->m_objectId == (c.stopAt >= 0 ? ids[c.stopAt] : -1);
        });
        EXPECT_EQ(seen, c.seen) << "stop at " << c.stopAt;
    }
}

// A point the box passes over must lie out of range whichever way round it
// is measured: the searches drop it without asking the distance. The way
// across the date line is the short one for the pairs near the seam, and
// measures only about half the north-south gap squared, so a box of the
// plain range on every side would let those through.
TEST(WorldObjectIndex, PointsTheReachBoxPassesOverLieOutOfRangeEitherWayRound)
{
    WorldHarness h;
    World &world = *h.m_world;
    const Fixed ranges[] = { Fixed(0), Fixed::Hundredths(1), Fixed(1), Fixed(10) * Fixed(10),
                             Fixed::Hundredths(30) * Fixed::Hundredths(30), Fixed(50) * Fixed(50) };
    const double centres[][2] = { { 0, 0 }, { 179.9, 10 }, { -179.5, -30 }, { 180, 45.5 }, { 60, 80 } };
    int passedOver = 0;
    for (const Fixed &rangeSqd : ranges) {
        const double reach = std::sqrt(rangeSqd.DoubleValue());
        for (const auto &centre : centres) {
            const Fixed longitude(centre[0]);
            const Fixed latitude(centre[1]);
            const ReachBox box(longitude, latitude, rangeSqd);
            // Points on rings about the centre, from well within the range to
            // twice and a half its reach, either way round the date line.
            for (int ring = 0; ring <= 50; ++ring) {
                const double radius = reach * ring / 20.0 + 1e-3 * ring;
                for (int step = 0; step < 72; ++step) {
                    const double angle = step * 3.14159265358979 / 36.0;
                    double otherLongitude = centre[0] + radius * std::cos(angle);
                    if (otherLongitude > 180) otherLongitude -= 360;
                    if (otherLongitude < -180) otherLongitude += 360;
                    const Fixed pointLongitude(otherLongitude);
                    const Fixed pointLatitude(centre[1] + radius * std::sin(angle));
                    if (!box.Beyond(pointLongitude, pointLatitude)) continue;
                    ++passedOver;
                    ASSERT_TRUE(World::IsSurelyFartherSqd(longitude, latitude, pointLongitude, pointLatitude,
                                                          rangeSqd))
                        << "range " << rangeSqd.DoubleValue() << ", centre " << centre[0] << "," << centre[1]
                        << ", point " << otherLongitude << "," << pointLatitude.DoubleValue();
                    ASSERT_FALSE(rangeSqd > world.GetDistanceSqd(longitude, latitude, pointLongitude, pointLatitude))
                        << "range " << rangeSqd.DoubleValue() << ", centre " << centre[0] << "," << centre[1]
                        << ", point " << otherLongitude << "," << pointLatitude.DoubleValue();
                }
            }
        }
    }
    // The box does pass over most of the far points.
    EXPECT_GT(passedOver, 6 * 5 * 72 * 20);
    // A range without a finite size, or the search's "nothing yet", rejects
    // nothing.
    for (const Fixed &endless : { World::MaxDistance(), Fixed(-1), Fixed::FromBits(0x7FF8000000000000ull) }) {
        const ReachBox box(Fixed(0), Fixed(0), endless);
        EXPECT_FALSE(box.Beyond(Fixed(170), Fixed(89))) << endless.DoubleValue();
        EXPECT_FALSE(box.Beyond(Fixed(0), Fixed(-1e300))) << endless.DoubleValue();
    }
}

}  // namespace

// The searches walk only the lists of these bits: a type the odds allow
// but the bits leave out would never be found, and the mixed list must be
// walked whatever the attacker, as its types are asked one by one.
TEST(WorldObjectIndex, AttackableTypeBitsFollowTheOddsForEveryAttacker)
{
    const unsigned mixedBit = 1u << (World::OBJECT_TYPE_BITS - 1);
    for (int attacker = -2; attacker <= NumObjectTypes + 1; ++attacker) {
        const unsigned bits = AttackableTypeBits(attacker);
        EXPECT_TRUE(bits & mixedBit) << "attacker " << attacker;
        for (int type = 0; type < NumObjectTypes; ++type) {
            EXPECT_EQ((bits & World::ObjectTypeBit(type)) != 0, World::GetAttackOdds(attacker, type) > 0)
                << "attacker " << attacker << " type " << type;
        }
    }
}
