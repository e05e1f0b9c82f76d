/*
 * Tests the tutorial engine on its own: the script reader that turns CHAPTER…END blocks into
 * chapters, and the Tutorial class that schedules chapter switches against the interface clock and
 * calls the mission hooks. Read runs ReadTutorialScript over a script held in memory and takes
 * ownership of the chapters it returns. TutorialTest builds a Tutorial for mission 3 from the
 * eight-chapter SCRIPT with RecordingHooks installed. At then sets the fake clock and runs Update,
 * so each switch, set-up call and check is recorded in order. The hooks and the clock are
 * installed before the Tutorial is built and removed after it is destroyed.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "app/tutorial.h"
#include "filesys/file_system.h"
#include "filesys/text_reader.h"
#include "interface/components/interface_clock.h"
#include "source/fake_clock.h"
#include "test_support.h"

namespace {

struct ReadResult
{
    bool ok;
    TutorialScriptFault fault;
    std::vector<std::unique_ptr<TutorialChapter>> chapters;
};

ReadResult Read(const std::string &script)
{
    // The reader works on the string's bytes. "test.txt" is the name the reader reports in its log
    // lines.
    TextDataReader reader(script.data(), (uint32_t)script.size(), "test.txt");
    DArray<TutorialChapter *> chapters;
    ReadResult result;
    result.ok = ReadTutorialScript(&reader, &chapters, &result.fault);
    for (int i = 0; i < chapters.Size(); ++i) {
        // Slots that are not in use are skipped. Each chapter the reader returns is owned by a
        // unique_ptr, so it is freed with the result.
        if (chapters.ValidIndex(i)) result.chapters.emplace_back(chapters.GetData(i));
    }
    return result;
}

std::string Text(const char *text)
{
    // Null becomes "(none)", so missing and present strings can be compared as std::string.
    return text ? text : "(none)";
}

// --- the reader ------------------------------------------------------------------------

struct ChapterCase
{
    const char *what;
    const char *script;
    const char *name;
    const char *message;
    const char *objective;
    const char *window;   // null: none
    const char *button;
    bool next;
    bool restart;
};

TEST(TutorialScriptTest, ReadsOneChapterAsWritten)
{
    // The expected ids follow these rules: a chapter with no MESSAGE or OBJECTIVE gets
    // "tutorial_<name>" and "tutorial_<name>_obj"; the later of OBJECTIVE and NEXTCLICKABLE sets
    // the objective; keywords ignore case; a trailing CR is dropped.
    const ChapterCase cases[] = {
        { "a bare block takes the default ids", "CHAPTER Start\nEND\n", "Start", "tutorial_Start",
          "tutorial_Start_obj", nullptr, nullptr, false, false },
        { "an OBJECTIVE after NEXTCLICKABLE wins", "CHAPTER A\nNEXTCLICKABLE\nOBJECTIVE tutorial_mine\nEND\n", "A",
          "tutorial_A", "tutorial_mine", nullptr, nullptr, true, false },
        { "NEXTCLICKABLE after an OBJECTIVE wins", "CHAPTER A\nOBJECTIVE tutorial_mine\nNEXTCLICKABLE yes\nEND\n",
          "A", "tutorial_A", "tutorial_clicknext", nullptr, nullptr, true, false },
        { "RESTARTCLICKABLE sets its own objective", "CHAPTER A\nRESTARTCLICKABLE\nEND\n", "A", "tutorial_A",
          "tutorial_restart_mission", nullptr, nullptr, false, true },
        { "CRLF lines give clean ids", "CHAPTER Start\r\nMESSAGE tutorial_hello\r\nOBJECTIVE tutorial_o\r\nEND\r\n",
          "Start", "tutorial_hello", "tutorial_o", nullptr, nullptr, false, false },
        { "highlights keep their blanks",
          "chapter M3\n\twindowhighlight Side Panel\n\tButtonHighlight Unit Silo\r\nend\n", "M3", "tutorial_M3",
          "tutorial_M3_obj", "Side Panel", "Unit Silo", false, false },
        { "comments, blank lines and unknown keywords are skipped",
          "# intro\n\nCHAPTER A # the first\n  \nCOLOUR red\n# MESSAGE tutorial_no\nMESSAGE tutorial_x\nEND\n", "A", "tutorial_x",
          "tutorial_A_obj", nullptr, nullptr, false, false },
        { "an open block at the end of the file stays", "CHAPTER A\nMESSAGE tutorial_y\n", "A", "tutorial_y",
          "tutorial_A_obj", nullptr, nullptr, false, false },
    };
    for (const ChapterCase &c : cases) {
        SCOPED_TRACE(c.what);
        ReadResult result = Read(c.script);
        ASSERT_TRUE(result.ok) << result.fault.m_fault;
        ASSERT_EQ(result.chapters.size(), 1u);
        const TutorialChapter &chapter = *result.chapters[0];
        EXPECT_EQ(Text(chapter.m_name), c.name);
        EXPECT_EQ(Text(chapter.m_message), c.message);
        EXPECT_EQ(Text(chapter.m_objective), c.objective);
        EXPECT_EQ(Text(chapter.m_windowHighlight), Text(c.window));
        EXPECT_EQ(Text(chapter.m_buttonHighlight), Text(c.button));
        EXPECT_EQ(chapter.m_nextClickable, c.next);
        EXPECT_EQ(chapter.m_restartClickable, c.restart);
    }
}

// Only END closes a block: the next CHAPTER line is an unknown keyword of
// the open one, which takes the following keyword lines too.
TEST(TutorialScriptTest, ABlockWithoutEndTakesTheNextBlocksLines)
{
    // "CHAPTER Second" is read as an unknown keyword inside First, so First takes Second's
    // MESSAGE. The reader makes two chapters, First and Third.
    ReadResult result = Read("CHAPTER First\nCHAPTER Second\nMESSAGE tutorial_second\nEND\n"
                             "CHAPTER Third\nEND\n");
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.chapters.size(), 2u);
    EXPECT_STREQ(result.chapters[0]->m_name, "First");
    EXPECT_STREQ(result.chapters[0]->m_message, "tutorial_second");
    EXPECT_STREQ(result.chapters[1]->m_name, "Third");
}

TEST(TutorialScriptTest, MalformedScriptsNameTheLineAndTheFault)
{
    // 242 and 255 are the longest lengths accepted. A name of 243 characters fails, while a value
    // of 255 characters followed by CRLF is read.
    const std::string name242(242, 'n');
    const std::string value255(255, 'v');
    struct Case
    {
        std::string script;
        int line;   // 0: the script is fine
        const char *fault;
    };
    const Case cases[] = {
        { "MESSAGE tutorial_x\n", 1, "CHAPTER" },
        { "\n# only a comment\nEND\n", 3, "CHAPTER" },
        { "CHAPTER A\nEND\n\nCHAPTER\n", 4, "without a name" },
        { "CHAPTER " + name242 + "\nEND\n", 0, "" },
        { "CHAPTER " + name242 + "x\nEND\n", 1, "longer than 242" },
        { "CHAPTER A\nMESSAGE " + value255 + "\r\nEND\n", 0, "" },
        // A flag takes no value, however long the rest of its line.
        { "CHAPTER A\nNEXTCLICKABLE\nRESTARTCLICKABLE\nEND\n", 0, "" },
        { "CHAPTER A\nNEXTCLICKABLE " + value255 + "xx\nUNKNOWNWORD " + value255 + "xx\nEND\n", 0, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script.substr(0, 40));
        ReadResult result = Read(c.script);
        // A fault line of 0 goes with success. Any other line goes with failure.
        EXPECT_EQ(result.ok, c.line == 0);
        EXPECT_EQ(result.fault.m_line, c.line);
        EXPECT_NE(std::string(result.fault.m_fault).find(c.fault), std::string::npos) << result.fault.m_fault;
        // On failure the reader returns no chapters at all, not even those it read before the
        // fault.
        if (!result.ok) {
            EXPECT_TRUE(result.chapters.empty());
        }
    }
}

// A mod's script with one bad value still loads: that line is left out with
// a log line naming it, and the chapter keeps its earlier values.
TEST(TutorialScriptTest, AnEmptyOrOverlongValueSkipsOnlyItsLine)
{
    // 256 characters is one more than the longest value accepted.
    const std::string value256(256, 'v');
    struct Case
    {
        std::string line;
        const char *logged;
    };
    const Case cases[] = {
        { "MESSAGE\n", "line 3: MESSAGE without a value" },
        { "OBJECTIVE  \t\r\n", "line 3: OBJECTIVE without a value" },
        { "windowhighlight\n", "line 3: windowhighlight without a value" },
        { "BUTTONHIGHLIGHT ::\n", "line 3: BUTTONHIGHLIGHT without a value" },
        { "MESSAGE " + value256 + "\n", "line 3: the value of MESSAGE is longer than 255" },
        { "WINDOWHIGHLIGHT " + value256 + "\n", "line 3: the value of WINDOWHIGHLIGHT is longer than 255" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        // The log is captured for each case, so the text checked belongs only to this script.
        ScopedLogFile log;
        ReadResult result = Read("CHAPTER A\nMESSAGE tutorial_kept\n" + c.line +
                                 "BUTTONHIGHLIGHT after\nEND\nCHAPTER B\nEND\n");
        ASSERT_TRUE(result.ok) << result.fault.m_fault;
        ASSERT_EQ(result.chapters.size(), 2u);
        EXPECT_STREQ(result.chapters[0]->m_message, "tutorial_kept");
        EXPECT_STREQ(result.chapters[0]->m_objective, "tutorial_A_obj");
        EXPECT_EQ(Text(result.chapters[0]->m_windowHighlight), "(none)");
        EXPECT_EQ(Text(result.chapters[0]->m_buttonHighlight), "after");
        EXPECT_STREQ(result.chapters[1]->m_name, "B");
        // Every log entry names the file and the line.
        EXPECT_NE(log.Text().find("test.txt, line"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
    }

    // A flag ignores what follows it, however long.
    ReadResult flag = Read("CHAPTER A\nNEXTCLICKABLE " + value256 + "\nEND\n");
    ASSERT_TRUE(flag.ok);
    ASSERT_EQ(flag.chapters.size(), 1u);
    EXPECT_TRUE(flag.chapters[0]->m_nextClickable);
}

using TutorialScriptDeathTest = FastDeathTest;

TEST_F(TutorialScriptDeathTest, ABrokenOrMissingScriptEndsTheProgramWithAMessage)
{
    // Relative names resolve in the fixture's directory, and a new global FileSystem lets the
    // Tutorial open them there. Both are removed afterwards.
    ScopedChdir chdir(m_dir.Path());
    WriteWholeFile(m_dir.File("broken.txt"), "CHAPTER Start\nEND\nMESSAGE tutorial_x\n");
    g_fileSystem = new FileSystem();
    EXPECT_EXIT(Tutorial(1, "broken.txt"), ::testing::KilledBySignal(SIGABRT),
                "broken.txt.*line 3.*where a CHAPTER line should open a block");
    // A missing file aborts too, and the message names the file.
    EXPECT_EXIT(Tutorial(1, "absent.txt"), ::testing::KilledBySignal(SIGABRT), "absent.txt");
    delete g_fileSystem;
    g_fileSystem = nullptr;
}

// --- the engine ------------------------------------------------------------------------

const char *const SCRIPT =
    "CHAPTER Start\nNEXTCLICKABLE\nEND\n"                                  // 0
    "CHAPTER Second\nWINDOWHIGHLIGHT Side Panel\nEND\n"                    // 1
    "CHAPTER Third\nWINDOWHIGHLIGHT Toolbar\nBUTTONHIGHLIGHT Radar\nEND\n" // 2
    "CHAPTER ButtonOnly\nBUTTONHIGHLIGHT Radar\nEND\n"                     // 3
    "CHAPTER Mission3Start\nEND\n"                                         // 4
    "CHAPTER Five\nEND\n"                                                  // 5
    "CHAPTER M3DestroyEnemy\nRESTARTCLICKABLE\nEND\n"                      // 6
    "CHAPTER Seven\nEND\n";                                                // 7

// Everything the engine asked of the mission code.
class RecordingHooks : public TutorialHooks
{
public:
    // Reports done from the m_setupFrames-th call on. Every call is counted.
    bool SetupGame(Tutorial &t) override
    {
        (void)t;
        ++m_setups;
        return m_setups >= m_setupFrames;
    }
    void StartChapter(Tutorial &t, int index) override
    {
        (void)t;
        m_started.push_back(index);
    }
    void UpdateMission(Tutorial &t) override
    {
        // Records the chapter that is current when the engine runs the checks.
        m_checkedChapters.push_back(t.GetCurrentChapter());
    }

    int m_setupFrames = 1;
    int m_setups = 0;
    std::vector<int> m_started;
    std::vector<int> m_checkedChapters;
};

class TutorialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock starts at 100, and At measures from that base.
        FakeNow() = 100.0;
        SetInterfaceClock(&FakeClock);
        SetTutorialHooks(&m_hooks);
        const std::string script = SCRIPT;
        TextDataReader reader(script.data(), (uint32_t)script.size(), "script.txt");
        // 3 is the mission that Begin starts. Until then GetCurrentMission reports 1.
        m_tutorial.reset(new Tutorial(3, &reader));
    }
    void TearDown() override
    {
        m_tutorial.reset();
        SetTutorialHooks(nullptr);
        SetInterfaceClock(nullptr);
    }

    // Sets the clock to an absolute time, not a time added to the last one. At with the same time
    // twice runs another Update with no time passing.
    void At(double seconds)
    {
        FakeNow() = 100.0 + seconds;
        m_tutorial->Update();
    }

    RecordingHooks m_hooks;
    std::unique_ptr<Tutorial> m_tutorial;
};

TEST_F(TutorialTest, TheFirstRequestWinsUntilItIsCarriedOut)
{
    // Chapter 5 is requested first with a delay of 10 s. Chapter 7, Next and Restart are all
    // ignored while it is pending.
    m_tutorial->SetNextChapter(5, 10.0f);
    m_tutorial->SetNextChapter(7, 0.0f);
    m_tutorial->NextChapter();
    m_tutorial->RestartMission();
    At(9.9);
    EXPECT_EQ(m_tutorial->GetCurrentChapter(), -1);
    At(10.0);
    EXPECT_EQ(m_tutorial->GetCurrentChapter(), 5);
    EXPECT_EQ(m_hooks.m_started, std::vector<int>{ 5 });
    // Nothing else was kept waiting.
    At(30.0);
    EXPECT_EQ(m_tutorial->GetCurrentChapter(), 5);
    EXPECT_EQ(m_tutorial->GetNextChapter(), -1);
    // The chapter started at 10 s, so 20 s have passed by 30 s.
    EXPECT_DOUBLE_EQ(m_tutorial->GetChapterTime(), 20.0);

    // -1 is the chapter after the current one; so is Next.
    m_tutorial->SetNextChapter(-1, 1.0f);
    // -1 was requested at 130 with a delay of 1, so it is due at 131 and goes to chapter 6.
    At(31.0);
    EXPECT_EQ(m_tutorial->GetCurrentChapter(), 6);
    m_tutorial->NextChapter();
    At(31.0);
    EXPECT_EQ(m_tutorial->GetCurrentChapter(), 7);
}

// With no chapter current, Next starts chapter 0, which has NEXTCLICKABLE.
TEST_F(TutorialTest, NextWithNothingCurrentStartsTheFirstChapter)
{
    m_tutorial->NextChapter();
    At(0.0);
    EXPECT_EQ(m_tutorial->GetCurrentChapter(), 0);
    EXPECT_TRUE(m_tutorial->IsNextClickable());
}

TEST_F(TutorialTest, BeginAndRestartScheduleTheMissionsStartChapter)
{
    EXPECT_EQ(m_tutorial->GetCurrentMission(), 1);
    // Begin sets the mission to the constructor's 3 and schedules its start chapter, index 4.
    m_tutorial->Begin();
    EXPECT_EQ(m_tutorial->GetCurrentMission(), 3);
    At(0.0);
    EXPECT_TRUE(m_tutorial->IsCurrentChapter("mission3start"));

    // A restart while a switch is pending changes nothing.
    m_tutorial->SetNextChapter(6, 5.0f);
    // Chapter 6 is pending with a delay of 5 s, so the restart is dropped.
    m_tutorial->RestartMission();
    EXPECT_EQ(m_tutorial->GetNextChapter(), 6);
    At(5.0);
    EXPECT_EQ(m_tutorial->GetCurrentChapter(), 6);
    m_tutorial->RestartMission();
    At(5.0);
    EXPECT_EQ(m_tutorial->GetCurrentChapter(), 4);

    // A mission whose start chapter the script lacks is not restarted.
    m_tutorial->SetCurrentMission(2);
    // SCRIPT has no Mission2Start, so nothing is scheduled.
    m_tutorial->RestartMission();
    EXPECT_EQ(m_tutorial->GetNextChapter(), -1);
}

TEST_F(TutorialTest, MissionStartChapters)
{
    const struct
    {
        int mission;
        int chapter;
    } cases[] = { { 1, 0 }, { 3, 4 }, { 2, -1 }, { 0, -1 }, { 8, -1 }, { -5, -1 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mission);
        EXPECT_EQ(m_tutorial->GetMissionStartChapter(c.mission), c.chapter);
    }
    m_tutorial->SetCurrentMission(3);
    // -1 stands for the current mission, which is 3 here.
    EXPECT_EQ(m_tutorial->GetMissionStartChapter(-1), 4);
}

TEST_F(TutorialTest, LookupsIgnoreCase)
{
    EXPECT_EQ(m_tutorial->GetChapterIndex("m3destroyenemy"), 6);
    EXPECT_EQ(m_tutorial->GetChapterIndex("Nowhere"), -1);
    EXPECT_FALSE(m_tutorial->IsCurrentChapter("m3destroyenemy"));
    m_tutorial->SetNextChapter(6, 0.0f);
    At(0.0);
    EXPECT_TRUE(m_tutorial->IsCurrentChapter("m3destroyenemy"));
    EXPECT_TRUE(m_tutorial->IsRestartClickable());
    EXPECT_FALSE(m_tutorial->IsCurrentChapter("Seven"));
}

TEST_F(TutorialTest, HighlightsByChapter)
{
    const struct
    {
        int chapter;
        int result;
        const char *window;
        const char *button;
    } cases[] = {
        { 0, 0, "unchanged", "unchanged" },
        { 1, 1, "Side Panel", "unchanged" },
        { 2, 2, "Toolbar", "Radar" },
        // A button without a window is not reported.
        { 3, 0, "unchanged", "unchanged" },
        // Past the last chapter: no chapter.
        { 99, 0, "unchanged", "unchanged" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chapter);
        m_tutorial->SetNextChapter(c.chapter, 0.0f);
        At(0.0);
        char window[TUTORIAL_HIGHLIGHT_SIZE] = "unchanged";
        char button[TUTORIAL_HIGHLIGHT_SIZE] = "unchanged";
        // The result counts the filled strings: 1 for a window only, 2 for a window and a button.
        // When it is 0 both buffers stay untouched.
        EXPECT_EQ(m_tutorial->GetHighlight(window, button), c.result);
        EXPECT_STREQ(window, c.window);
        EXPECT_STREQ(button, c.button);
    }
    // A small buffer gets a cut, ended copy.
    m_tutorial->SetNextChapter(1, 0.0f);
    At(0.0);
    char small[5] = "xxxx";
    // With a size of 5, "Side Panel" is cut to four characters and a terminator. The button buffer
    // can be null here, since chapter 1 has no button.
    EXPECT_EQ(m_tutorial->GetHighlight(small, nullptr, sizeof(small)), 1);
    EXPECT_STREQ(small, "Side");
}

TEST_F(TutorialTest, AChapterPastTheEndIsNoChapter)
{
    // SCRIPT has chapters 0 to 7, so index 8 becomes current but every accessor treats it as no
    // chapter.
    m_tutorial->SetNextChapter(8, 0.0f);
    At(0.0);
    EXPECT_EQ(m_tutorial->GetCurrentChapter(), 8);
    EXPECT_EQ(m_tutorial->GetChapterMessage(), nullptr);
    EXPECT_EQ(m_tutorial->GetChapterObjective(), nullptr);
    EXPECT_FALSE(m_tutorial->IsNextClickable());
    EXPECT_FALSE(m_tutorial->IsCurrentChapter("Seven"));
}

TEST_F(TutorialTest, ASwitchClearsTheHighlightedObject)
{
    m_tutorial->SetHighlightedObject(12);
    m_tutorial->SetNextChapter(1, 2.0f);
    // The object stays highlighted until the switch is carried out at 2 s.
    At(1.0);
    EXPECT_EQ(m_tutorial->GetHighlightedObject(), 12);
    At(2.0);
    EXPECT_EQ(m_tutorial->GetHighlightedObject(), -1);
}

// The set-up runs every frame until it reports done; the checks only while
// a chapter is current.
TEST_F(TutorialTest, UpdateDrivesTheMissionCode)
{
    // Set-up needs three calls. The frames at 0 and 0.1 make two calls and run no checks, because
    // no chapter is current.
    m_hooks.m_setupFrames = 3;
    At(0.0);
    At(0.1);
    EXPECT_FALSE(m_tutorial->m_setupDone);
    EXPECT_TRUE(m_hooks.m_checkedChapters.empty());
    m_tutorial->Begin();
    // The third call reports done, and in the same frame chapter 4 starts and is checked. The
    // frame at 0.3 checks it again.
    At(0.2);
    At(0.3);
    EXPECT_TRUE(m_tutorial->m_setupDone);
    EXPECT_EQ(m_hooks.m_setups, 3);
    EXPECT_EQ(m_hooks.m_started, std::vector<int>{ 4 });
    EXPECT_EQ(m_hooks.m_checkedChapters, (std::vector<int>{ 4, 4 }));
}

TEST_F(TutorialTest, LevelNameAndMissionState)
{
    EXPECT_STREQ(m_tutorial->GetLevelName(), "");
    // A name of 300 characters is cut to 255.
    m_tutorial->SetLevelName(std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(m_tutorial->GetLevelNameId()), std::string(255, 'x'));
    // A new Tutorial starts with no fail timer running (-1) and no recorded objects (-1 in the
    // first slot).
    EXPECT_EQ(m_tutorial->m_failTimer, -1.0f);
    EXPECT_EQ(m_tutorial->m_objectIds[0], -1);
}

}  // namespace
