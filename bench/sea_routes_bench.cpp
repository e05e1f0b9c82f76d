#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "resource/bitmap.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world_seams/app_seam.h"

// LoadNodes runs once per game, before the first tick, and is the most
// expensive step of the start: it must stay well under half a second for a
// sea of 300 travel nodes.

namespace {

const int NODE_COUNT = 300;

class BenchApp : public AppSeam
{
public:
    TerritoryMap *GetTerritoryMap() override { return m_map; }
    TerritoryMap *m_map = nullptr;
};

struct Continent
{
    int longitude0, longitude1, latitude0, latitude1;
};

// Rough blocks where the continents are, so that many straight lines end on
// land early and ways take several legs, as on the real map.
const Continent CONTINENTS[] = {
    { -165, -55, 15, 65 },  { -80, -35, -55, 10 }, { -10, 40, 35, 68 },  { 40, 175, 45, 70 },
    { -15, 50, -35, 35 },   { 60, 120, 5, 45 },    { 115, 155, -40, -12 }, { -50, -20, 60, 72 },
};

bool OnLand(double longitude, double latitude, bool continents)
{
    if (!continents) return false;
    for (const Continent &c : CONTINENTS) {
        // A margin keeps nodes off the coast.
        if (longitude >= c.longitude0 - 2 && longitude < c.longitude1 + 2 &&
            latitude >= c.latitude0 - 2 && latitude < c.latitude1 + 2) {
            return true;
        }
    }
    return false;
}

// The sea picture: 720 x 400, half a degree per pixel.
Bitmap *SeaPicture(bool continents)
{
    Bitmap *sea = new Bitmap(720, 400);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 720; ++x) {
            const double longitude = x * 0.5 - 180;
            const double latitude = y * 0.5 - 100;
            bool land = false;
            if (continents) {
                for (const Continent &c : CONTINENTS) {
                    land = land || (longitude >= c.longitude0 && longitude < c.longitude1 &&
                                    latitude >= c.latitude0 && latitude < c.latitude1);
                }
            }
            sea->PutPixel(x, y, land ? Colour(0, 0, 0) : Colour(255, 255, 255));
        }
    }
    return sea;
}

// NODE_COUNT distinct white pixels of the travel-node picture, at sea,
// between latitudes -80 and 80, from a fixed stream.
Bitmap NodePicture(bool continents)
{
    Bitmap nodes(800, 400);
    uint32_t state = 2024;
    int placed = 0;
    while (placed < NODE_COUNT) {
        state = state * 1664525u + 1013904223u;
        const int x = static_cast<int>((state >> 8) % 800);
        state = state * 1664525u + 1013904223u;
        const int row = 22 + static_cast<int>((state >> 8) % 356);
        if (OnLand(0.45 * x - 180, 0.45 * row - 90, continents)) continue;
        if (nodes.GetPixel(x, row).m_r == 255) continue;
        nodes.PutPixel(x, row, Colour(255, 255, 255));
        ++placed;
    }
    return nodes;
}

void BM_LoadNodes(benchmark::State &state)
{
    const bool continents = state.range(0) != 0;
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = new Bitmap(4, 4);
    TerritoryMap map;
    map.SetBitmaps(territories, SeaPicture(continents), new Bitmap(4, 4));
    BenchApp app;
    app.m_map = &map;
    SetAppSeam(&app);

    const Bitmap nodes = NodePicture(continents);
    const Bitmap markers(512, 285);
    for (auto _ : state) {
        std::unique_ptr<World> world(new World());
        if (!world->LoadNodes(nodes, markers)) state.SkipWithError("LoadNodes refused");
        benchmark::DoNotOptimize(world->m_nodes.Size());
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetLabel(continents ? "300 nodes around continents" : "300 nodes in open sea");
    SetAppSeam(nullptr);
}
BENCHMARK(BM_LoadNodes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The map the game ships: its sea, travel nodes and markers, read as the
// game reads them.
void BM_LoadNodesShippedMap(benchmark::State &state)
{
    const std::string folder = std::string(KORVEX_SOURCE_DIR) + "/data/earth/";
    TerritoryMap map;
    std::unique_ptr<Bitmap> nodes(LoadEarthBitmap((folder + "travel_nodes.bmp").c_str()));
    std::unique_ptr<Bitmap> markers(LoadEarthBitmap((folder + "ai_markers.bmp").c_str()));
    if (!map.Load(folder.c_str()) || !nodes || !markers) {
        state.SkipWithError("shipped earth data missing");
        return;
    }
    BenchApp app;
    app.m_map = &map;
    SetAppSeam(&app);

    int count = 0;
    for (auto _ : state) {
        std::unique_ptr<World> world(new World());
        if (!world->LoadNodes(*nodes, *markers)) state.SkipWithError("LoadNodes refused");
        benchmark::DoNotOptimize(world->m_nodes.Size());
        count = world->m_nodes.Size();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    const std::string label = std::to_string(count) + " nodes of the shipped map";
    state.SetLabel(label);
    SetAppSeam(nullptr);
}
BENCHMARK(BM_LoadNodesShippedMap)->Unit(benchmark::kMillisecond);

}  // namespace
