#include "world_digest.h"

#include <cstring>

#include "math/fixed.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"

namespace {

// Eight bytes at a step, each word multiplied in and its high bits folded
// back: the lines of a tick come to hundreds of kilobytes, and a byte at a
// step made the digest many times the cost of the tick it checks.
class Digest
{
public:
    void Bytes(const void *data, size_t length)
    {
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        size_t i = 0;
        for (; i + 8 <= length; i += 8) Word(LittleEndian(bytes + i, 8));
        // The rest, with its count, so that trailing zero bytes still count.
        Word(LittleEndian(bytes + i, length - i) ^ (static_cast<uint64_t>(length - i) << 59));
    }
    void Text(const char *text)
    {
        if (text) Bytes(text, strlen(text));
        Bytes("\n", 1);
    }
    void Int(long long value) { Word(static_cast<uint64_t>(value)); }
    void Real(const Fixed &value) { Word(value.Bits()); }
    uint64_t Value() const { return m_hash; }

private:
    // Little-endian, so that the digest does not depend on the host.
    static uint64_t LittleEndian(const unsigned char *bytes, size_t count)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (count == 8) {
            uint64_t word;
            memcpy(&word, bytes, sizeof word);
            return word;
        }
#endif
        uint64_t word = 0;
        for (size_t i = 0; i < count; ++i) word |= static_cast<uint64_t>(bytes[i]) << (8 * i);
        return word;
    }
    void Word(uint64_t word)
    {
        m_hash = (m_hash ^ word) * 0x9e3779b97f4a7c15ULL;
        m_hash ^= m_hash >> 29;
    }

    uint64_t m_hash = 0xcbf29ce484222325ULL;
};

} // namespace

uint64_t WorldDigest(World &world)
{
    Digest digest;
    for (WorldObject *object : world.ObjectsInSlotOrder()) digest.Text(object->LogState());
    for (int t = 0; t < world.m_teams.Size(); ++t) {
        Team *team = world.m_teams.GetData(t);
        digest.Int(team->m_teamId);
        digest.Int(team->m_enemyKills);
        digest.Int(team->m_friendlyDeaths);
        digest.Int(team->m_collateralDamage);
        digest.Int(team->m_unitCredits);
        digest.Int(team->m_aiState);
        digest.Int(team->m_aiStrikePhase);
        digest.Int(team->m_targetTeam);
        digest.Real(team->m_aiActionTimer);
        for (unsigned int u = 0; u < team->m_unitsAvailable.Size(); ++u) digest.Int(team->m_unitsAvailable[u]);
        for (unsigned int u = 0; u < team->m_unitsInPlay.Size(); ++u) digest.Int(team->m_unitsInPlay[u]);
        for (int f = 0; f < team->m_fleets.Size(); ++f) digest.Text(team->m_fleets.GetData(f)->LogState());
    }
    for (int c = 0; c < world.m_cities.Size(); ++c) digest.Int(world.m_cities.GetData(c)->m_population);
    return digest.Value();
}
