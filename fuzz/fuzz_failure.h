#ifndef _included_fuzz_failure_h
#define _included_fuzz_failure_h

// A target that finds the code under test breaking a promise says what on
// stderr and aborts, which is what makes libFuzzer keep the input.

#include <string>

[[noreturn]] void Fail(const char *what);
// A null detail shows as "(null)".
[[noreturn]] void Fail(const char *what, const char *detail);
[[noreturn]] void Fail(const char *what, const std::string &detail);

#endif
