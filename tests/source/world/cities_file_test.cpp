#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "misc/debug_utils.h"
#include "test_support.h"
#include "world/cities_file.h"
#include "world/city.h"
#include "world/earth_data.h"

namespace {

// text placed at column (from 0) of a line of spaces; the line ends after it.
std::string At(std::string line, size_t column, const std::string &text)
{
    if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
    line.replace(column, text.size(), text);
    return line;
}

// A record of "cities.positions".
std::string PositionRecord(const std::string &id, const std::string &longitude, const std::string &latitude)
{
    return At(At(At("", 0, id), 20, longitude), 34, latitude) + "\nsecond line, not used\n";
}

// A record of "cities.names": the name's first part from column 61, its
// rest (11 columns) at the start of the second line.
std::string NameRecord(const std::string &id, const std::string &name, const std::string &nameRest,
                       const std::string &country, const std::string &population, const std::string &capital)
{
    std::string first = At(At(At("", 0, "names listing"), 43, id), 61, name);
    std::string second = At(At(At(At("", 0, nameRest), 11, country), 41, population), 68, capital);
    return first + "\n" + second + "\n";
}

std::string Pad(const std::string &text, size_t width)
{
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

}  // namespace

// The city list comes out in the positions' order, one line per position
// that a name record gave a population, in the columns the game reads; a
// name continued on the second line of its record is joined; a name record
// without a position is logged and left out, as is a position without a
// name record.
TEST(CitiesFile, BuildCitiesFileJoinsPositionsAndNamesIntoTheCityList)
{
    TempDir dir;
    ScopedChdir chdir(dir.Path());
    const std::string previousLog = GetLogFile();
    const std::string log = dir.File("debug.txt");
    SetLogFile(log.c_str());
    WriteWholeFile(dir.File("cities.positions"),
                   PositionRecord("7", "-122.42", "37.78") + PositionRecord("9", "2.35", "48.86") +
                       PositionRecord("12", "139.69", "35.69"));
    WriteWholeFile(dir.File("cities.names"),
                   NameRecord("12", "TOKYO", "", "Japan", "8000000", "1") +
                       NameRecord("99", "NOWHERE", "", "Atlantis", "5", "0") +
                       NameRecord("7", "SAN FRAN", "CISCO", "United States", "723959", "0"));

    BuildCitiesFile();
    SetLogFile(previousLog.c_str());

    const std::string sanFrancisco = "SAN FRANCISCO" + std::string(6, ' ');
    const std::string expected =
        Pad(sanFrancisco, 40) + " " + Pad("United States" + std::string(17, ' '), 40) + " " +
        Pad("-122.420000", 13) + " " + Pad("37.780000", 13) + " " + Pad("723959", 13) + " 0\n" +
        Pad("TOKYO", 40) + " " + Pad("Japan" + std::string(25, ' '), 40) + " " + Pad("139.690000", 13) + " " +
        Pad("35.690000", 13) + " " + Pad("8000000", 13) + " 1\n";
    const std::string written = ReadWholeFile(dir.File("cities.dat"));
    EXPECT_EQ(written, expected);
    // The name as it stands, its second line's columns included.
    EXPECT_NE(ReadWholeFile(log).find("City NOWHERE" + std::string(11, ' ') + " not found"), std::string::npos);

    // The game reads the lines back as the cities they describe.
    const std::string firstLine = written.substr(0, written.find('\n') + 1);
    std::unique_ptr<City> city(ParseCityLine(firstLine.c_str()));
    ASSERT_TRUE(city);
    EXPECT_STREQ(city->m_name, "SAN FRANCISCO");
    EXPECT_NEAR(city->m_longitude.DoubleValue(), -122.42, 1e-4);
    EXPECT_NEAR(city->m_latitude.DoubleValue(), 37.78, 1e-4);
    EXPECT_EQ(city->m_population, 723959);
    EXPECT_FALSE(city->m_capital);
}
