#ifndef _included_log_file_cap_h
#define _included_log_file_cap_h

// The debug log's bound on the disk. A log file that grows past its cap
// becomes the old log file (replacing the one before) and the next line
// starts a new file, so that nothing logged, however much, fills the disk.

#include <string>

#define DEBUG_LOG_CAP_BYTES (4L * 1024 * 1024)

// The cap in bytes (DEBUG_LOG_CAP_BYTES when 0 or less).
void SetLogFileCap(long bytes);
// The old log file of a log path: "debug.txt" keeps "debug.old.txt".
std::string OldLogFileName(const char *path);

#endif
