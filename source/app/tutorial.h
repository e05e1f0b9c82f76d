#ifndef _included_tutorial_h
#define _included_tutorial_h

// The tutorial: seven missions played on the ordinary game engine (a local
// server, one client, the computer's team 0 and the player's team 1). Its
// text is a script of named chapters; its behaviour is code keyed by
// chapter name, installed as TutorialHooks. The Tutorial knows the current
// and the pending chapter, switches at the due time and drives, once per
// frame, the game set-up, the chapter actions and the mission checks.
//
// Times are double seconds of the interface clock, so tests can move them.

#include <cstddef>

#include "zorbin/darray.h"

class TextReader;

#define TUTORIAL_SCRIPT_FILE "data/tutorial.txt"
#define TUTORIAL_MISSIONS 7
// The longest chapter name: "tutorial_" + name + "_obj" still fits 255.
#define TUTORIAL_NAME_MAX 242
// The longest keyword value (a phrase id or a window or button name).
#define TUTORIAL_VALUE_MAX 255
// Buffers handed to Tutorial::GetHighlight hold at least this much.
#define TUTORIAL_HIGHLIGHT_SIZE 256

// One CHAPTER block of the script; every string is owned.
class TutorialChapter
{
public:
    TutorialChapter();
    ~TutorialChapter();

    TutorialChapter(const TutorialChapter &) = delete;
    TutorialChapter &operator=(const TutorialChapter &) = delete;

    char *m_name;
    char *m_message;            // phrase id; "tutorial_<name>" unless MESSAGE sets it
    char *m_objective;          // phrase id; "tutorial_<name>_obj" unless set
    char *m_windowHighlight;    // null for none
    char *m_buttonHighlight;    // null for none
    bool m_nextClickable;       // left by the player's "Next" button
    bool m_restartClickable;    // offers the "Restart" button
};

// Where and why a script could not be read. Line numbers count from 1.
struct TutorialScriptFault
{
    int m_line;
    char m_fault[128];
};

// Reads every chapter of the script into chapters (appended in file
// order, owned by the caller). A keyword line whose value is empty or longer
// than 255 characters is logged and skipped. On a malformed script (a block
// that does not open with CHAPTER, a missing or too long chapter name) it
// returns false with the line and the fault, and the chapters read so far
// are deleted; it never ends the program, so outside data cannot crash the
// game through it.
bool ReadTutorialScript(TextReader *reader, DArray<TutorialChapter *> *chapters, TutorialScriptFault *fault);

class Tutorial;

// The mission code: set-up, chapter actions and mission checks. The
// default does nothing and counts its set-up as done.
class TutorialHooks
{
public:
    virtual ~TutorialHooks() {}
    // True once the set-up is done; called every frame until then.
    virtual bool SetupGame(Tutorial &t) { (void)t; return true; }
    // The chapter index has just become current (it may be past the last
    // chapter).
    virtual void StartChapter(Tutorial &t, int index) { (void)t; (void)index; }
    // Every frame while a chapter index is current.
    virtual void UpdateMission(Tutorial &t) { (void)t; }
};

// Null restores the default hooks.
void SetTutorialHooks(TutorialHooks *hooks);
TutorialHooks &GetTutorialHooks();

class Tutorial
{
public:
    // Reads the script; a script that cannot be opened or read ends the
    // program with a message naming the file, the line and the fault.
    // Nothing is scheduled yet.
    explicit Tutorial(int startMission, const char *scriptPath = TUTORIAL_SCRIPT_FILE);
    // The same from an open reader (the caller keeps it).
    Tutorial(int startMission, TextReader *script);
    ~Tutorial();

    Tutorial(const Tutorial &) = delete;
    Tutorial &operator=(const Tutorial &) = delete;

    // --- scheduling: each does nothing while a switch is pending, so the
    // first request wins until it has been carried out ------------------------
    // The start mission becomes current and its start chapter is due now.
    void Begin();
    // The current mission's start chapter is due now.
    void RestartMission();
    // index -1: the chapter after the current one.
    void SetNextChapter(int index, float delay);
    // The chapter after the current one is due now.
    void NextChapter();

    // Once per frame: the set-up until it is done, a due chapter switch, the
    // current mission's checks.
    void Update();

    // --- the hooks' entry points ----------------------------------------------
    void SetupGame();
    void StartChapter(int index);
    void UpdateMission();

    // --- chapters ---------------------------------------------------------------
    int GetNumChapters() const { return m_chapters.NumUsed(); }
    // Null for an index outside the script.
    const TutorialChapter *GetChapter(int index) const;
    // The first chapter of that name (any case), -1 when none.
    int GetChapterIndex(const char *name) const;
    // -1 for none; may be past the last chapter, which counts as none.
    int GetCurrentChapter() const { return m_currentChapter; }
    bool IsCurrentChapter(const char *name) const;
    // mission -1: the current mission. -1 outside 1 to 7 or when the
    // script lacks the chapter.
    int GetMissionStartChapter(int mission = -1) const;
    int GetNextChapter() const { return m_nextChapter; }
    double GetNextChapterTime() const { return m_nextChapterTime; }

    int GetCurrentMission() const { return m_currentMission; }
    void SetCurrentMission(int mission) { m_currentMission = mission; }
    int GetStartMission() const { return m_startMission; }

    // The current chapter's phrases, translated; null without one.
    const char *GetChapterMessage() const;
    const char *GetChapterObjective() const;
    // Seconds since the current chapter began.
    double GetChapterTime() const;
    bool IsNextClickable() const;
    bool IsRestartClickable() const;

    // Copies the current chapter's window and button highlight into the
    // buffers (size characters each, TUTORIAL_HIGHLIGHT_SIZE by default):
    // 0 without a window highlight (nothing copied), 1 with the window only,
    // 2 with both.
    int GetHighlight(char *windowName, char *buttonName, size_t size = TUTORIAL_HIGHLIGHT_SIZE) const;

    // A phrase id, kept up to 255 characters; read back translated ("" while
    // unset).
    void SetLevelName(const char *phraseId);
    const char *GetLevelName() const;
    const char *GetLevelNameId() const { return m_levelName; }

    // A world object the tutorial window frames; -1 for none, and back to
    // -1 at every chapter switch.
    void SetHighlightedObject(int objectId) { m_highlightedObjectId = objectId; }
    int GetHighlightedObject() const { return m_highlightedObjectId; }

    // --- the missions' own state ----------------------------------------------------
    int m_objectIds[3];     // objects of interest a mission's start chapter remembers
    float m_failTimer;      // grace timer of a mission's last chapter, -1 when off
    bool m_setupDone;       // the one-time game set-up has run

private:
    void Init(int startMission);
    void ReadScript(TextReader *script, const char *fileName);
    const TutorialChapter *CurrentChapter() const;

    DArray<TutorialChapter *> m_chapters;   // owned, in file order
    int m_currentChapter;
    double m_chapterStartTime;
    int m_nextChapter;                      // -1: no switch pending
    double m_nextChapterTime;
    int m_currentMission;
    int m_startMission;
    char m_levelName[256];
    int m_highlightedObjectId;
};

#endif
