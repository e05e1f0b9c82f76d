#include "world/territory_map.h"

#include <cmath>
#include <string>
#include <vector>

#include "filesys/binary_reader.h"
#include "filesys/file_system.h"
#include "misc/debug_utils.h"
#include "resource/bitmap.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"

namespace {

const char *const TERRITORY_FILE_NAMES[TERRITORY_MAP_NUM_TERRITORIES] = {
    "northamerica.bmp", "southamerica.bmp", "europe.bmp",
    "russia.bmp",       "southasia.bmp",    "africa.bmp"
};

// The channel thresholds of the tests, shared by every peer.
const int SET_ABOVE = 20;          // a pixel counts as set
const int SEA_ABOVE = 60;          // sea of a territory: both pictures above
const int LAND_SEA_BELOW = 61;     // land: the sea picture below this...
const int LAND_TERRITORY_ABOVE = 130;   // ...and the territory mask above this

bool AllAbove(const Colour &colour, int threshold)
{
    return colour.m_r > threshold && colour.m_g > threshold && colour.m_b > threshold;
}

bool AllBelow(const Colour &colour, int threshold)
{
    return colour.m_r < threshold && colour.m_g < threshold && colour.m_b < threshold;
}

// Latitudes beyond the pictures are never valid; a longitude beyond them is
// clamped, and the clamp is the caller's to keep. 179 rather than 180 keeps
// the pixel inside the picture.
bool ClampToMap(Fixed &longitude, const Fixed &latitude)
{
    if (latitude > Fixed(100) || latitude < Fixed(-100)) return false;
    if (longitude < Fixed(-180)) longitude = Fixed(-180);
    if (longitude > Fixed(180)) longitude = Fixed(179);
    return true;
}

// The east edge itself lies one column beyond the picture: it is read where
// the clamp would put it, without changing the caller's value.
Fixed PixelLongitude(const Fixed &longitude)
{
    return longitude >= Fixed(180) ? Fixed(179) : longitude;
}

// (numerator / divisor).IntValue() in Fixed, without the division where it
// can be told apart: the Fixed quotient lies within 4e-15 of its own size
// of numerator x reciprocal, so when no whole number lies within 1e-13 of
// that product, the product's whole part is the answer. Sea routes find a
// few million pixels at game start, and the division is most of the cost.
inline int QuotientIntValue(const Fixed &numerator, const Fixed &divisor, double reciprocal)
{
    const double estimate = numerator.DoubleValue() * reciprocal;
    if (estimate < 1e9) {
        const double margin = estimate * 1e-13;
        const double low = estimate - margin;
        // Truncation is the floor for values that are not negative.
        if (low >= 0.0 && static_cast<int>(low) == static_cast<int>(estimate + margin)) {
            return static_cast<int>(low);
        }
    }
    return (numerator / divisor).IntValue();
}

}  // namespace

Colour MapPixel(const Bitmap *bitmap, const Fixed &longitude, const Fixed &latitude)
{
    if (!bitmap) return Colour();
    // Every peer must pick the same pixel: Fixed steps, truncated.
    const int x = (((longitude + Fixed(180)) * Fixed(bitmap->m_width)) / Fixed(360)).IntValue();
    const int y = (((latitude + Fixed(100)) * Fixed(bitmap->m_height)) / Fixed(200)).IntValue();
    return bitmap->GetPixelClipped(x, y);
}

Bitmap *LoadEarthBitmap(const char *fileName)
{
    if (!fileName) return nullptr;
    BinaryReader *reader = g_fileSystem ? g_fileSystem->OpenBinaryReader(fileName)
                                        : new BinaryFileReader(fileName);
    if (!reader || !reader->IsOpen()) {
        LogWrite("Earth bitmap %s is missing\n", fileName);
        delete reader;
        return nullptr;
    }

    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    for (;;) {
        const int got = reader->ReadBytes(sizeof(chunk), chunk);
        if (got > 0) data.insert(data.end(), chunk, chunk + got);
        if (got < (int)sizeof(chunk) || reader->m_eof) break;
    }
    delete reader;

    Bitmap *bitmap = new Bitmap();
    const BmpResult result = bitmap->LoadBmpFromMemory(data.data(), data.size());
    if (result != BmpOk) {
        LogWrite("Earth bitmap %s cannot be read : %s\n", fileName, BmpResultText(result));
        delete bitmap;
        return nullptr;
    }
    // The same pixels the picture cache hands out, so that the rules read
    // what the map shows.
    bitmap->ApplyMagentaMask();
    return bitmap;
}

