#ifndef _included_join_limiter_h
#define _included_join_limiter_h

// How often the server lets one source address join or be refused, and one
// address or player come back to a running game. Every key may be admitted
// a number of times and refused a number of times per minute (a wrong
// password, a full or private game, a mod it lacks); going over keeps its
// requests out for a while, and the while doubles with every further
// offence. Some events are remembered for longer besides, whatever the
// minutes do, so that a pace just below the minute's limit does not go on
// for ever. The table of keys is bounded, so a stream of strangers cannot
// grow it.

#include <cstdint>
#include <unordered_map>
#include <vector>

class JoinLimiter
{
public:
    struct Limits
    {
        // Admissions a minute; asking once more in that minute keeps the
        // key out.
        int admissionsPerMinute;
        // Refusals a minute; the one that reaches this keeps the key out.
        int refusalsPerMinute;
        // Strikes, which the caller names, remembered for strikeSeconds:
        // the one that makes this many within that time keeps the key out.
        // 0 when none are remembered.
        int strikesWithin;
        double strikeSeconds;
    };

    // Joins, by address. Refusals cost the server a record and an answer
    // each; an honest player is refused once and asks again by hand. Wrong
    // passwords are strikes: a person who mistypes does so a few times,
    // while a guesser at a person's pace (a guess every 15 s stays under
    // the minute's limit) is kept out by its tenth within the hour. A join
    // that shows no password guesses nothing and is no strike.
    static constexpr Limits JOINS = { 20, 5, 10, 3600.0 };
    // Returns of players to a running game through the rejoin pass, by
    // address: every player record an address may keep, a household whose
    // line drops, comes back twice in a minute. Nothing is remembered for
    // longer: a household shares one line, so a count by address would
    // keep its players out for drops that a lone player rides out, and the
    // limits by player below already bound what each token adds.
    static constexpr Limits REJOINS_BY_ADDRESS = { 16, 5, 0, 0.0 };
    // The same by player (the client id its token stands for). A line is
    // counted gone after 20 s of silence and a program takes seconds to
    // start again, so a player comes back at most about three times a
    // minute. A player whose line drops every two minutes or less often
    // never waits, however long the game lasts, while one that keeps coming
    // back at a pace just under the minute's limit is kept out within
    // minutes; the minute's limit and its doubling back-off bound what a
    // cycled token adds to the history to a few dozen letters an hour.
    // Asking on while kept out is counted against nobody at a program's
    // pace; only asking faster is churn of its address.
    static constexpr Limits REJOINS_BY_PLAYER = { 3, 5, 12, 1200.0 };

    static constexpr double WINDOW_SECONDS = 60.0;
    static constexpr double FIRST_BACKOFF_SECONDS = 60.0;
    static constexpr double LONGEST_BACKOFF_SECONDS = 960.0;
    // A key that behaved this long starts its back-off over.
    static constexpr double FORGIVE_SECONDS = 3600.0;
    static const int MAX_KEYS = 256;
    // A kept-out key is told why at most this often, however fast it
    // sends: the answers must not make the server a flood's amplifier.
    static constexpr double NOTICE_SECONDS = 5.0;
    // A kept-out key's program asks again once a second until it is let in
    // (older clients too); a few asks may arrive together after a stall of
    // the line. Asking faster than that is churn.
    static constexpr double ASKS_PER_SECOND = 1.0;
    static constexpr double ASK_BURST = 5.0;

    // How the log names a key.
    enum Keys { ADDRESSES, CLIENT_IDS };
    // what: the requests limited, as the log names them.
    JoinLimiter(const Limits &limits, Keys keys, const char *what);

    // Whether a request for the key is to be handled now; false while it
    // is kept out, and when it has been admitted too often this minute
    // (which keeps it out from then on).
    bool MayJoin(uint32_t key, double now);
    void NoteAdmission(uint32_t key, double now);
    void NoteRefusal(uint32_t key, double now);
    void NoteStrike(uint32_t key, double now);
    // Whether a kept-out key is to be told so now; true at most once per
    // NOTICE_SECONDS for each key.
    bool TakeNotice(uint32_t key, double now);
    // Whether a request for a kept-out key comes faster than its program
    // asks on its own (ASKS_PER_SECOND, with room for ASK_BURST at once).
    bool AsksTooOften(uint32_t key, double now);
    // The end of the key's current back-off; 0 when it is not kept out.
    double KeptOutUntil(uint32_t key, double now) const;
    int CountKeys() const { return (int)m_records.size(); }

private:
    struct Record
    {
        uint32_t key = 0;
        double windowStart = 0.0;
        int admissions = 0;
        int failures = 0;
        double keptOutUntil = 0.0;
        int offences = 0;
        double lastOffence = 0.0;
        double lastSeen = 0.0;
        double lastNotice = -1.0e9;
        // Asks allowed at once, refilled at ASKS_PER_SECOND since lastAsk.
        double askCredit = ASK_BURST;
        double lastAsk = 0.0;
        // The times of the last strikesWithin strikes, a ring made at the
        // first; nextStrike is the oldest once it is full.
        std::vector<double> strikes;
        int nextStrike = 0;
    };

    Record *Find(uint32_t key);
    Record &FindOrAdd(uint32_t key, double now);
    static void Roll(Record &record, double now);
    void KeepOut(Record &record, double now);

    Limits m_limits;
    Keys m_keys;
    const char *m_what;
    std::vector<Record> m_records;
};

// One tick's turns of one kind (joins, returns), dealt out between the
// addresses whose requests wait in the inbox when the tick begins: one to
// each in turn, beginning with another address every tick, so that no
// address's flood takes the turns of another.
class JoinTurns
{
public:
    void Clear();
    // One more waiting request of the address.
    void Ask(uint32_t address);
    // A kept-out address is dealt none.
    void Withhold(uint32_t address);
    void Deal(int turns);
    // Whether a request of the address is handled in this tick; it then
    // counts against the tick's turns and the address's. A request that
    // came in while the tick ran has no part dealt to it; only the tick's
    // turns bound it.
    bool Take(uint32_t address);
    const std::vector<uint32_t> &Addresses() const { return m_addresses; }

private:
    struct Share
    {
        int asked = 0;
        int dealt = 0;
        int used = 0;
    };
    std::unordered_map<uint32_t, Share> m_shares;
    std::vector<uint32_t> m_addresses;   // in the order each first asked
    unsigned m_turn = 0;
    int m_turns = 0;
    int m_taken = 0;
};

#endif
