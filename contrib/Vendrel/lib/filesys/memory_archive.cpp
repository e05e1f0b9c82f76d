#include "filesys/memory_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "misc/string_utils.h"

namespace {

// Entry sizes come from the archive's headers, which may lie: nothing larger
// than this is allocated for one entry. The biggest data file (a music
// track) is far below it.
const int64_t MAX_ENTRY_SIZE = 256 * 1024 * 1024;

struct ArchiveReader
{
    struct archive *m_archive = archive_read_new();
    ~ArchiveReader() { archive_read_free(m_archive); }
};

struct FileDescriptor
{
    int m_fd;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { if (m_fd >= 0) close(m_fd); }
};

// What a file header of the archive says about its entry's data.
struct StoredEntry
{
    uint64_t m_size;   // unpacked
    uint32_t m_crc;    // CRC32 of the unpacked bytes
};

// RAR 4 block layout, as the game's archive writer emits it.
const unsigned char RAR_MARKER[7] = {0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0x00};
const unsigned char BLOCK_FILE = 0x74;
const unsigned char BLOCK_SUBBLOCK = 0x7a;     // laid out like a file header
const unsigned char BLOCK_END = 0x7b;
const uint16_t FLAG_LONG_BLOCK = 0x8000;       // a data area follows the header
const uint16_t FLAG_LARGE_FILE = 0x0100;       // high halves of the sizes follow
const size_t BASE_HEADER_SIZE = 7;             // CRC16, type, flags, header size
const size_t FILE_HEADER_SIZE = 32;            // up to and including the attributes
const size_t LARGE_FILE_HEADER_SIZE = 40;

uint32_t Get16(const unsigned char *p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8); }
uint32_t Get32(const unsigned char *p) { return Get16(p) | (Get16(p + 2) << 16); }

size_t ReadAt(int fd, uint64_t offset, unsigned char *buffer, size_t size)
{
    size_t total = 0;
    while (total < size) {
        ssize_t got = pread(fd, buffer + total, size - total, (off_t)(offset + total));
        if (got <= 0) break;
        total += (size_t)got;
    }
    return total;
}

// The unpacking library reads stored entries without checking their CRC, so
// the file headers are walked here for it: one record per file header, in
// archive order, which is the order the library hands the entries out in.
// The walk stops at the end block, at a block it cannot read or that would
// reach past the end of the file, and after limit records. An entry left
// without a record fails its check: an archive laid out in a way this walk
// does not follow is refused, never taken unchecked.
std::vector<StoredEntry> ReadStoredEntries(int fd, uint64_t fileSize, size_t limit)
{
    std::vector<StoredEntry> entries;
    unsigned char header[LARGE_FILE_HEADER_SIZE];
    if (ReadAt(fd, 0, header, sizeof(RAR_MARKER)) != sizeof(RAR_MARKER) ||
        memcmp(header, RAR_MARKER, sizeof(RAR_MARKER)) != 0) {
        return entries;
    }
    uint64_t offset = sizeof(RAR_MARKER);
    while (entries.size() < limit) {
        if (ReadAt(fd, offset, header, BASE_HEADER_SIZE) != BASE_HEADER_SIZE) break;
        unsigned char type = header[2];
        uint32_t flags = Get16(header + 3);
        uint32_t headerSize = Get16(header + 5);
        if (headerSize < BASE_HEADER_SIZE || type == BLOCK_END) break;

        uint64_t dataSize = 0;
        if (type == BLOCK_FILE || type == BLOCK_SUBBLOCK) {
            size_t fixedSize = (flags & FLAG_LARGE_FILE) ? LARGE_FILE_HEADER_SIZE : FILE_HEADER_SIZE;
            if (headerSize < fixedSize || ReadAt(fd, offset, header, fixedSize) != fixedSize) break;
            dataSize = Get32(header + 7);
            uint64_t size = Get32(header + 11);
            if (flags & FLAG_LARGE_FILE) {
                dataSize |= (uint64_t)Get32(header + 32) << 32;
                size |= (uint64_t)Get32(header + 36) << 32;
            }
            if (type == BLOCK_FILE) entries.push_back({size, Get32(header + 16)});
        } else if (flags & FLAG_LONG_BLOCK) {
            unsigned char extra[4];
            if (ReadAt(fd, offset + BASE_HEADER_SIZE, extra, 4) != 4) break;
            dataSize = Get32(extra);
        }
        // Sizes are the archive's word: bounded by the file, the walk only
        // ever moves forward and cannot wrap round.
        const uint64_t left = fileSize - offset;
        if (headerSize > left || dataSize > left - headerSize) break;
        offset += headerSize + dataSize;
    }
    return entries;
}

