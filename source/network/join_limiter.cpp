/*
 * Rate-limits requests per key and shares each tick's handling turns between addresses.
 * JoinLimiter keeps one Record per key in a bounded vector. MayJoin gates a request, and the Note
 * calls count its outcome; going over a limit calls KeepOut, which sets a back-off that doubles
 * with each offence. Each gate or count first calls Roll, so a new minute clears admissions and
 * failures, and an hour without offence clears offences. JoinTurns is used once per tick in this
 * order: Clear, Ask for each waiting request, Withhold kept-out addresses, Deal the tick's turns,
 * then Take for each request handled.
 */
#include "network/join_limiter.h"

#include <arpa/inet.h>

#include <cstdio>

#include "misc/debug_utils.h"

JoinLimiter::JoinLimiter(const Limits &limits, Keys keys, const char *what)
    : m_limits(limits), m_keys(keys), m_what(what)
{
}

JoinLimiter::Record *JoinLimiter::Find(uint32_t key)
{
    for (Record &record : m_records) {
        if (record.key == key) return &record;
    }
    return nullptr;
}

JoinLimiter::Record &JoinLimiter::FindOrAdd(uint32_t key, double now)
{
    if (Record *found = Find(key)) {
        found->lastSeen = now;
        return *found;
    }
    if ((int)m_records.size() >= MAX_KEYS) {
        // The full table forgets the key heard from longest ago that is not
        // kept out; when every one is, the one whose back-off ends first.
        size_t forget = 0;
        for (size_t i = 1; i < m_records.size(); ++i) {
            const Record &a = m_records[i], &b = m_records[forget];
            const bool aOut = a.keptOutUntil > now, bOut = b.keptOutUntil > now;
            // Example: with two keys last seen at 10 and 40 and neither kept out, the one at 10 is
            // forgotten; a key kept out is forgotten only when every key is.
            if (aOut != bOut ? !aOut : (aOut ? a.keptOutUntil < b.keptOutUntil : a.lastSeen < b.lastSeen)) {
                forget = i;
            }
        }
        m_records.erase(m_records.begin() + (long)forget);
    }
    Record record;
    record.key = key;
    record.windowStart = now;
    record.lastSeen = now;
    m_records.push_back(record);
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
    // Each earlier offence doubles the wait: offences 0, 1, 2, 3 give 60, 120, 240, 480 s, and 4
    // or more stop at 960 s.
    for (int i = 0; i < record.offences && seconds < LONGEST_BACKOFF_SECONDS; ++i) seconds *= 2.0;
    if (seconds > LONGEST_BACKOFF_SECONDS) seconds = LONGEST_BACKOFF_SECONDS;
    ++record.offences;
    record.lastOffence = now;
    record.keptOutUntil = now + seconds;
    // A new minute begins when the back-off ends; the strikes remembered
    // are kept, so that the next one after it keeps the key out again.
    record.windowStart = record.keptOutUntil;
    record.admissions = 0;
    record.failures = 0;
    char shown[INET_ADDRSTRLEN + 16] = "";
    if (m_keys == ADDRESSES) {
        struct in_addr address;
        // Keys are held in host order; inet_ntop wants network order.
        address.s_addr = htonl(record.key);
        inet_ntop(AF_INET, &address, shown, sizeof(shown));
        LogWrite("SERVER: %s from %s are refused for %d s\n", m_what, shown, (int)seconds);
    } else {
        LogWrite("SERVER: %s of client %u are refused for %d s\n", m_what, record.key, (int)seconds);
    }
}

bool JoinLimiter::MayJoin(uint32_t key, double now)
{
    Record *record = Find(key);
    // Records are made only by the Note calls and AsksTooOften, so a key never noted passes.
    if (!record) return true;
    // A kept-out key returns before Roll, so its counts stay as KeepOut left them.
    if (now < record->keptOutUntil) return false;
    Roll(*record, now);
    // Counted before the admission is noted: with a limit of 20, the 21st request in a minute
    // keeps the key out.
    if (record->admissions >= m_limits.admissionsPerMinute) {
        KeepOut(*record, now);
        return false;
    }
    return true;
}

void JoinLimiter::NoteAdmission(uint32_t key, double now)
{
    Record &record = FindOrAdd(key, now);
    Roll(record, now);
    ++record.admissions;
}

