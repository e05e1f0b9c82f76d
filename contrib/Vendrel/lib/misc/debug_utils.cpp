#include "misc/debug_utils.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "misc/app_version.h"
#include "misc/log_file_cap.h"
#include "misc/user_paths.h"

namespace {

// Network threads log while the main thread may clear the path after a
// failed open. Each path is an immutable copy published through one atomic
// pointer, so a reader sees either the old or the new path, never a torn one.
// Old copies are never freed (a reader may still hold one); they stay chained
// from s_publishedPaths so they remain reachable. The path changes a handful
// of times per run.
std::atomic<const char *> s_logPath{""};

struct PublishedPath
{
    PublishedPath *m_previous;
    char *m_path;
};

PublishedPath *s_publishedPaths = nullptr;

const char *PublishPath(const char *path)
{
    size_t length = strlen(path);
    PublishedPath *published = new PublishedPath;
    published->m_path = new char[length + 1];
    memcpy(published->m_path, path, length + 1);
    published->m_previous = s_publishedPaths;
    s_publishedPaths = published;
    return published->m_path;
}

// Past its cap the log starts a new file and keeps the one before as the
// old file, so that no sender of log lines can fill the disk. Appending and
// moving happen under one lock: two threads must not both move the file.
std::atomic<long> s_logCap{DEBUG_LOG_CAP_BYTES};
std::mutex s_logWriteMutex;

} // namespace

std::string OldLogFileName(const char *path)
{
    std::string name = path ? path : "";
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1)) {
        return name.substr(0, dot) + ".old" + name.substr(dot);
    }
    return name + ".old";
}

void SetLogFileCap(long bytes)
{
    s_logCap = bytes > 0 ? bytes : DEBUG_LOG_CAP_BYTES;
}

const char *GetLogFile()
{
    return s_logPath.load();
}

void SetLogFile(const char *path)
{
    if (!path) path = "";
    const char *current = s_logPath.load();
    if (strcmp(current, path) == 0) return;

    if (path[0] == '\0') {
        s_logPath.store("");
        return;
    }

    s_logPath.store(PublishPath(path));
    FILE *file = fopen(path, "w");
    if (!file) {
        s_logPath.store("");
        LogWrite("Failed to open %s for writing\n", path);
        return;
    }
    fclose(file);
}

void LogWrite(const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);

    const char *path = s_logPath.load();
    if (path[0] == '\0') {
        fputs(buffer, stderr);
        return;
    }

    std::unique_lock<std::mutex> lock(s_logWriteMutex);
    FILE *file = fopen(path, "a");
    if (file) {
        fputs(buffer, file);
        const long size = ftell(file);
        fclose(file);
        if (size > s_logCap.load()) rename(path, OldLogFileName(path).c_str());
        return;
    }
    lock.unlock();

    // The log stays off for the rest of the run; this call's text still goes
    // somewhere.
    std::string failedPath = path;
    s_logPath.compare_exchange_strong(path, "");
    fprintf(stderr, "Failed to open %s for writing\n", failedPath.c_str());
    fputs(buffer, stderr);
}

void LogHexDump(const unsigned char *data, int length)
{
    for (int i = 0; i < length; ++i) {
        if (i % 16 == 0) LogWrite("\n");
        LogWrite("%02x ", data[i]);
    }
    LogWrite("\n\n");
}

int FormatBlackBox(char *buffer, int bufferSize, const char *message,
                   int hour, int minute, int day, int month, int year)
{
    int written = snprintf(buffer, bufferSize,
                           "=========================\n"
                           "=   BLACK BOX REPORT    =\n"
                           "=========================\n"
                           "\n"
                           "%s %s built %s\n"
                           "Date %d:%d, %d/%d/%d\n\n",
                           APP_NAME, APP_VERSION, APP_BUILD_DATE,
                           hour, minute, day, month, year);
    if (written < 0 || written >= bufferSize) return written;
    if (message) {
        int more = snprintf(buffer + written, bufferSize - written, "ERROR : '%s'\n", message);
        if (more < 0) return more;
        written += more;
    }
    return written;
}

bool WriteBlackBox(const char *fileName, const char *message)
{
    FILE *file = fopen(fileName, "wt");
    if (!file) return false;

    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);

    char report[1024];
    int length = FormatBlackBox(report, sizeof(report), message,
                                local.tm_hour, local.tm_min, local.tm_mday,
                                local.tm_mon + 1, local.tm_year + 1900);
    if (length > (int)sizeof(report) - 1) length = sizeof(report) - 1;
    if (length > 0) fwrite(report, 1, length, file);
    fclose(file);
    return true;
}

void FatalError(const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);

    fputs(buffer, stderr);
    fflush(stderr);

    // The working directory may be read-only (an installed game); the user's
    // data folder is the one place we know we may write to.
    if (!WriteBlackBox("blackbox.txt", buffer)) {
        std::string fallback = UserDataDirectory() + "/blackbox.txt";
        WriteBlackBox(fallback.c_str(), buffer);
    }

    abort();
}
