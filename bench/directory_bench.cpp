// Writing and parsing a server update as every client does once per update
// and the server once per client: the rate must stay far above what a full
// game sends.

#include <benchmark/benchmark.h>

#include "zorbin/directory.h"

namespace {

// About twenty items: the update's own header and four letters of orders.
Directory *MakeServerUpdate()
{
    Directory *update = new Directory();
    update->SetName("d");
    update->CreateData("c", "Update");
    update->CreateData("seq", 4211);
    update->CreateData("lastSeq", 4210);
    update->CreateData("sync", (unsigned char)0x5A);

    for (int i = 0; i < 4; ++i) {
        Directory *letter = new Directory();
        letter->SetName("letter");
        letter->CreateData("c", "ObjectAction");
        letter->CreateData("cl", i);
        letter->CreateData("objId", 1200 + i);
        letter->CreateData("lon", Fixed::Hundredths(-7412 + i));
        if (i % 2 == 0) letter->CreateData("pursue", true);
        update->AddDirectory(letter);
    }
    return update;
}

void BM_DirectoryWrite(benchmark::State &state)
{
    Directory *update = MakeServerUpdate();
    for (auto _ : state) {
        int length = 0;
        char *bytes = update->WriteToBuffer(&length);
        benchmark::DoNotOptimize(bytes);
        delete[] bytes;
    }
    delete update;
}
BENCHMARK(BM_DirectoryWrite);

void BM_DirectoryRead(benchmark::State &state)
{
    Directory *update = MakeServerUpdate();
    int length = 0;
    char *bytes = update->WriteToBuffer(&length);
    for (auto _ : state) {
        Directory received;
        bool ok = received.ReadFromBuffer(bytes, length);
        benchmark::DoNotOptimize(ok);
    }
    delete[] bytes;
    delete update;
}
BENCHMARK(BM_DirectoryRead);

// One round trip: a sender's WriteToBuffer and a receiver's parse of it.
void BM_DirectoryRoundTrip(benchmark::State &state)
{
    Directory *update = MakeServerUpdate();
    for (auto _ : state) {
        int length = 0;
        char *bytes = update->WriteToBuffer(&length);
        Directory received;
        bool ok = received.ReadFromBuffer(bytes, length);
        benchmark::DoNotOptimize(ok);
        delete[] bytes;
    }
    state.SetItemsProcessed(state.iterations());
    delete update;
}
BENCHMARK(BM_DirectoryRoundTrip);

} // namespace
