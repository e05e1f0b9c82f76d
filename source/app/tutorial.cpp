/*
 * Reads a tutorial script of CHAPTER blocks and runs the chapters as a schedule driven by
 * interface time. ReadTutorialScript turns each block into a TutorialChapter whose message and
 * objective default to phrase ids built from its name. A Tutorial keeps those chapters in script
 * order and addresses them by index. RestartMission, SetNextChapter and NextChapter each arm one
 * pending chapter with a start time, and Update makes it current once that time arrives. Game
 * setup, chapter start and per-pass mission work go to the installed TutorialHooks, and the
 * getters translate the current chapter's phrase ids.
 */
#include "app/tutorial.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "filesys/file_system.h"
#include "filesys/text_reader.h"
#include "interface/components/interface_clock.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/string_utils.h"

namespace {

// s_hooks always points at a hooks object, because SetTutorialHooks falls back to this default on
// null. GetTutorialHooks can therefore dereference it without a check.
TutorialHooks s_defaultHooks;
TutorialHooks *s_hooks = &s_defaultHooks;

// The start chapter of each mission, 1 to 7.
const char *const MISSION_START_CHAPTERS[TUTORIAL_MISSIONS] = {
    "Start", "Mission2Start", "Mission3Start", "Mission4Start", "Mission5Start", "Mission6Start", "Mission7Start",
};

// snprintf cuts the text to TUTORIAL_VALUE_MAX characters before it is copied to the heap; the
// caller owns the copy.
char *FormattedCopy(const char *format, const char *name)
{
    char text[TUTORIAL_VALUE_MAX + 1];
    snprintf(text, sizeof(text), format, name);
    return CopyString(text);
}

// The old string is freed first, so a field set twice in one block keeps only the last value.
void Replace(char **field, const char *value)
{
    delete[] *field;
    *field = CopyString(value);
}

// fault may be null. Callers pass one format and one detail string, and use "" when the format has
// no %s.
void SetFault(TutorialScriptFault *fault, int line, const char *format, const char *detail)
{
    if (!fault) return;
    fault->m_line = line;
    snprintf(fault->m_fault, sizeof(fault->m_fault), format, detail);
}

// Whether the keyword takes its value as a phrase id or a name.
bool NeedsValue(const char *keyword)
{
    // Only these four keywords take a value. The rest of the line after any other keyword is
    // dropped.
    return strcasecmp(keyword, "MESSAGE") == 0 || strcasecmp(keyword, "OBJECTIVE") == 0 ||
           strcasecmp(keyword, "WINDOWHIGHLIGHT") == 0 || strcasecmp(keyword, "BUTTONHIGHLIGHT") == 0;
}

void ApplyKeyword(TutorialChapter *chapter, const char *keyword, const char *value)
{
    if (strcasecmp(keyword, "MESSAGE") == 0) {
        Replace(&chapter->m_message, value);
    } else if (strcasecmp(keyword, "OBJECTIVE") == 0) {
        Replace(&chapter->m_objective, value);
    } else if (strcasecmp(keyword, "WINDOWHIGHLIGHT") == 0) {
        Replace(&chapter->m_windowHighlight, value);
    } else if (strcasecmp(keyword, "BUTTONHIGHLIGHT") == 0) {
        Replace(&chapter->m_buttonHighlight, value);
    } else if (strcasecmp(keyword, "NEXTCLICKABLE") == 0) {
        // Overrides any earlier OBJECTIVE in the block; a later OBJECTIVE line overrides it in
        // turn.
        chapter->m_nextClickable = true;
        Replace(&chapter->m_objective, "tutorial_clicknext");
    } else if (strcasecmp(keyword, "RESTARTCLICKABLE") == 0) {
        // Like NEXTCLICKABLE, this replaces the objective with a fixed phrase id.
        chapter->m_restartClickable = true;
        Replace(&chapter->m_objective, "tutorial_restart_mission");
    }
    // Any other word (a CHAPTER line inside a block among them) is ignored,
    // so that scripts written for later versions still load.
}

}  // namespace

// --- TutorialChapter --------------------------------------------------------------

