#ifndef _included_memory_archive_h
#define _included_memory_archive_h

#include <cstdint>

// One unpacked archive entry.
class MemoryFile
{
public:
    MemoryFile(const char *name, uint32_t size);
    ~MemoryFile();

    char *m_name;              // owned; '\' turned into '/'
    unsigned char *m_data;     // owned block of m_size bytes
    uint32_t m_size;

    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
};

// The entries of one archive while it is being loaded.
class MemoryArchive
{
public:
    static const int MAX_ENTRIES = 16384;

    enum Result { ExtractOk, ExtractNotFound, ExtractFailed };

    MemoryArchive();
    ~MemoryArchive();   // deletes every entry still held

    // Unpacks every entry. ExtractNotFound: the file is missing or is no
    // archive; ExtractFailed: the archive is damaged (an entry's bytes that
    // do not match the CRC32 of its header included), and nothing is kept.
    Result Extract(const char *archiveFileName);

    // A new entry of that size, or null once MAX_ENTRIES are held.
    MemoryFile *AddFile(const char *name, uint32_t size);

    // Entries beyond MAX_ENTRIES that were passed over.
    int Dropped() const { return m_dropped; }

    // Hands the entries over: the caller owns them from now on.
    void ReleaseEntries();

    MemoryFile *m_entries[MAX_ENTRIES];
    int m_count;

    MemoryArchive(const MemoryArchive &) = delete;
    MemoryArchive &operator=(const MemoryArchive &) = delete;

private:
    void DeleteEntries();

    int m_dropped;
};

#endif