TerritoryMap::TerritoryMap() : m_sailable(nullptr), m_coastlines(nullptr)
{
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) m_territories[i] = nullptr;
}

TerritoryMap::~TerritoryMap()
{
    Free();
}

void TerritoryMap::Free()
{
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) {
        delete m_territories[i];
        m_territories[i] = nullptr;
    }
    delete m_sailable;
    m_sailable = nullptr;
    delete m_coastlines;
    m_coastlines = nullptr;
    m_seaClearance.clear();
    m_territoryBits.clear();
}

const char *TerritoryMap::TerritoryFileName(int territoryId)
{
    if (territoryId < 0 || territoryId >= TERRITORY_MAP_NUM_TERRITORIES) return nullptr;
    return TERRITORY_FILE_NAMES[territoryId];
}

bool TerritoryMap::Load(const char *folder)
{
    if (!folder) folder = "";
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    bool complete = true;
    // Every picture is tried, so that one start names all that are missing.
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) {
        territories[i] = LoadEarthBitmap((std::string(folder) + TERRITORY_FILE_NAMES[i]).c_str());
        complete = complete && territories[i];
    }
    Bitmap *sailable = LoadEarthBitmap((std::string(folder) + "sailable.bmp").c_str());
    Bitmap *coastlines = LoadEarthBitmap((std::string(folder) + "coastlines.bmp").c_str());
    complete = complete && sailable && coastlines;

    if (!complete) {
        for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) delete territories[i];
        delete sailable;
        delete coastlines;
        LogWrite("Territory map not loaded from %s: earth bitmaps missing\n", folder);
        return false;
    }
    SetBitmaps(territories, sailable, coastlines);
    return true;
}

void TerritoryMap::SetBitmaps(Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES], Bitmap *sailable,
                              Bitmap *coastlines)
{
    EngineAssert(territories && sailable && coastlines);
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) EngineAssert(territories[i]);

    Free();
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) m_territories[i] = territories[i];
    m_sailable = sailable;
    m_coastlines = coastlines;
    MeasureSeaClearance();
    ClassifyTerritoryPixels();
}

void TerritoryMap::ClassifyTerritoryPixels()
{
    static_assert(2 + 2 * TERRITORY_MAP_NUM_TERRITORIES <= 16, "the bits of a pixel fill a uint16_t");
    m_territoryBits.clear();
    if (!m_sailable || m_sailable->m_width <= 0 || m_sailable->m_height <= 0) return;
    const int width = m_sailable->m_width;
    const int height = m_sailable->m_height;
    for (int t = 0; t < TERRITORY_MAP_NUM_TERRITORIES; ++t) {
        // A mask of another size finds its pixels at other places.
        const Bitmap *mask = m_territories[t];
        if (!mask || mask->m_width != width || mask->m_height != height) return;
    }
    m_territoryBits.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour &sea = m_sailable->m_lines[y][x];
            unsigned bits = (AllAbove(sea, SEA_ABOVE) ? 1u : 0u) | (AllBelow(sea, LAND_SEA_BELOW) ? 2u : 0u);
            for (int t = 0; t < TERRITORY_MAP_NUM_TERRITORIES; ++t) {
                const Colour &mask = m_territories[t]->m_lines[y][x];
                if (AllAbove(mask, SEA_ABOVE)) bits |= 1u << (2 + 2 * t);
                if (AllAbove(mask, LAND_TERRITORY_ABOVE)) bits |= 1u << (3 + 2 * t);
            }
            m_territoryBits[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(bits);
        }
    }
}

