#include "filesys/wildcard.h"

#include <cctype>

namespace {

bool SameChar(char a, char b, bool ignoreCase)
{
    if (ignoreCase) return tolower((unsigned char)a) == tolower((unsigned char)b);
    return a == b;
}

// Backtracks only to the latest '*': an earlier star can never need a
// longer run than the later one can absorb, so this stays linear-ish and
// bounded however the pattern is written.
bool Match(const char *pattern, const char *text, bool ignoreCase, bool starNeedsOne)
{
    const char *star = nullptr;
    const char *mark = nullptr;
    while (*text) {
        if (*pattern == '*') {
            if (starNeedsOne) ++text;
            star = pattern++;
            mark = text;
        } else if (*pattern && (*pattern == '?' || SameChar(*pattern, *text, ignoreCase))) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star + 1;
            text = ++mark;
        } else {
            return false;
        }
    }
    if (!starNeedsOne) {
        while (*pattern == '*') ++pattern;
    }
    return *pattern == '\0';
}

} // namespace

bool WildcardMatch(const char *pattern, const char *text)
{
    return Match(pattern, text, false, false);
}

bool WildcardMatchNoCase(const char *text, const char *pattern)
{
    return Match(pattern, text, true, true);
}
