#ifndef _included_korvex_h
#define _included_korvex_h

// The main loop and the client's handling of server letters: what the one
// loop of the program does with each letter the client takes from its
// inbox, and the frame times it measures.

class Directory;
class Fixed;

// --- main loop (korvex.cpp) ---------------------------------------------------
void AppMain();
void AppMainLoop();
// Shuts the App down when it is initialised; otherwise ends the process
// with status 0.
void AppShutdown();

// What the loop keeps between passes: the hosted server's next tick time,
// whether that tick clock has started (it starts once in the run and keeps
// going across servers), and when the previous frame's update began.
struct MainLoopState
{
    double m_nextServerTickTime = 0.0;
    bool m_serverClockStarted = false;
    double m_frameUpdateStart = 0.0;
};

// One letter pass: the hosted server's tick when due, the client's step and
// at most one letter from its inbox, then the frame times.
void AppMainLoopPass(MainLoopState &state);
// One frame: letter passes (several while a joining client catches up),
// then the update, the drawing and the sound.
void AppMainLoopFrame(MainLoopState &state);
// The loop's clock (HighResTime unless a test sets its own); null restores
// HighResTime.
void SetMainLoopClock(double (*clock)());
// Called right after the hosted server's tick, before the client's step
// (null for none): a test peer waits there until its client has received
// what the server sent, so that every run applies the same updates at the
// same passes.
void SetMainLoopServerTickHook(void (*hook)());

// The per-pass time step: g_advanceTime, g_lastFrameTime, g_predictionTime.
void UpdateFrameTimes();
// The loop runs further letter passes while this is false.
bool IsCatchUpTimeUp(double frameStartTime);

extern double g_lastFrameTime;
extern float g_advanceTime;
extern double g_lastServerUpdateTime;
extern float g_predictionTime;

// --- server letters (korvex_letters.cpp) --------------------------------------
// True when the letter was a server letter and has been handled (or was
// malformed and dropped); false for an update. The caller keeps the letter.
bool ProcessServerLetters(Directory *letter);
// The sync value of the tick just executed; draws one SyncRandom value.
unsigned char GenerateSyncValue();
// The sync value of one drawn value: the low byte of the first word of the
// SHA-1 digest of its double's bytes, least significant first.
unsigned char SyncValueOf(const Fixed &value);
// Writes the sync log once per time stamp, at most once per 10 s and three
// times per game.
void DumpSyncLog(const char *timeStamp);
// A new game may write its own sync logs.
void ForgetSyncLogs();
// One lobby tick of the start countdown.
void UpdateLobbyCountdown();
// The main loop's client step after ClientToServer::Advance: takes at most
// one letter from the client's inbox and applies it; a sequenced letter is
// followed by the world tick (the lobby countdown before a game), the
// client clock (written to *lastServerUpdateTime), the last processed id
// and the sync report. printLetters logs each letter and sync value. False
// when no letter was taken.
bool ProcessNextLetter(double *lastServerUpdateTime, bool printLetters);
// The clock of the sync log's 10 s rule (HighResTime by default); setting
// it forgets the last dump, as at start-up.
void SetSyncLogClock(double (*clock)());
// Called with each sync value right after it is sent (null for none): the
// test peers record every tick's value to compare the peers' runs.
void SetSyncValueObserver(void (*observer)(int sequenceId, unsigned char syncValue));
// The test bed: plays game after game without a player.
void RestartTestBed(int result, const char *text);
void ActivateRandomMod();

#endif
