/*
 * Tests the engine's logging and fatal-error paths. SetLogFile picks a process-wide log that
 * LogWrite appends to: setting the same path again keeps its lines, a new path truncates, and
 * SetLogFileCap rolls a full log over to its ".old" name. When the log cannot be opened, text goes
 * to standard error and the log path is cleared. Black-box reports are checked as formatted text
 * and as files. The fatal paths run in death tests inside the temporary folder, so the report they
 * leave can be read afterward.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "misc/debug_utils.h"
#include "misc/log_file_cap.h"
#include "misc/user_paths.h"
#include "test_support.h"

namespace {

// Restores the process-wide log path after each test.
class DebugLogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The log path and cap are process-wide, so both are reset for the next test.
        SetLogFile("");
        SetLogFileCap(0);
    }
    TempDir m_dir;
};

} // namespace

TEST_F(DebugLogTest, SamePathKeepsLinesAnotherPathTruncates)
{
    std::string first = m_dir.File("first.txt");
    std::string second = m_dir.File("second.txt");
    WriteWholeFile(second, "old contents\n");

    SetLogFile(first.c_str());
    // No newline is added, so "a" and "b\n" form one line. Setting the same path again keeps
    // "ab\n", while switching to second drops its old contents.
    LogWrite("a");
    LogWrite("b\n");
    SetLogFile(first.c_str());
    LogWrite("c\n");
    EXPECT_EQ(ReadWholeFile(first), "ab\nc\n");

    SetLogFile(second.c_str());
    EXPECT_EQ(ReadWholeFile(second), "");
    EXPECT_STREQ(GetLogFile(), second.c_str());
}

TEST_F(DebugLogTest, APastItsCapBecomesTheOldLogAndANewOneBegins)
{
    struct Case
    {
        const char *name;
        const char *old;
    };
    const Case cases[] = { { "debug.txt", "debug.old.txt" }, { "log", "log.old" }, { ".hidden", ".hidden.old" } };
    // ".old" goes before the last extension. A name with no extension, or one that only starts
    // with a dot, gets it appended.
    for (const Case &c : cases) EXPECT_EQ(OldLogFileName(m_dir.File(c.name).c_str()), m_dir.File(c.old)) << c.name;

    const std::string path = m_dir.File("debug.txt");
    const std::string old = m_dir.File("debug.old.txt");
    SetLogFile(path.c_str());
    SetLogFileCap(10000);
    // 1,000 numbered lines of 100 bytes: ten files' worth.
    for (int i = 0; i < 1000; ++i) LogWrite("%04d %s\n", i, std::string(94, 'x').c_str());
    const std::string current = ReadWholeFile(path), previous = ReadWholeFile(old);
    EXPECT_LE(current.size(), 10000u);
    EXPECT_GT(previous.size(), 10000u);
    EXPECT_LE(previous.size(), 10100u) << "one line past the cap at most";
    EXPECT_EQ((previous + current).substr(previous.size() + current.size() - 100), "0999 " + std::string(94, 'x') + "\n");
    EXPECT_EQ((previous + current).size() % 100, 0u) << "no line is split or lost between the two";
}

TEST_F(DebugLogTest, HexDumpLayout)
{
    std::string path = m_dir.File("hex.txt");
    SetLogFile(path.c_str());
    unsigned char bytes[20];
    for (int i = 0; i < 20; ++i) bytes[i] = (unsigned char)i;
    // Each dump opens with a newline. Rows of up to 16 bytes follow as two hex digits and a space
    // each, then two closing newlines, so 20 bytes give a row of 16 and a row of 4. Lengths of 0
    // and -3 write just two newlines each.
    LogHexDump(bytes, 20);
    LogHexDump(bytes, 0);
    LogHexDump(bytes, -3);

    std::string expected = "\n";
    for (int i = 0; i < 16; ++i) {
        char group[8];
        snprintf(group, sizeof(group), "%02x ", i);
        expected += group;
    }
    expected += "\n10 11 12 13 \n\n";
    expected += "\n\n\n\n";
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST_F(DebugLogTest, LongTextIsCutAndArgumentsAreNeverFormats)
{
    std::string path = m_dir.File("long.txt");
    SetLogFile(path.c_str());
    std::string huge(5000, 'x');
    LogWrite("%s", huge.c_str());
    // Output is cut to 511 characters.
    EXPECT_EQ(ReadWholeFile(path), std::string(511, 'x'));

    // Setting the same path again would keep the 511 x, so going through another path first
    // truncates the file.
    SetLogFile("");
    SetLogFile(path.c_str());
    const char *chat = "%s%n%x";
    // The argument is copied as text, so its % signs are printed and not read as formats.
    LogWrite("%s\n", chat);
    EXPECT_EQ(ReadWholeFile(path), "%s%n%x\n");
}

TEST_F(DebugLogTest, UnwritableLogFallsBackToStandardError)
{
    std::string path = m_dir.File("missing-folder/debug.txt");
    testing::internal::CaptureStderr();
    SetLogFile(path.c_str());
    LogWrite("still %s\n", "here");
    std::string err = testing::internal::GetCapturedStderr();
    // A log that cannot be opened prints one failure line on standard error, sends the text there,
    // and clears the log path.
    EXPECT_EQ(err, "Failed to open " + path + " for writing\nstill here\n");
    EXPECT_STREQ(GetLogFile(), "");
}

TEST_F(DebugLogTest, LogThatDisappearsMidRunKeepsTheText)
{
    std::string folder = m_dir.File("logs");
    ASSERT_TRUE(CreateDirectoryPath(folder));
    std::string path = folder + "/debug.txt";
    SetLogFile(path.c_str());
    LogWrite("first\n");
    ASSERT_EQ(remove(path.c_str()), 0);
    ASSERT_EQ(remove(folder.c_str()), 0);

    testing::internal::CaptureStderr();
    // The removed log cannot be reopened for the next line. The failure is reported once, and both
    // later lines go to standard error.
    LogWrite("second\n");
    LogWrite("third\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Failed to open " + path + " for writing\nsecond\nthird\n");
    EXPECT_STREQ(GetLogFile(), "");
}

TEST(BlackBox, ReportLayout)
{
    struct Case {
        const char *message;
        const char *tail;
    };
    const Case cases[] = {
        {"boom", "Date 9:5, 3/2/2020\n\nERROR : 'boom'\n"},
        {nullptr, "Date 9:5, 3/2/2020\n\n"},
    };
    for (const Case &c : cases) {
        char report[1024];
        // A null message leaves out the ERROR line. The returned length equals the text's length.
        int length = FormatBlackBox(report, sizeof(report), c.message, 9, 5, 3, 2, 2020);
        // The library's build date, not this file's: the two are compiled
        // apart and may straddle midnight.
        const std::string head = "=========================\n"
                                 "=   BLACK BOX REPORT    =\n"
                                 "=========================\n"
                                 "\n"
                                 "Korvex 1.63 LINUX built ";
        const std::string text(report);
        EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
        const size_t dateEnd = text.find('\n', head.size());
        ASSERT_NE(dateEnd, std::string::npos);
        // Only the build date's length is checked against __DATE__, since the date itself may
        // differ.
        EXPECT_EQ(dateEnd - head.size(), std::string(__DATE__).size());
        EXPECT_EQ(text.substr(dateEnd + 1), c.tail);
        EXPECT_EQ(length, (int)text.size());
    }
}

TEST(BlackBox, UnopenableFileWritesNothing)
{
    TempDir dir;
    // A file that cannot be opened makes WriteBlackBox return false. A null message still writes a
    // report, ending in a blank line with no ERROR.
    EXPECT_FALSE(WriteBlackBox(dir.File("no/such/blackbox.txt").c_str(), "x"));
    EXPECT_TRUE(WriteBlackBox(dir.File("blackbox.txt").c_str(), nullptr));
    std::string report = ReadWholeFile(dir.File("blackbox.txt"));
    EXPECT_EQ(report.find("ERROR"), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 2), "\n\n");
}

namespace {

std::string s_markerPath;

// Registered with atexit in the dying child. The marker it writes shows whether exit handlers ran.
void WriteExitMarker()
{
    WriteWholeFile(s_markerPath, "exit handler ran");
}

} // namespace

class FatalPathTest : public FastDeathTest {};

TEST_F(FatalPathTest, FailedCheckShowsConditionFileAndLine)
{
    // The failure prints the condition text, the source file and a line number. The report is
    // written to blackbox.txt in the current folder, which ScopedChdir makes the test's folder.
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            int slots = 4;
            EngineAssert(slots < 0 && slots != 4);
        },
        "^Assertion failed : 'slots < 0 && slots != 4'\n\n.*debug_utils_test\\.cpp\nline number [0-9]+$");

    std::string report = ReadWholeFile(m_dir.File("blackbox.txt"));
    EXPECT_EQ(report.rfind("=========================\n=   BLACK BOX REPORT    =\n", 0), 0u);
    EXPECT_NE(report.find("\n\nERROR : 'Assertion failed : 'slots < 0 && slots != 4'\n\n"),
              std::string::npos);
    EXPECT_NE(report.find("debug_utils_test.cpp\nline number "), std::string::npos);
}

TEST_F(FatalPathTest, AbortShowsMessage)
{
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            EngineAbort("Error with HashTable");
        },
        "^Abort : 'Error with HashTable'\n\n.*debug_utils_test\\.cpp\nline number [0-9]+$");
    EXPECT_NE(ReadWholeFile(m_dir.File("blackbox.txt")).find("ERROR : 'Abort : 'Error with HashTable'"),
              std::string::npos);
}

TEST_F(FatalPathTest, NoExitHandlerRunsAndLongMessagesAreCut)
{
    s_markerPath = m_dir.File("marker.txt");
    std::string huge(3000, 'y');
    // FatalError ends with SIGABRT without running the atexit handler, so no marker file appears.
    // The 3000-character message is cut to 511 both on standard error and in the report.
    EXPECT_EXIT(
        {
            ScopedChdir inside(m_dir.Path());
            atexit(WriteExitMarker);
            FatalError("%s", huge.c_str());
        },
        testing::KilledBySignal(SIGABRT), "^y{511}$");
    EXPECT_FALSE(FileExists(s_markerPath));
    std::string report = ReadWholeFile(m_dir.File("blackbox.txt"));
    EXPECT_NE(report.find("ERROR : '" + std::string(511, 'y') + "'\n"), std::string::npos);
}
