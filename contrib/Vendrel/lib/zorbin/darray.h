#ifndef _included_darray_h
#define _included_darray_h

#include <utility>

#include "misc/debug_utils.h"

// A growable array whose slots can be empty. A slot's index is a stable
// handle for its element, so slots never move; each slot carries a used
// flag. Walk it as: for each index below Size(), skip unless ValidIndex,
// else GetData.
//
// The array owns its storage, never the objects its elements point to,
// unless EmptyAndDelete is called. The value held by a free slot is
// unspecified.

template <class T>
class DArray
{
public:
    int m_growStep;        // -1: double the size
    int m_arraySize;
    T *m_elements;
    char *shadow;          // per slot: 1 used, 0 free

    // growStep: slots added when a full array grows; -1 doubles it.
    explicit DArray(int growStep = 1)
        : m_growStep(growStep), m_arraySize(0), m_elements(nullptr), shadow(nullptr) {}
    virtual ~DArray() { DArray::Empty(); }

    DArray(const DArray &) = delete;
    DArray &operator=(const DArray &) = delete;

    void SetStepSize(int growStep) { m_growStep = growStep; }

    // Stores item in the lowest free slot, growing when none is free;
    // returns the slot.
    virtual int PutData(const T &item)
    {
        int index = 0;
        while (index < m_arraySize && shadow[index]) ++index;
        if (index == m_arraySize) SetSize(GrownSize());
        m_elements[index] = item;
        shadow[index] = 1;
        return index;
    }

    // Stores item at index, growing step by step until index fits; a used
    // slot is overwritten.
    virtual void PutData(const T &item, int index)
    {
        EngineAssert(index >= 0);
        while (index >= m_arraySize) SetSize(GrownSize());
        m_elements[index] = item;
        shadow[index] = 1;
    }

    T &GetData(int index)
    {
        EngineAssert(index < m_arraySize && index >= 0);
        EngineAssert(shadow[index] != 0);
        return m_elements[index];
    }

    const T &GetData(int index) const
    {
        EngineAssert(index < m_arraySize && index >= 0);
        EngineAssert(shadow[index] != 0);
        return m_elements[index];
    }

    T &operator[](int index) { return GetData(index); }
    const T &operator[](int index) const { return GetData(index); }

    // Frees the slot; the element is not deleted.
    virtual void RemoveData(int index)
    {
        EngineAssert(index < m_arraySize && index >= 0);
        EngineAssert(shadow[index] != 0);
        shadow[index] = 0;
    }

    bool ValidIndex(int index) const
    {
        return index >= 0 && index < m_arraySize && shadow[index] != 0;
    }

    int Size() const { return m_arraySize; }

    int NumUsed() const
    {
        int used = 0;
        for (int i = 0; i < m_arraySize; ++i) {
            if (shadow[i]) ++used;
        }
        return used;
    }

    // Growing keeps every element and flag and adds free slots; shrinking
    // drops the elements past the new size without deleting them.
    virtual void SetSize(int newSize)
    {
        if (newSize == m_arraySize) return;
        if (newSize <= 0) {
            DArray::Empty();
            return;
        }

        T *elements = new T[newSize];
        char *flags = new char[newSize];
        const int kept = newSize < m_arraySize ? newSize : m_arraySize;
        for (int i = 0; i < kept; ++i) {
            elements[i] = std::move(m_elements[i]);
            flags[i] = shadow[i];
        }
        for (int i = kept; i < newSize; ++i) flags[i] = 0;

        delete[] m_elements;
        delete[] shadow;
        m_elements = elements;
        shadow = flags;
        m_arraySize = newSize;
    }

    // Releases the storage; the step stays.
    virtual void Empty()
    {
        delete[] m_elements;
        delete[] shadow;
        m_elements = nullptr;
        shadow = nullptr;
        m_arraySize = 0;
    }

    // For arrays of pointers the array owns. Not virtual: it only compiles
    // for pointer elements, and a virtual member would be built for every
    // element type.
    void EmptyAndDelete()
    {
        for (int i = 0; i < m_arraySize; ++i) {
            if (shadow[i] && m_elements[i]) delete m_elements[i];
        }
        Empty();
    }

protected:
    int GrownSize() const { return GrownSize(m_arraySize); }

    int GrownSize(int size) const
    {
        if (m_growStep == -1) return size == 0 ? 1 : size * 2;
        return size + m_growStep;
    }
};

#endif
