#ifndef _included_fast_darray_h
#define _included_fast_darray_h

#include "misc/debug_utils.h"
#include "zorbin/darray.h"

// A DArray that also keeps a used count and a list of free slots, so that
// adding and removing cost no scan.
//
// The order in which free slots are handed out is shared by every peer:
// the world's object table is one of these and the slot decides the id of a
// new object. The most recently freed slot goes first (last in, first out);
// when none is free, the slots made by growth go in ascending order. Do not
// change it.

template <class T>
class FastDArray : public DArray<T>
{
public:
    int m_usedCount;
    int *m_nextFree;       // per slot: next free slot (-1 ends), -2 when used
    int firstfree;         // -1 when no slot is free

    explicit FastDArray(int growStep = 1)
        : DArray<T>(growStep), m_usedCount(0), m_nextFree(nullptr), firstfree(-1) {}
    ~FastDArray() override { delete[] m_nextFree; }

    int PutData(const T &item) override
    {
        if (firstfree == -1) SetSize(this->GrownSize());
        EngineAssert(firstfree != -1);

        const int index = firstfree;
        firstfree = m_nextFree[index];
        Occupy(index, item);
        return index;
    }

    // Stores item at index, growing until it fits; a free slot is taken off
    // the free list so the list never hands out a used slot. The growth
    // happens in one step so the new slots still go out in ascending order.
    void PutData(const T &item, int index) override
    {
        EngineAssert(index >= 0);
        int newSize = this->m_arraySize;
        while (index >= newSize) newSize = this->GrownSize(newSize);
        SetSize(newSize);

        if (m_nextFree[index] != -2) {
            if (firstfree == index) {
                firstfree = m_nextFree[index];
            } else {
                int before = firstfree;
                while (m_nextFree[before] != index) before = m_nextFree[before];
                m_nextFree[before] = m_nextFree[index];
            }
        }
        Occupy(index, item);
    }

    void RemoveData(int index) override
    {
        EngineAssert(index < this->m_arraySize && index >= 0);
        EngineAssert(this->shadow[index] != 0);
        this->shadow[index] = 0;
        --m_usedCount;
        m_nextFree[index] = firstfree;
        firstfree = index;
    }

    int NumUsed() const { return m_usedCount; }

    void SetSize(int newSize) override
    {
        const int oldSize = this->m_arraySize;
        if (newSize == oldSize) return;
        if (newSize <= 0) {
            Empty();
            return;
        }

        DArray<T>::SetSize(newSize);
        int *nextFree = new int[newSize];

        if (newSize > oldSize) {
            for (int i = 0; i < oldSize; ++i) nextFree[i] = m_nextFree[i];
            for (int i = oldSize; i < newSize - 1; ++i) nextFree[i] = i + 1;
            nextFree[newSize - 1] = firstfree;
            firstfree = oldSize;
        } else {
            // The kept slots are re-threaded from scratch in ascending order.
            m_usedCount = 0;
            firstfree = -1;
            int last = -1;
            for (int i = 0; i < newSize; ++i) {
                if (this->shadow[i]) {
                    nextFree[i] = -2;
                    ++m_usedCount;
                    continue;
                }
                if (last == -1) firstfree = i;
                else nextFree[last] = i;
                last = i;
            }
            if (last != -1) nextFree[last] = -1;
        }

        delete[] m_nextFree;
        m_nextFree = nextFree;
    }

    void Empty() override
    {
        delete[] m_nextFree;
        m_nextFree = nullptr;
        firstfree = -1;
        m_usedCount = 0;
        DArray<T>::Empty();
    }

private:
    void Occupy(int index, const T &item)
    {
        this->m_elements[index] = item;
        if (!this->shadow[index]) {
            this->shadow[index] = 1;
            ++m_usedCount;
        }
        m_nextFree[index] = -2;
    }
};

#endif
