// Feeds arbitrary datagrams to the Directory parser. Whatever parses must
// also survive the lookups a receiver makes with names taken from it, and
// must write and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "misc/debug_utils.h"
#include "zorbin/directory.h"

namespace {

bool SameText(const char *a, const char *b)
{
    if (!a || !b) return a == b;
    return strcmp(a, b) == 0;
}

bool SameItem(const DirectoryData &a, const DirectoryData &b)
{
    if (!SameText(a.m_name, b.m_name) || a.m_type != b.m_type) return false;
    switch (a.m_type) {
    case DIRECTORY_TYPE_INT: return a.m_int == b.m_int;
    case DIRECTORY_TYPE_FLOAT: return memcmp(&a.m_float, &b.m_float, sizeof a.m_float) == 0;
    case DIRECTORY_TYPE_CHAR: return a.m_char == b.m_char;
    case DIRECTORY_TYPE_STRING: return SameText(a.m_string, b.m_string);
    case DIRECTORY_TYPE_BOOL: return a.m_bool == b.m_bool;
    case DIRECTORY_TYPE_VOID:
        return a.m_voidLength == b.m_voidLength &&
               (a.m_voidLength == 0 || memcmp(a.m_void, b.m_void, a.m_voidLength) == 0);
    case DIRECTORY_TYPE_FIXED: return a.m_fixed.Bits() == b.m_fixed.Bits();
    default: return false;   // the parser accepts tags 1..7 only
    }
}

// Slot by slot over the used slots of both, in order.
bool SameDirectory(const Directory &a, const Directory &b)
{
    if (!SameText(a.m_name, b.m_name)) return false;
    int j = 0;
    for (int i = 0; i < a.m_dataItems.Size(); ++i) {
        if (!a.m_dataItems.ValidIndex(i)) continue;
        while (j < b.m_dataItems.Size() && !b.m_dataItems.ValidIndex(j)) ++j;
        if (j >= b.m_dataItems.Size()) return false;
        if (!SameItem(*a.m_dataItems.GetData(i), *b.m_dataItems.GetData(j++))) return false;
    }
    if (a.m_dataItems.NumUsed() != b.m_dataItems.NumUsed()) return false;

    j = 0;
    for (int i = 0; i < a.m_subDirectories.Size(); ++i) {
        if (!a.m_subDirectories.ValidIndex(i)) continue;
        while (j < b.m_subDirectories.Size() && !b.m_subDirectories.ValidIndex(j)) ++j;
        if (j >= b.m_subDirectories.Size()) return false;
        if (!SameDirectory(*a.m_subDirectories.GetData(i), *b.m_subDirectories.GetData(j++))) return false;
    }
    return a.m_subDirectories.NumUsed() == b.m_subDirectories.NumUsed();
}

// What a receiver does with a letter: look names up, as paths too, and read
// every type under them. None of it may end the program.
void LookUpEverything(const Directory &dir)
{
    for (int i = 0; i < dir.m_dataItems.Size(); ++i) {
        if (!dir.m_dataItems.ValidIndex(i)) continue;
        const char *name = dir.m_dataItems.GetData(i)->m_name;
        dir.HasData(name);
        dir.HasData(name, DIRECTORY_TYPE_FIXED);
        dir.GetDataInt(name);
        dir.GetDataFloat(name);
        dir.GetDataFixed(name);
        dir.GetDataChar(name);
        dir.GetDataBool(name);
        int length = -1;
        const void *bytes = dir.GetDataVoid(name, &length);
        if (length > 0 && bytes) {
            volatile unsigned char last = ((const unsigned char *)bytes)[length - 1];
            (void)last;
        }
        volatile size_t textLength = strlen(dir.GetDataString(name));
        (void)textLength;
    }
    for (int i = 0; i < dir.m_subDirectories.Size(); ++i) {
        if (!dir.m_subDirectories.ValidIndex(i)) continue;
        const Directory *subDir = dir.m_subDirectories.GetData(i);
        dir.GetDirectory(subDir->m_name);
        dir.HasData(subDir->m_name);
        LookUpEverything(*subDir);
    }
    dir.GetByteSize();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every failed parse logs a dump of its bytes; keep it off the terminal.
    SetLogFile("/dev/null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (size_t)INT32_MAX) return 0;

    Directory received;
    if (!received.ReadFromBuffer((const char *)data, (int)size)) return 0;

    LookUpEverything(received);

    int length = 0;
    char *bytes = received.WriteToBuffer(&length);
    Directory again;
    if (!again.ReadFromBuffer(bytes, length)) {
        LogWrite("round trip: the written form did not parse\n");
        abort();
    }
    if (!SameDirectory(received, again)) abort();

    int secondLength = 0;
    char *secondBytes = again.WriteToBuffer(&secondLength);
    if (secondLength != length || memcmp(bytes, secondBytes, length) != 0) abort();

    delete[] secondBytes;
    delete[] bytes;
    return 0;
}
