#ifndef _included_wildcard_h
#define _included_wildcard_h

// Archive entries: exact characters, '?' any one character, '*' any run,
// the empty run included.
bool WildcardMatch(const char *pattern, const char *text);

// Disk listings: characters compared without case, '?' any one character,
// '*' a run of at least one character (so "*.txt" does not match ".txt").
bool WildcardMatchNoCase(const char *text, const char *pattern);

#endif
