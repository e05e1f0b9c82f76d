/*
 * Doubles the storage when full, copying samples newest first to the new buffer's front so slot
 * equals index.
 */
#include "world/trail.h"

void Trail::Grow()
{
    const int capacity = m_capacity * 2;
    TrailSample *samples = new TrailSample[capacity];
    const TrailSample *old = Samples();
    for (int i = 0; i < m_size; ++i) samples[i] = old[Slot(i)];
    delete[] m_grown;
    m_grown = samples;
    m_capacity = capacity;
    m_newest = 0;
}
