#ifndef _included_date_h
#define _included_date_h

// The game clock: whole days and the seconds into the current day. All of
// it is Fixed arithmetic, so every peer reads the same time.

#include "math/fixed.h"

class Date
{
public:
    Date();

    void AdvanceTime(Fixed dt);
    void ResetTime();

    int GetDays() const;
    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;

    // "hh:mm.ss" in one static buffer that the next call overwrites.
    const char *GetTheDate() const;

    int m_days;
    Fixed m_seconds;
};

#endif
