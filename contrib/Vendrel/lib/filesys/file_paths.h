#ifndef _included_file_paths_h
#define _included_file_paths_h

// Path text helpers. DirPart, FilePart and StripExtension answer in one
// shared static buffer that the next call of any of the three overwrites.
// The buffer holds PATH_TEXT_MAX - 1 characters: paths under a home folder
// can be long, and a longer path is cut rather than written past the buffer.

#define PATH_TEXT_MAX 4096

// Every file name the readers and the writer open passes through here.
const char *PlatformPath(const char *path);

// The parts, up to a null, joined with one '/' between each two. A new[]
// text owned by the caller.
char *JoinPaths(const char *first, ...) __attribute__((sentinel));

const char *DirPart(const char *path);         // up to and including the last '/', or null
const char *FilePart(const char *path);        // after the last '/', or the whole path
const char *ExtensionPart(const char *path);   // a pointer into path after its last '.', or ""
const char *StripExtension(const char *path);  // without the last '.' and what follows

#endif