bool ReadEntryData(struct archive *archive, MemoryFile *file)
{
    uint32_t total = 0;
    while (total < file->m_size) {
        la_ssize_t got = archive_read_data(archive, file->m_data + total, file->m_size - total);
        if (got <= 0) return false;
        total += (uint32_t)got;
    }
    // Reading on to the end of the entry catches an entry longer than its
    // header claims.
    unsigned char extra;
    return archive_read_data(archive, &extra, 1) == 0;
}

// A changed byte in a data file would give one peer other rules than the
// rest, so an entry whose bytes do not match its stored CRC is damage.
bool EntryIntact(const MemoryFile *file, const std::vector<StoredEntry> &stored, size_t index)
{
    if (file->m_size == 0) return true;
    if (index >= stored.size() || stored[index].m_size != file->m_size) return false;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, file->m_data, (uInt)file->m_size);
    return (uint32_t)crc == stored[index].m_crc;
}

} // namespace

MemoryFile::MemoryFile(const char *name, uint32_t size)
    : m_name(CopyString(name)), m_data(new unsigned char[size ? size : 1]), m_size(size)
{
    for (char *c = m_name; *c; ++c) {
        if (*c == '\\') *c = '/';
    }
}

MemoryFile::~MemoryFile()
{
    delete[] m_name;
    delete[] m_data;
}

MemoryArchive::MemoryArchive()
    : m_count(0), m_dropped(0)
{
}

MemoryArchive::~MemoryArchive()
{
    DeleteEntries();
}

void MemoryArchive::DeleteEntries()
{
    for (int i = 0; i < m_count; ++i) delete m_entries[i];
    m_count = 0;
}

void MemoryArchive::ReleaseEntries()
{
    m_count = 0;
}

MemoryFile *MemoryArchive::AddFile(const char *name, uint32_t size)
{
    if (m_count >= MAX_ENTRIES) return nullptr;
    MemoryFile *file = new MemoryFile(name, size);
    m_entries[m_count++] = file;
    return file;
}

MemoryArchive::Result MemoryArchive::Extract(const char *archiveFileName)
{
    if (!archiveFileName) return ExtractNotFound;
    // Non-blocking, so that a FIFO of that name cannot hold the open up;
    // it makes no difference to a regular file.
    FileDescriptor descriptor(open(archiveFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (descriptor.m_fd < 0 || fstat(descriptor.m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return ExtractNotFound;
    }

    // Declared after the descriptor: the reader lets go of it before it closes.
    ArchiveReader reader;
    struct archive *archive = reader.m_archive;
    archive_read_support_format_rar(archive);
    // Opening fails when no RAR marker is found: the file is no archive.
    if (archive_read_open_fd(archive, descriptor.m_fd, 64 * 1024) != ARCHIVE_OK) {
        return ExtractNotFound;
    }
    // Read with pread: the library's position in the file stays where it is.
    const std::vector<StoredEntry> stored =
        ReadStoredEntries(descriptor.m_fd, (uint64_t)status.st_size, MAX_ENTRIES);

    for (size_t index = 0;; ++index) {
        struct archive_entry *entry = nullptr;
        int result = archive_read_next_header(archive, &entry);
        if (result == ARCHIVE_EOF) break;
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
            DeleteEntries();
            return ExtractFailed;
        }

        const char *name = archive_entry_pathname(entry);
        if (!name) name = archive_entry_pathname_utf8(entry);
        bool isDirectory = archive_entry_filetype(entry) == AE_IFDIR;
        int64_t size = isDirectory ? 0 : archive_entry_size(entry);
        if (!name || (!isDirectory && !archive_entry_size_is_set(entry)) || size < 0 ||
            size > MAX_ENTRY_SIZE) {
            DeleteEntries();
            return ExtractFailed;
        }

        MemoryFile *file = AddFile(name, (uint32_t)size);
        if (!file) {
            // The store is full; the rest of the archive is passed over.
            ++m_dropped;
            if (archive_read_data_skip(archive) != ARCHIVE_OK) {
                DeleteEntries();
                return ExtractFailed;
            }
            continue;
        }
        if (!isDirectory && (!ReadEntryData(archive, file) || !EntryIntact(file, stored, index))) {
            DeleteEntries();
            return ExtractFailed;
        }
    }
    return ExtractOk;
}
