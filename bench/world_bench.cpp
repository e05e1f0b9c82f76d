#include <benchmark/benchmark.h>

#include "world/team.h"
#include "world/voting_system.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"

// Lookup by id is the world's most frequent operation: every order, target
// check and message expiry of a tick asks for an object by id.
static void BM_WorldGetWorldObject(benchmark::State &state)
{
    World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        WorldObject *object = new WorldObject();
        object->SetType(TypeSilo);
        world.AddWorldObject(object);
    }
    // Churn so that slots and ids no longer line up.
    for (int slot = 0; slot < count; slot += 3) world.RemoveWorldObject(slot);
    for (int slot = 0; slot < count; slot += 3) {
        WorldObject *object = new WorldObject();
        object->SetType(TypeSilo);
        world.AddWorldObject(object);
    }

    int id = 1;
    const int lastId = world.m_nextObjectId;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.GetWorldObject(id));
        id = id == lastId ? 1 : id + 1;
    }
}
BENCHMARK(BM_WorldGetWorldObject)->Arg(100)->Arg(1000)->Arg(10000);

// Votes arrive from peers: one client may file thousands in one update, and
// a long game piles up decided votes. Neither may make a tick slow.
class BenchAppSeam : public AppSeam
{
public:
    explicit BenchAppSeam(World *world) : m_world(world) {}
    World *GetWorld() override { return m_world; }

private:
    World *m_world;
};

static void BM_VotingJoinVoteFloodInOneTick(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        World *world = new World();
        BenchAppSeam seam(world);
        SetAppSeam(&seam);
        world->AddTeam(0, TypeRemotePlayer, 0);
        world->AddTeam(1, TypeRemotePlayer, 1);
        state.ResumeTiming();

        for (int i = 0; i < 20000; ++i) {
            world->m_votingSystem.RegisterClientVote(1, 1, VoteTypeJoinAlliance, i);
        }
        for (int tick = 0; tick < 10; ++tick) world->m_votingSystem.Update();

        state.PauseTiming();
        SetAppSeam(nullptr);
        delete world;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VotingJoinVoteFloodInOneTick)->Unit(benchmark::kMicrosecond);

// One request and one decision round with this many decided votes behind.
static void BM_VotingRoundAfterDecidedVotes(benchmark::State &state)
{
    World world;
    BenchAppSeam seam(&world);
    SetAppSeam(&seam);
    world.AddTeam(0, TypeRemotePlayer, 0);
    world.AddTeam(1, TypeRemotePlayer, 1);
    VotingSystem &votes = world.m_votingSystem;
    const int decided = static_cast<int>(state.range(0));
    for (int i = 0; i < decided; ++i) {
        votes.RegisterNewVote(1, VoteTypeJoinAlliance, 2 + i % 4);   // nobody there: fails
        for (int tick = 0; tick < 10; ++tick) votes.Update();
    }

    int i = 0;
    for (auto _ : state) {
        votes.RegisterNewVote(1, VoteTypeJoinAlliance, 2 + i++ % 4);
        for (int tick = 0; tick < 10; ++tick) votes.Update();
    }
    SetAppSeam(nullptr);
}
BENCHMARK(BM_VotingRoundAfterDecidedVotes)->Arg(100)->Arg(10000)->Arg(100000);
