#ifndef _included_sync_log_h
#define _included_sync_log_h

// Text lines meant for diagnosing a desynchronised game. The simulation
// calls SyncLogWrite at points of interest; it records nothing here, so a
// dump after a reported desync writes an empty file. Main thread only.

#include "misc/debug_utils.h"

void SyncLogWrite(const char *format, ...) KORVEX_PRINTF(1, 2);

// Writes every line, each followed by a newline; nothing when the file
// cannot be opened.
void SyncLogDump(const char *fileName);

void SyncLogClear();

#endif
