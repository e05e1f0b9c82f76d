/*
 * Splits and joins '/'-separated path text. The splitters that copy text write it into one static
 * buffer, and JoinPaths returns a new[] text sized in a first pass.
 */
#include "filesys/file_paths.h"

#include <cstdarg>
#include <cstring>

namespace {

char s_pathBuffer[PATH_TEXT_MAX];

// Copies at most length characters of text, cut to the buffer.
const char *FillPathBuffer(const char *text, size_t length)
{
    if (length > sizeof(s_pathBuffer) - 1) length = sizeof(s_pathBuffer) - 1;
    // memmove, not memcpy, because text may already lie in s_pathBuffer, as when an answer from
    // FilePart is passed back in.
    memmove(s_pathBuffer, text, length);
    s_pathBuffer[length] = '\0';
    return s_pathBuffer;
}

} // namespace

const char *PlatformPath(const char *path)
{
    return path;
}

char *JoinPaths(const char *first, ...)
{
    // Each later part adds one '/' plus its own length, so "a", "b", "c" sizes exactly 5
    // characters plus the terminator.
    size_t length = first ? strlen(first) : 0;
    va_list args;
    va_start(args, first);
    for (const char *part = va_arg(args, const char *); part; part = va_arg(args, const char *)) {
        length += 1 + strlen(part);
    }
    va_end(args);

    char *result = new char[length + 1];
    result[0] = '\0';
    // A null first part gives an empty text and leaves the rest unread.
    if (!first) return result;

    char *end = result;
    size_t partLength = strlen(first);
    memcpy(end, first, partLength);
    end += partLength;
    va_start(args, first);
    for (const char *part = va_arg(args, const char *); part; part = va_arg(args, const char *)) {
        *end++ = '/';
        partLength = strlen(part);
        memcpy(end, part, partLength);
        end += partLength;
    }
    va_end(args);
    *end = '\0';
    return result;
}

const char *DirPart(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (!slash) return nullptr;
    // The length keeps the slash, so "data/fonts/x.bmp" gives "data/fonts/".
    return FillPathBuffer(path, (size_t)(slash - path) + 1);
}

const char *FilePart(const char *path)
{
    const char *slash = strrchr(path, '/');
    const char *file = slash ? slash + 1 : path;
    return FillPathBuffer(file, strlen(file));
}

const char *ExtensionPart(const char *path)
{
    const char *dot = strrchr(path, '.');
    return dot ? dot + 1 : "";
}

const char *StripExtension(const char *path)
{
    const char *dot = strrchr(path, '.');
    // With no dot the whole path is copied, and a dot in a folder name counts just as in
    // ExtensionPart.
    return FillPathBuffer(path, dot ? (size_t)(dot - path) : strlen(path));
}
