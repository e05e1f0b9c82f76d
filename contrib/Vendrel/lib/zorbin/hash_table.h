#ifndef _included_hash_table_h
#define _included_hash_table_h

#include <cstddef>
#include <strings.h>

#include "misc/debug_utils.h"
#include "misc/string_utils.h"

// Text keys to values with open addressing. Keys compare ignoring the case
// of A to Z, and the hash folds case the same way, so keys that compare
// equal always share a home slot.
//
// There are no deletion markers: a probe stops at the first empty slot,
// and removal rebuilds the whole table to keep that true. The table is at
// most half full, so probes stay short.
//
// The table owns a copy of every key, never the values unless
// EmptyAndDelete is called. Walk it by slot: for each slot below Size()
// that passes ValidIndex, read GetKey(slot) and operator[](slot).
//
// Inserting a key that is already present (in any case) is fatal; callers
// that may meet a key twice look it up with GetIndex first.

template <class T>
class HashTable
{
public:
    char **m_keys;          // null marks an empty slot
    T *m_values;
    unsigned int m_freeSlots;
    unsigned int m_slotCount;   // a power of two
    unsigned int m_indexMask;

    HashTable() : m_keys(nullptr), m_values(nullptr), m_freeSlots(4), m_slotCount(4), m_indexMask(3)
    {
        AllocateSlots(m_slotCount, &m_keys, &m_values);
    }

    ~HashTable()
    {
        Empty();
        delete[] m_keys;
        delete[] m_values;
    }

    HashTable(const HashTable &) = delete;
    HashTable &operator=(const HashTable &) = delete;

    // A 16-bit value that ignores the case of letters: bit 5 is cleared from
    // every byte, even positions add and odd positions subtract one more.
    static unsigned int Hash(const char *key)
    {
        unsigned short hash = 0;
        for (unsigned int i = 0; key[i]; ++i) {
            const unsigned short folded = static_cast<unsigned char>(key[i]) & 0xDF;
            if ((i & 1) == 0) hash = static_cast<unsigned short>(hash + folded);
            else hash = static_cast<unsigned short>(hash - (folded + 1));
        }
        return hash;
    }

    // Stores a copy of key with value; returns the slot.
    int PutData(const char *key, const T &value)
    {
        if (m_freeSlots * 2 <= m_slotCount) Grow();
        return InsertNew(key, value);
    }

    // The slot holding key (any case), or -1.
    int GetIndex(const char *key) const
    {
        unsigned int index = Hash(key) & m_indexMask;
        while (m_keys[index]) {
            if (strcasecmp(m_keys[index], key) == 0) return static_cast<int>(index);
            index = (index + 1) & m_indexMask;
        }
        return -1;
    }

    // The value stored under key, or T() (null, 0) when it is absent.
    T GetData(const char *key) const
    {
        const int index = GetIndex(key);
        return index == -1 ? T() : m_values[index];
    }

    // Removes key (the value is not deleted); an absent key is ignored.
    void RemoveData(const char *key)
    {
        const int index = GetIndex(key);
        if (index == -1) return;
        delete[] m_keys[index];
        m_keys[index] = nullptr;
        m_values[index] = T();
        ++m_freeSlots;
        Rebuild();
    }

    // Number of slots, used or not.
    unsigned int Size() const { return m_slotCount; }

    bool ValidIndex(int slot) const
    {
        return slot >= 0 && static_cast<unsigned int>(slot) < m_slotCount && m_keys[slot];
    }

    const char *GetKey(unsigned int slot) const { return m_keys[slot]; }

    // Element access by slot, for walks over ValidIndex slots.
    T &operator[](unsigned int slot) { return m_values[slot]; }
    const T &operator[](unsigned int slot) const { return m_values[slot]; }

    // Forgets every key; the slot count stays.
    void Empty()
    {
        for (unsigned int i = 0; i < m_slotCount; ++i) {
            delete[] m_keys[i];
            m_keys[i] = nullptr;
            m_values[i] = T();
        }
        m_freeSlots = m_slotCount;
    }

    // For tables of pointers the table owns.
    void EmptyAndDelete()
    {
        for (unsigned int i = 0; i < m_slotCount; ++i) {
            if (m_keys[i]) delete m_values[i];
        }
        Empty();
    }

    // The first empty slot on key's probe path. Meeting key itself there
    // means the caller broke the no-duplicates rule: the table is dumped to
    // the log and the program stops.
    unsigned int GetInsertPos(const char *key) const
    {
        unsigned int index = Hash(key) & m_indexMask;
        while (m_keys[index]) {
            if (strcasecmp(m_keys[index], key) == 0) {
                LogWrite("GetInsertPos critical error : trying to insert key '%s'\n", key);
                DumpSlots();
                EngineAbort("Error with HashTable");
            }
            index = (index + 1) & m_indexMask;
        }
        return index;
    }

protected:
    static void AllocateSlots(unsigned int count, char ***keys, T **values)
    {
        *keys = new char *[count]();
        *values = new T[count]();
    }

    int InsertNew(const char *key, const T &value)
    {
        const unsigned int index = GetInsertPos(key);
        EngineAssert(m_keys[index] == NULL);
        m_keys[index] = CopyString(key);
        m_values[index] = value;
        --m_freeSlots;
        return static_cast<int>(index);
    }

    void DumpSlots() const
    {
        for (unsigned int i = 0; i < m_slotCount; ++i) {
            if (!m_keys[i]) {
                LogWrite("%03d: empty\n", static_cast<int>(i));
                continue;
            }
            const unsigned int home = Hash(m_keys[i]) & m_indexMask;
            const unsigned int distance = (m_slotCount + i - home) & m_indexMask;
            LogWrite("%03d: %s - %d\n", static_cast<int>(i), m_keys[i], static_cast<int>(distance));
        }
    }

    // Moves every entry of the old arrays, old slot 0 upwards, into fresh
    // arrays of newCount slots; keys are moved, not copied.
    void Rehash(unsigned int newCount)
    {
        char **oldKeys = m_keys;
        T *oldValues = m_values;
        const unsigned int oldCount = m_slotCount;

        AllocateSlots(newCount, &m_keys, &m_values);
        m_slotCount = newCount;
        m_indexMask = newCount - 1;

        for (unsigned int i = 0; i < oldCount; ++i) {
            if (!oldKeys[i]) continue;
            const unsigned int index = GetInsertPos(oldKeys[i]);
            m_keys[index] = oldKeys[i];
            m_values[index] = oldValues[i];
        }
        delete[] oldKeys;
        delete[] oldValues;
    }

    void Grow()
    {
        // 16-bit hashes: a larger table would leave slots no key can reach.
        if (m_slotCount > 65535) FatalError("Hashtable grew too large");
        const unsigned int oldCount = m_slotCount;
        Rehash(oldCount * 2);
        m_freeSlots += oldCount;
    }

    void Rebuild() { Rehash(m_slotCount); }
};

#endif
