#ifndef _included_desktop_opener_h
#define _included_desktop_opener_h

// Links and documents go to the desktop's opener ("xdg-open") as the single
// argument of a process started directly, never through a shell. Web links
// come from data files and other players, so only http and https pass: for
// other schemes the opener would run local programs or open local files.

// True for an http:// or https:// address (scheme in any case) with something
// after the scheme and no control characters.
bool IsWebAddress(const char *address);

// False when the address is refused or the opener cannot be started. Does not
// wait for the opener.
bool OpenWebAddress(const char *address);

// Opens one of the program's own files (an absolute path to a regular file)
// with the desktop's default application.
bool OpenLocalDocument(const char *path);

#endif
