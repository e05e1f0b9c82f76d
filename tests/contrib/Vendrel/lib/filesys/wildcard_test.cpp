/*
 * Checks the two wildcard matchers. WildcardMatch takes the pattern first, compares
 * case-sensitively and lets '*' match nothing. WildcardMatchNoCase takes the text first, ignores
 * case and needs at least one character for each '*'. In both, '?' takes exactly one character.
 */
#include <gtest/gtest.h>

#include "filesys/wildcard.h"

TEST(WildcardTest, ArchiveMatchIsExactAndStarTakesEmptyRuns)
{
    // The order here is pattern, then text.
    struct { const char *pattern; const char *text; bool match; } cases[] = {
        {"*.txt", "english.txt", true},
        {"*.txt", ".txt", true},
        {"*.txt", "english.TXT", false},
        {"*", "", true},
        {"a*", "a", true},
        {"a**", "a", true},
        {"?.bmp", "x.bmp", true},
        {"?.bmp", ".bmp", false},
        {"*a*b", "xxaxxaxb", true},
        {"*a*b", "xxaxxaxc", false},
        {"exact", "exact", true},
        {"exact", "exactly", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
    }
}

TEST(WildcardTest, DiskMatchIgnoresCaseAndStarNeedsACharacter)
{
    // The order here is text, then pattern, the reverse of WildcardMatch.
    struct { const char *text; const char *pattern; bool match; } cases[] = {
        {"english.txt", "*.txt", true},
        {"ENGLISH.TXT", "*.txt", true},
        {".txt", "*.txt", false},
        {"a", "a*", false},
        {"ab", "a*", true},
        {"", "*", false},
        {"x", "*", true},
        {"main.dat", "*.*", true},
        {"x.bmp", "?.bmp", true},
        {"x", "x?", false},
        {"aXbXc", "a*c", true},
        {"ac", "a*c", false},
    };
    // "ac" fails "a*c" because the star has no character left to take, while "aXbXc" passes with
    // the star taking "XbX".
    for (const auto &c : cases) {
        EXPECT_EQ(WildcardMatchNoCase(c.text, c.pattern), c.match) << c.text << " " << c.pattern;
    }
}
