#ifndef _included_ordered_hash_table_h
#define _included_ordered_hash_table_h

#include <strings.h>

#include "misc/debug_utils.h"
#include "zorbin/hash_table.h"

// A HashTable whose slots are also threaded on a chain in case-insensitive
// key order, so entries list alphabetically without sorting. Walk it with
// FirstInOrder, then NextInOrder until -1.
//
// Entries are never removed one by one (that would break the chain), and
// the chain holds 16-bit slot numbers, so the table stops the program
// rather than grow past 32768 slots (16384 keys).

template <class T>
class OrderedHashTable : public HashTable<T>
{
public:
    short *m_orderNext;     // per slot: next slot in key order, -1 ends
    short m_orderFirst;     // -1 when empty
    short m_walkPosition;

    OrderedHashTable() : m_orderNext(nullptr), m_orderFirst(-1), m_walkPosition(-1)
    {
        m_orderNext = NewOrderArray(this->m_slotCount);
    }

    ~OrderedHashTable() { delete[] m_orderNext; }

    // Stores a copy of key with value and links it into the key order;
    // returns the slot.
    int PutData(const char *key, const T &value)
    {
        if (this->m_freeSlots * 2 <= this->m_slotCount) Grow();
        const int slot = this->InsertNew(key, value);
        const short s = static_cast<short>(slot);

        if (m_orderFirst == -1 || strcasecmp(this->m_keys[m_orderFirst], key) >= 0) {
            m_orderNext[s] = m_orderFirst;
            m_orderFirst = s;
            return slot;
        }
        short before = m_orderFirst;
        while (m_orderNext[before] != -1 && strcasecmp(this->m_keys[m_orderNext[before]], key) < 0) {
            before = m_orderNext[before];
        }
        m_orderNext[s] = m_orderNext[before];
        m_orderNext[before] = s;
        return slot;
    }

    void RemoveData(const char *key) = delete;

    // The first slot in key order (-1 when empty); starts a walk.
    short FirstInOrder()
    {
        m_walkPosition = m_orderFirst == -1 ? -1 : m_orderNext[m_orderFirst];
        return m_orderFirst;
    }

    // The next slot of the walk, -1 at its end (and after it).
    short NextInOrder()
    {
        const short position = m_walkPosition;
        if (position != -1) m_walkPosition = m_orderNext[position];
        return position;
    }

    // The chain is cleared with the keys, so a walk after Empty reads
    // nothing instead of freed keys.
    void Empty()
    {
        HashTable<T>::Empty();
        for (unsigned int i = 0; i < this->m_slotCount; ++i) m_orderNext[i] = -1;
        m_orderFirst = -1;
        m_walkPosition = -1;
    }

    void EmptyAndDelete()
    {
        for (unsigned int i = 0; i < this->m_slotCount; ++i) {
            if (this->m_keys[i]) delete this->m_values[i];
        }
        Empty();
    }

private:
    static short *NewOrderArray(unsigned int count)
    {
        short *order = new short[count];
        for (unsigned int i = 0; i < count; ++i) order[i] = -1;
        return order;
    }

    // Entries move in chain order, so the new chain is simply their new
    // slots in the order they were placed. A walk in progress follows its
    // entry to the new slot.
    void Grow()
    {
        if (this->m_slotCount >= 32768) FatalError("Hashtable grew too large");

        char **oldKeys = this->m_keys;
        T *oldValues = this->m_values;
        short *oldOrder = m_orderNext;
        const unsigned int oldCount = this->m_slotCount;
        const unsigned int newCount = oldCount * 2;

        HashTable<T>::AllocateSlots(newCount, &this->m_keys, &this->m_values);
        m_orderNext = NewOrderArray(newCount);
        this->m_slotCount = newCount;
        this->m_indexMask = newCount - 1;

        const short walk = m_walkPosition;
        m_walkPosition = -1;
        short last = -1;
        for (short old = m_orderFirst; old != -1; old = oldOrder[old]) {
            const short slot = static_cast<short>(this->GetInsertPos(oldKeys[old]));
            this->m_keys[slot] = oldKeys[old];
            this->m_values[slot] = oldValues[old];
            if (old == walk) m_walkPosition = slot;
            if (last == -1) m_orderFirst = slot;
            else m_orderNext[last] = slot;
            last = slot;
        }
        if (last != -1) m_orderNext[last] = -1;

        this->m_freeSlots += oldCount;
        delete[] oldKeys;
        delete[] oldValues;
        delete[] oldOrder;
    }
};

#endif
