/*
 * Makes one private temporary folder per process on first request, in /dev/shm when it is
 * writable, else in TMPDIR, else in /tmp. Every function shares its path through s_directory, and
 * an atexit handler removes the folder with everything in it. ScratchPath names files inside it,
 * and the read and write helpers move whole files as raw bytes.
 */
#include "scratch_dir.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

#include "misc/debug_utils.h"

namespace {

std::string s_directory;

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

void RemoveScratchDirectory()
{
    // FTW_DEPTH visits a folder's entries before the folder itself, so remove() finds each folder
    // already empty; FTW_PHYS removes symlinks without following them.
    if (!s_directory.empty()) nftw(s_directory.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

const std::string &ScratchDirectory()
{
    if (!s_directory.empty()) return s_directory;

    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : getenv("TMPDIR");
    if (!base || !base[0]) base = "/tmp";
    std::string pattern = std::string(base) + "/korvex_fuzz_XXXXXX";
    // mkdtemp replaces the six X's in the buffer in place, so pattern then holds the real name.
    if (!mkdtemp(&pattern[0])) {
        perror("korvex fuzz: no scratch folder");
        abort();
    }
    s_directory = pattern;
    atexit(RemoveScratchDirectory);
    return s_directory;
}

std::string ScratchPath(const char *name)
{
    return ScratchDirectory() + "/" + name;
}

bool WriteScratchFile(const std::string &path, const void *data, size_t size)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    // An empty input writes an empty file without calling fwrite.
    bool ok = size == 0 || fwrite(data, 1, size, file) == size;
    if (fclose(file) != 0) ok = false;
    return ok;
}

bool ReadScratchFile(const std::string &path, std::string *contents)
{
    contents->clear();
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return false;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0) contents->append(chunk, got);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

void StartScratchTarget()
{
    SetLogFile("/dev/null");
    ScratchDirectory();
}
