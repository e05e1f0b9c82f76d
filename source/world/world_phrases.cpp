/*
 * Hands phrase lookups and flag replacements to the global language table when one is loaded, and
 * otherwise to the id itself or to the plain flag helpers, which take no source file or line.
 */
#include "world/world_phrases.h"

#include <cctype>

#include "misc/language_table.h"

const char *LookupWorldPhrase(const char *sourceFile, int line, const char *id)
{
    if (!g_languageTable) return id;
    return g_languageTable->LookupPhrase(sourceFile, line, id);
}

int ReplaceWorldFlagString(const char *sourceFile, int line, char flag,
                           const char *replacement, char *text, size_t textSize)
{
    if (!g_languageTable) return ReplaceStringFlag(flag, replacement, text, textSize);
    return g_languageTable->ReplaceFlagString(sourceFile, line, flag, replacement, text, textSize);
}

int ReplaceWorldFlagNumber(const char *sourceFile, int line, char flag,
                           int number, char *text, size_t textSize)
{
    if (!g_languageTable) return ReplaceNumberFlag(flag, number, text, textSize);
    return g_languageTable->ReplaceFlagNumber(sourceFile, line, flag, number, text, textSize);
}

void MakeUpperCase(char *text)
{
    if (!text) return;
    // The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
    // accept.
    for (char *c = text; *c; ++c) *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
}
