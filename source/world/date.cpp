/*
 * Keeps the game clock as a day count plus Fixed seconds into the day, rolling over to the next
 * day once the hour passes 23; each getter derives its field from the seconds by removing the
 * larger units first.
 */
#include "world/date.h"

#include <cstdio>

Date::Date()
    : m_days(0), m_seconds(0)
{
}

void Date::AdvanceTime(Fixed dt)
{
    m_seconds = m_seconds + dt;
    if ((m_seconds / Fixed(3600)).IntValue() > 23) {
        // The part past midnight is dropped: every peer drops it alike.
        ++m_days;
        m_seconds = Fixed(0);
    }
}

void Date::ResetTime()
{
    m_days = 0;
    m_seconds = Fixed(0);
}

int Date::GetDays() const
{
    return m_days;
}

int Date::GetHours() const
{
    return (m_seconds / Fixed(3600)).IntValue();
}

int Date::GetMinutes() const
{
    Fixed hours(GetHours());
    return ((m_seconds - hours * Fixed(3600)) / Fixed(60)).IntValue();
}

int Date::GetSeconds() const
{
    Fixed hours(GetHours());
    Fixed minutes(GetMinutes());
    // For 3725 seconds: hours 1, minutes 2, leaving 5 seconds.
    return (m_seconds - hours * Fixed(3600) - minutes * Fixed(60)).IntValue();
}

const char *Date::GetTheDate() const
{
    static char s_buffer[32];
    snprintf(s_buffer, sizeof(s_buffer), "%.2d:%.2d.%.2d", GetHours(), GetMinutes(), GetSeconds());
    return s_buffer;
}
