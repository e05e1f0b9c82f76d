#ifndef _included_world_object_index_h
#define _included_world_object_index_h

// The objects of one type in slot order, without visiting every slot: for
// searches that want only a few types (air defence, the units' target
// searches). Within one type bit the objects come in the order of
// ObjectsInSlotOrder, so a search whose answer for each type depends only on
// that type's objects keeps its answer; one that mixes types must put what it
// collects back into slot order.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "world/world.h"
#include "world/world_object.h"

// Calls visit(slot, object) for every object listed under the type bit
// (World::ObjectTypeBitIndex), in slot order. For searches only: nothing may
// be added or removed while it runs. A visit that answers a bool ends the
// walk when it answers true.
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
    // outside the table. Either is a range of unsigned values, first to
    // first + span: a negative type reads as a value above the table.
    // Asked for every object of the list, so one comparison for both.
    const bool mixed = bit == World::OBJECT_TYPE_BITS - 1;
    const unsigned first = mixed ? static_cast<unsigned>(World::OBJECT_TYPE_BITS - 1) : static_cast<unsigned>(bit);
    const unsigned span = mixed ? ~0u - first : 0u;
    // The list is sorted and holds each slot once (ListObjectSlot), so the
    // slots within the array form one run: its ends, found once, spare the
    // walk a bounds test per slot. Nearly always the whole list.
    const int *begin = slots.data();
    const int *end = begin + slots.size();
    if (begin != end && *begin < 0) begin = std::lower_bound(begin, end, 0);
    if (begin != end && end[-1] >= size) end = std::lower_bound(begin, end, size);
    for (const int *at = begin; at != end; ++at) {
        const int slot = *at;
        // A slot freed behind the lists' back (and maybe reused by another
        // type) stays listed: its object, if any, is listed under its own
        // type.
        if (!used[slot]) continue;
        WorldObject *object = objects[slot];
        if (!object) continue;
        if (static_cast<unsigned>(object->m_type) - first > span) continue;
        if constexpr (std::is_same_v<decltype(visit(slot, object)), bool>) {
            if (visit(slot, object)) return;
        } else {
            visit(slot, object);
        }
    }
}

// The type bits an attacker type may take by the odds table, the last bit
// always set: the types outside the table share it and are asked one by one.
// Built once: the table is the same on every peer and no option changes it.
inline unsigned AttackableTypeBits(int attackerType)
{
    static const std::array<unsigned, NumObjectTypes> bitsByAttacker = [] {
        std::array<unsigned, NumObjectTypes> table{};
        for (int attacker = 0; attacker < NumObjectTypes; ++attacker) {
            unsigned typeSet = World::ObjectTypeBit(NumObjectTypes);
            for (int type = 0; type < NumObjectTypes; ++type) {
                if (World::GetAttackOdds(attacker, type) > 0) typeSet |= World::ObjectTypeBit(type);
            }
            table[attacker] = typeSet;
        }
        return table;
    }();
    if (attackerType < 0 || attackerType >= NumObjectTypes) return World::ObjectTypeBit(NumObjectTypes);
    return bitsByAttacker[attackerType];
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

// Bounds around a centre beyond which World::IsSurelyFartherSqd(centre,
// point, distanceSqd) holds, for searches that reject nearly every object
// by distance: a comparison or three per object instead of the whole bound.
// The bound takes the smaller of the straight way (dx * dx + dy * dy) and a
// least measure of the way across the date line ((eastWest * eastWest + dy
// * dy) / 2, eastWest = 360 - |dx|), and holds when both lie surely above
// the range. Past the wide band (its square halved lies surely above) the
// north-south gap alone settles both; past the tight one (its square lies
// surely above) either gap settles the straight way, and the way across
// when the date line lies at least as far east-west as the north-south gap
// (or beyond the wide band). Each step rounds monotonically, so a gap past
// a band squares to at least the band's square. A point whose longitude is
// no number passes the wide band only by its north-south gap, which the
// bound ignores; its distance is no number either, which no range test
// accepts. A range that is no finite number gets endless bands, which
// reject nothing.
class ReachBox
{
public:
    ReachBox(const Fixed &longitude, const Fixed &latitude, const Fixed &distanceSqd)
        : m_longitude(longitude.DoubleValue()),
          m_latitude(latitude.DoubleValue()),
          m_wide(Band(distanceSqd, 0.5)),
          m_tight(Band(distanceSqd, 1.0))
    {
    }
    // Beyond both ranges: beyond the wider of their bands.
    ReachBox(const Fixed &longitude, const Fixed &latitude, const Fixed &distanceSqd, const Fixed &otherSqd)
        : m_longitude(longitude.DoubleValue()),
          m_latitude(latitude.DoubleValue()),
          m_wide(std::max(Band(distanceSqd, 0.5), Band(otherSqd, 0.5))),
          m_tight(std::max(Band(distanceSqd, 1.0), Band(otherSqd, 1.0)))
    {
    }
    // Whether the point lies surely farther from the centre than the range.
    bool Beyond(const Fixed &longitude, const Fixed &latitude) const
    {
        const double northSouth = std::fabs(m_latitude - latitude.DoubleValue());
        if (northSouth > m_wide) return true;
        const double apart = std::fabs(m_longitude - longitude.DoubleValue());
        const double eastWest = 360.0 - apart;
        if (northSouth > m_tight) return eastWest >= northSouth;
        return apart > m_tight && eastWest > m_wide;
    }

    // The least gap whose square times share lies surely above the range:
    // endless when the range is no finite number (or at the top of the
    // doubles, as World::MaxDistance).
    static double Band(const Fixed &distanceSqd, double share)
    {
        const double endless = std::numeric_limits<double>::infinity();
        const double r = distanceSqd.DoubleValue();
        if (!(r >= 0.0 && r < 1e300)) return endless;
        double band = std::sqrt((r + 1e-6) / share);
        for (int step = 0; step < 64; ++step) {
            if (World::IsSurelyAboveSqd(band * band * share, distanceSqd)) return band;
            band = band * (1.0 + 1e-9) + 1e-9;
        }
        return endless;
    }

private:
    double m_longitude;
    double m_latitude;
    double m_wide;
    double m_tight;
};

#endif
