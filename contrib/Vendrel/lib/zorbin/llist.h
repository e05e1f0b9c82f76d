#ifndef _included_llist_h
#define _included_llist_h

// A doubly linked list addressed by index. The list remembers the node of
// the last indexed access, so a loop that reads index 0, 1, 2, ... (or the
// other way) pays one step per element although every read is by index;
// walking code all over the engine relies on that.
//
// The list owns its nodes, never its elements, unless EmptyAndDelete or
// EmptyAndDeleteArray is called. Reads move the cursor, so a list shared
// between threads needs its owner's lock even for reads.

template <class T>
class LListNode
{
public:
    T m_data;
    LListNode *m_next;
    LListNode *m_previous;

    explicit LListNode(const T &data) : m_data(data), m_next(nullptr), m_previous(nullptr) {}
};

template <class T>
class LList
{
public:
    LListNode<T> *m_head;
    LListNode<T> *m_tail;
    // The cursor is a cache of the last indexed access: reading through a
    // const list still moves it.
    mutable LListNode<T> *m_cursor;
    mutable int m_cursorIndex;     // -1 when there is no cursor
    int m_count;

    LList() : m_head(nullptr), m_tail(nullptr), m_cursor(nullptr), m_cursorIndex(-1), m_count(0) {}
    ~LList() { Empty(); }

    LList(const LList &) = delete;
    LList &operator=(const LList &) = delete;

    void PutData(const T &item) { PutDataAtEnd(item); }

    void PutDataAtEnd(const T &item)
    {
        LListNode<T> *node = new LListNode<T>(item);
        if (!m_tail) {
            StartWith(node);
            return;
        }
        node->m_previous = m_tail;
        m_tail->m_next = node;
        m_tail = node;
        ++m_count;
    }

    void PutDataAtStart(const T &item)
    {
        LListNode<T> *node = new LListNode<T>(item);
        if (!m_head) {
            StartWith(node);
            return;
        }
        node->m_next = m_head;
        m_head->m_previous = node;
        m_head = node;
        ++m_cursorIndex;  // the cursor keeps its node, which moved up one place
        ++m_count;
    }

    // Inserts so that the item ends up at index; an index outside
    // 0..Size() inserts nothing.
    void PutDataAtIndex(const T &item, int index)
    {
        if (index == 0) {
            PutDataAtStart(item);
            return;
        }
        if (index == m_count) {
            PutDataAtEnd(item);
            return;
        }
        if (index < 0 || index > m_count) return;

        LListNode<T> *before = m_head;
        for (int i = 0; i < index - 1; ++i) before = before->m_next;

        LListNode<T> *node = new LListNode<T>(item);
        node->m_previous = before;
        node->m_next = before->m_next;
        before->m_next->m_previous = node;
        before->m_next = node;
        ++m_count;

        m_cursor = m_head;
        m_cursorIndex = 0;
    }

    // The element at index, or T() (null, 0) when index is out of range; an
    // out-of-range read leaves the cursor where it was.
    T GetData(int index) const
    {
        LListNode<T> *node = FindNode(index);
        return node ? node->m_data : T();
    }

    T operator[](int index) const { return GetData(index); }

    // The stored element itself, or null when index is out of range.
    T *GetPointer(int index)
    {
        LListNode<T> *node = FindNode(index);
        return node ? &node->m_data : nullptr;
    }

    const T *GetPointer(int index) const
    {
        LListNode<T> *node = FindNode(index);
        return node ? &node->m_data : nullptr;
    }

    // The first index holding value, or -1.
    int FindData(const T &value) const
    {
        for (int i = 0; i < m_count; ++i) {
            if (GetData(i) == value) return i;
        }
        return -1;
    }

    // Unlinks and frees the node at index (the element itself stays alive);
    // an out-of-range index is ignored.
    void RemoveData(int index)
    {
        LListNode<T> *node = FindNode(index);
        if (!node) return;

        if (node->m_previous) node->m_previous->m_next = node->m_next;
        else m_head = node->m_next;
        if (node->m_next) node->m_next->m_previous = node->m_previous;
        else m_tail = node->m_previous;
        --m_count;

        if (m_count == 0) {
            m_cursor = nullptr;
            m_cursorIndex = -1;
        } else if (index > 0) {
            m_cursor = node->m_previous;
            m_cursorIndex = index - 1;
        } else {
            m_cursor = m_head;
            m_cursorIndex = 0;
        }
        delete node;
    }

    // Relinks the last node in front of the first, so that the element
    // moves from the end to index 0 without a node being freed and made
    // again. The element, or null when the list is empty.
    T *MoveLastToStart()
    {
        LListNode<T> *node = m_tail;
        if (!node) return nullptr;
        if (node != m_head) {
            m_tail = node->m_previous;
            m_tail->m_next = nullptr;
            node->m_previous = nullptr;
            node->m_next = m_head;
            m_head->m_previous = node;
            m_head = node;
        }
        m_cursor = m_head;
        m_cursorIndex = 0;
        return &node->m_data;
    }

    void Empty()
    {
        LListNode<T> *node = m_head;
        while (node) {
            LListNode<T> *next = node->m_next;
            delete node;
            node = next;
        }
        m_head = m_tail = m_cursor = nullptr;
        m_cursorIndex = -1;
        m_count = 0;
    }

    // For lists of pointers the list owns: deletes the elements from first
    // to last. Each element is unlinked before it is deleted, so a
    // destructor that looks at the list sees it without that element.
    void EmptyAndDelete()
    {
        while (m_count > 0) {
            T item = GetData(0);
            RemoveData(0);
            delete item;
        }
    }

    // The same for arrays, such as strings made by CopyString.
    void EmptyAndDeleteArray()
    {
        while (m_count > 0) {
            T item = GetData(0);
            RemoveData(0);
            delete[] item;
        }
    }

    int Size() const { return m_count; }
    bool ValidIndex(int index) const { return index >= 0 && index < m_count; }

private:
    void StartWith(LListNode<T> *node)
    {
        m_head = m_tail = m_cursor = node;
        m_cursorIndex = 0;
        m_count = 1;
    }

    // Finds the node at index and makes it the cursor. The choice of the
    // starting point is deliberate (ties included): it is what makes
    // sequential access cheap in both directions.
    LListNode<T> *FindNode(int index) const
    {
        if (index < 0 || index >= m_count) return nullptr;

        const int cursor = m_cursorIndex;
        LListNode<T> *node;
        int position;
        if (index <= (cursor >> 1)) {  // arithmetic shift: -1 stays -1
            node = m_head;
            position = 0;
        } else if (m_count - index < index - cursor) {
            node = m_tail;
            position = m_count - 1;
        } else if (m_cursor) {
            node = m_cursor;
            position = cursor;
        } else {
            node = m_head;
            position = 0;
        }

        while (position < index) {
            node = node->m_next;
            ++position;
        }
        while (position > index) {
            node = node->m_previous;
            --position;
        }

        m_cursor = node;
        m_cursorIndex = index;
        return node;
    }
};

#endif
