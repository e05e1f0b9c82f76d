#include "world/cities_file.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "misc/debug_utils.h"

namespace {

// The listings' lines hold at most this many characters; the rest of a
// longer line is passed over.
const size_t MAX_LINE_LENGTH = 511;

struct CityEntry
{
    int id;
    double longitude;
    double latitude;
    std::string name;
    std::string country;
    int population;   // -1 until a name record gives one
    int capital;
};

// One line without its line end, at most MAX_LINE_LENGTH characters. False
// at the end of the file.
bool ReadLine(FILE *file, std::string &line)
{
    line.clear();
    int c = fgetc(file);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        if (line.size() < MAX_LINE_LENGTH) line.push_back(static_cast<char>(c));
        c = fgetc(file);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// One record: two lines, the second empty when the file ends after the first.
bool ReadRecord(FILE *file, std::string &first, std::string &second)
{
    if (!ReadLine(file, first)) return false;
    if (!ReadLine(file, second)) second.clear();
    return true;
}

// The characters of columns from to last (inclusive) that the line has.
std::string Columns(const std::string &line, size_t from, size_t last)
{
    if (from >= line.size()) return std::string();
    return line.substr(from, last + 1 - from);
}

int IntAt(const std::string &line, size_t from, size_t last)
{
    return static_cast<int>(strtol(Columns(line, from, last).c_str(), nullptr, 10));
}

double NumberAt(const std::string &line, size_t from, size_t last)
{
    return strtod(Columns(line, from, last).c_str(), nullptr);
}

bool ReadPositions(const char *fileName, std::vector<CityEntry> &cities)
{
    FILE *file = fopen(fileName, "r");
    if (!file) {
        LogWrite("Failed to open %s\n", fileName);
        return false;
    }
    std::string first, second;
    while (ReadRecord(file, first, second)) {
        CityEntry city;
        city.id = IntAt(first, 0, 18);
        city.longitude = NumberAt(first, 20, 33);
        city.latitude = NumberAt(first, 34, 47);
        city.name = "Unknown";
        city.country = "Unknown";
        city.population = -1;
        city.capital = -1;
        cities.push_back(city);
    }
    fclose(file);
    return true;
}

bool ReadNames(const char *fileName, std::vector<CityEntry> &cities)
{
    FILE *file = fopen(fileName, "r");
    if (!file) {
        LogWrite("Failed to open %s\n", fileName);
        return false;
    }
    // The first position of each id takes its name record.
    std::map<int, size_t> firstOfId;
    for (size_t i = 0; i < cities.size(); ++i) firstOfId.emplace(cities[i].id, i);

    std::string first, second;
    while (ReadRecord(file, first, second)) {
        const int id = IntAt(first, 43, 54);
        // The name runs on into the second line; copied as it stands.
        const std::string name = Columns(first, 61, 124) + Columns(second, 0, 10);
        auto position = firstOfId.find(id);
        if (position == firstOfId.end()) {
            LogWrite("City %s not found", name.c_str());
            continue;
        }
        CityEntry *found = &cities[position->second];
        found->name = name;
        found->country = Columns(second, 11, 40);
        found->population = IntAt(second, 41, 52);
        found->capital = IntAt(second, 68, 68);
    }
    fclose(file);
    return true;
}

}  // namespace

void BuildCitiesFile()
{
    std::vector<CityEntry> cities;
    if (!ReadPositions("cities.positions", cities)) return;
    if (!ReadNames("cities.names", cities)) return;

    FILE *out = fopen("cities.dat", "w");
    if (!out) {
        LogWrite("Failed to create cities.dat\n");
        return;
    }
    for (const CityEntry &city : cities) {
        if (city.population == -1) continue;
        fprintf(out, "%-40s %-40s %-13f %-13f %-13d %d\n", city.name.c_str(), city.country.c_str(),
                city.longitude, city.latitude, city.population, city.capital);
    }
    const bool written = !ferror(out);
    if (fclose(out) != 0 || !written) LogWrite("Failed to write cities.dat\n");
}
