#include "network/join_limiter.h"

#include <arpa/inet.h>

#include "misc/debug_utils.h"

JoinLimiter::Record *JoinLimiter::Find(uint32_t address)
{
    for (Record &record : m_records) {
        if (record.address == address) return &record;
    }
    return nullptr;
}

JoinLimiter::Record &JoinLimiter::FindOrAdd(uint32_t address, double now)
{
    if (Record *found = Find(address)) {
        found->lastSeen = now;
        return *found;
    }
    if ((int)m_records.size() >= MAX_ADDRESSES) {
        // The full table forgets the address heard from longest ago that is
        // not kept out; when every one is, the one whose back-off ends first.
        size_t forget = 0;
        for (size_t i = 1; i < m_records.size(); ++i) {
            const Record &a = m_records[i], &b = m_records[forget];
            const bool aOut = a.keptOutUntil > now, bOut = b.keptOutUntil > now;
            if (aOut != bOut ? !aOut : (aOut ? a.keptOutUntil < b.keptOutUntil : a.lastSeen < b.lastSeen)) {
                forget = i;
            }
        }
        m_records.erase(m_records.begin() + (long)forget);
    }
    m_records.push_back({ address, now, 0, 0, 0.0, 0, 0.0, now, -1.0e9 });
    return m_records.back();
}

void JoinLimiter::Roll(Record &record, double now)
{
    if (now - record.windowStart >= WINDOW_SECONDS) {
        record.windowStart = now;
        record.admissions = 0;
        record.failures = 0;
    }
    if (record.offences > 0 && now - record.lastOffence >= FORGIVE_SECONDS) record.offences = 0;
}

void JoinLimiter::KeepOut(Record &record, double now)
{
    double seconds = FIRST_BACKOFF_SECONDS;
    for (int i = 0; i < record.offences && seconds < LONGEST_BACKOFF_SECONDS; ++i) seconds *= 2.0;
    if (seconds > LONGEST_BACKOFF_SECONDS) seconds = LONGEST_BACKOFF_SECONDS;
    ++record.offences;
    record.lastOffence = now;
    record.keptOutUntil = now + seconds;
    // A new minute begins when the back-off ends.
    record.windowStart = record.keptOutUntil;
    record.admissions = 0;
    record.failures = 0;
    struct in_addr shown;
    shown.s_addr = htonl(record.address);
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &shown, text, sizeof(text));
    LogWrite("SERVER: Join requests from %s are refused for %d s\n", text, (int)seconds);
}

bool JoinLimiter::MayJoin(uint32_t address, double now)
{
    Record *record = Find(address);
    if (!record) return true;
    if (now < record->keptOutUntil) return false;
    Roll(*record, now);
    if (record->admissions >= ADMISSIONS_PER_MINUTE) {
        KeepOut(*record, now);
        return false;
    }
    return true;
}

void JoinLimiter::NoteAdmission(uint32_t address, double now)
{
    Record &record = FindOrAdd(address, now);
    Roll(record, now);
    ++record.admissions;
}

void JoinLimiter::NoteRefusal(uint32_t address, double now)
{
    Record &record = FindOrAdd(address, now);
    Roll(record, now);
    if (++record.failures >= REFUSALS_PER_MINUTE) KeepOut(record, now);
}

bool JoinLimiter::TakeNotice(uint32_t address, double now)
{
    Record *record = Find(address);
    if (!record || now >= record->keptOutUntil || now - record->lastNotice < NOTICE_SECONDS) return false;
    record->lastNotice = now;
    return true;
}

double JoinLimiter::KeptOutUntil(uint32_t address, double now) const
{
    for (const Record &record : m_records) {
        if (record.address == address) return record.keptOutUntil > now ? record.keptOutUntil : 0.0;
    }
    return 0.0;
}