void TerritoryMap::MeasureSeaClearance()
{
    m_seaClearance.clear();
    if (!m_sailable || m_sailable->m_width <= 0 || m_sailable->m_height <= 0) return;
    const int width = m_sailable->m_width;
    const int height = m_sailable->m_height;
    std::vector<int> distance(static_cast<size_t>(width) * static_cast<size_t>(height));
    auto at = [&](int x, int y) -> int & { return distance[static_cast<size_t>(y) * width + x]; };
    // Off the picture counts as land.
    auto read = [&](int x, int y) { return x < 0 || y < 0 || x >= width || y >= height ? 0 : at(x, y); };
    const int far = width + height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            at(x, y) = AllAbove(m_sailable->m_lines[y][x], SET_ABOVE) ? far : 0;
        }
    }
    // Two sweeps over the eight neighbours give the exact distance in the
    // larger of columns and rows.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int &d = at(x, y);
            if (d == 0) continue;
            int nearest = read(x - 1, y);
            if (read(x - 1, y - 1) < nearest) nearest = read(x - 1, y - 1);
            if (read(x, y - 1) < nearest) nearest = read(x, y - 1);
            if (read(x + 1, y - 1) < nearest) nearest = read(x + 1, y - 1);
            if (nearest + 1 < d) d = nearest + 1;
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = width - 1; x >= 0; --x) {
            int &d = at(x, y);
            if (d == 0) continue;
            int nearest = read(x + 1, y);
            if (read(x + 1, y + 1) < nearest) nearest = read(x + 1, y + 1);
            if (read(x, y + 1) < nearest) nearest = read(x, y + 1);
            if (read(x - 1, y + 1) < nearest) nearest = read(x - 1, y + 1);
            if (nearest + 1 < d) d = nearest + 1;
        }
    }
    m_seaClearance.resize(distance.size());
    for (size_t i = 0; i < distance.size(); ++i) {
        m_seaClearance[i] = static_cast<uint8_t>(distance[i] < 255 ? distance[i] : 255);
    }
}

const Bitmap *TerritoryMap::GetTerritoryBitmap(int territoryId) const
{
    if (territoryId < 0 || territoryId >= TERRITORY_MAP_NUM_TERRITORIES) return nullptr;
    return m_territories[territoryId];
}

bool TerritoryMap::IsSea(Fixed longitude, Fixed latitude) const
{
    return IsValidTerritory(-1, longitude, latitude, true);
}

