/*
 * Tests how World::AssignCities sets up a new game: unit counts and credits from the options,
 * which file cities come into play, how their populations are scaled to each team's target, the
 * aggression and territory draws, and the territory centres and radar that cities bring. The
 * GameStart fixture points the harness app at a synthetic block map and at its own EarthData, and
 * writes a cities.dat under the harness directory, which each test replaces through WriteCities
 * before calling AssignCities; TearDown detaches both. The last test runs a full seeded start on
 * the shipped earth and compares a hash of everything the start decided against pinned values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "math/random_number.h"
#include "misc/user_paths.h"
#include "resource/bitmap.h"
#include "shipped_earth.h"
#include "world/city.h"
#include "world/earth_data.h"
#include "world/node.h"
#include "world/territory_map.h"
#include "world_harness.h"

namespace {

// Territory masks mark land WHITE on BLACK; the sea bitmap is the inverse, BLACK wherever a block
// lies.
const Colour BLACK(0, 0, 0, 255);
const Colour WHITE(255, 255, 255, 255);

// The fixture's map, one pixel per degree: territory t is a block of land
// from longitude -170 + 30t (25 degrees wide) and latitudes 10 to 60, with
// sea everywhere else. Territory 1's mask also covers a corner of
// territory 0's block (longitudes -150 to -146, latitudes 50 to 60), where
// the two masks overlap.
double BlockLongitude(int territory)
{
    // Territory 0 starts at -170, 1 at -140 and 2 at -110; each block is 25 degrees wide, so
    // neighbouring blocks leave a 5-degree strip of sea between them.
    return -170.0 + 30.0 * territory;
}

std::unique_ptr<TerritoryMap> BlockMap()
{
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    // Columns are longitude plus 180 and rows are latitude plus 100, so rows 110 to 159 hold
    // latitudes 10 to 60.
    Bitmap *sea = new Bitmap(360, 200);
    sea->Clear(WHITE);
    for (int t = 0; t < TERRITORY_MAP_NUM_TERRITORIES; ++t) {
        territories[t] = new Bitmap(360, 200);
        territories[t]->Clear(BLACK);
        // For territory 0, x0 is -170 + 180 = 10, so its block covers columns 10 to 34.
        const int x0 = static_cast<int>(BlockLongitude(t)) + 180;
        for (int y = 110; y < 160; ++y) {
            for (int x = x0; x < x0 + 25; ++x) {
                territories[t]->PutPixel(x, y, WHITE);
                sea->PutPixel(x, y, BLACK);
            }
        }
    }
    // Columns 30 to 33 lie inside territory 0's block, so these pixels are land in both territory
    // 0's and territory 1's masks.
    for (int y = 150; y < 160; ++y) {
        for (int x = 30; x < 34; ++x) territories[1]->PutPixel(x, y, WHITE);
    }
    Bitmap *coast = new Bitmap(360, 200);
    coast->Clear(BLACK);
    std::unique_ptr<TerritoryMap> map(new TerritoryMap());
    map->SetBitmaps(territories, sea, coast);
    return map;
}

struct FixtureCity
{
    const char *name;
    double longitude;
    double latitude;
    int population;
    bool capital;
};

// A city line in the file's fixed columns.
std::string CityLine(const FixtureCity &city)
{
    char line[256];
    // The name, country, longitude, latitude and population fill columns of 40, 40, 13, 13 and 13
    // characters, followed by the capital flag as 0 or 1.
    snprintf(line, sizeof line, "%-40s %-40s %-13f %-13f %-13d %d\n", city.name, "Testland",
             city.longitude, city.latitude, city.population, city.capital ? 1 : 0);
    return line;
}

// A world with the block map and a city file of the test's own; the
// options are the shipped ones until a test changes them.
class GameStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory must exist before the first write; an empty city list is written so that a
        // test which writes none finds no cities.
        CreateDirectoryPath(h.m_dir.Path() + "/data/earth");
        WriteCities({});
        m_map = BlockMap();
        // The app only borrows the fixture's map and earth data.
        h.m_app.m_territoryMap = m_map.get();
        h.m_app.m_earthData = &m_earth;
    }

    void TearDown() override
    {
        // h is declared first and so is destroyed last, after m_map and m_earth; clearing the
        // pointers keeps the app from holding them once those members are gone.
        h.m_app.m_territoryMap = nullptr;
        h.m_app.m_earthData = nullptr;
    }

    void WriteCities(const std::vector<FixtureCity> &cities)
    {
        std::string text;
        for (const FixtureCity &city : cities) text += CityLine(city);
        WriteWholeFile(h.m_dir.File("data/earth/cities.dat"), text);
    }

    void SetOption(const char *name, int value) { h.m_game->SetOptionValue(name, value); }

    // A team holding the given territories (the option must allow them).
    Team *AddTeam(int teamId, int type, std::vector<int> territories)
    {
        Team *team = h.AddTeam(teamId, teamId, type);
        for (int territory : territories) team->AddTerritory(territory);
        return team;
    }

    std::vector<std::string> CityNames() const
    {
        std::vector<std::string> names;
        // Names come in the order of the world's city list, which the city-choice cases compare as
        // a whole.
        for (int i = 0; i < h.m_world->m_cities.Size(); ++i) names.push_back(h.m_world->m_cities.GetData(i)->m_name);
        return names;
    }

    // The sum of the team's populations, in 64 bits.
    long long Population(int teamId) const
    {
        // Summed in long long because a team's cities can together exceed an int, as in the
        // three-billion case.
        long long total = 0;
        for (int i = 0; i < h.m_world->m_cities.Size(); ++i) {
            const City *city = h.m_world->m_cities.GetData(i);
            if (city->m_teamId == teamId) total += city->m_population;
        }
        return total;
    }

    WorldHarness h;
    EarthData m_earth;
    std::unique_ptr<TerritoryMap> m_map;
};

TEST_F(GameStart, UnitCountsFollowTheOptions)
{
    struct Case
    {
        const char *what;
        int variableUnitCounts;
        int territories;
        int worldScale;     // the default is 100
        int credits;
        int silos, radars, airBases, ships;
        int nukesGiven;
    };
    // Unit scale 0.5 worked through: silos 6 x 0.5 = 3, radars 7 x 0.5 = 3.5 truncated to 3, air
    // bases 4 x 0.5 = 2; with scale 2 and two territories each base count is multiplied by 4,
    // giving silos 6 x 4 = 24.
    const Case cases[] = {
        { "unit scale 1", 0, 1, 100, 999999, 6, 7, 4, 12, 232 },
        // Ships: 12 x 0.5^1.5 + 0.5 = 4.74.
        { "unit scale 0.5", 0, 1, 50, 999999, 3, 3, 2, 4, 94 },
        // Ships: 24 x 2^1.5 + 0.5 = 68.4.
        { "unit scale 2, two territories", 0, 2, 200, 999999, 24, 28, 16, 68, 1148 },
        // Radar stations: 7 x 0.75 = 5.25; ships: 12 x 0.75^1.5 + 0.5 = 8.29.
        { "unit scale 0.75", 0, 1, 75, 999999, 4, 5, 3, 8, 158 },
        { "variable counts ignore the unit scale", 1, 2, 50, 240, 20, 24, 16, 36, 756 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        h.NewWorld();
        h.m_tutorial.m_mission = 1;     // no territory draws
        SetOption("VariableUnitCounts", c.variableUnitCounts);
        SetOption("TerritoriesPerTeam", c.territories);
        SetOption("WorldScale", c.worldScale);
        Team *first = AddTeam(0, TypeLocalPlayer, {});
        Team *second = AddTeam(3, TypeRemotePlayer, {});
        // Types the start does not count keep what the team holds.
        second->m_unitsAvailable[TypeNuke] = 5;
        second->m_unitsAvailable[TypeFighter] = 2;

        h.m_world->AssignCities();

        for (Team *team : { first, second }) {
            EXPECT_EQ(team->m_unitCredits, c.credits);
            EXPECT_EQ(team->m_unitsAvailable[TypeSilo], c.silos);
            EXPECT_EQ(team->m_unitsAvailable[TypeRadarStation], c.radars);
            EXPECT_EQ(team->m_unitsAvailable[TypeAirBase], c.airBases);
            EXPECT_EQ(team->m_unitsAvailable[TypeSub], c.ships);
            EXPECT_EQ(team->m_unitsAvailable[TypeBattleShip], c.ships);
            EXPECT_EQ(team->m_unitsAvailable[TypeCarrier], c.ships);
            // Bombers are expected at zero in every case, whatever the scale.
            EXPECT_EQ(team->m_unitsAvailable[TypeBomber], 0);
        }
        EXPECT_EQ(second->m_unitsAvailable[TypeNuke], 5);
        EXPECT_EQ(second->m_unitsAvailable[TypeFighter], 2);
        // The tutorial test's log line reports the same 232 for unit scale 1.
        EXPECT_EQ(h.m_world->m_numNukesGiven, c.nukesGiven);
    }
}

TEST_F(GameStart, CityChoice)
{
    // One team holds territories 0 and 1. Territory 0's block runs from
    // longitude -170 to -145, territory 1's from -140 to -115.
    struct Case
    {
        const char *what;
        int citiesPerTerritory;
        std::vector<FixtureCity> file;
        std::vector<std::string> inPlay;
    };
    // Each case writes its own file covering territories 0 and 1; the first four cases keep a list
    // of two per territory, and the rest allow five so that only the closeness rules drop cities.
    const Case cases[] = {
        { "a capital displaces the smallest city of a full list, though smaller", 2,
          { { "A", -165, 20, 500, false }, { "B", -155, 20, 400, false }, { "K", -160, 40, 100, true } },
          { "A", "K" } },
        { "a capital displaces a smaller capital", 2,
          { { "A", -165, 20, 500, false }, { "B", -155, 20, 400, true }, { "K", -160, 40, 100, true } },
          { "A", "K" } },
        { "a city as large as the smallest is not taken", 2,
          { { "A", -165, 20, 500, false }, { "B", -155, 20, 400, false }, { "D", -160, 40, 400, false } },
          { "A", "B" } },
        { "a larger city replaces the first of the smallest", 2,
          { { "A", -165, 20, 400, false }, { "B", -155, 20, 400, false }, { "D", -160, 40, 450, false } },
          { "B", "D" } },
        { "a city within two degrees of one as large is dropped", 5,
          { { "A", -160, 30, 500, false }, { "B", -159, 30, 500, false } },
          { "A" } },
        { "a larger city takes the place of a smaller one close by, at the end", 5,
          { { "A", -160, 30, 300, false }, { "X", -160, 50, 200, false }, { "B", -159, 30, 400, false } },
          { "X", "B" } },
        { "exactly two degrees apart is not close", 5,
          { { "A", -160, 30, 500, false }, { "B", -158, 30, 400, false } },
          { "A", "B" } },
        { "two capitals close together both stay", 5,
          { { "A", -160, 30, 500, true }, { "B", -159, 30, 100, true } },
          { "A", "B" } },
        { "a capital removes a larger city close by", 5,
          { { "A", -160, 30, 500, false }, { "K", -159, 30, 100, true } },
          { "K" } },
        { "a larger city next to a capital is dropped", 5,
          { { "K", -160, 30, 100, true }, { "B", -159, 30, 500, false } },
          { "K" } },
        // A and B are three degrees apart, D one and a half from each: A's
        // removal moves B into the slot just compared, and B is passed over.
        { "the city moved into a removed city's place is not compared", 5,
          { { "A", -161.5, 30, 100, false }, { "B", -158.5, 30, 100, false }, { "D", -160, 30, 300, false } },
          { "B", "D" } },
        { "cities on overlapping masks, at sea or in nobody's territory are not used", 5,
          { { "O", -148, 55, 900, false }, { "S", -160, -30, 800, false }, { "U", -100, 30, 700, false },
            { "A", -160, 30, 100, false } },
          { "A" } },
        { "cities in play run territory by territory", 5,
          { { "E", -130, 30, 900, false }, { "A", -160, 30, 100, false } },
          { "A", "E" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        h.NewWorld();
        // Two territories per team let the single team below hold both blocks; population mode 0
        // takes populations from the file.
        SetOption("TerritoriesPerTeam", 2);
        SetOption("CitiesPerTerritory", c.citiesPerTerritory);
        SetOption("CityPopulations", 0);
        AddTeam(0, TypeLocalPlayer, { 0, 1 });
        WriteCities(c.file);

        h.m_world->AssignCities();

        EXPECT_EQ(CityNames(), c.inPlay);
        for (int i = 0; i < h.m_world->m_cities.Size(); ++i) {
            const City *city = h.m_world->m_cities.GetData(i);
            // Cities in play get consecutive object ids from WORLD_CITY_ID_BASE in list order, and
            // looking one up by id must return the same city.
            EXPECT_EQ(city->m_objectId, WORLD_CITY_ID_BASE + i);
            EXPECT_EQ(city->m_teamId, 0);
            EXPECT_EQ(h.m_world->GetWorldObject(WORLD_CITY_ID_BASE + i), city);
        }
    }
}

TEST_F(GameStart, FilePopulationsAreScaledToEachTeamsTarget)
{
    // Mode 0, 100 million people per team: team 0's cities add up to 150
    // million and are scaled by 2/3, each truncated; team 1's add up to the
    // target and stay; team 2's add up to nothing and stay at 0.
    SetOption("TerritoriesPerTeam", 1);
    SetOption("PopulationPerTerritory", 100);
    SetOption("CityPopulations", 0);
    AddTeam(0, TypeLocalPlayer, { 0 });
    AddTeam(1, TypeRemotePlayer, { 1 });
    AddTeam(2, TypeRemotePlayer, { 2 });
    const double t1 = BlockLongitude(1);
    const double t2 = BlockLongitude(2);
    WriteCities({ { "A", -165, 20, 100000000, false }, { "B", -160, 30, 40000000, false },
                  { "C", -155, 40, 10000000, false }, { "D", t1 + 5, 20, 60000000, false },
                  { "E", t1 + 10, 30, 40000000, false }, { "F", t2 + 5, 20, 0, false },
                  { "G", t2 + 10, 30, 0, false } });
    ScopedLogFile log;

    h.m_world->AssignCities();

    ASSERT_EQ(CityNames(), (std::vector<std::string>{ "A", "B", "C", "D", "E", "F", "G" }));
    // Team 0 worked through: 100,000,000 x 2/3 = 66,666,666.67, truncated to 66666666; B's 40
    // million gives 26666666 and C's 10 million gives 6666666. The start population list must
    // match entry by entry.
    const int expected[] = { 66666666, 26666666, 6666666, 60000000, 40000000, 0, 0 };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(h.m_world->m_cities.GetData(i)->m_population, expected[i]) << i;
        EXPECT_EQ(h.m_world->m_cityStartPopulations.GetData(i), expected[i]) << i;
    }
    const std::string text = log.Text();
    // The log gives each team's target in millions with one decimal, followed by its city count.
    EXPECT_NE(text.find("Population of Team #0 : 100.0 Million spread over 3 cities\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Population of Team #2 : 0.0 Million spread over 2 cities\n"), std::string::npos) << text;
}

TEST_F(GameStart, FilePopulationsBeyond32BitsStillScale)
{
    // Thirty cities of 100 million: three billion people, more than a
    // 32-bit sum holds, scaled to the team's 100 million.
    SetOption("TerritoriesPerTeam", 1);
    SetOption("CitiesPerTerritory", 40);
    SetOption("PopulationPerTerritory", 100);
    SetOption("CityPopulations", 0);
    AddTeam(0, TypeLocalPlayer, { 0 });
    std::vector<FixtureCity> cities;
    // Static, so the name buffers outlive the loop while the FixtureCity entries point into them.
    static char names[30][8];
    for (int i = 0; i < 30; ++i) {
        snprintf(names[i], sizeof names[i], "C%d", i);
        // Eight columns 3 degrees apart from -169 to -148, with rows from latitude 12 upward, all
        // inside territory 0's block and clear of the overlap corner; 3 degrees is more than the
        // 2-degree closeness distance, so all 30 stay.
        cities.push_back({ names[i], -169.0 + 3 * (i % 8), 12.0 + 3 * (i / 8), 100000000, false });
    }
    WriteCities(cities);

    h.m_world->AssignCities();

    ASSERT_EQ(h.m_world->m_cities.Size(), 30);
    // 100,000,000 x 100,000,000 / 3,000,000,000 = 3,333,333.33, truncated.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(h.m_world->m_cities.GetData(i)->m_population, 3333333) << i;
}

TEST_F(GameStart, EveryPopulationModeReachesTheTarget)
{
    // Two teams of 50 million in five cities each: mode 1 gives every city
    // the average, modes 2 and 3 draw them and scale the sum back.
    struct Case { int mode; bool allEqual; };
    // Mode 7 is expected to give the same equal split as mode 1.
    const Case cases[] = { { 1, true }, { 2, false }, { 3, false }, { 7, true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        h.NewWorld();
        // A fixed seed makes the drawn populations of modes 2 and 3 repeat from run to run.
        SyncRandomSeed(17);
        SetOption("TerritoriesPerTeam", 1);
        SetOption("CitiesPerTerritory", 5);
        SetOption("PopulationPerTerritory", 50);
        SetOption("CityPopulations", c.mode);
        AddTeam(0, TypeLocalPlayer, { 0 });
        AddTeam(1, TypeRemotePlayer, { 1 });
        std::vector<FixtureCity> cities;
        static const char *const names[2][5] = { { "A0", "A1", "A2", "A3", "A4" },
                                                 { "B0", "B1", "B2", "B3", "B4" } };
        for (int t = 0; t < 2; ++t) {
            for (int i = 0; i < 5; ++i) {
                // Cities stand 4 degrees apart along each block, with the middle one a capital, so
                // none is dropped as close and all five fit the limit.
                cities.push_back({ names[t][i], BlockLongitude(t) + 2 + 4 * i, 20.0 + 5 * i, 1000 * (i + 1), i == 2 });
            }
        }
        WriteCities(cities);

        h.m_world->AssignCities();

        ASSERT_EQ(h.m_world->m_cities.Size(), 10);
        for (int team = 0; team < 2; ++team) {
            // Each city's share is off by less than one person.
            EXPECT_NEAR(static_cast<double>(Population(team)), 50000000.0, 5.0) << team;
        }
        for (int i = 0; i < 10; ++i) {
            const City *city = h.m_world->m_cities.GetData(i);
            EXPECT_GE(city->m_population, 0);
            if (c.allEqual) {
                // 50 million over five cities is 10 million each.
                EXPECT_EQ(city->m_population, 10000000);
            }
        }
    }
}

TEST_F(GameStart, ComputerTeamsWithoutAggressionDrawIt)
{
    // Every team holds its territory, so the one draw of the start is the
    // aggression of the computer team that has none.
    SetOption("TerritoriesPerTeam", 1);
    SetOption("CityPopulations", 0);
    Team *human = AddTeam(0, TypeLocalPlayer, { 0 });
    Team *preset = AddTeam(1, TypeAI, { 1 });
    preset->m_aggression = 8;
    Team *drawn = AddTeam(2, TypeAI, { 2 });

    SyncRandomSeed(99);
    // The two draws taken from this seed predict the stream: AssignCities must use exactly the
    // first, so the second is the next draw afterwards.
    const uint32_t first = SyncRandom();
    const uint32_t second = SyncRandom();
    SyncRandomSeed(99);
    h.m_world->AssignCities();

    EXPECT_EQ(human->m_aggression, 0);
    EXPECT_EQ(preset->m_aggression, 8);
    // first % 5 + 6 keeps a drawn aggression between 6 and 10.
    EXPECT_EQ(drawn->m_aggression, static_cast<int>(first % 5) + 6);
    EXPECT_EQ(SyncRandom(), second);
}

TEST_F(GameStart, TutorialTeamsGetNoRandomTerritory)
{
    // A team without territory gets no city, and its log line says so.
    h.m_tutorial.m_mission = 2;
    SetOption("TerritoriesPerTeam", 1);
    SetOption("CityPopulations", 0);
    SetOption("PopulationPerTerritory", 100);
    AddTeam(0, TypeLocalPlayer, { 0 });
    Team *empty = AddTeam(1, TypeAI, {});
    empty->m_aggression = 6;
    WriteCities({ { "A", -160, 30, 5000, false }, { "E", -130, 30, 9000, false } });
    ScopedLogFile log;

    SyncRandomSeed(5);
    const uint32_t next = SyncRandom();
    SyncRandomSeed(5);
    h.m_world->AssignCities();

    EXPECT_EQ(empty->m_territories.Size(), 0);
    EXPECT_EQ(SyncRandom(), next);
    // E stands in territory 1, which nobody holds, so only A is in play, and it takes the whole
    // 100 million.
    EXPECT_EQ(CityNames(), (std::vector<std::string>{ "A" }));
    EXPECT_EQ(h.m_world->m_cities.GetData(0)->m_population, 100000000);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Population of Team #1 : 0.0 Million spread over 0 cities\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Num nukes given to each team on start : 232\n"), std::string::npos) << text;
}

TEST_F(GameStart, SeventhTeamFindsNoTerritory)
{
    SetOption("TerritoriesPerTeam", 1);
    // Seven teams start with no territories and get them only from the draws.
    for (int id = 0; id < 7; ++id) AddTeam(id, TypeRemotePlayer, {});
    SyncRandomSeed(11);

    h.m_world->AssignCities();

    int owned[TERRITORY_MAP_NUM_TERRITORIES] = {};
    for (int id = 0; id < 6; ++id) {
        Team *team = h.m_world->GetTeam(id);
        ASSERT_EQ(team->m_territories.Size(), 1) << id;
        ++owned[team->m_territories.GetData(0)];
    }
    // Each territory must be owned exactly once across the first six teams, leaving none for the
    // seventh.
    for (int count : owned) EXPECT_EQ(count, 1);
    EXPECT_EQ(h.m_world->GetTeam(6)->m_territories.Size(), 0);
}

TEST_F(GameStart, StartPopulationsAreThoseOfTheLastStart)
{
    // The world reset restores the entry at each city's place, so a second
    // start must not leave the first start's entries in front.
    SetOption("TerritoriesPerTeam", 1);
    SetOption("CityPopulations", 0);
    AddTeam(0, TypeLocalPlayer, { 0 });
    // First start: A, B and C all fall in territory 0, giving three start population entries.
    WriteCities({ { "A", -160, 30, 5000, false }, { "B", -150, 30, 3000, false },
                  { "C", -165, 50, 2000, false } });
    h.m_world->AssignCities();
    ASSERT_EQ(h.m_world->m_cityStartPopulations.Size(), 3);

    WriteCities({ { "D", -160, 30, 1000, false }, { "E", -150, 30, 3000, false } });
    h.m_world->AssignCities();

    ASSERT_EQ(h.m_world->m_cities.Size(), 2);
    ASSERT_EQ(h.m_world->m_cityStartPopulations.Size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(h.m_world->m_cityStartPopulations.GetData(i), h.m_world->m_cities.GetData(i)->m_population);
    }
    // D holds 1000 of the team's 4000 people, so it gets a quarter of the target.
    EXPECT_EQ(h.m_world->m_cities.GetData(0)->m_population, 25000000);
}

TEST_F(GameStart, CitiesBringRadarAndTerritoryCentres)
{
    SetOption("TerritoriesPerTeam", 1);
    SetOption("CityPopulations", 1);
    AddTeam(0, TypeLocalPlayer, { 0 });
    AddTeam(4, TypeRemotePlayer, { 1 });
    // A and B lie in territory 0, E in territory 1, and U at -100 in territory 2's block, which no
    // team holds.
    WriteCities({ { "A", -160, 20, 5000, false }, { "B", -150, 40, 3000, false },
                  { "E", -130, 30, 4000, false }, { "U", -100, 30, 4000, false } });
    // A territory without cities keeps the centre it had.
    h.m_world->m_territoryCentres[2] = Vector3<Fixed>(Fixed(7), Fixed(8), Fixed(0));

    h.m_world->AssignCities();

    const Vector3<Fixed> &first = h.m_world->m_territoryCentres[0];
    // The centre is the mean of A and B: (-160 + -150) / 2 = -155 and (20 + 40) / 2 = 30.
    EXPECT_EQ(first.x, Fixed(-155));
    EXPECT_EQ(first.y, Fixed(30));
    EXPECT_EQ(h.m_world->m_territoryCentres[1].x, Fixed(-130));
    EXPECT_EQ(h.m_world->m_territoryCentres[2].x, Fixed(7));
    EXPECT_EQ(h.m_world->m_territoryCentres[2].y, Fixed(8));

    const RadarGrid &grid = h.m_world->m_radarGrid;
    // The last argument is the team: team 0 sees A's position, team 4 sees E's while team 0 does
    // not, and U, in nobody's territory, gives radar to no team.
    EXPECT_GT(grid.GetCoverage(Fixed(-160), Fixed(20), 0), 0);
    EXPECT_GT(grid.GetCoverage(Fixed(-130), Fixed(30), 4), 0);
    EXPECT_EQ(grid.GetCoverage(Fixed(-130), Fixed(30), 0), 0);
    EXPECT_EQ(grid.GetCoverage(Fixed(-100), Fixed(30), 0), 0);
    EXPECT_EQ(grid.GetCoverage(Fixed(-100), Fixed(30), 4), 0);
}

// --- a seeded start on the shipped data ---------------------------------------

// 64-bit FNV-1a.
uint64_t Digest(const std::string &text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// What a game start decides, as text.
std::string StartSnapshot(World &world)
{
    std::ostringstream out;
    // Two entries of the synchronised random state are written, so a start that draws a different
    // number of times changes the snapshot.
    out << "stream " << SyncRandomGetState(624) << ' ' << SyncRandomGetState(0) << '\n';
    out << "nukes " << world.m_numNukesGiven << '\n';
    for (int i = 0; i < world.m_teams.Size(); ++i) {
        const Team *team = world.m_teams.GetData(i);
        out << "team " << team->m_teamId << " aggression " << team->m_aggression << " credits "
            << team->m_unitCredits << " territories";
        for (int t = 0; t < team->m_territories.Size(); ++t) out << ' ' << team->m_territories.GetData(t);
        out << " units";
        for (int type = 0; type < NumObjectTypes; ++type) out << ' ' << team->m_unitsAvailable[type];
        out << '\n';
    }
    for (int i = 0; i < world.m_cities.Size(); ++i) {
        const City *city = world.m_cities.GetData(i);
        out << "city " << city->m_objectId << ' ' << city->m_teamId << ' ' << city->m_name << ' '
            << city->m_population << ' ' << city->m_capital << ' ' << city->m_longitude.Bits() << ' '
            << city->m_latitude.Bits() << ' ' << world.m_cityStartPopulations.GetData(i) << '\n';
    }
    for (int t = 0; t < WORLD_NUM_TERRITORIES; ++t) {
        out << "centre " << world.m_territoryCentres[t].x.Bits() << ' ' << world.m_territoryCentres[t].y.Bits()
            << '\n';
    }
    const RadarGrid &grid = world.m_radarGrid;
    for (int team = 0; team < grid.GetNumTeams(); ++team) {
        long long covered = 0;
        for (int row = 0; row < grid.GetNumRows(); ++row) {
            for (int column = 0; column < grid.GetNumColumns(); ++column) {
                // Each cell's coverage is weighted by a factor from 1 to 101 that depends on its
                // column and row, so moving coverage between cells changes the sum even when the
                // total stays the same.
                covered += grid.GetCellCoverage(column, row, team) * (1 + (column * 7 + row * 13) % 101);
            }
        }
        out << "radar " << team << ' ' << covered << '\n';
    }
    // Routes are folded value by value with the same xor-and-multiply step as Digest, starting
    // from its offset value, in node order and then route order.
    uint64_t routes = 0xcbf29ce484222325ull;
    for (int n = 0; n < world.m_nodes.Size(); ++n) {
        const Node *node = world.m_nodes.GetData(n);
        for (int r = 0; r < node->m_routes.Size(); ++r) {
            const Route *route = node->m_routes.GetData(r);
            const uint64_t values[] = { static_cast<uint64_t>(route->targetNodeId),
                                        static_cast<uint64_t>(route->nextNodeId), route->totalDistance.Bits() };
            for (uint64_t value : values) routes = (routes ^ value) * 0x100000001b3ull;
        }
    }
    out << "nodes " << world.m_nodes.Size() << ' ' << routes << " markers " << world.m_aiPlacementPoints.Size()
        << ' ' << world.m_aiTargetPoints.Size() << '\n';
    return out.str();
}

TEST(ShippedGameStart, SeededStartsArePinned)
{
    // The start as every peer runs it: the seed, the travel nodes, then the
    // cities. The result is pinned, so a change of the draws, of their
    // order, of the city choice or of the shipped data shows here; change
    // the values only on purpose.
    struct Case
    {
        const char *what;
        uint32_t seed;
        int territoriesPerTeam;
        int citiesPerTerritory;
        int populationMode;
        int worldScale;
        int variableUnitCounts;
        uint64_t digest;
    };
    // On a mismatch the snapshot text is printed, so the line that changed can be found.
    const Case cases[] = {
        { "four teams, drawn populations", 20240611, 1, 25, 2, 100, 0, 0x01207b11673d0352ull },
        { "three teams of two territories, random choice", 99, 2, 40, 3, 75, 1, 0x256fa2f8b96141b8ull },
    };
    WorldHarness h;
    ShippedEarth earth(h);
    ASSERT_TRUE(earth.IsLoaded());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        h.NewWorld();
        h.m_game->SetOptionValue("TerritoriesPerTeam", c.territoriesPerTeam);
        h.m_game->SetOptionValue("CitiesPerTerritory", c.citiesPerTerritory);
        h.m_game->SetOptionValue("CityPopulations", c.populationMode);
        h.m_game->SetOptionValue("WorldScale", c.worldScale);
        h.m_game->SetOptionValue("VariableUnitCounts", c.variableUnitCounts);
        World &world = *h.m_world;
        // Team 0 starts holding Europe and the others get their territories from the draws; a
        // fourth computer team with preset aggression joins only when teams hold one territory
        // each.
        world.AddTeam(0, TypeLocalPlayer, 0);
        world.AddTeam(1, TypeAI, 0);
        world.AddTeam(2, TypeRemotePlayer, 1);
        world.GetTeam(0)->AddTerritory(TerritoryEurope);
        if (c.territoriesPerTeam == 1) {
            world.AddTeam(3, TypeAI, 0);
            world.GetTeam(3)->m_aggression = 7;
        }

        // Seeding comes first and the nodes load before the cities are assigned; changing this
        // order changes the draws and so the digest.
        SyncRandomSeed(c.seed);
        ASSERT_TRUE(world.LoadNodes());
        world.AssignCities();
        world.OnGameStart();

        const std::string snapshot = StartSnapshot(world);
        EXPECT_EQ(Digest(snapshot), c.digest) << snapshot;
    }
}

}  // namespace
