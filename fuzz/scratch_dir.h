#ifndef _included_scratch_dir_h
#define _included_scratch_dir_h

// A private folder for the parsers that only read named files. It lives on
// tmpfs when there is one (a target writes a file on every run) and is
// removed with everything in it when the process ends normally.

#include <cstddef>
#include <string>

// The folder, made on first use; the program ends when it cannot be made.
const std::string &ScratchDirectory();

// The start of a target that reads named files: the engine's log goes
// nowhere (every rejected file logs), and the folder is made before the
// first input rather than timed as part of it.
void StartScratchTarget();

// name inside the folder.
std::string ScratchPath(const char *name);

// Replaces the file with exactly these bytes; false when it could not.
bool WriteScratchFile(const std::string &path, const void *data, size_t size);

// The whole file; false when it could not be read.
bool ReadScratchFile(const std::string &path, std::string *contents);

#endif