bool TerritoryMap::IsSeaAlong(Fixed longitude, Fixed latitude, const Fixed &stepLongitude,
                              const Fixed &stepLatitude, int samples, int *landSample) const
{
    if (samples <= 0) {
        if (landSample) *landSample = -1;
        return true;
    }
    if (!m_sailable) return false;
    // The loop behind every sea route, and the one form of the sea test:
    // IsValidTerritory for team -1 (the east edge read at 179) with the
    // picture's size converted once.
    const Bitmap &sea = *m_sailable;
    const Fixed width(sea.m_width);
    const Fixed height(sea.m_height);
    const bool measured = m_seaClearance.size() ==
                          static_cast<size_t>(sea.m_width) * static_cast<size_t>(sea.m_height);
    // Off the picture is one unsigned comparison per axis: a negative index
    // wraps above any size, and a size below 1 admits no index at all.
    const unsigned columns = sea.m_width > 0 ? static_cast<unsigned>(sea.m_width) : 0u;
    const unsigned rows = sea.m_height > 0 ? static_cast<unsigned>(sea.m_height) : 0u;
    // Where a point's pixel lies as the sea test finds it: band 0 beyond
    // the south edge (x and y 0), 2 clamped to the west edge, 3 to the east
    // one, 1 neither. Within a band, x never falls as the longitude grows,
    // nor y as the latitude grows (every step is monotonic), and each band
    // is decided by thresholds on one coordinate.
    struct PixelPlace
    {
        int band;
        int x;
        int y;
    };
    auto locate = [&](const Fixed &longitude, const Fixed &latitude) __attribute__((always_inline)) -> PixelPlace {
        // A latitude beyond the north edge finds a row below the picture
        // all the same; one beyond the south edge by less than a row would
        // be truncated into row 0.
        if (latitude < Fixed(-100)) return { 0, 0, 0 };
        Fixed pixelLongitude = longitude;
        int band = 1;
        if (pixelLongitude < Fixed(-180)) {
            pixelLongitude = Fixed(-180);
            band = 2;
        } else if (pixelLongitude >= Fixed(180)) {
            pixelLongitude = Fixed(179);
            band = 3;
        }
        return { band, QuotientIntValue((pixelLongitude + Fixed(180)) * width, Fixed(360), 1.0 / 360.0),
                 QuotientIntValue((latitude + Fixed(100)) * height, Fixed(200), 1.0 / 200.0) };
    };
    // The clearance of a pixel (see m_seaClearance), 0 when it is no sea;
    // without clearances, 1 for sea. Inline in every place: the loop below
    // asks it for most samples of every route.
    auto clearanceOf = [&](const PixelPlace &place) __attribute__((always_inline)) -> int {
        if (place.band == 0) return 0;
        const int x = place.x;
        const int y = place.y;
        if (static_cast<unsigned>(x) >= columns || static_cast<unsigned>(y) >= rows) return 0;
        if (!measured) return AllAbove(sea.m_lines[y][x], SET_ABOVE) ? 1 : 0;
        return m_seaClearance[static_cast<size_t>(y) * sea.m_width + x];
    };
    auto clearanceAt = [&](const Fixed &longitude, const Fixed &latitude) __attribute__((always_inline)) -> int {
        return clearanceOf(locate(longitude, latitude));
    };

    // The answer is whether every sample is sea, whichever is read first:
    // the sample named is read before the rest, and when it is no sea the
    // others need no reading. Reaching it takes only the sums before it.
    if (landSample && *landSample >= 0 && *landSample < samples) {
        const int steps = *landSample + 1;
        bool read = false;
        // Far along, the sums are a long chain. Each rounded sum strays from
        // the unrounded one by less than 2^-47 of its size, so the sample
        // lies within steps + 2 such strays of start + steps x step; reach
        // allows 128 times that. When both corners of that box find the same
        // pixel, so does the sample (see locate), and its pixel is read
        // without the chain.
        if (steps >= 16) {
            const double n = steps;
            const double size = std::fabs(longitude.DoubleValue()) + std::fabs(latitude.DoubleValue()) +
                                n * (std::fabs(stepLongitude.DoubleValue()) + std::fabs(stepLatitude.DoubleValue())) +
                                1.0;
            const double reach = (n + 2.0) * size * 0x1p-40;
            if (reach < 1e-3) {
                const double nearLongitude = longitude.DoubleValue() + n * stepLongitude.DoubleValue();
                const double nearLatitude = latitude.DoubleValue() + n * stepLatitude.DoubleValue();
                const PixelPlace low = locate(Fixed(nearLongitude - reach), Fixed(nearLatitude - reach));
                const PixelPlace high = locate(Fixed(nearLongitude + reach), Fixed(nearLatitude + reach));
                if (low.band == high.band && low.x == high.x && low.y == high.y) {
                    if (clearanceOf(low) == 0) return false;
                    read = true;
                }
            }
        }
        if (!read) {
            Fixed probeLongitude = longitude;
            Fixed probeLatitude = latitude;
            for (int i = 0; i < steps; ++i) {
                probeLongitude = probeLongitude + stepLongitude;
                probeLatitude = probeLatitude + stepLatitude;
            }
            if (clearanceAt(probeLongitude, probeLatitude) == 0) return false;
        }
    }

    // How far a sample's pixel may drift per step, in columns or rows.
    const double columnsPerStep = std::fabs(stepLongitude.DoubleValue()) * sea.m_width / 360.0;
    const double rowsPerStep = std::fabs(stepLatitude.DoubleValue()) * sea.m_height / 200.0;
    const double pixelsPerStep = columnsPerStep > rowsPerStep ? columnsPerStep : rowsPerStep;
    for (int i = 0; i < samples; ++i) {
        longitude = longitude + stepLongitude;
        latitude = latitude + stepLatitude;
        const int clearance = clearanceAt(longitude, latitude);
        if (clearance == 0) {
            if (landSample) *landSample = i;
            return false;
        }
        if (!measured) continue;

        // A clearance of 0 is exactly the pixel that is no sea. The next
        // samples whose pixels cannot leave this one's open square are sea:
        // they are only stepped over, each sum rounded as before. Every
        // pixel less than the clearance away is sea. The sample's exact
        // position lies within its pixel, give or take far less than a pixel
        // for the rounding of the pixel's quotient, so a drift of the
        // clearance less two pixels (the rounded sums stray by far less than
        // a pixel more) ends at most the clearance less one pixel away.
        if (clearance <= 2) continue;
        const int remaining = samples - 1 - i;
        int skip = 0;
        if (pixelsPerStep == 0.0) {
            skip = remaining;
        } else if (pixelsPerStep > 0.0) {
            const double reach = (clearance - 2) / pixelsPerStep;
            skip = reach < static_cast<double>(remaining) ? static_cast<int>(reach) : remaining;
        }
        for (; skip > 0; --skip, ++i) {
            longitude = longitude + stepLongitude;
            latitude = latitude + stepLatitude;
        }
    }
    if (landSample) *landSample = -1;
    return true;
}

