#ifndef _included_sync_test_recordings_h
#define _included_sync_test_recordings_h

// The recording tester: replays the recordings named on the command line
// ("-test-recording" with a file or a folder of "*.kxrec") through a local
// server and this instance's own client, exactly as a live game runs, and
// compares the sync values the client computes now with the recorded ones.
// One result line per recording in the debug log; the program quits after
// the last one.

#include <deque>
#include <string>

class SyncTestRecordings
{
public:
    SyncTestRecordings();

    // Reads the command line; argv[0] is the program's name.
    void Initialise(int argc, char **argv);
    // Once per pass of the main loop.
    void Advance();

    bool m_active;           // at least one recording was queued at start
    bool m_printRecording;   // "-print-recording": each record goes to the log
    std::deque<std::string> m_queue;
    std::string m_currentName;
    double m_startTime;

private:
    void QueuePath(const char *path);
    void LoadNext();
    void Finish();
};

#endif
