#include <gtest/gtest.h>

#include <cmath>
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

// A point past the band must lie out of range whichever way round it is
// measured: the searches drop it without asking the distance. The way across
// the date line is the short one for the pairs near the seam, and measures
// only about half the north-south gap squared, so a band of the plain range
// would let it through.
TEST(WorldObjectIndex, PointsPastTheLatitudeBandLieOutOfRangeEitherWayRound)
{
    WorldHarness h;
    World &world = *h.m_world;
    struct Pair
    {
        const char *name;
        double longitude, otherLongitude;
    };
    const Pair pairs[] = {
        { "one meridian", 10.0, 10.0 },
        { "apart east-west", -40.0, 30.0 },
        { "either side of the date line", 179.9, -179.9 },
        { "on the date line", 180.0, -180.0 },
    };
    const Fixed ranges[] = { Fixed(0), Fixed::Hundredths(1), Fixed(1), Fixed(10) * Fixed(10),
                             Fixed::Hundredths(30) * Fixed::Hundredths(30), Fixed(50) * Fixed(50) };
    for (const Fixed &rangeSqd : ranges) {
        const double band = LatitudeBand::Band(rangeSqd);
        ASSERT_TRUE(std::isfinite(band)) << rangeSqd.DoubleValue();
        // Not so wide that it settles nothing.
        EXPECT_LT(band, std::sqrt(rangeSqd.DoubleValue() * 2.0) + 0.01) << rangeSqd.DoubleValue();
        for (const Pair &pair : pairs) {
            for (double centre : { -30.0, 0.0, 45.5 }) {
                for (double side : { -1.0, 1.0 }) {
                    const Fixed latitude(centre);
                    const Fixed longitude(pair.longitude);
                    const Fixed otherLongitude(pair.otherLongitude);
                    // The first Fixed past the band on this side.
                    Fixed other(centre + side * band);
                    const LatitudeBand around(latitude, rangeSqd);
                    while (!around.Beyond(other)) other = Fixed(other.DoubleValue() + side * 1e-12);
                    EXPECT_TRUE(World::IsSurelyFartherSqd(longitude, latitude, otherLongitude, other, rangeSqd))
                        << pair.name << ", range " << rangeSqd.DoubleValue() << ", centre " << centre;
                    EXPECT_FALSE(rangeSqd > world.GetDistanceSqd(longitude, latitude, otherLongitude, other))
                        << pair.name << ", range " << rangeSqd.DoubleValue() << ", centre " << centre;
                }
            }
        }
    }
    // A range without a finite size, or the search's "nothing yet", rejects
    // nothing.
    for (const Fixed &endless : { World::MaxDistance(), Fixed(-1), Fixed::FromBits(0x7FF8000000000000ull) }) {
        const LatitudeBand around(Fixed(0), endless);
        EXPECT_FALSE(around.Beyond(Fixed(89))) << endless.DoubleValue();
        EXPECT_FALSE(around.Beyond(Fixed(-1e300))) << endless.DoubleValue();
    }
}

}  // namespace