TutorialChapter::TutorialChapter()
    : m_name(nullptr), m_message(nullptr), m_objective(nullptr), m_windowHighlight(nullptr),
      m_buttonHighlight(nullptr), m_nextClickable(false), m_restartClickable(false)
{
}

// The chapter owns each string field; delete[] on a field left null does nothing.
TutorialChapter::~TutorialChapter()
{
    delete[] m_name;
    delete[] m_message;
    delete[] m_objective;
    delete[] m_windowHighlight;
    delete[] m_buttonHighlight;
}

// --- the script reader ---------------------------------------------------------------

bool ReadTutorialScript(TextReader *reader, DArray<TutorialChapter *> *chapters, TutorialScriptFault *fault)
{
    if (fault) {
        fault->m_line = 0;
        fault->m_fault[0] = '\0';
    }
    // Chapters gather here and reach the caller only if the whole script reads. On a fault they
    // are deleted, so chapters is left untouched.
    DArray<TutorialChapter *> read(-1);
    TutorialChapter *chapter = nullptr;   // the open block
    int line = 0;
    bool ok = true;

    // line counts every line read, blank ones included, so the fault's line matches the file's own
    // numbering.
    while (ok && reader->ReadLine()) {
        ++line;
        const char *keyword = reader->NextToken();
        // Blank lines are skipped both inside and between blocks.
        if (!keyword) continue;

        // Outside a block only CHAPTER is accepted, and anything else aborts the whole read. A
        // stray END after a block is such a fault.
        if (!chapter) {
            if (strcasecmp(keyword, "CHAPTER") != 0) {
                SetFault(fault, line, "'%s' where a CHAPTER line should open a block", keyword);
                ok = false;
                break;
            }
            const char *name = reader->NextToken();
            if (!name) {
                SetFault(fault, line, "CHAPTER without a name%s", "");
                ok = false;
                break;
            }
            if (strlen(name) > TUTORIAL_NAME_MAX) {
                SetFault(fault, line, "a chapter name longer than %s characters", "242");
                ok = false;
                break;
            }
            // A chapter named "Base" gets the message "tutorial_Base" and the objective
            // "tutorial_Base_obj" until MESSAGE or OBJECTIVE lines replace them.
            chapter = new TutorialChapter();
            chapter->m_name = CopyString(name);
            chapter->m_message = FormattedCopy("tutorial_%s", name);
            chapter->m_objective = FormattedCopy("tutorial_%s_obj", name);
            // A repeated name is stored again, but GetChapterIndex finds only the first chapter
            // with that name.
            read.PutData(chapter);
            continue;
        }

        if (strcasecmp(keyword, "END") == 0) {
            chapter = nullptr;
            continue;
        }

        // The value is the rest of the line less its line end; a CRLF line
        // loses its CR as well, so that ids stay clean.
        const char *rest = reader->RestOfLine();
        char value[TUTORIAL_VALUE_MAX + 1];
        // Example: the text "tutorial_x\r\n" trims to a length of 10.
        size_t length = rest ? strlen(rest) : 0;
        while (length > 0 && (rest[length - 1] == '\n' || rest[length - 1] == '\r')) --length;
        // The flags and unknown words ignore what follows them.
        if (!NeedsValue(keyword)) length = 0;
        // A mod's script must not end the game over one bad value: the
        // line is left out and the chapter keeps what it had.
        if (length > TUTORIAL_VALUE_MAX) {
            LogWrite("The tutorial script %s, line %d: the value of %.32s is longer than 255 characters; line "
                     "skipped\n", reader->FileName(), line, keyword);
            continue;
        }
        // A value-taking keyword with nothing after it is skipped rather than stored as an empty
        // id.
        if (length == 0 && NeedsValue(keyword)) {
            LogWrite("The tutorial script %s, line %d: %.32s without a value; line skipped\n", reader->FileName(),
                     line, keyword);
            continue;
        }
        if (length > 0) memcpy(value, rest, length);
        value[length] = '\0';
        ApplyKeyword(chapter, keyword, value);
    }

    if (!ok) {
        read.EmptyAndDelete();
        return false;
    }
    // A block left open by the end of the file stays as read.
    for (int i = 0; i < read.Size(); ++i) {
        // Only valid slots are handed over, in script order.
        if (read.ValidIndex(i)) chapters->PutData(read.GetData(i));
    }
    return true;
}

