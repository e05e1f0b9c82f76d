// Loads arbitrary bytes as a data archive. A damaged archive must keep
// nothing; from a sound one, every entry must open through the file system
// by its name in any case, read back its own bytes (the one stored last
// under that name winning) and be listed in its folder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "filesys/disk_files.h"
#include "filesys/file_paths.h"
#include "filesys/file_system.h"
#include "filesys/memory_archive.h"
#include "misc/debug_utils.h"
#include "fuzz_failure.h"
#include "scratch_dir.h"

namespace {

// Entries past this many are only checked by the loader itself; looking up
// thousands of them would slow every run down.
const int CHECKED_ENTRIES = 64;

std::string Lower(const char *text)
{
    std::string result = text;
    for (char &c : result) c = (char)tolower((unsigned char)c);
    return result;
}

std::string Upper(const char *text)
{
    std::string result = text;
    for (char &c : result) c = (char)toupper((unsigned char)c);
    return result;
}

bool Listed(FileSystem &fileSystem, const char *name)
{
    const char *slash = strrchr(name, '/');
    if (!slash || !slash[1]) return true;   // names outside a folder are never listed
    const std::string directory(name, (size_t)(slash - name) + 1);
    LList<char *> *files = fileSystem.ListFiles(directory.c_str(), "*", true);
    bool found = false;
    for (int i = 0; i < files->Size(); ++i) {
        if (strcasecmp(files->GetData(i), name) == 0) found = true;
    }
    files->EmptyAndDeleteArray();
    delete files;
    return found;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetLogFile("/dev/null");
    // Entry names are looked for on disk first: an empty working folder
    // leaves the archive as the only place most of them can be found.
    const std::string &root = ScratchDirectory();
    if (mkdir((root + "/work").c_str(), 0755) != 0 || chdir((root + "/work").c_str()) != 0) {
        perror("archive fuzz: no working folder");
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = ScratchPath("fuzz.dat");
    if (!WriteScratchFile(path, data, size)) abort();

    std::unique_ptr<MemoryArchive> archive(new MemoryArchive);
    const MemoryArchive::Result result = archive->Extract(path.c_str());
    if (archive->m_count < 0 || archive->m_count > MemoryArchive::MAX_ENTRIES) {
        Fail("entry count out of range", path.c_str());
    }
    if (result == MemoryArchive::ExtractFailed && archive->m_count != 0) {
        Fail("a damaged archive kept entries", path.c_str());
    }

    // The entry each name leads to: the last one stored with any bytes.
    // Empty entries are passed over, so a name stored only empty opens
    // nowhere.
    std::map<std::string, const MemoryFile *> byName;
    for (int i = 0; i < archive->m_count; ++i) {
        const MemoryFile *file = archive->m_entries[i];
        if (!file || !file->m_name || !file->m_data) Fail("an entry without name or data", path.c_str());
        if (strchr(file->m_name, '\\')) Fail("a stored '\\' was kept", file->m_name);
        if (file->m_size > 0) {
            volatile unsigned char last = file->m_data[file->m_size - 1];
            (void)last;
        }
        const std::string key = Lower(file->m_name);
        if (file->m_size > 0 || !byName.count(key)) byName[key] = file;
    }

    FileSystem fileSystem;
    fileSystem.LoadArchive(path.c_str());

    int checked = 0;
    for (const auto &[lowerName, file] : byName) {
        if (checked++ >= CHECKED_ENTRIES) break;
        const char *name = file->m_name;
        // A name that reaches a real file (an absolute path, a "..") is
        // found on disk before the archive.
        if (!name[0] || FileExists(name) || FileExists((std::string("localisation/") + name).c_str()) ||
            IsDir(name)) {
            continue;
        }

        std::unique_ptr<BinaryReader> reader(fileSystem.OpenBinaryReader(Upper(name).c_str()));
        if (file->m_size == 0) {
            if (reader) Fail("an empty entry opened", name);
            continue;
        }
        if (!reader) Fail("an entry does not open", name);
        std::string bytes(file->m_size, '\0');
        const int got = reader->ReadBytes(file->m_size, (unsigned char *)&bytes[0]);
        if ((uint32_t)got != file->m_size || memcmp(bytes.data(), file->m_data, file->m_size) != 0) {
            Fail("an entry reads back other bytes", name);
        }
        if (reader->ReadUInt8() != 255 || !reader->m_eof) Fail("an entry reads past its end", name);

        std::unique_ptr<TextReader> text(fileSystem.OpenTextReader(name));
        if (!text) Fail("an entry does not open as text", name);

        if (!Listed(fileSystem, name)) Fail("an entry is missing from its folder's listing", name);
    }
    return 0;
}
