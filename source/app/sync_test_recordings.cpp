/*
 * Runs the recording tester across passes of the main loop. Initialise fills a queue of recording
 * paths. Each Advance then either loads the next recording, when no server runs, or calls Finish,
 * once the running server has every client caught up. Finish logs the sync comparison and shuts
 * the game down. Loading starts a local server, joins this instance's client to its local port and
 * turns world rendering off. Finishing turns rendering back on, and the next pass sees no server
 * and loads again.
 */
#include "app/sync_test_recordings.h"

#include <cstring>

#include "app/app.h"
#include "filesys/disk_files.h"
#include "interface/connecting_window.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "netlib/net_lib.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "wyvarn/wyvarn.h"

SyncTestRecordings::SyncTestRecordings() : m_active(false), m_printRecording(false), m_startTime(0.0) {}

void SyncTestRecordings::Initialise(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (strcmp(argv[i], "-print-recording") == 0) {
            m_printRecording = true;
        } else if (strcmp(argv[i], "-test-recording") == 0) {
            // A trailing "-test-recording" with no path ends the scan. Otherwise ++i consumes the
            // path so that it is not read as a flag.
            if (i + 1 >= argc) break;
            QueuePath(argv[++i]);
        }
    }
    // m_active is set only here, so emptying the queue later does not clear it.
    m_active = !m_queue.empty();
}

void SyncTestRecordings::QueuePath(const char *path)
{
    // Each name from the folder listing is copied into a std::string first, which lets its char
    // array be freed at once; the list itself is deleted afterwards.
    if (path && IsDir(path)) {
        LList<char *> *files = ListFilesInDir(path, "*.kxrec", true);
        for (int i = 0; i < files->Size(); ++i) {
            m_queue.push_back(files->GetData(i));
            delete[] files->GetData(i);
        }
        delete files;
    } else if (path && FileExists(path)) {
        m_queue.push_back(path);
    } else {
        LogWrite("SyncTestRecordings::Initialise - No such file or directory %s\n", path ? path : "");
    }
}

void SyncTestRecordings::Advance()
{
    if (!m_active) return;
    Server *server = g_app->m_server;
    if (!server) {
        // The test run is over.
        if (m_queue.empty()) g_app->Shutdown();
        LoadNext();
        return;
    }
    // A recording counts as done only when the server runs and every client has caught up. Finish
    // shuts the game down, so the following pass sees no server.
    if (server->IsRunning() && server->AllClientsCaughtUp()) Finish();
}

void SyncTestRecordings::LoadNext()
{
    char ip[64];
    // The address is read before the server starts, and the client later joins it at the server's
    // local port.
    GetLocalHostIP(ip, sizeof(ip));
    if (!g_app->StartServer()) {
        LogWrite("\n\nRECORDING Failed to restart server.\n");
        return;
    }

    // The path is copied out before pop_front, because pop_front destroys the front string.
    const std::string path = m_queue.front();
    m_queue.pop_front();
    LogWrite("\n\nRECORDING Load: %s\n", path.c_str());
    Server *server = g_app->m_server;
    if (!server->LoadRecording(path.c_str(), m_printRecording)) {
        // A recording that fails to load is dropped, and the game is shut down, so the next
        // Advance moves on to the following path.
        g_app->ShutdownCurrentGame();
        return;
    }

    ClientToServer *client = g_app->GetClientToServer();
    client->ClientJoin(ip, server->GetLocalPort());
    g_app->InitWorld();
    server->m_fastReplay = true;
    // The map is neither updated nor drawn during the test.
    g_app->m_renderWorld = false;
    // The connection window gives the main loop its catch-up passes.
    OpenConnectingWindow(false);
    m_currentName = path;
    m_startTime = HighResTime();
}

void SyncTestRecordings::Finish()
{
    Server *server = g_app->m_server;
    int compared = 0;
    int mismatchAt = -1;
    // compared receives the number of sync bytes checked. mismatchAt receives the position of the
    // mismatch and stays -1 when none is reported.
    const bool matched = server->CompareSyncBytes(&compared, &mismatchAt);
    // Elapsed time since LoadNext started this recording.
    const double seconds = HighResTime() - m_startTime;
    if (matched) {
        LogWrite("RECORDING Finished in %.1fs: %s. %d Sync Bytes matched.\n\n\n", seconds, m_currentName.c_str(),
                 compared);
    } else {
        LogWrite("RECORDING Finished in %.1fs: %s. %d Sync Bytes compared, MISMATCH at %d.\n\n\n", seconds,
                 m_currentName.c_str(), compared, mismatchAt);
    }
    g_app->ShutdownCurrentGame();
    // A replay that never started its game leaves the connection window
    // open; the next recording starts with a window of its own.
    if (WyvGetWindow(CONNECTING_WINDOW_NAME)) WyvRemoveWindow(CONNECTING_WINDOW_NAME);
    g_app->m_renderWorld = true;
}
