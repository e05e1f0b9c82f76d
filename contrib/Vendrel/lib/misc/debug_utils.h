#ifndef _included_debug_utils_h
#define _included_debug_utils_h

// The engine's diagnostic channel: the debug log, the fatal-error report and
// the checks that stay active in the shipped program.

#define KORVEX_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

// Chooses the debug log. The same path again keeps the file; another path
// truncates it; an empty or null path sends log text to standard error.
void SetLogFile(const char *path);

// The log path in use ("" when logging to standard error).
const char *GetLogFile();

// Formats at most 511 characters and appends them to the log as they stand:
// no time stamp, no prefix, no newline is added.
void LogWrite(const char *format, ...) KORVEX_PRINTF(1, 2);

// Writes bytes as "%02x " groups, sixteen per line, each line begun with a
// newline, and the dump ended by a blank line.
void LogHexDump(const unsigned char *data, int length);

// Writes the message to standard error and to "blackbox.txt", then ends the
// process at once: no destructors, no exit handlers.
[[noreturn]] void FatalError(const char *format, ...) KORVEX_PRINTF(1, 2);

// Writes the black-box report to fileName; message may be null, in which
// case the ERROR line is left out. Returns false when the file could not be
// written.
bool WriteBlackBox(const char *fileName, const char *message);

// The text of the report, exposed so the layout can be checked without
// ending a process. hour..year are the local time of the error.
int FormatBlackBox(char *buffer, int bufferSize, const char *message,
                   int hour, int minute, int day, int month, int year);

#define EngineAssert(x)                                                       \
    do {                                                                      \
        if (!(x)) {                                                           \
            FatalError("Assertion failed : '%s'\n\n%s\nline number %d",       \
                       #x, __FILE__, __LINE__);                               \
        }                                                                     \
    } while (0)

#define EngineAbort(message)                                                  \
    FatalError("Abort : '%s'\n\n%s\nline number %d", (message), __FILE__, __LINE__)

#endif