void JoinLimiter::NoteRefusal(uint32_t key, double now)
{
    Record &record = FindOrAdd(key, now);
    Roll(record, now);
    // Once the key is kept out, further refusals add to failures without extending its back-off.
    if (++record.failures >= m_limits.refusalsPerMinute && now >= record.keptOutUntil) KeepOut(record, now);
}

void JoinLimiter::NoteStrike(uint32_t key, double now)
{
    const int limit = m_limits.strikesWithin;
    if (limit <= 0) return;
    Record &record = FindOrAdd(key, now);
    Roll(record, now);
    // A ring of the last `limit` strikes, which starts full of strikes
    // long past: the oldest is the next to be written over.
    if (record.strikes.empty()) record.strikes.assign((size_t)limit, now - 2.0 * m_limits.strikeSeconds);
    record.strikes[(size_t)record.nextStrike] = now;
    record.nextStrike = (record.nextStrike + 1) % limit;
    // nextStrike now points at the oldest of the last `limit` strikes. For example, with 10
    // strikes every 15 s, the 10th comes 135 s after the first, which is well within 3600 s.
    const bool full = now - record.strikes[(size_t)record.nextStrike] < m_limits.strikeSeconds;
    if (full && now >= record.keptOutUntil) KeepOut(record, now);
}

bool JoinLimiter::TakeNotice(uint32_t key, double now)
{
    Record *record = Find(key);
    // lastNotice starts far in the past, so the first notice of a kept-out key is always taken.
    if (!record || now >= record->keptOutUntil || now - record->lastNotice < NOTICE_SECONDS) return false;
    record->lastNotice = now;
    return true;
}

bool JoinLimiter::AsksTooOften(uint32_t key, double now)
{
    Record &record = FindOrAdd(key, now);
    // A token bucket: with a credit of 0.3 and 0.5 s since the last ask, the credit refills to
    // 0.8, which is below 1, so the ask is too often and nothing is spent.
    const double refilled = record.askCredit + (now - record.lastAsk) * ASKS_PER_SECOND;
    record.askCredit = refilled < ASK_BURST ? refilled : ASK_BURST;
    record.lastAsk = now;
    if (record.askCredit < 1.0) return true;
    record.askCredit -= 1.0;
    return false;
}

double JoinLimiter::KeptOutUntil(uint32_t key, double now) const
{
    for (const Record &record : m_records) {
        if (record.key == key) return record.keptOutUntil > now ? record.keptOutUntil : 0.0;
    }
    return 0.0;
}

void JoinTurns::Clear()
{
    m_shares.clear();
    m_addresses.clear();
    m_turns = 0;
    m_taken = 0;
}

void JoinTurns::Ask(uint32_t address)
{
    Share &share = m_shares[address];
    // Only an address's first ask puts it in the dealing order.
    if (share.asked++ == 0) m_addresses.push_back(address);
}

void JoinTurns::Withhold(uint32_t address)
{
    auto share = m_shares.find(address);
    if (share != m_shares.end()) share->second.asked = 0;
}

void JoinTurns::Deal(int turns)
{
    // Deal adds to each share's dealt without resetting it, so Clear must come before the tick's
    // Asks.
    m_turns = turns;
    const size_t count = m_addresses.size();
    if (count == 0) return;
    // One to each address in turn, until the tick's turns are dealt or
    // nobody asks for more.
    const size_t first = m_turn++ % count;
    int left = turns;
    // Example: with 5 turns, A asking 1 and B asking 4, round one deals to both, and later rounds
    // deal only to B until the turns run out.
    for (bool dealt = true; dealt && left > 0;) {
        dealt = false;
        for (size_t k = 0; k < count && left > 0; ++k) {
            Share &share = m_shares[m_addresses[(first + k) % count]];
            if (share.dealt >= share.asked) continue;
            ++share.dealt;
            --left;
            dealt = true;
        }
    }
}

bool JoinTurns::Take(uint32_t address)
{
    if (m_taken >= m_turns) return false;
    auto share = m_shares.find(address);
    // An address with no share came in during the tick, so only the tick's total bounds it.
    if (share != m_shares.end()) {
        if (share->second.used >= share->second.dealt) return false;
        ++share->second.used;
    }
    ++m_taken;
    return true;
}
