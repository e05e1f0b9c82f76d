/*
 * Prints each failure message to stderr, quoting any detail, then aborts the process.
 */
#include "fuzz_failure.h"

#include <cstdio>
#include <cstdlib>

void Fail(const char *what)
{
    fprintf(stderr, "%s\n", what);
    abort();
}

void Fail(const char *what, const char *detail)
{
    fprintf(stderr, "%s: '%s'\n", what, detail ? detail : "(null)");
    abort();
}

void Fail(const char *what, const std::string &detail)
{
    // Forwards the string's characters to the C-string overload.
    Fail(what, detail.c_str());
}
