#ifndef _included_fake_clock_h
#define _included_fake_clock_h

// One clock for every object of a test, moved by hand; tests run one at a
// time. Every fixture shares this one, so fixtures can be included together.

inline double &FakeNow()
{
    static double now = 100.0;
    return now;
}

inline double FakeClock()
{
    return FakeNow();
}

#endif