bool TerritoryMap::IsInTerritories(const LList<int> &territories, Fixed &longitude,
                                   Fixed &latitude, bool seaArea) const
{
    if (!ClampToMap(longitude, latitude)) return false;
    const Fixed pixelLongitude = PixelLongitude(longitude);
    if (!m_territoryBits.empty()) {
        // Every picture has one size, so the point is the same pixel in all.
        const int width = m_sailable->m_width;
        const int height = m_sailable->m_height;
        const int x = QuotientIntValue((pixelLongitude + Fixed(180)) * Fixed(width), Fixed(360), 1.0 / 360.0);
        const int y = QuotientIntValue((latitude + Fixed(100)) * Fixed(height), Fixed(200), 1.0 / 200.0);
        // Off the pictures every mask reads opaque black, which no test admits.
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const unsigned bits = m_territoryBits[static_cast<size_t>(y) * width + x];
        const int test = seaArea ? 0 : 1;
        // Without the sea picture's part no territory matches.
        if (!((bits >> test) & 1u)) return false;
        for (const LListNode<int> *node = territories.m_head; node; node = node->m_next) {
            const int territory = node->m_data;
            if (territory < 0 || territory >= TERRITORY_MAP_NUM_TERRITORIES) continue;
            if ((bits >> (2 + 2 * territory + test)) & 1u) return true;
        }
        return false;
    }
    const Colour sea = MapPixel(m_sailable, pixelLongitude, latitude);

    for (int i = 0; i < territories.Size(); ++i) {
        const Bitmap *mask = GetTerritoryBitmap(territories.GetData(i));
        if (!mask) continue;
        const Colour territory = MapPixel(mask, pixelLongitude, latitude);
        const bool match = seaArea
            ? AllAbove(sea, SEA_ABOVE) && AllAbove(territory, SEA_ABOVE)
            : AllBelow(sea, LAND_SEA_BELOW) && AllAbove(territory, LAND_TERRITORY_ABOVE);
        if (match) return true;
    }
    return false;
}

bool TerritoryMap::IsValidTerritory(int teamId, Fixed &longitude, Fixed &latitude,
                                    bool seaArea) const
{
    if (teamId == -1) {
        if (!ClampToMap(longitude, latitude)) return false;
        // One sample of no step lies at the point itself.
        return IsSeaAlong(longitude, latitude, Fixed(0), Fixed(0), 1);
    }

    World *world = GetAppSeam().GetWorld();
    Team *team = world ? world->GetTeam(teamId) : nullptr;
    if (!team) {
        // No territories to match, but the caller still gets its clamp.
        ClampToMap(longitude, latitude);
        return false;
    }
    return IsInTerritories(team->m_territories, longitude, latitude, seaArea);
}

int TerritoryMap::GetTerritoryOwner(const Fixed &longitude, const Fixed &latitude,
                                    bool seaArea) const
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return -1;
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        Fixed lon = longitude;
        Fixed lat = latitude;
        if (IsInTerritories(team->m_territories, lon, lat, seaArea)) return team->m_teamId;
    }
    return -1;
}

int TerritoryMap::GetTerritoryAt(const Fixed &longitude, const Fixed &latitude) const
{
    int found = -1;
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) {
        if (!AllAbove(MapPixel(m_territories[i], longitude, latitude), SET_ABOVE)) continue;
        // Where masks overlap the point belongs to nobody.
        if (found != -1) return -1;
        found = i;
    }
    return found;
}

int TerritoryMap::GetFirstTerritoryAt(const Fixed &longitude, const Fixed &latitude) const
{
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) {
        if (AllAbove(MapPixel(m_territories[i], longitude, latitude), SET_ABOVE)) return i;
    }
    return -1;
}

bool TerritoryMap::IsCoastline(const Fixed &longitude, const Fixed &latitude) const
{
    return AllAbove(MapPixel(m_coastlines, longitude, latitude), SET_ABOVE);
}
