#ifndef _included_world_object_index_h
#define _included_world_object_index_h

// The objects of one type in slot order, without visiting every slot: for
// searches that want only a few types (air defence, the units' target
// searches). Within one type bit the objects come in the order of
// ObjectsInSlotOrder, so a search whose answer for each type depends only on
// that type's objects keeps its answer; one that mixes types must put what it
// collects back into slot order.

#include <algorithm>
#include <cmath>
#include <limits>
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
    // Nothing is added or removed while the walk runs, so the array's size
    // and storage stay as they are: read once, not again after every visit
    // (which the compiler cannot tell leaves them alone).
    const int size = world.m_objects.Size();
    const char *const used = world.m_objects.shadow;
    WorldObject *const *const objects = world.m_objects.m_elements;
    // A type's own bit holds that type alone; the last holds every value
    // outside the table.
    const bool mixed = bit == World::OBJECT_TYPE_BITS - 1;
    for (int slot : slots) {
        // A slot freed behind the lists' back (and maybe reused by another
        // type) stays listed: its object, if any, is listed under its own
        // type.
        if (slot < 0 || slot >= size || !used[slot]) continue;
        WorldObject *object = objects[slot];
        if (!object) continue;
        if (mixed ? World::ObjectTypeBitIndex(object->m_type) != bit : object->m_type != bit) continue;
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

// A north-south gap beyond which World::IsSurelyFartherSqd(..., distanceSqd)
// holds by its first test, for searches that reject nearly every object by
// distance: one subtraction and one comparison per object instead of the
// whole bound. Past the band dy * dy is at least the band's square (each
// step of the bound rounds monotonically), so the bound's first test holds;
// a longitude that is no number, which that test leaves alone, gives a
// distance that is no number either, and no range test accepts it. A range
// that is no finite number gets an endless band, which rejects nothing.
class LatitudeBand
{
public:
    LatitudeBand(const Fixed &latitude, const Fixed &distanceSqd)
        : m_latitude(latitude.DoubleValue()), m_band(Band(distanceSqd))
    {
    }
    // Beyond both ranges: beyond the wider of their bands.
    LatitudeBand(const Fixed &latitude, const Fixed &distanceSqd, const Fixed &otherSqd)
        : m_latitude(latitude.DoubleValue()), m_band(std::max(Band(distanceSqd), Band(otherSqd)))
    {
    }
    // Whether a point at this latitude lies beyond the band around the
    // centre: it is then surely farther from the centre than the range.
    bool Beyond(const Fixed &latitude) const { return std::fabs(m_latitude - latitude.DoubleValue()) > m_band; }

    // The band's half-width for a range: an endless one when the range is no
    // finite number (or at the top of the doubles, as World::MaxDistance).
    static double Band(const Fixed &distanceSqd)
    {
        const double endless = std::numeric_limits<double>::infinity();
        const double r = distanceSqd.DoubleValue();
        if (!(r >= 0.0 && r < 1e300)) return endless;
        double band = std::sqrt((r + 1e-6) * 2.0);
        for (int step = 0; step < 64; ++step) {
            if (World::IsSurelyAboveSqd(band * band * 0.5, distanceSqd)) return band;
            band = band * (1.0 + 1e-9) + 1e-9;
        }
        return endless;
    }

private:
    double m_latitude;
    double m_band;
};

#endif