// --- hooks ---------------------------------------------------------------------------

void SetTutorialHooks(TutorialHooks *hooks)
{
    s_hooks = hooks ? hooks : &s_defaultHooks;
}

TutorialHooks &GetTutorialHooks()
{
    return *s_hooks;
}

// --- Tutorial ------------------------------------------------------------------------

Tutorial::Tutorial(int startMission, const char *scriptPath) : m_chapters(-1)
{
    Init(startMission);
    TextReader *reader = g_fileSystem ? g_fileSystem->OpenTextReader(scriptPath) : nullptr;
    // A missing file system and a script that cannot be opened are both fatal, and the reader is
    // deleted before the error.
    if (!reader || !reader->IsOpen()) {
        delete reader;
        FatalError("The tutorial script %s could not be opened", scriptPath);
    }
    ReadScript(reader, scriptPath);
    delete reader;
}

Tutorial::Tutorial(int startMission, TextReader *script) : m_chapters(-1)
{
    Init(startMission);
    // The caller keeps script; it is read here but not deleted.
    ReadScript(script, script->FileName());
}

Tutorial::~Tutorial()
{
    m_chapters.EmptyAndDelete();
}

void Tutorial::Init(int startMission)
{
    // -1 marks no object, no fail timer, no current or pending chapter and no highlighted object.
    m_objectIds[0] = m_objectIds[1] = m_objectIds[2] = -1;
    m_failTimer = -1.0f;
    m_setupDone = false;
    m_currentChapter = -1;
    m_chapterStartTime = 0.0;
    m_nextChapter = -1;
    m_nextChapterTime = 0.0;
    m_currentMission = 1;
    m_startMission = startMission;
    m_levelName[0] = '\0';
    m_highlightedObjectId = -1;
}

void Tutorial::ReadScript(TextReader *script, const char *fileName)
{
    TutorialScriptFault fault;
    if (!ReadTutorialScript(script, &m_chapters, &fault)) {
        FatalError("The tutorial script %s is broken at line %d: %s", fileName, fault.m_line, fault.m_fault);
    }
}

// --- scheduling ----------------------------------------------------------------------

void Tutorial::Begin()
{
    m_currentMission = m_startMission;
    RestartMission();
}

void Tutorial::RestartMission()
{
    const int start = GetMissionStartChapter(m_currentMission);
    // A missing start chapter or an already pending change leaves the schedule as it is. The
    // restart takes effect on the next Update, not at once.
    if (start == -1 || m_nextChapter != -1) return;
    m_nextChapter = start;
    m_nextChapterTime = InterfaceTime();
}

void Tutorial::SetNextChapter(int index, float delay)
{
    // Only one change can be pending at a time, and the first request holds until Update applies
    // it.
    if (m_nextChapter != -1) return;
    // -1 means the chapter after the current one: chapter 3 leads to 4, and no chapter (-1) leads
    // to 0. The INT_MAX check keeps the increment from overflowing.
    if (index == -1) index = m_currentChapter < INT_MAX ? m_currentChapter + 1 : m_currentChapter;
    m_nextChapter = index;
    // Example: at interface time 10.0 with a delay of 2.5, the chapter starts on the first Update
    // at or after 12.5.
    m_nextChapterTime = InterfaceTime() + (double)delay;
}

void Tutorial::NextChapter()
{
    SetNextChapter(-1, 0.0f);
}

void Tutorial::Update()
{
    // Setup is retried on every pass until the hooks report success, while chapters keep advancing
    // meanwhile.
    if (!m_setupDone) SetupGame();

    // The pending chapter becomes current, with a fresh start time and no highlight, before
    // StartChapter runs. The hooks therefore already see it through CurrentChapter.
    if (m_nextChapter != -1 && InterfaceTime() >= m_nextChapterTime) {
        const int index = m_nextChapter;
        m_currentChapter = index;
        m_nextChapter = -1;
        m_chapterStartTime = InterfaceTime();
        m_highlightedObjectId = -1;
        StartChapter(index);
    }

    // Mission work runs only after some chapter has started.
    if (m_currentChapter >= 0) UpdateMission();
}

