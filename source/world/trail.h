#ifndef _included_trail_h
#define _included_trail_h

// The positions a mover has passed, newest first, kept for the drawing.
// Nearly every trail is capped at ten samples and takes a new one every
// second or so, for the life of thousands of shells: the samples live in a
// ring inside the owner, so taking one writes into memory the owner already
// holds instead of chasing separately allocated samples. A trail that grows
// past the ring (nukes and fleet previews keep all of theirs) moves to one
// heap buffer, doubled as it fills.
//
// The ring is a member of its own, apart from the trail: the trail's size
// is read on every tick and belongs among the fields the tick reads anyway,
// while the samples, touched only when one is taken or drawn, can sit out
// of their way at the end of the owner.
//
// A trail lies on the map: a sample is a longitude and a latitude, handed
// back exactly as given, with a height of 0.

#include "math/fixed.h"
#include "math/vector3.h"

struct TrailSample
{
    Fixed longitude;
    Fixed latitude;
};

// Room for a trail's first samples; left unset until written, as only the
// slots the trail's size covers are read.
union TrailRing
{
    static const int SAMPLES = 10;

    TrailRing() {}
    TrailSample samples[SAMPLES];
};

class Trail
{
public:
    // The ring must outlive the trail's last sample read or written. It
    // may still be unconstructed here, and so is only kept, not touched.
    explicit Trail(TrailRing *ring)
        : m_ring(ring), m_grown(nullptr), m_newest(0), m_capacity(TrailRing::SAMPLES), m_size(0)
    {
    }
    ~Trail() { delete[] m_grown; }

    Trail(const Trail &) = delete;
    Trail &operator=(const Trail &) = delete;

    int Size() const { return m_size; }

    // 0 is the newest sample, Size() - 1 the oldest.
    Vector3<Fixed> Get(int index) const
    {
        const TrailSample &sample = Samples()[Slot(index)];
        return Vector3<Fixed>(sample.longitude, sample.latitude, Fixed(0));
    }

    // In front of the others; the trail grows by one.
    void PutNewest(Fixed longitude, Fixed latitude)
    {
        if (m_size == m_capacity) Grow();
        m_newest = m_newest == 0 ? m_capacity - 1 : m_newest - 1;
        TrailSample &sample = Samples()[m_newest];
        sample.longitude = longitude;
        sample.latitude = latitude;
        ++m_size;
    }

    // In front of the others, in place of the oldest; the size stays. A
    // full ring reuses the oldest one's slot.
    void PutNewestDroppingOldest(Fixed longitude, Fixed latitude)
    {
        if (m_size > 0) --m_size;
        PutNewest(longitude, latitude);
    }

    // Keeps the newest `keep` samples (none for 0 or less).
    void Trim(int keep)
    {
        if (keep < 0) keep = 0;
        if (m_size > keep) m_size = keep;
    }

private:
    TrailSample *Samples() const { return m_grown ? m_grown : m_ring->samples; }

    int Slot(int index) const
    {
        int slot = m_newest + index;
        if (slot >= m_capacity) slot -= m_capacity;
        return slot;
    }

    // Out of line: only trails that keep all their samples grow, and the
    // inlined copy loop would weigh on every sample the others take.
    void Grow();

    TrailRing *m_ring;
    TrailSample *m_grown;          // owned; the samples once past the ring, else null
    int m_newest;                  // slot of the newest sample
    int m_capacity;                // the ring's size while in the ring
    int m_size;
};

#endif
