#ifndef _included_detached_process_h
#define _included_detached_process_h

// Starting another program that lives on by itself: in a session of its
// own, with standard input, output and error on "/dev/null", and never
// waited for by the caller. The program is started directly (searched for
// on the PATH when the name has no '/'), never through a shell, so no
// argument is ever read as a command.

// arguments is the program's argument vector, ended by a null pointer;
// its first entry is the program's own name (null or empty: path). False,
// logged, when the program could not be started.
bool LaunchDetachedProcess(const char *path, const char *const arguments[]);

#endif
