/*
 * Tests of gun shells, driven through a Gunnery fixture that builds a fresh world with two teams
 * at game speed 1, adds ships, and hands out shells already sitting beside their target so Impact
 * can be called directly. Each impact test first queues the synchronised random draws it needs
 * with ForceSyncDraws. It then reads back the target's life, the world's explosion list through
 * Explosions, and how far the sync stream moved. Other tests fire shells with FireGun and tick
 * World::Update, or call a shell's own Update and Render to check flight, the position trail and
 * date-line drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "world/explosion.h"
#include "world/gun_fire.h"
#include "world/team.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

// Every test puts the shooting ship on team 0 and the ship being shot at on team 1, and Gunnery
// registers both ids.
const int FIRER_TEAM = 0;
const int ENEMY_TEAM = 1;

// Two teams at war at game speed 1, with their ships placed by the test.
class Gunnery
{
public:
    // world is bound to the harness's world before the body runs, so the teams added here and
    // every later AddShip act on that one World; tests that need another game speed overwrite the
    // 1 afterwards, as the trail test does with 20.
    Gunnery() : world(*h.m_world)
    {
        h.AddTeam(FIRER_TEAM, 10);
        h.AddTeam(ENEMY_TEAM, 11);
        world.m_timeScaleFactor = 1;
    }

    // The ship is handed to AddWorldObject and only a raw pointer is kept; tests target ships by
    // that pointer's m_objectId, so a ship must be added before any shell is aimed at it.
    TestShip *AddShip(int teamId, double longitude, double latitude, int type = TypeBattleShip)
    {
        TestShip *ship = new TestShip(teamId, type);
        ship->SetPosition(Fixed(longitude), Fixed(latitude));
        world.AddWorldObject(ship);
        return ship;
    }

    // A shell from firer at target that has just arrived.
    GunFire *ArrivedShell(WorldObject *firer, WorldObject *target, int odds)
    {
        // Placing the shell a tenth of a degree east of the target makes it count as arrived, and
        // the first test checks that the flash appears at this shell position rather than at the
        // target.
        GunFire *shell = new GunFire(Fixed(10));
        shell->SetTeamId(firer->m_teamId);
        shell->SetPosition(target->m_longitude + Fixed::Hundredths(10), target->m_latitude);
        shell->SetTargetObjectId(target->m_objectId);
        // The origin id is what lets a hit turn the target against the firer and lets a kill clear
        // the firer's target.
        shell->m_originId = firer->m_objectId;
        // The odds are compared with a roll: with odds 100, roll 99 hits and roll 100 misses, so a
        // hit needs roll < odds.
        shell->m_attackOdds = Fixed(odds);
        // The fixture, not the world, owns these shells, so they are freed when the test ends even
        // though they never enter m_gunfire.
        m_shells.emplace_back(shell);
        return shell;
    }

    // A plain-double copy of an explosion's fields, so tests can compare them with ordinary
    // numbers.
    struct Blast
    {
        double intensity, initialIntensity, longitude, latitude;
        int teamId, targetTeamId;
    };
    std::vector<Blast> Explosions() const
    {
        std::vector<Blast> found;
        // Size counts slots, and a slot may be empty, so only valid indices are read and the
        // result keeps slot order.
        for (int i = 0; i < world.m_explosions.Size(); ++i) {
            if (!world.m_explosions.ValidIndex(i)) continue;
            const Explosion *e = static_cast<const Explosion *>(world.m_explosions.GetData(i));
            found.push_back({ e->m_intensity.DoubleValue(), e->m_initialIntensity.DoubleValue(),
                              e->m_longitude.DoubleValue(),
                              e->m_latitude.DoubleValue(), e->m_teamId, e->m_targetTeamId });
        }
        return found;
    }

    // Intensities in slot order, used to check the exact sequence of flashes and blasts.
    std::vector<double> ExplosionIntensities() const
    {
        std::vector<double> intensities;
        for (const Blast &b : Explosions()) intensities.push_back(b.intensity);
        return intensities;
    }

    WorldHarness h;
    World &world;
    std::vector<std::unique_ptr<GunFire>> m_shells;
};

}  // namespace

TEST(GunFire, TheRollAgainstTheOddsDecidesTheHit)
{
    // Target states for a sub: surfaced doubles the odds, submerged leaves them as they are.
    const int SUB_SUBMERGED = 0, SUB_SURFACED = 2;
    struct Case
    {
        const char *what;
        int odds;
        int targetType, targetState;
        int roll;
        bool hit;
    };
    // Worked cases: odds 30 against a surfaced sub become 60, so roll 59 hits and roll 60 misses;
    // submerged, the odds stay 30, so roll 29 hits and roll 30 misses.
    const Case cases[] = {
        { "odds 0 never hit", 0, TypeBattleShip, 0, 0, false },
        { "odds 100 hit on 99", 100, TypeBattleShip, 0, 99, true },
        { "odds 100 miss on the largest roll", 100, TypeBattleShip, 0, 100, false },
        { "a surfaced sub doubles 30: 59 hits", 30, TypeSub, SUB_SURFACED, 59, true },
        { "a surfaced sub doubles 30: 60 misses", 30, TypeSub, SUB_SURFACED, 60, false },
        { "a submerged sub keeps 30: 29 hits", 30, TypeSub, SUB_SUBMERGED, 29, true },
        { "a submerged sub keeps 30: 30 misses", 30, TypeSub, SUB_SUBMERGED, 30, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Gunnery g;
        TestShip *firer = g.AddShip(FIRER_TEAM, 10, 10);
        TestShip *target = g.AddShip(ENEMY_TEAM, 12, 10, c.targetType);
        target->m_currentState = c.targetState;
        GunFire *shell = g.ArrivedShell(firer, target, c.odds);

        // Exactly one draw is queued, and the stream position of 1 afterwards shows that Impact
        // used exactly one roll.
        ForceSyncDraws({ DrawForRoll(c.roll) });
        shell->Impact();

        EXPECT_EQ(SyncStreamPosition(), 1u);
        // Ships start with 3 life here, and a hit takes off one.
        EXPECT_EQ(target->m_life, c.hit ? 2 : 3);
        // Hit or miss, one harmless flash where the shell is, aimed at the
        // target's team.
        std::vector<Gunnery::Blast> blasts = g.Explosions();
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(blasts[0].intensity, 10);
        EXPECT_EQ(Fixed(blasts[0].longitude), shell->m_longitude);
        EXPECT_EQ(blasts[0].teamId, FIRER_TEAM);
        EXPECT_EQ(blasts[0].targetTeamId, ENEMY_TEAM);
    }
}

TEST(GunFire, AThreeLifeTargetDiesOnTheThirdHitAndTakesNoFourth)
{
    Gunnery g;
    TestShip *firer = g.AddShip(FIRER_TEAM, 10, 10);
    TestShip *target = g.AddShip(ENEMY_TEAM, 12, 10);
    // The firer is set to target and retaliate so the kill can be seen to clear both.
    firer->SetTargetObjectId(target->m_objectId);
    firer->m_isRetaliating = true;

    // Roll 0 is under odds 50, so every shot hits: life goes 3, 2, 1, 0.
    for (int shot = 1; shot <= 3; ++shot) {
        ForceSyncDraws({ DrawForRoll(0) });
        g.ArrivedShell(firer, target, 50)->Impact();
        EXPECT_EQ(target->m_life, 3 - shot);
    }
    // Only the kill blasts, at the target, and drops the firer's target.
    EXPECT_EQ(g.ExplosionIntensities(), std::vector<double>({ 10, 10, 30, 10 }));
    // On the kill the blast of 30 is added before the shell's own flash of 10, which is why index
    // 2 holds the 30.
    EXPECT_EQ(Fixed(g.Explosions()[2].longitude), target->m_longitude);
    EXPECT_EQ(firer->GetTargetObjectId(), -1);
    EXPECT_FALSE(firer->m_isRetaliating);

    // A second shell arriving on the same tick finds the target dead: it
    // neither kills it again nor touches the firer.
    firer->SetTargetObjectId(target->m_objectId);
    ForceSyncDraws({ DrawForRoll(0) });
    g.ArrivedShell(firer, target, 50)->Impact();
    // ForceSyncDraws restarts the count, so 1 means the late shell still drew its roll; only the
    // second kill and the firer reset are skipped, and its plain flash is still added.
    EXPECT_EQ(SyncStreamPosition(), 1u);
    EXPECT_EQ(target->m_life, 0);
    EXPECT_EQ(g.ExplosionIntensities(), std::vector<double>({ 10, 10, 30, 10, 10 }));
    EXPECT_EQ(firer->GetTargetObjectId(), target->m_objectId);
}

TEST(GunFire, AnImpactWithoutItsTargetDoesNothing)
{
    Gunnery g;
    TestShip *firer = g.AddShip(FIRER_TEAM, 10, 10);
    TestShip *target = g.AddShip(ENEMY_TEAM, 12, 10);
    GunFire *shell = g.ArrivedShell(firer, target, 100);
    // The shell is pointed at the id one past the target's, which this fixture never fills, so
    // Impact finds no target.
    shell->SetTargetObjectId(target->m_objectId + 1);

    uint64_t before = SyncStreamPosition();
    shell->Impact();
    // With no target, no roll is drawn and no flash is made.
    EXPECT_EQ(SyncStreamPosition(), before);
    EXPECT_TRUE(g.Explosions().empty());
}

TEST(GunFire, TheTargetStrikesBackAtTheFirer)
{
    Gunnery g;
    TestShip *firer = g.AddShip(FIRER_TEAM, 10, 10);
    TestShip *target = g.AddShip(ENEMY_TEAM, 12, 10);
    ForceSyncDraws({ DrawForRoll(99) });
    g.ArrivedShell(firer, target, 10)->Impact();
    // Roll 99 against odds 10 misses, so life stays 3, yet the target still turns on the firer
    // named by the shell's origin id.
    EXPECT_EQ(target->m_life, 3);
    EXPECT_EQ(target->GetTargetObjectId(), firer->m_objectId);
    EXPECT_TRUE(target->m_isRetaliating);
}

TEST(GunFire, FireGunSendsOneUncountedShellWithTheGivenRange)
{
    Gunnery g;
    TestShip *firer = g.AddShip(FIRER_TEAM, 10, 10);
    TestShip *target = g.AddShip(ENEMY_TEAM, 13, 14, TypeSub);
    Team *team = g.world.GetTeam(FIRER_TEAM);
    std::vector<int> countsBefore;
    // Unit counts per type are recorded so the test can show that firing a shell adds no unit to
    // the team.
    for (int type = 0; type < NumObjectTypes; ++type) countsBefore.push_back(team->m_unitsInPlay[type]);

    firer->FireGun(Fixed(10));
    EXPECT_EQ(g.world.m_gunfire.NumUsed(), 0) << "no target, no shell";

    firer->SetTargetObjectId(target->m_objectId);
    firer->FireGun(Fixed(10));
    ASSERT_EQ(g.world.m_gunfire.NumUsed(), 1);
    // The pool was empty before, so the one shell sits in slot 0.
    GunFire *shell = g.world.m_gunfire.GetData(0);
    EXPECT_EQ(shell->m_range, Fixed(10));
    // The shell starts at the firer, (10, 10), and aims at where the target stood when fired, (13,
    // 14).
    EXPECT_EQ(shell->m_longitude, Fixed(10));
    EXPECT_EQ(shell->m_latitude, Fixed(10));
    EXPECT_EQ(shell->m_targetLongitude, Fixed(13));
    EXPECT_EQ(shell->m_targetLatitude, Fixed(14));
    EXPECT_EQ(shell->GetTargetObjectId(), target->m_objectId);
    EXPECT_EQ(shell->m_teamId, FIRER_TEAM);
    EXPECT_EQ(shell->m_originId, firer->m_objectId);
    EXPECT_EQ(shell->m_attackOdds, Fixed(30));   // battleship against sub
    // Firer and target took the ids before this one, and the id two past the firer staying empty
    // shows the shell was not added as a world object.
    EXPECT_EQ(g.world.GetWorldObject(firer->m_objectId + 2), nullptr);
    for (int type = 0; type < NumObjectTypes; ++type) {
        EXPECT_EQ(team->m_unitsInPlay[type], countsBefore[type]) << "type " << type;
    }
}

TEST(GunFire, TheTickStrikesOnArrivalAndDropsShellsOutOfRange)
{
    struct Case
    {
        const char *what;
        double range;
        bool targetExists;
        bool strikes;
    };
    // From (10, 10) to (13, 14) is 5 degrees (a 3-4-5 triangle), so range 10 reaches the target
    // and range 2 falls short.
    const Case cases[] = {
        { "in range", 10, true, true },
        { "out of range", 2, true, false },
        { "target gone", 10, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Gunnery g;
        TestShip *firer = g.AddShip(FIRER_TEAM, 10, 10);
        TestShip *target = g.AddShip(ENEMY_TEAM, 13, 14);
        firer->SetTargetObjectId(target->m_objectId);
        firer->FireGun(Fixed(c.range));
        // Setting life to 0 marks the target as gone while its object stays in the world.
        if (!c.targetExists) g.world.GetWorldObject(target->m_objectId)->m_life = 0;

        int ticks = 0;
        // The loop is capped at 2000 ticks so a shell that never resolves fails the assertion
        // instead of hanging the test.
        while (g.world.m_gunfire.NumUsed() > 0 && ticks < 2000) {
            g.world.Update();
            ++ticks;
        }
        ASSERT_EQ(g.world.m_gunfire.NumUsed(), 0);
        // Flying 5 degrees at the 0.4-degree floor takes some 13 seconds.
        if (c.strikes) {
            EXPECT_LT(ticks, 200);
        }
        // The tick's explosion pass has already begun to fade the flash.
        std::vector<Gunnery::Blast> blasts = g.Explosions();
        // Only a strike leaves a flash; running out of range or losing the target makes none.
        ASSERT_EQ(blasts.size(), c.strikes ? 1u : 0u);
        if (c.strikes) {
            EXPECT_EQ(blasts[0].initialIntensity, 10);
        }
    }
}

TEST(GunFire, TheTrailKeepsTheTenNewestSamplesNewestFirst)
{
    // At game speed 20 a sample is taken on every step; a full trail reuses
    // its oldest sample for the newest.
    Gunnery g;
    g.world.m_timeScaleFactor = 20;
    TestShip *target = g.AddShip(ENEMY_TEAM, 40, 0);
    // Range 1000 and a target 40 degrees away ensure the shell is still flying after all 14 steps.
    GunFire shell(Fixed(1000));
    shell.SetTeamId(FIRER_TEAM);
    shell.SetPosition(Fixed(0), Fixed(0));
    shell.SetTargetObjectId(target->m_objectId);

    // Each position is recorded before Update, because the sample a step takes is where that step
    // began.
    std::vector<std::pair<double, double>> positions;   // where each step began
    for (int step = 1; step <= 14; ++step) {
        positions.emplace_back(shell.m_longitude.DoubleValue(), shell.m_latitude.DoubleValue());
        ASSERT_FALSE(shell.Update()) << "arrived at step " << step;

        // Worked case: at step 12, 10 samples are kept, sample 0 is positions[11] and sample 9 is
        // positions[2].
        const int kept = step < 10 ? step : 10;
        ASSERT_EQ(shell.m_positionHistory.Size(), kept) << "step " << step;
        for (int i = 0; i < kept; ++i) {
            const Vector3<Fixed> sample = shell.m_positionHistory.Get(i);
            const std::pair<double, double> &expected = positions[positions.size() - 1 - i];
            EXPECT_EQ(sample.x.DoubleValue(), expected.first) << "step " << step << ", sample " << i;
            EXPECT_EQ(sample.y.DoubleValue(), expected.second) << "step " << step << ", sample " << i;
        }
    }
    // The shell really moved, so matching samples are not all the same point.
    EXPECT_NE(positions.front(), positions.back());
}

TEST(GunFire, TheTrailIsDrawnOnTheNearSideOfTheDateLine)
{
    Gunnery g;
    GunFire shell(Fixed(10));
    shell.SetTeamId(FIRER_TEAM);
    shell.SetPosition(Fixed(-179), Fixed(10));
    shell.m_vel = Vector3<Fixed>(Fixed(1), Fixed(0), Fixed(0));
    shell.m_positionHistory.PutNewest(Fixed(178), Fixed(10));
    shell.m_positionHistory.PutNewest(Fixed(-179.5), Fixed(10));

    shell.Render();

    std::vector<DrawCall> lines = g.h.m_draw.Of("line");
    // Three lines are drawn: the older segment between samples, newest sample to the head, and the
    // head itself.
    ASSERT_EQ(lines.size(), 3u);
    // Older segment: from -179.5 to 178 drawn as -179.5 to -182.
    EXPECT_FLOAT_EQ(lines[0].x, -179.5f);
    // 178 is shifted by 360 to -182, so the segment spans 2.5 degrees rather than 357.5 across the
    // whole map.
    EXPECT_FLOAT_EQ(lines[0].w, -182.0f);
    EXPECT_EQ(lines[0].colour.m_a, 229);
    // Newest sample to the head, then the head itself, one second long.
    EXPECT_FLOAT_EQ(lines[1].w, -179.0f);
    EXPECT_EQ(lines[1].colour.m_a, 255);
    EXPECT_FLOAT_EQ(lines[2].x, -179.0f);
    // The head runs from the shell back against its velocity of 1, ending at -180.
    EXPECT_FLOAT_EQ(lines[2].w, -180.0f);
    EXPECT_FLOAT_EQ(lines[2].angle, 2.0f);
    // No drawn segment spans 5 degrees or more, so none stretches across the map.
    for (const DrawCall &line : lines) EXPECT_LT(std::abs(line.w - line.x), 5.0f);
}

TEST(GunFire, AShellMeasuresAgainFromItsTargetsNewPlace)
{
    // A shell that has been flying at a far target finds it just behind
    // itself: it measures from the target's new place, is moving away and
    // so has not arrived, although it is close and far nearer than before.
    Gunnery g;
    TestShip *target = g.AddShip(ENEMY_TEAM, 40, 0);
    GunFire shell(Fixed(1000));
    shell.SetTeamId(FIRER_TEAM);
    shell.SetPosition(Fixed(0), Fixed(0));
    shell.SetTargetObjectId(target->m_objectId);
    for (int step = 0; step < 5; ++step) ASSERT_FALSE(shell.Update()) << "step " << step;
    ASSERT_GT(shell.m_vel.x.DoubleValue(), 0.0);

    // The target is moved 0.2 degrees behind the shell, against its eastward velocity.
    target->SetPosition(shell.m_longitude - Fixed::Hundredths(20), shell.m_latitude);
    EXPECT_FALSE(shell.Update());
    Fixed away = g.world.GetDistance(shell.m_longitude, shell.m_latitude, target->m_longitude,
                                     target->m_latitude);
    // After the update the shell is still more than 0.2 degrees away, so it kept moving away and
    // neither snapped to the target nor arrived.
    EXPECT_GT(away.DoubleValue(), 0.2);
}
