/*
 * Tests the line and token reader: lines count only when ended by a line feed, '#' cuts the rest
 * of a line, lines over 65536 characters stop the read, scrambled files written by TextFileWriter
 * read back as written, and tokens split on a settable separator set. A parameterised fixture
 * opens the same contents either as a file in a temporary folder or as a memory block, so each
 * line test runs twice. The token tests build a TextDataReader over a single line. The last test
 * checks that a writer whose file cannot be created only reports it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filesys/text_reader.h"
#include "filesys/text_writer.h"
#include "misc/debug_utils.h"
#include "test_support.h"

namespace {

// Runs each line-reader test over a disk file and over a memory block with
// the same contents: both must deliver the same lines.
class TextReaderTest : public ::testing::TestWithParam<bool>
{
protected:
    // Opens the contents through the reader the parameter picks. True writes them to a fresh file;
    // false wraps a string that the fixture keeps alive for the rest of the test.
    std::unique_ptr<TextReader> Open(const std::string &contents)
    {
        if (GetParam()) {
            // The counter gives each call its own file (lines0.txt, lines1.txt, ...), so the cases
            // inside one test never overwrite each other's data.
            std::string path = m_dir.File("lines" + std::to_string(m_files++) + ".txt");
            WriteWholeFile(path, contents);
            return std::unique_ptr<TextReader>(new TextFileReader(path.c_str()));
        }
        // The reader is handed this string's data pointer, so the string must outlive it. Holding
        // it through a unique_ptr keeps that pointer valid when m_blocks grows and moves its
        // elements.
        m_blocks.push_back(std::make_unique<std::string>(contents));
        const std::string &block = *m_blocks.back();
        return std::unique_ptr<TextReader>(
            new TextDataReader(block.data(), (uint32_t)block.size(), "lines.txt"));
    }

    // Whole lines as delivered: with no separators the rest of the line is
    // all of it.
    static std::vector<std::string> ReadAll(TextReader *reader)
    {
        // An empty separator set makes RestOfLine give the whole line, line feed included. A null
        // rest is stored as an empty string, so the line still counts in the list.
        reader->SetSeparators("");
        std::vector<std::string> lines;
        while (reader->ReadLine()) lines.push_back(reader->RestOfLine() ? reader->RestOfLine() : "");
        return lines;
    }

    // Holds the files written for the File instances.
    TempDir m_dir;
    // Next file number for Open.
    int m_files = 0;
    // Blocks handed to TextDataReader, kept until the fixture is destroyed.
    std::vector<std::unique_ptr<std::string>> m_blocks;
};

// The length counts the closing line feed: Line('x', 3) gives "xx\n".
std::string Line(char c, size_t length)
{
    return std::string(length - 1, c) + "\n";
}

} // namespace

// Every TEST_P runs twice, once named File (true) and once named Block (false).
INSTANTIATE_TEST_SUITE_P(FileAndBlock, TextReaderTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "File" : "Block"; });

TEST_P(TextReaderTest, DeliversOnlyLinesEndedByLineFeed)
{
    // 20000 characters forces the line buffer to grow. The short line after it checks that no
    // leftover of the long one comes with it.
    const std::string longLine = Line('x', 20000);
    // "key value#note\n" loses the '#' and everything after it, the line feed too. A line that is
    // only a comment comes back empty, while a blank line keeps its "\n".
    struct { const char *name; std::string contents; std::vector<std::string> lines; } cases[] = {
        {"last line without LF is dropped", "first\nlast", {"first\n"}},
        {"single line without LF gives nothing", "only", {}},
        {"empty data", "", {}},
        {"CR stays before the LF", "a\r\nb\n", {"a\r\n", "b\n"}},
        {"comments are cut, LF included", "key value#note\n# whole line\n\n", {"key value", "", "\n"}},
        {"the buffer grows and is reused", longLine + "short\n", {longLine, "short\n"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TextReader> reader = Open(c.contents);
        ASSERT_TRUE(reader->IsOpen());
        EXPECT_EQ(ReadAll(reader.get()), c.lines);
        // Once the data is used up, further ReadLine calls keep returning false.
        EXPECT_FALSE(reader->ReadLine());
    }
}

TEST_P(TextReaderTest, LineOfTheMaximumLengthIsDelivered)
{
    // 65536 characters, counting the line feed, is the longest line accepted, and reading carries
    // on normally after it.
    std::string longest = Line('y', 65536);
    std::unique_ptr<TextReader> reader = Open(longest + "next\n");
    ASSERT_TRUE(reader->ReadLine());
    EXPECT_EQ(std::string(reader->RestOfLine()), longest);
    ASSERT_TRUE(reader->ReadLine());
    EXPECT_STREQ(reader->RestOfLine(), "next\n");
}

TEST_P(TextReaderTest, LongerLineFailsTheReadAndKeepsTheLinesBefore)
{
    // A damaged user file: the lines before the long one are the caller's,
    // nothing after it is delivered, and the program goes on.
    ScopedLogFile log;
    // One character over the limit, placed second, so a good line comes before it and another
    // after it.
    std::unique_ptr<TextReader> reader = Open("first\n" + Line('z', 65537) + "after\n");
    // The failed state appears only once the long line has been reached, not when the reader is
    // opened.
    EXPECT_FALSE(reader->HasFailed());
    EXPECT_EQ(ReadAll(reader.get()), std::vector<std::string>{"first\n"});
    EXPECT_TRUE(reader->HasFailed());
    // After the failure there is no current line left to take tokens from.
    EXPECT_FALSE(reader->HasToken());
    EXPECT_FALSE(reader->ReadLine());
    // ScopedLogFile captures the log, and the reader's message about the long line must be in it.
    EXPECT_NE(log.Text().find("contains line with more than 65536 characters"), std::string::npos) << log.Text();
}

TEST_P(TextReaderTest, CapitalisedMarkerOpensTheScrambledForm)
{
    // Marker alone on the first line: that line is delivered empty, and the
    // next line is descrambled with the rolling index still at 0.
    std::string scrambledName;
    {
        TempDir dir;
        std::string path = dir.File("s.txt");
        // True makes the writer produce the scrambled form, which starts with the lower-case
        // marker (the next test checks this).
        TextFileWriter writer(path.c_str(), true);
        writer.printf("\nname");
        writer.Close();
        // Keeps the bytes from offset 10 on, past the 9-character marker, as the second line of
        // the data built below.
        scrambledName = ReadWholeFile(path).substr(10);
    }
    // The data starts with the marker in capitals, alone on its line.
    std::unique_ptr<TextReader> reader = Open("VIGZQHGG4\n" + scrambledName + "\n");
    reader->SetSeparators("");
    ASSERT_TRUE(reader->ReadLine());
    // The marker line itself comes back as a bare line feed.
    EXPECT_STREQ(reader->RestOfLine(), "\n");
    ASSERT_TRUE(reader->ReadLine());
    EXPECT_STREQ(reader->RestOfLine(), "name\n");
}

TEST_P(TextReaderTest, ScrambledTextReadsBackAsWritten)
{
    // Every printable ASCII character from '!' to '~' except '#', which would start a comment and
    // cut the line.
    std::string printable;
    for (int c = 33; c < 127; ++c) {
        if (c != '#') printable += (char)c;
    }
    const std::vector<std::string> lines = {
        "InterfaceStyle = default\n",
        printable + "\n",
        "\ttab, space  and\r\n",
        "high bytes \xc3\xa9\xff stay\n",
        std::string(12000, 'k') + "\n",   // longer than one formatted chunk
        "\n",
        "last\n",
    };

    TempDir dir;
    std::string path = dir.File("scrambled.txt");
    {
        TextFileWriter writer(path.c_str(), true);
        ASSERT_TRUE(writer.IsOpen());
        for (const std::string &line : lines) writer.printf("%s", line.c_str());
        // "%%" writes one percent sign. "#comment" is cut on reading, so this line comes back as
        // "value 42% " with no line feed.
        writer.printf("value %d%% #comment\n", 42);
        EXPECT_TRUE(writer.Close());
    }
    std::string raw = ReadWholeFile(path);
    // The scrambled file begins with the lower-case marker, and none of the plain text shows in
    // the raw bytes.
    EXPECT_EQ(raw.compare(0, 9, "vigzqhgg4"), 0);
    EXPECT_EQ(raw.find("InterfaceStyle"), std::string::npos);
    EXPECT_EQ(raw.find("last"), std::string::npos);

    std::vector<std::string> expected = lines;
    expected.push_back("value 42% ");
    std::unique_ptr<TextReader> reader = Open(raw);
    // Reading the raw bytes gives back every line as written, plus the cut comment line.
    EXPECT_EQ(ReadAll(reader.get()), expected);
}

TEST(TextTokenTest, TokensAndRestOfLine)
{
    struct Case
    {
        const char *name;
        const char *separators;     // null: the defaults
        std::string line;
        std::vector<std::string> tokens;
        const char *rest;           // after the tokens; null when none
    };
    // The default separators include space, tab, comma, colon, CR and LF, as the "only separators"
    // case shows. The city case sets just tab, CR and LF, so the space stays inside "New York" and
    // the rest keeps its CR LF.
    const Case cases[] = {
        {"key and value, comment dropped", nullptr, "ScreenWidth 1024#the width\n",
         {"ScreenWidth", "1024"}, nullptr},
        {"default separators", nullptr, "a:b, c\td\r\n", {"a", "b", "c", "d"}, ""},
        {"only separators", nullptr, " \t, :\r\n", {}, ""},
        {"city name with its translation", "\t\n\r", "New York\tNueva York\r\n",
         {"New York"}, "Nueva York\r\n"},
        {"empty line", nullptr, "\n", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextDataReader reader(c.line.data(), (uint32_t)c.line.size(), "t.txt");
        if (c.separators) reader.SetSeparators(c.separators);
        ASSERT_TRUE(reader.ReadLine());
        EXPECT_EQ(reader.HasToken(), !c.tokens.empty());
        std::vector<std::string> tokens;
        // With a rest given, exactly the listed tokens are taken before RestOfLine is asked.
        // Otherwise NextToken is drained until it returns null.
        if (c.rest) {
            for (size_t i = 0; i < c.tokens.size(); ++i) tokens.push_back(reader.NextToken());
            char *rest = reader.RestOfLine();
            ASSERT_NE(rest, nullptr);
            EXPECT_STREQ(rest, c.rest);
        } else {
            while (char *token = reader.NextToken()) tokens.push_back(token);
            // When the line ends right after its last token, as here once the comment is cut, the
            // rest is null.
            EXPECT_EQ(reader.RestOfLine(), nullptr);
            EXPECT_FALSE(reader.HasToken());
        }
        EXPECT_EQ(tokens, c.tokens);
    }
}

TEST(TextTokenTest, NextTokenAtTheEndDoesNotMove)
{
    std::string line = "lang  \n";
    TextDataReader reader(line.data(), (uint32_t)line.size(), "t.txt");
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_STREQ(reader.NextToken(), "lang");
    // A second call at the end gives null again and leaves the position where it was.
    EXPECT_EQ(reader.NextToken(), nullptr);
    // Only separators remain after "lang": the rest is empty, not null.
    EXPECT_STREQ(reader.RestOfLine(), "");
}

TEST(TextTokenTest, SeparatorSetIsBounded)
{
    std::string line = "a-b_c\n";
    TextDataReader reader(line.data(), (uint32_t)line.size(), "t.txt");
    // The set replaces the defaults entirely, so the line feed no longer separates either.
    reader.SetSeparators("0123456789ABCDE-_");   // the 16th and 17th are dropped
    ASSERT_TRUE(reader.ReadLine());
    // Neither '-' nor '_' counts as a separator, so the whole line, line feed included, is a
    // single token.
    EXPECT_STREQ(reader.NextToken(), "a-b_c\n");
}

TEST(TextFileWriterTest, FileThatCannotBeCreatedIsReportedNotFatal)
{
    TempDir dir;
    std::string path = dir.File("missing-folder/prefs.txt");
    // With no log file, the message is expected on stderr, which is captured around the writer's
    // lifetime.
    SetLogFile("");
    ::testing::internal::CaptureStderr();
    {
        TextFileWriter writer(path.c_str(), false);
        EXPECT_FALSE(writer.IsOpen());
        // Writing through a writer that never opened must do nothing harmful, and Close then
        // reports failure.
        writer.printf("ignored %d\n", 1);
        EXPECT_FALSE(writer.Close());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Couldn't create file " + path + "\n");
    // The failed create leaves nothing behind on disk.
    EXPECT_FALSE(FileExists(path));

    std::string plain = dir.File("plain.txt");
    // False writes plain text, read back byte for byte.
    TextFileWriter writer(plain.c_str(), false);
    writer.printf("%s = %d\n", "ScreenWidth", 1024);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadWholeFile(plain), "ScreenWidth = 1024\n");
}
