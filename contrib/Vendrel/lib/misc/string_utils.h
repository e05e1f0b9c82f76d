#ifndef _included_string_utils_h
#define _included_string_utils_h

// An owned copy (release with delete[]); null gives null.
char *CopyString(const char *text);

// Texts from other players, files or the network pass through these before
// they reach anything printf-like or anything that only draws 7-bit text.
void ReplacePercentSigns(char *text);     // every '%' becomes a blank
void ReplaceExtendedChars(char *text);    // every byte >= 0x80 becomes a blank
void StripExtendedChars(char *text);      // bytes >= 0x80 removed, the rest closes up
void StripTrailingWhitespace(char *text); // trailing LF, CR and blanks cut (TAB stops the cut)

#endif
