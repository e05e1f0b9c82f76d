/*
 * Checks the C-string helpers. CopyString returns a separate heap copy that the caller frees with
 * delete[]. The clean-up operations rewrite a writable buffer in place, replacing or removing
 * characters or cutting off trailing whitespace.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "misc/string_utils.h"

TEST(CopyString, CopiesAndOwns)
{
    EXPECT_EQ(CopyString(nullptr), nullptr);

    char *empty = CopyString("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    delete[] empty;

    char source[] = "abc";
    char *copy = CopyString(source);
    // Changing the source after copying proves that CopyString made its own buffer and did not
    // return the pointer it was given.
    source[0] = 'x';
    EXPECT_STREQ(copy, "abc");
    delete[] copy;
}

TEST(StringCleanUp, InPlaceOperations)
{
    struct Case {
        void (*operation)(char *);
        const char *input;
        const char *expected;
    };
    // Trailing-whitespace removal stops at a tab: "a\t \n" loses only the space and newline, and
    // "word\t" is left whole.
    const Case cases[] = {
        {ReplacePercentSigns, "123%", "123 "},
        {ReplacePercentSigns, "%s%n", " s n"},
        {ReplaceExtendedChars, "a\xe9z\xff", "a z "},
        {StripExtendedChars, "\xe9\xff\x80", ""},
        {StripExtendedChars, "a\xe9" "b\xff" "c", "abc"},
        {StripTrailingWhitespace, "word \r\n", "word"},
        {StripTrailingWhitespace, "word\t", "word\t"},
        {StripTrailingWhitespace, "a\t \n", "a\t"},
        {StripTrailingWhitespace, " \r\n", ""},
        {StripTrailingWhitespace, "", ""},
    };
    for (const Case &c : cases) {
        std::string buffer = c.input;
        // Each input is copied into a writable, NUL-terminated vector, because the operations
        // modify their argument and string literals are read-only.
        std::vector<char> text(buffer.begin(), buffer.end());
        text.push_back('\0');
        c.operation(text.data());
        EXPECT_STREQ(text.data(), c.expected) << "input: " << c.input;
    }
}
