/*
 * Tests of WrappedText using measure functions the test supplies. Lines copies the wrapped lines
 * into strings. TenPerByte makes every byte ten pixels wide, so widths are easy to count. The
 * cases check breaks at newlines and at spaces, that a null text or a width of zero or less gives
 * no lines, and that the measure is called once on the whole text and then on each chunk that
 * starts with a space.
 */
#include "interface/components/text_wrapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const WrappedText &text)
{
    std::vector<std::string> lines;
    for (int i = 0; i < text.m_lines.Size(); ++i) lines.push_back(text.m_lines.GetData(i));
    return lines;
}

// Every byte is ten pixels wide.
float TenPerByte(const char *, unsigned int count)
{
    return 10.0f * (float)count;
}

TEST(WrappedTextTest, LinesFollowNewlinesAndWrapAtSpaces)
{
    struct Case
    {
        const char *name;
        const char *text;
        bool wrap;
        float width;
        std::vector<std::string> lines;
    };
    // A chunk is a word with the spaces before it. A line takes chunks while their total stays
    // below the width. For "aa bb cc dd" at 80, 20 + 30 = 50, and adding 30 more gives 80, which
    // is not below 80, so "cc" starts a new line.
    const Case cases[] = {
        // Chunks "aa" 20, " bb" 30, " cc" 30: the third would reach 80.
        {"three words at 70", "aa bb cc", true, 70.0f, {"aa bb", "cc"}},
        {"a chunk may not reach the width exactly", "aa bb cc dd", true, 80.0f, {"aa bb", "cc dd"}},
        {"a line as wide as the width stays whole", "aaa bbb", true, 70.0f, {"aaa bbb"}},
        {"a word wider than the width has a line of its own", "aaaaaaaaaa bb", true, 50.0f,
         {"aaaaaaaaaa", "bb"}},
        {"spaces after a break are skipped", "aa bb    cc dd", true, 60.0f, {"aa bb", "cc dd"}},
        {"each newline starts a line", "one\ntwo\n\nthree", true, 1000.0f, {"one", "two", "", "three"}},
        {"a final newline gives an empty last line", "text\n", false, 100.0f, {"text", ""}},
        {"without wrap a long line stays one", "aa bb cc dd ee ff", false, 20.0f,
         {"aa bb cc dd ee ff"}},
        {"an empty text is one empty line", "", true, 10.0f, {""}},
        {"trailing spaces end the wrapping", "aa bb   ", true, 60.0f, {"aa bb"}},
    };
    for (const Case &c : cases) {
        WrappedText text(c.text, c.wrap, c.width, TenPerByte);
        EXPECT_EQ(Lines(text), c.lines) << c.name;
    }
}

TEST(WrappedTextTest, NoTextOrNoWidthGivesNoLines)
{
    WrappedText none(nullptr, true, 100.0f, TenPerByte);
    EXPECT_EQ(none.m_lines.Size(), 0);
    EXPECT_EQ(none.m_text, nullptr);
    for (float width : {0.0f, -5.0f}) {
        WrappedText narrow("text", true, width, TenPerByte);
        EXPECT_EQ(narrow.m_lines.Size(), 0);
        EXPECT_EQ(narrow.m_text, nullptr);
    }
}

TEST(WrappedTextTest, ChunksAreMeasuredOneByOne)
{
    // A measure where a chunk's width is not the sum of its bytes: every
    // call costs a fixed 30, as the three-word case of the definition has it.
    std::vector<std::string> measured;
    // The measure returns 1000 for anything longer than 6 bytes, which here is only the whole
    // 16-byte text, and 30 for each chunk. "alpha" at 30 plus " beta" at 30 is 60, below 70. "
    // gamma" would make 90, so the line breaks before it.
    WrappedText text("alpha beta gamma", true, 70.0f, [&](const char *part, unsigned int count) {
        measured.emplace_back(part, count);
        return count > 6 ? 1000.0f : 30.0f;
    });
    EXPECT_EQ(Lines(text), (std::vector<std::string>{"alpha beta", "gamma"}));
    // The recorded calls show the whole text measured first, then each chunk with its leading
    // space, and never a running prefix.
    EXPECT_EQ(measured, (std::vector<std::string>{"alpha beta gamma", "alpha", " beta", " gamma"}));
}

}  // namespace
