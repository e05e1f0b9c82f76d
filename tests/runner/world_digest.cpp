#include "world_digest.h"

#include <cstdio>
#include <cstring>

#include "math/fixed.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"

namespace {

// 64-bit FNV-1a.
class Digest
{
public:
    void Bytes(const void *data, size_t length)
    {
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < length; ++i) {
            m_hash ^= bytes[i];
            m_hash *= 0x100000001b3ULL;
        }
    }
    void Text(const char *text)
    {
        if (text) Bytes(text, strlen(text));
        Bytes("\n", 1);
    }
    void Int(long long value)
    {
        // Little-endian bytes, so the digest does not depend on the host.
        unsigned char bytes[8];
        const uint64_t bits = static_cast<uint64_t>(value);
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
        Bytes(bytes, sizeof bytes);
    }
    void Real(const Fixed &value)
    {
        char text[64];
        snprintf(text, sizeof text, "%.17g", value.DoubleValue());
        Text(text);
    }
    uint64_t Value() const { return m_hash; }

private:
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