void Tutorial::SetupGame()
{
    if (GetTutorialHooks().SetupGame(*this)) m_setupDone = true;
}

void Tutorial::StartChapter(int index)
{
    GetTutorialHooks().StartChapter(*this, index);
}

void Tutorial::UpdateMission()
{
    GetTutorialHooks().UpdateMission(*this);
}

// --- chapters ------------------------------------------------------------------------

const TutorialChapter *Tutorial::GetChapter(int index) const
{
    // Out-of-range indices and empty slots both give null, so callers test a single pointer.
    if (index < 0 || index >= m_chapters.Size() || !m_chapters.ValidIndex(index)) return nullptr;
    return m_chapters.GetData(index);
}

const TutorialChapter *Tutorial::CurrentChapter() const
{
    return GetChapter(m_currentChapter);
}

int Tutorial::GetChapterIndex(const char *name) const
{
    if (!name) return -1;
    for (int i = 0; i < m_chapters.Size(); ++i) {
        // Names compare without regard to case, and the first match wins.
        if (m_chapters.ValidIndex(i) && strcasecmp(m_chapters.GetData(i)->m_name, name) == 0) return i;
    }
    return -1;
}

bool Tutorial::IsCurrentChapter(const char *name) const
{
    const TutorialChapter *chapter = CurrentChapter();
    return chapter && name && strcasecmp(chapter->m_name, name) == 0;
}

int Tutorial::GetMissionStartChapter(int mission) const
{
    // -1 stands for the current mission. Example: mission 3 looks up "Mission3Start", while 0 or 8
    // gives -1.
    if (mission == -1) mission = m_currentMission;
    if (mission < 1 || mission > TUTORIAL_MISSIONS) return -1;
    return GetChapterIndex(MISSION_START_CHAPTERS[mission - 1]);
}

static const char *Translated(const char *id)
{
    // Without a language table, the id itself is shown.
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

const char *Tutorial::GetChapterMessage() const
{
    const TutorialChapter *chapter = CurrentChapter();
    return chapter ? Translated(chapter->m_message) : nullptr;
}

const char *Tutorial::GetChapterObjective() const
{
    const TutorialChapter *chapter = CurrentChapter();
    return chapter ? Translated(chapter->m_objective) : nullptr;
}

// Measured from the moment Update last made a chapter current.
double Tutorial::GetChapterTime() const
{
    return InterfaceTime() - m_chapterStartTime;
}

bool Tutorial::IsNextClickable() const
{
    const TutorialChapter *chapter = CurrentChapter();
    return chapter && chapter->m_nextClickable;
}

bool Tutorial::IsRestartClickable() const
{
    const TutorialChapter *chapter = CurrentChapter();
    return chapter && chapter->m_restartClickable;
}

// Returns 0 when there is no chapter, no window highlight or a zero size, 1 for a window highlight
// alone and 2 for a window and a button. A button without a window gives 0, and each name is cut
// to size including its NUL.
int Tutorial::GetHighlight(char *windowName, char *buttonName, size_t size) const
{
    const TutorialChapter *chapter = CurrentChapter();
    if (!chapter || !chapter->m_windowHighlight || size == 0) return 0;
    if (windowName) snprintf(windowName, size, "%s", chapter->m_windowHighlight);
    if (!chapter->m_buttonHighlight) return 1;
    if (buttonName) snprintf(buttonName, size, "%s", chapter->m_buttonHighlight);
    return 2;
}

void Tutorial::SetLevelName(const char *phraseId)
{
    // A null id clears the name, and a longer id is cut to fit the buffer.
    snprintf(m_levelName, sizeof(m_levelName), "%s", phraseId ? phraseId : "");
}

const char *Tutorial::GetLevelName() const
{
    // An empty name gives "" without a lookup.
    if (!m_levelName[0]) return "";
    return Translated(m_levelName);
}
