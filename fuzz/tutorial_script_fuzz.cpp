// Reads arbitrary bytes as a tutorial script. The reader must either give
// chapters whose fields fit the game's limits, or name a line of the input
// and a fault, and never end the program; a script it accepts must then
// make a Tutorial whose every accessor answers within bounds for every
// chapter index, one past the last, and the missions around 1 to 7.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/tutorial.h"
#include "filesys/text_reader.h"
#include "interface/components/interface_clock.h"
#include "fuzz_failure.h"

namespace {

// The clock the tutorial reads through SetInterfaceClock; the driver moves it by hand so that a
// chapter's delay falls due at a known time.
double s_now = 0.0;

double FixedClock()
{
    return s_now;
}

// A null value passes only when optional. An empty value passes every test, since the line-end
// test needs a length above zero.
void CheckValue(const char *value, const char *what, bool optional)
{
    if (!value) {
        if (!optional) Fail(what, "is missing");
        return;
    }
    const size_t length = strlen(value);
    if (length > TUTORIAL_VALUE_MAX) Fail(what, "is longer than 255");
    if (length > 0 && (value[length - 1] == '\n' || value[length - 1] == '\r')) Fail(what, "ends in a line end");
}

void CheckChapter(const TutorialChapter *chapter)
{
    // The name is tested for null first because strlen below needs a string.
    if (!chapter->m_name || !chapter->m_name[0]) Fail("a chapter without a name");
    if (strlen(chapter->m_name) > TUTORIAL_NAME_MAX) Fail("a chapter name over 242", chapter->m_name);
    CheckValue(chapter->m_message, "a message id", false);
    CheckValue(chapter->m_objective, "an objective id", false);
    CheckValue(chapter->m_windowHighlight, "a window highlight", true);
    CheckValue(chapter->m_buttonHighlight, "a button highlight", true);
}

// Every accessor of the current chapter, which may be none.
void CheckCurrent(Tutorial &tutorial)
{
    // A null chapter means there is no current chapter: both phrases must then be null, and both
    // must be non-null when a chapter exists.
    const TutorialChapter *chapter = tutorial.GetChapter(tutorial.GetCurrentChapter());
    const char *message = tutorial.GetChapterMessage();
    const char *objective = tutorial.GetChapterObjective();
    if ((message != nullptr) != (chapter != nullptr) || (objective != nullptr) != (chapter != nullptr)) {
        Fail("the phrases do not follow the current chapter");
    }
    if (chapter && (strcmp(message, chapter->m_message) != 0 || strcmp(objective, chapter->m_objective) != 0)) {
        Fail("the phrases are not the chapter's", chapter->m_name);
    }
    if (chapter && !tutorial.IsCurrentChapter(chapter->m_name)) Fail("the current chapter is not current");
    if (!chapter && (tutorial.IsNextClickable() || tutorial.IsRestartClickable())) Fail("flags without a chapter");

    char window[TUTORIAL_HIGHLIGHT_SIZE];
    char button[TUTORIAL_HIGHLIGHT_SIZE];
    // Both buffers start empty, so a GetHighlight that writes nothing still leaves strings that
    // strcmp can read.
    window[0] = button[0] = '\0';
    // The answer counts the highlights named: 1 means a window only and 2 a window and a button,
    // each compared with the chapter's own.
    const int named = tutorial.GetHighlight(window, button);
    if (named < 0 || named > 2) Fail("a highlight answer outside 0 to 2");
    if (named >= 1 && (!chapter || strcmp(window, chapter->m_windowHighlight) != 0)) Fail("a wrong window highlight");
    if (named == 2 && strcmp(button, chapter->m_buttonHighlight) != 0) Fail("a wrong button highlight");
    if (chapter && chapter->m_windowHighlight && named == 0) Fail("a window highlight not reported");
    // A four-byte buffer passed as both outputs, with its size, tries truncation and overlapping
    // outputs; the answer is ignored and only the call itself is exercised.
    char small[4];
    tutorial.GetHighlight(small, small, sizeof(small));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Installed once before any input, so every Tutorial the runs build reads s_now.
    SetInterfaceClock(&FixedClock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    int lines = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') ++lines;
    }

    DArray<TutorialChapter *> chapters;
    TutorialScriptFault fault;
    TextDataReader reader(text, (uint32_t)size, "fuzzed.txt");
    const bool ok = ReadTutorialScript(&reader, &chapters, &fault);
    if (!ok) {
        if (chapters.NumUsed() != 0) Fail("a refused script left chapters");
        if (fault.m_line < 1 || fault.m_line > lines) Fail("a fault outside the script's lines");
        // The fault text must be non-empty and end within its array.
        if (!fault.m_fault[0] || !memchr(fault.m_fault, '\0', sizeof(fault.m_fault))) Fail("an unnamed fault");
        return 0;
    }
    if (fault.m_line != 0) Fail("an accepted script with a fault line");
    // Slots up to Size are walked, but only valid indexes are checked.
    for (int i = 0; i < chapters.Size(); ++i) {
        if (chapters.ValidIndex(i)) CheckChapter(chapters.GetData(i));
    }
    const int count = chapters.NumUsed();
    // Only the count survives the deletion, for comparison with the Tutorial's own reading.
    chapters.EmptyAndDelete();

    // The same script through the Tutorial.
    TextDataReader again(text, (uint32_t)size, "fuzzed.txt");
    // size % 9 gives missions 0 to 8, so the same input also tries missions outside 1 to 7.
    Tutorial tutorial((int)(size % 9), &again);
    if (tutorial.GetNumChapters() != count) Fail("the tutorial read another number of chapters");
    // The check admits -1 as well as any chapter index.
    for (int mission = -1; mission <= 8; ++mission) {
        const int start = tutorial.GetMissionStartChapter(mission);
        if (start < -1 || start >= count) Fail("a start chapter outside the script");
    }
    s_now = 0.0;
    tutorial.Begin();
    tutorial.Update();
    CheckCurrent(tutorial);
    // The index runs to count, one past the last chapter. Each step sets a 0.5 second delay and
    // updates once before and once after the clock moves by 0.5. At index 2 the clock goes from
    // 3.0 to 3.5, and the chapter must then be current.
    for (int index = 0; index <= count; ++index) {
        s_now += 1.0;
        tutorial.SetNextChapter(index, 0.5f);
        tutorial.Update();
        s_now += 0.5;
        tutorial.Update();
        if (tutorial.GetCurrentChapter() != index) Fail("a due chapter did not become current");
        CheckCurrent(tutorial);
        const TutorialChapter *chapter = tutorial.GetChapter(index);
        // When chapters share a name, the lookup may answer an earlier index but never a later
        // one.
        if (chapter && tutorial.GetChapterIndex(chapter->m_name) > index) Fail("a name found after its chapter");
    }
    // Steps past the last chapter, then restarts the mission, checking the current chapter after
    // each.
    tutorial.NextChapter();
    tutorial.Update();
    CheckCurrent(tutorial);
    tutorial.RestartMission();
    tutorial.Update();
    CheckCurrent(tutorial);
    return 0;
}
