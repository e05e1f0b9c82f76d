#include "world/earth_data.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filesys/file_system.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"
#include "misc/string_utils.h"
#include "world/city.h"

namespace {

int ElapsedMilliseconds(double start)
{
    return static_cast<int>((HighResTime() - start) * 1000.0);
}

bool IsBlankOrLineEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text of a line without its line end, or null for a line that holds
// nothing (blank, or a comment the reader has already cut away).
const char *LineContent(TextReader *reader, size_t &length)
{
    const char *rest = reader->RestOfLine();
    if (!rest) return nullptr;
    length = strlen(rest);
    while (length > 0 && (rest[length - 1] == '\n' || rest[length - 1] == '\r')) --length;
    return length > 0 ? rest : nullptr;
}

// A float read as "%f" reads it, finite and within [-limit, limit]; the
// position after it in end.
bool ReadBoundedFloat(const char *text, float limit, float &value, const char *&end)
{
    char *stop = nullptr;
    errno = 0;
    value = strtof(text, &stop);
    if (stop == text || errno == ERANGE || !std::isfinite(value)) return false;
    end = stop;
    return value >= -limit && value <= limit;
}

// An int read as "%d" reads it, within [low, high]. strtol first, since a
// "%d" of a number beyond the int range is undefined.
bool ReadBoundedInt(const char *text, long low, long high, long &value, const char *&end)
{
    char *stop = nullptr;
    errno = 0;
    value = strtol(text, &stop, 10);
    if (stop == text || errno == ERANGE) return false;
    end = stop;
    return value >= low && value <= high;
}

// Copies a fixed-width field, drops its trailing blanks and upper-cases it
// byte by byte.
void ReadNameField(const char *line, size_t column, char *out)
{
    size_t length = 0;
    for (; length < EARTH_CITY_NAME_LENGTH; ++length) out[length] = line[column + length];
    while (length > 0 && IsBlankOrLineEnd(out[length - 1])) --length;
    out[length] = '\0';
    for (size_t i = 0; i < length; ++i) {
        out[i] = static_cast<char>(toupper(static_cast<unsigned char>(out[i])));
    }
}

} // namespace

Island::Island() = default;

Island::~Island()
{
    m_points.EmptyAndDelete();
}

EarthData::EarthData() = default;

EarthData::~EarthData()
{
    DeleteIslands(m_islands);
    DeleteIslands(m_borders);
    m_cities.EmptyAndDelete();
}

void EarthData::DeleteIslands(LList<Island *> &islands)
{
    islands.EmptyAndDelete();
}

void EarthData::LoadAll()
{
    LoadCoastlines();
    LoadInternational();
    LoadCities();
}

int EarthData::ReadOutlines(TextReader *reader, LList<Island *> &islands)
{
    int numStarts = 0;
    Island *island = nullptr;
    while (reader->ReadLine()) {
        size_t length = 0;
        const char *line = LineContent(reader, length);
        if (!line) continue;
        if (line[0] == 'b') {
            if (island) islands.PutDataAtEnd(island);
            island = new Island();
            ++numStarts;
            continue;
        }
        // A point before the first "b" line has no polyline: it is skipped.
        if (!island) continue;
        float longitude = 0.0f;
        float latitude = 0.0f;
        const char *end = line;
        if (!ReadBoundedFloat(line, EARTH_MAX_LONGITUDE, longitude, end)) continue;
        if (!ReadBoundedFloat(end, EARTH_MAX_LATITUDE, latitude, end)) continue;
        island->m_points.PutDataAtEnd(new Vector3<float>(longitude, latitude, 0.0f));
    }
    // The points after the last "b" line belong to no stored polyline.
    delete island;
    return numStarts;
}

void EarthData::LoadCoastlines()
{
    double start = HighResTime();
    DeleteIslands(m_islands);

    // A missing key reads as -1, which selects the low detail too.
    int lowDetail = g_preferences ? g_preferences->GetInt("RenderLowDetailWorld", -1) : -1;
    const char *fileName = lowDetail != 0 ? EARTH_COASTLINES_LOW_FILE : EARTH_COASTLINES_FILE;

    TextReader *coastlines = g_fileSystem ? g_fileSystem->OpenTextReader(fileName) : nullptr;
    EngineAssert(coastlines && coastlines->IsOpen());
    int numIslands = ReadOutlines(coastlines, m_islands);
    delete coastlines;

    LogWrite("Parsing Coastline data (%d islands) : %dms\n", numIslands, ElapsedMilliseconds(start));
}

void EarthData::LoadInternational()
{
    double start = HighResTime();
    DeleteIslands(m_borders);

    TextReader *international = g_fileSystem ? g_fileSystem->OpenTextReader(EARTH_INTERNATIONAL_FILE) : nullptr;
    EngineAssert(international && international->IsOpen());
    ReadOutlines(international, m_borders);
    delete international;

    LogWrite("Parsing International data (%d islands) : %dms\n", m_borders.Size(), ElapsedMilliseconds(start));
}

City *ParseCityLine(const char *line)
{
    size_t length = strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    if (length <= EARTH_CITY_NUMBERS_COLUMN) return nullptr;

    float longitude = 0.0f;
    float latitude = 0.0f;
    long population = 0;
    long capital = 0;
    const char *end = line + EARTH_CITY_NUMBERS_COLUMN;
    if (!ReadBoundedFloat(end, EARTH_MAX_LONGITUDE, longitude, end)) return nullptr;
    if (!ReadBoundedFloat(end, EARTH_MAX_LATITUDE, latitude, end)) return nullptr;
    if (!ReadBoundedInt(end, 0, EARTH_MAX_CITY_POPULATION, population, end)) return nullptr;
    if (!ReadBoundedInt(end, INT_MIN, INT_MAX, capital, end)) return nullptr;

    char name[EARTH_CITY_NAME_LENGTH + 1];
    char country[EARTH_CITY_NAME_LENGTH + 1];
    ReadNameField(line, 0, name);
    ReadNameField(line, EARTH_CITY_COUNTRY_COLUMN, country);

    City *city = new City(name);
    city->m_country = CopyString(country);
    city->SetPosition(Fixed(longitude), Fixed(latitude));
    city->m_population = static_cast<int>(population);
    city->m_capital = capital != 0;
    return city;
}

void EarthData::LoadCities()
{
    double start = HighResTime();
    m_cities.EmptyAndDelete();

    TextReader *cities = g_fileSystem ? g_fileSystem->OpenTextReader(EARTH_CITIES_FILE) : nullptr;
    EngineAssert(cities && cities->IsOpen());
    while (cities->ReadLine()) {
        size_t length = 0;
        const char *line = LineContent(cities, length);
        if (!line) continue;
        City *city = ParseCityLine(line);
        if (city) m_cities.PutDataAtEnd(city);
    }
    delete cities;

    LogWrite("Parsing City data (%d cities) : %dms\n", m_cities.Size(), ElapsedMilliseconds(start));
}
