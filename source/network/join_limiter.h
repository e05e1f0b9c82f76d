#ifndef _included_join_limiter_h
#define _included_join_limiter_h

// How often the server lets one source address join or be refused. Every
// address may be admitted a number of times and refused a number of times
// per minute (a wrong password, a full or private game, a mod it lacks);
// going over keeps its join requests out for a while, and the while doubles
// with every further offence. The table of addresses is bounded, so a
// stream of strangers cannot grow it.

#include <cstdint>
#include <vector>

class JoinLimiter
{
public:
    static const int ADMISSIONS_PER_MINUTE = 20;
    // Refusals cost the server a record and an answer each; an honest
    // player is refused once and asks again by hand.
    static const int REFUSALS_PER_MINUTE = 5;
    static constexpr double WINDOW_SECONDS = 60.0;
    static constexpr double FIRST_BACKOFF_SECONDS = 60.0;
    static constexpr double LONGEST_BACKOFF_SECONDS = 960.0;
    // An address that behaved this long starts its back-off over.
    static constexpr double FORGIVE_SECONDS = 3600.0;
    static const int MAX_ADDRESSES = 256;
    // A kept-out address is told why at most this often, however fast it
    // sends: the answers must not make the server a flood's amplifier.
    static constexpr double NOTICE_SECONDS = 5.0;

    // Whether a join request from the address is to be handled now; false
    // while it is kept out, and when it has been admitted too often this
    // minute (which keeps it out from then on).
    bool MayJoin(uint32_t address, double now);
    void NoteAdmission(uint32_t address, double now);
    void NoteRefusal(uint32_t address, double now);
    // Whether a kept-out address is to be told so now; true at most once
    // per NOTICE_SECONDS for each address.
    bool TakeNotice(uint32_t address, double now);
    // The end of the address's current back-off; 0 when it is not kept out.
    double KeptOutUntil(uint32_t address, double now) const;
    int CountAddresses() const { return (int)m_records.size(); }

private:
    struct Record
    {
        uint32_t address;
        double windowStart;
        int admissions;
        int failures;
        double keptOutUntil;
        int offences;
        double lastOffence;
        double lastSeen;
        double lastNotice;
    };

    Record *Find(uint32_t address);
    Record &FindOrAdd(uint32_t address, double now);
    static void Roll(Record &record, double now);
    static void KeepOut(Record &record, double now);

    std::vector<Record> m_records;
};

#endif
