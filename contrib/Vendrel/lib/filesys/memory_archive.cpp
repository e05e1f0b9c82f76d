#include "filesys/memory_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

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

bool ReadEntryData(struct archive *archive, MemoryFile *file)
{
    uint32_t total = 0;
    while (total < file->m_size) {
        la_ssize_t got = archive_read_data(archive, file->m_data + total, file->m_size - total);
        if (got <= 0) return false;
        total += (uint32_t)got;
    }
    // Reading on to the end of the entry is what makes the reader check the
    // entry's CRC; it also catches an entry longer than its header claims.
    unsigned char extra;
    return archive_read_data(archive, &extra, 1) == 0;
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
    struct stat status;
    if (!archiveFileName || stat(archiveFileName, &status) != 0 || !S_ISREG(status.st_mode)) {
        return ExtractNotFound;
    }

    ArchiveReader reader;
    struct archive *archive = reader.m_archive;
    archive_read_support_format_rar(archive);
    // Opening fails when no RAR marker is found: the file is no archive.
    if (archive_read_open_filename(archive, archiveFileName, 64 * 1024) != ARCHIVE_OK) {
        return ExtractNotFound;
    }

    for (;;) {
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
        if (!isDirectory && !ReadEntryData(archive, file)) {
            DeleteEntries();
            return ExtractFailed;
        }
    }
    return ExtractOk;
}
