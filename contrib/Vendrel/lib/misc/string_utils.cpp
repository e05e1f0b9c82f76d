/*
 * Makes owned heap copies of text and edits NUL-terminated text in place, byte by byte.
 * Replacements keep the length, while StripExtendedChars and StripTrailingWhitespace shorten the
 * text.
 */
#include "misc/string_utils.h"

#include <cstring>

char *CopyString(const char *text)
{
    if (!text) return nullptr;
    size_t length = strlen(text);
    char *copy = new char[length + 1];
    // The copy includes the terminator, hence length + 1.
    memcpy(copy, text, length + 1);
    return copy;
}

void ReplacePercentSigns(char *text)
{
    for (char *p = text; *p; ++p) {
        if (*p == '%') *p = ' ';
    }
}

void ReplaceExtendedChars(char *text)
{
    for (char *p = text; *p; ++p) {
        if ((unsigned char)*p >= 0x80) *p = ' ';
    }
}

void StripExtendedChars(char *text)
{
    char *out = text;
    for (char *p = text; *p; ++p) {
        // Writes lag reads, so the kept bytes close up: 'a', 0xC3, 'b' becomes "ab".
        if ((unsigned char)*p < 0x80) *out++ = *p;
    }
    *out = '\0';
}

void StripTrailingWhitespace(char *text)
{
    size_t length = strlen(text);
    while (length > 0) {
        char c = text[length - 1];
        if (c != '\n' && c != '\r' && c != ' ') break;
        --length;
    }
    // Text made only of blanks and line ends becomes empty.
    text[length] = '\0';
}
