#include <benchmark/benchmark.h>

#include "world/world.h"
#include "world/world_object.h"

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

