/*
 * Checks that the EarthData loaders read coastlines, borders and cities from files under
 * data/earth. Each test writes only the files it needs into a fresh temporary folder, which the
 * fixture makes the working directory. The fixture creates the global file system before each test
 * and deletes it, along with any preferences a test made, afterwards. The tests check the polyline
 * and city counts reported in the log, which coastline file the detail preference selects, how
 * malformed lines are skipped, that a reload replaces what was loaded before, and that a missing
 * file ends the process.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filesys/file_system.h"
#include "misc/preferences.h"
#include "misc/user_paths.h"
#include "test_support.h"
#include "world/city.h"
#include "world/earth_data.h"

namespace {

// A data folder of the test's own as the working directory, with a file
// system and (optionally) preferences over it.
class EarthDataTest : public ::testing::Test
{
protected:
    // The directory change comes first so that the relative data/earth paths used by the loaders
    // resolve inside this test's own folder.
    void SetUp() override
    {
        m_chdir.reset(new ScopedChdir(m_dir.Path()));
        CreateDirectoryPath(m_dir.Path() + "/data/earth");
        g_fileSystem = new FileSystem();
    }

    // Preferences are deleted here because tests create them through the global pointer. Nulling
    // both globals keeps a later test from reaching freed objects.
    void TearDown() override
    {
        delete g_preferences;
        g_preferences = nullptr;
        delete g_fileSystem;
        g_fileSystem = nullptr;
        m_chdir.reset();
    }

    void Write(const char *name, const std::string &text)
    {
        WriteWholeFile(m_dir.File(name), text);
    }

    // Declared before m_chdir, so the folder outlives the directory change even if TearDown is
    // skipped.
    TempDir m_dir;
    std::unique_ptr<ScopedChdir> m_chdir;
};

// A city line in the file's fixed columns.
std::string CityLine(const std::string &name, const std::string &country, const std::string &numbers)
{
    // Pads the name to 40 columns, adds a blank, and pads the country up to column 81, so the
    // numbers start at index 82. For example, "paris" fills indices 0..39, "france" starts at 41
    // and the numbers follow a blank at 81. Names longer than 40 characters are cut.
    std::string line = name;
    line.resize(40, ' ');
    line += ' ';
    line += country;
    line.resize(81, ' ');
    line += ' ';
    return line + numbers + "\n";
}

// Flattens an outline to (x, y) pairs so whole polylines compare in one expectation. The check on
// z requires every loaded point to lie in the plane.
std::vector<std::pair<float, float>> Points(const Island *island)
{
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < island->m_points.Size(); ++i) {
        const Vector3<float> *p = island->m_points.GetData(i);
        EXPECT_EQ(p->z, 0.0f);
        points.push_back({ p->x, p->y });
    }
    return points;
}

using PointList = std::vector<std::pair<float, float>>;

// Three polylines, the last without a closing "b" line.
const char *const THREE_ISLANDS =
    "b\n"
    "1 2\n"
    "3 4\n"
    "b\n"
    "5 6\n"
    "b\n"
    "7 8\n"
    "9 10\n";

// THREE_ISLANDS has three "b" lines, but its last polyline is never closed, so 7 8 and 9 10 must
// be missing from both lists.
TEST_F(EarthDataTest, PolylineIsStoredWhenTheNextOneBegins)
{
    // The two loaders read the same file alike but count differently: the
    // coastlines count "b" lines, the borders the polylines they stored.
    Write("data/earth/coastlines-low.dat", THREE_ISLANDS);
    Write("data/earth/international.dat", THREE_ISLANDS);
    ScopedLogFile log;
    EarthData earth;

    earth.LoadCoastlines();
    earth.LoadInternational();

    EXPECT_NE(log.Text().find("Parsing Coastline data (3 islands) : "), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Parsing International data (2 islands) : "), std::string::npos) << log.Text();
    // Both loaders must have built the same two polylines in order, including the one-point
    // polyline.
    for (LList<Island *> *list : { &earth.m_islands, &earth.m_borders }) {
        ASSERT_EQ(list->Size(), 2);
        EXPECT_EQ(Points(list->GetData(0)), (PointList{ { 1, 2 }, { 3, 4 } }));
        EXPECT_EQ(Points(list->GetData(1)), (PointList{ { 5, 6 } }));
    }
}

TEST_F(EarthDataTest, DetailPreferenceChoosesTheCoastlineFile)
{
    // Only an explicit 0 selects the full detail: a missing key (or no
    // preferences at all) reads as -1.
    Write("data/earth/coastlines.dat", "b\n1 1\n2 2\nb\n");
    Write("data/earth/coastlines-low.dat", "b\n1 1\nb\n2 2\nb\n");
    // The full-detail file holds one closed polyline and the low-detail file holds two, so the
    // island count shows which file was read.
    struct Case
    {
        bool havePreferences;
        const char *value;        // null: key absent
        int expectedIslands;
    };
    const Case cases[] = {
        { false, nullptr, 2 },
        { true, nullptr, 2 },
        { true, "0", 1 },
        { true, "1", 2 },
        { true, "-1", 2 },
    };
    for (const Case &c : cases) {
        // The previous case's store is dropped first, so the key-absent and no-preferences cases
        // really start without it.
        delete g_preferences;
        g_preferences = nullptr;
        if (c.havePreferences) {
            g_preferences = new PreferenceStore();
            if (c.value) g_preferences->AddLine((std::string("RenderLowDetailWorld = ") + c.value).c_str());
        }
        EarthData earth;
        earth.LoadCoastlines();
        EXPECT_EQ(earth.m_islands.Size(), c.expectedIslands) << (c.value ? c.value : "absent");
    }
}

TEST_F(EarthDataTest, LoadingAgainReplacesTheOutlines)
{
    Write("data/earth/coastlines-low.dat", THREE_ISLANDS);
    EarthData earth;
    earth.LoadCoastlines();
    // The second load's single fractional point replaces all of the first load's polylines instead
    // of being added to them.
    Write("data/earth/coastlines-low.dat", "b\n0.5 0.25\nb\n");
    earth.LoadCoastlines();
    ASSERT_EQ(earth.m_islands.Size(), 1);
    EXPECT_EQ(Points(earth.m_islands.GetData(0)), (PointList{ { 0.5f, 0.25f } }));
}

TEST_F(EarthDataTest, MalformedOutlineLinesGiveNoPoint)
{
    // The only points expected are "1 2", whose trailing comment is cut, and "-180 100", which
    // sits on the edges of the range. The point before the first "b", blank lines, missing or
    // unreadable numbers, NaN, infinity and values past 180 or 100 all give no point.
    Write("data/earth/international.dat",
          "7 7\n"                 // before any polyline
          "b\n"
          "\n"
          "   \n"
          "# a comment line\n"
          "1 2 # with a comment\n"
          "3\n"
          "x 4\n"
          "5 y\n"
          "nan 1\n"
          "1 inf\n"
          "180.5 0\n"
          "0 -100.5\n"
          "-180 100\n"
          "b\n");
    EarthData earth;
    earth.LoadInternational();
    ASSERT_EQ(earth.m_borders.Size(), 1);
    EXPECT_EQ(Points(earth.m_borders.GetData(0)), (PointList{ { 1, 2 }, { -180, 100 } }));
}

TEST_F(EarthDataTest, CityLineReadsTheFixedColumns)
{
    // Name and country come back upper-cased. A city starts with no team (-1), no strikes and no
    // dead. The coordinates are compared with Fixed values built from the same floats, so both
    // sides share the conversion's rounding.
    Write("data/earth/cities.dat", CityLine("paris", "france", "2.35 48.86 9000000 1"));
    ScopedLogFile log;
    EarthData earth;
    earth.LoadCities();

    ASSERT_EQ(earth.m_cities.Size(), 1);
    const City *paris = earth.m_cities.GetData(0);
    EXPECT_STREQ(paris->m_name, "PARIS");
    EXPECT_STREQ(paris->m_country, "FRANCE");
    EXPECT_EQ(paris->m_longitude.DoubleValue(), Fixed(2.35f).DoubleValue());
    EXPECT_EQ(paris->m_latitude.DoubleValue(), Fixed(48.86f).DoubleValue());
    EXPECT_EQ(paris->m_population, 9000000);
    EXPECT_TRUE(paris->m_capital);
    EXPECT_EQ(paris->m_teamId, -1);
    EXPECT_EQ(paris->m_numStrikes, 0);
    EXPECT_EQ(paris->m_dead, 0);
    EXPECT_NE(log.Text().find("Parsing City data (1 cities) : "), std::string::npos) << log.Text();
}

TEST_F(EarthDataTest, CityFieldsKeepInnerBlanksAndMayBeEmpty)
{
    // Trailing padding is trimmed while inner blanks survive, runs of blanks between the numbers
    // are accepted, and an empty country column gives an empty string. The flag -5 counts as
    // capital.
    Write("data/earth/cities.dat",
          CityLine("Washington D.C.", "United States", "-77.036370    38.895110    601723        0") +
          CityLine("Atlantis", "", "-1 -2 3 -5"));
    EarthData earth;
    earth.LoadCities();
    ASSERT_EQ(earth.m_cities.Size(), 2);
    EXPECT_STREQ(earth.m_cities.GetData(0)->m_name, "WASHINGTON D.C.");
    EXPECT_STREQ(earth.m_cities.GetData(0)->m_country, "UNITED STATES");
    EXPECT_FALSE(earth.m_cities.GetData(0)->m_capital);
    EXPECT_STREQ(earth.m_cities.GetData(1)->m_name, "ATLANTIS");
    EXPECT_STREQ(earth.m_cities.GetData(1)->m_country, "");
    EXPECT_TRUE(earth.m_cities.GetData(1)->m_capital);   // any non-zero flag
}

TEST_F(EarthDataTest, MalformedCityLinesAreSkipped)
{
    const std::string good = CityLine("Lima", "Peru", "-77.03 -12.04 8000000 1");
    struct Case
    {
        const char *what;
        std::string line;
    };
    const Case cases[] = {
        { "blank", "\n" },
        { "blanks only", "      \n" },
        { "comment", "# cities of the world\n" },
        { "too short for numbers", std::string(81, 'x') + "\n" },
        { "nothing after the columns", CityLine("Nowhere", "None", "") },
        { "comment cuts the line", CityLine("Hash#tag", "None", "1 1 1 0") },
        { "three numbers", CityLine("Three", "None", "1 1 1") },
        { "unreadable number", CityLine("Words", "None", "east 1 1 0") },
        { "longitude too large", CityLine("East", "None", "180.5 1 1 0") },
        { "latitude too small", CityLine("South", "None", "1 -100.5 1 0") },
        { "not a number", CityLine("Nan", "None", "nan 1 1 0") },
        { "infinite", CityLine("Inf", "None", "1 inf 1 0") },
        { "negative population", CityLine("Fewer", "None", "1 1 -5 0") },
        { "population too large", CityLine("Crowd", "None", "1 1 100000001 0") },
        { "population beyond int", CityLine("Huge", "None", "1 1 99999999999999999999 0") },
        { "flag beyond int", CityLine("Flag", "None", "1 1 1 99999999999") },
    };
    for (const Case &c : cases) {
        // Each bad line sits between two good ones. A count of 2 shows the bad line was dropped
        // without stopping the lines after it.
        Write("data/earth/cities.dat", good + c.line + good);
        EarthData earth;
        earth.LoadCities();
        EXPECT_EQ(earth.m_cities.Size(), 2) << c.what;
    }
}

TEST_F(EarthDataTest, LoadingCitiesTwiceLeavesOneSet)
{
    // The cities of the first load are deleted (the sanitizer build would
    // report them lost otherwise) and the list holds the second load only.
    Write("data/earth/cities.dat",
          CityLine("Lima", "Peru", "-77.03 -12.04 8000000 1") +
          CityLine("Cairo", "Egypt", "31.25 30.06 7700000 1"));
    EarthData earth;
    earth.LoadCities();
    // This change marks the first load's object. Reading 8000000 after the reload shows the list
    // holds freshly parsed cities, not the old ones.
    earth.m_cities.GetData(0)->m_population = 5;
    earth.LoadCities();
    ASSERT_EQ(earth.m_cities.Size(), 2);
    EXPECT_STREQ(earth.m_cities.GetData(0)->m_name, "LIMA");
    EXPECT_EQ(earth.m_cities.GetData(0)->m_population, 8000000);
    EXPECT_STREQ(earth.m_cities.GetData(1)->m_name, "CAIRO");
}

TEST_F(EarthDataTest, LoadAllReadsEveryFile)
{
    // With no preferences, LoadAll reads the low-detail coastline file. The borders file gives two
    // polylines because it has two closing "b" lines.
    Write("data/earth/coastlines-low.dat", "b\n1 1\nb\n");
    Write("data/earth/international.dat", "b\n2 2\n3 3\nb\n4 4\nb\n");
    Write("data/earth/cities.dat", CityLine("Lima", "Peru", "-77.03 -12.04 8000000 1"));
    EarthData earth;
    earth.LoadAll();
    EXPECT_EQ(earth.m_islands.Size(), 1);
    EXPECT_EQ(earth.m_borders.Size(), 2);
    EXPECT_EQ(earth.m_cities.Size(), 1);
}

// Uses a bare TempDir with no data folder instead of the fixture, so every file open fails. The
// file system is created inside the death statement, in the child process that is expected to die.
// The messages are regexes, hence the escaped parentheses.
TEST(EarthDataDeathTest, MissingFilesAreFatal)
{
    struct Case
    {
        void (EarthData::*load)();
        const char *message;
    };
    const Case cases[] = {
        { &EarthData::LoadCoastlines, "coastlines && coastlines->IsOpen\\(\\)" },
        { &EarthData::LoadInternational, "international && international->IsOpen\\(\\)" },
        { &EarthData::LoadCities, "cities && cities->IsOpen\\(\\)" },
    };
    TempDir dir;
    for (const Case &c : cases) {
        EXPECT_DEATH({
            ScopedChdir inside(dir.Path());
            g_fileSystem = new FileSystem();
            EarthData earth;
            (earth.*c.load)();
        }, c.message);
    }
}

} // namespace
