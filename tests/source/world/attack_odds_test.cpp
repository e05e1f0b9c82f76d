/*
 * Checks World's attack-odds lookup. The static two-type form reads a fixed table, attacker first
 * and defender second. The three-argument form first lets an existing attacker object answer
 * through its own GetAttackOdds override, and otherwise falls back to that table.
 */
#include <gtest/gtest.h>

#include "world/world_object.h"
#include "world_harness.h"

namespace {

TEST(AttackOdds, TableReadsDefenderByAttacker)
{
    struct Case { int attacker; int defender; int odds; };
    const Case cases[] = {
        { TypeNuke, TypeCity, 99 },
        { TypeCity, TypeNuke, 0 },           // not symmetric
        { TypeSilo, TypeNuke, 25 },
        { TypeNuke, TypeSilo, 99 },
        { TypeSub, TypeSub, 10 },
        { TypeFighter, TypeSub, 3 },
        { TypeBattleShip, TypeFighter, 30 },
        { TypeFighter, TypeBomber, 30 },
        { TypeBomber, TypeCarrier, 25 },
        { TypeCarrier, TypeSub, 30 },
        { TypeSaucer, TypeAirBase, 50 },
        { TypeSilo, TypeSaucer, 10 },
        { TypeSaucer, TypeSaucer, 0 },
    };
    for (const Case &c : cases) {
        // Each message names the pair, so a failing row can be found among the thirteen.
        EXPECT_EQ(World::GetAttackOdds(c.attacker, c.defender), c.odds)
            << "attacker " << c.attacker << " defender " << c.defender;
    }
}

TEST(AttackOdds, TypesThatNeverAttackOrAreNeverHitStayZero)
{
    const int silentAttackers[] = { TypeInvalid, TypeCity, TypeRadarStation, TypeExplosion, TypeAirBase, TypeTornado };
    const int untouchable[] = { TypeInvalid, TypeExplosion, TypeTornado };
    // Every type index below NumObjectTypes is paired with each listed type in both roles, so a
    // type added to the table later is covered too.
    for (int other = 0; other < NumObjectTypes; ++other) {
        for (int attacker : silentAttackers) EXPECT_EQ(World::GetAttackOdds(attacker, other), 0);
        for (int defender : untouchable) EXPECT_EQ(World::GetAttackOdds(other, defender), 0);
    }
}

// A unit whose weapon depends on its state answers for itself.
class BomberLikeObject : public WorldObject
{
public:
    int GetAttackOdds(int) override { return 77; }
};

TEST(AttackOdds, ExistingAttackerAnswersForItselfElseTheTable)
{
    WorldHarness h;
    BomberLikeObject *attacker = new BomberLikeObject();
    attacker->SetType(TypeBomber);
    int id = h.m_world->AddWorldObject(attacker);

    // The third argument is the attacker's object id. Both -1 and id + 1, which names no added
    // object here, fall back to the table's 25 for a bomber against a sub.
    EXPECT_EQ(h.m_world->GetAttackOdds(TypeBomber, TypeSub, id), 77);
    EXPECT_EQ(h.m_world->GetAttackOdds(TypeBomber, TypeSub, -1), 25);
    EXPECT_EQ(h.m_world->GetAttackOdds(TypeBomber, TypeSub, id + 1), 25);
}

}  // namespace
