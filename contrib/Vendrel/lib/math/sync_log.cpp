/*
 * Keeps a process-long list of owned text lines that SyncLogDump writes out and SyncLogClear
 * deletes; SyncLogWrite adds nothing to it.
 */
#include "math/sync_log.h"

#include <cstdio>

#include "zorbin/llist.h"

namespace {

// Lives for the whole process; the lines are owned strings.
struct SyncLog {
    LList<char *> lines;
    // Each line is deleted as an array, so it must be allocated with new[].
    ~SyncLog() { lines.EmptyAndDeleteArray(); }
};

SyncLog s_syncLog;

} // namespace

void SyncLogWrite(const char *format, ...)
{
    (void)format;
}

void SyncLogDump(const char *fileName)
{
    FILE *file = std::fopen(fileName, "w");
    if (!file) return;
    for (int i = 0; i < s_syncLog.lines.Size(); ++i) {
        std::fprintf(file, "%s\n", s_syncLog.lines.GetData(i));
    }
    std::fclose(file);
}

void SyncLogClear()
{
    s_syncLog.lines.EmptyAndDeleteArray();
}
