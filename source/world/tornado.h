#ifndef _included_tornado_h
#define _included_tornado_h

// A roaming storm: it wanders to random points of the globe, throws nukes
// within its reach off towards random points and feeds on smaller storms
// near it while it slowly decays. Simulation throughout (Fixed numbers and
// SyncRandom draws in slot order).

#include "world/moving_object.h"

class Tornado : public MovingObject
{
public:
    Tornado();
    ~Tornado() override;

    Fixed GetActionRange() override;
    bool Update() override;
    void Render() override;
    Fixed GetSize() override;

    void SetSize(Fixed size);
    void SetRandomWaypoint();

    float m_spin;              // drawing only
    Fixed m_size;              // strength and drawing size; below 0.5 it is gone
};

#endif
