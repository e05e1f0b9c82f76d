#ifndef _included_world_phrases_h
#define _included_world_phrases_h

// Phrase lookups of the rules. The simulation also runs in headless drivers
// that load no language table; the phrase id then stands for its text, so
// the rules behave the same with or without one.

#include <cstddef>

const char *LookupWorldPhrase(const char *sourceFile, int line, const char *id);

int ReplaceWorldFlagString(const char *sourceFile, int line, char flag,
                           const char *replacement, char *text, size_t textSize);
int ReplaceWorldFlagNumber(const char *sourceFile, int line, char flag,
                           int number, char *text, size_t textSize);

// The rules show announcements in capitals; character by character, in the
// C locale.
void MakeUpperCase(char *text);

#define WORLD_PHRASE(id) LookupWorldPhrase(__FILE__, __LINE__, (id))

#endif
