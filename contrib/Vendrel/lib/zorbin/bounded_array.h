#ifndef _included_bounded_array_h
#define _included_bounded_array_h

#include "misc/debug_utils.h"

// A fixed-size array whose one service is a bounds check on every access.
// The index is taken as unsigned, so a negative index fails the same single
// comparison as one past the end.

template <class T>
class BoundedArray
{
public:
    T *m_elements;
    unsigned int m_numElements;

    BoundedArray() : m_elements(nullptr), m_numElements(0) {}
    ~BoundedArray() { delete[] m_elements; }

    BoundedArray(const BoundedArray &) = delete;
    BoundedArray &operator=(const BoundedArray &) = delete;

    // The contents are not cleared: the owner fills them. Initialising
    // again drops the old storage.
    void Initialise(unsigned int count)
    {
        delete[] m_elements;
        m_elements = new T[count];
        m_numElements = count;
    }

    unsigned int Size() const { return m_numElements; }

// The check text keeps the signed reading of the test for the report; the
// unsigned index makes its second half always true, which is the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtype-limits"
    T &operator[](unsigned int _index)
    {
        EngineAssert(_index < m_numElements && _index >= 0);
        return m_elements[_index];
    }

    const T &operator[](unsigned int _index) const
    {
        EngineAssert(_index < m_numElements && _index >= 0);
        return m_elements[_index];
    }
#pragma GCC diagnostic pop
};

// The same check over elements held in the owner itself, for a size known
// when the program is built: nothing to allocate, and the elements share
// the owner's cache lines instead of a heap block each.
template <class T, unsigned int N>
class InlineBoundedArray
{
public:
    T m_elements[N];

    unsigned int Size() const { return N; }

    T &operator[](unsigned int _index)
    {
        EngineAssert(_index < N);
        return m_elements[_index];
    }

    const T &operator[](unsigned int _index) const
    {
        EngineAssert(_index < N);
        return m_elements[_index];
    }
};

#endif
