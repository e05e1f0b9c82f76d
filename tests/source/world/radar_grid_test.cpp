#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "world/radar_grid.h"

namespace {

const int TEAMS = 7;

struct Disc
{
    double longitude;
    double latitude;
    double radius;
    int teamId;
};

void Add(RadarGrid &grid, const Disc &d)
{
    grid.AddCoverage(Fixed(d.longitude), Fixed(d.latitude), Fixed(d.radius), d.teamId);
}

void Remove(RadarGrid &grid, const Disc &d)
{
    grid.RemoveCoverage(Fixed(d.longitude), Fixed(d.latitude), Fixed(d.radius), d.teamId);
}

// Every count of the grid, cell by cell, team by team.
std::vector<int> Snapshot(const RadarGrid &grid)
{
    std::vector<int> counts;
    counts.reserve(static_cast<size_t>(grid.GetNumColumns() * grid.GetNumRows() * TEAMS));
    for (int r = 0; r < grid.GetNumRows(); ++r) {
        for (int c = 0; c < grid.GetNumColumns(); ++c) {
            for (int t = 0; t < TEAMS; ++t) counts.push_back(grid.GetCellCoverage(c, r, t));
        }
    }
    return counts;
}

// The counts worked out from scratch: a cell is covered by a disc when its
// centre lies strictly inside the circle about the centre of the disc's own
// cell, measured the short way round across the date line. The radii used
// with it keep every cell centre well clear of the rim, so rounding cannot
// decide a cell.
std::vector<int> RecountFromScratch(const RadarGrid &grid, const std::vector<Disc> &discs)
{
    int columns = grid.GetNumColumns();
    int rows = grid.GetNumRows();
    std::vector<int> counts(static_cast<size_t>(columns * rows * TEAMS), 0);
    // A cell's centre longitude depends on its column only, its latitude on
    // its row only: read them once, so that many discs stay quick to recount
    // in the sanitizer build too.
    std::vector<double> columnLongitudes(static_cast<size_t>(columns));
    std::vector<double> rowLatitudes(static_cast<size_t>(rows));
    for (int c = 0; c < columns; ++c) {
        Fixed cellLongitude, cellLatitude;
        grid.GetCellCentre(c, 0, cellLongitude, cellLatitude);
        columnLongitudes[static_cast<size_t>(c)] = cellLongitude.DoubleValue();
    }
    for (int r = 0; r < rows; ++r) {
        Fixed cellLongitude, cellLatitude;
        grid.GetCellCentre(0, r, cellLongitude, cellLatitude);
        rowLatitudes[static_cast<size_t>(r)] = cellLatitude.DoubleValue();
    }
    for (const Disc &d : discs) {
        int column, row;
        grid.GetIndices(Fixed(d.longitude), Fixed(d.latitude), column, row);
        Fixed centreLongitude, centreLatitude;
        grid.GetCellCentre(column, row, centreLongitude, centreLatitude);
        for (int r = 0; r < rows; ++r) {
            const double dy = rowLatitudes[static_cast<size_t>(r)] - centreLatitude.DoubleValue();
            if (dy * dy >= d.radius * d.radius) continue;
            for (int c = 0; c < columns; ++c) {
                double dx = std::fabs(columnLongitudes[static_cast<size_t>(c)] - centreLongitude.DoubleValue());
                dx = std::min(dx, 360.0 - dx);
                if (dx * dx + dy * dy < d.radius * d.radius) {
                    ++counts[static_cast<size_t>((c + r * columns) * TEAMS + d.teamId)];
                }
            }
        }
    }
    return counts;
}

bool AllZero(const std::vector<int> &counts)
{
    return std::all_of(counts.begin(), counts.end(), [](int n) { return n == 0; });
}

RadarGrid *NewWorldGrid()
{
    RadarGrid *grid = new RadarGrid();
    grid->Initialise(1, TEAMS);
    return grid;
}

// The cells one disc covers, decided cell by cell over its whole box with
// the grid's own rounded arithmetic: what the grid must reproduce to the
// cell, rim cases included, however it walks the disc.
std::vector<int> BoxWalk(const RadarGrid &grid, Fixed longitude, Fixed latitude, Fixed radius, int teamId)
{
    const int columns = grid.GetNumColumns();
    const int rows = grid.GetNumRows();
    std::vector<int> counts(static_cast<size_t>(columns * rows * TEAMS), 0);
    auto floorValue = [](Fixed value) {
        int64_t whole = value.IntValue();
        if (value.DoubleValue() < static_cast<double>(whole)) --whole;
        return whole;
    };
    int centreColumn, centreRow;
    grid.GetIndices(longitude, latitude, centreColumn, centreRow);
    Fixed centreLongitude, centreLatitude;
    grid.GetCellCentre(centreColumn, centreRow, centreLongitude, centreLatitude);
    int64_t firstColumn = floorValue((centreLongitude + Fixed(180) - radius) * Fixed(columns) / Fixed(360));
    int64_t firstRow = floorValue((centreLatitude + Fixed(100) - radius) * Fixed(rows) / Fixed(200));
    int64_t width = (Fixed(2) * radius * Fixed(columns) / Fixed(360)).IntValue();
    int64_t height = (Fixed(2) * radius * Fixed(rows) / Fixed(200)).IntValue();
    if (firstRow < 0) firstRow = 0;
    if (firstRow > rows - 1) firstRow = rows - 1;
    if (firstRow + height >= rows) height = rows - 1 - firstRow;
    const Fixed radiusSqd = radius * radius;
    for (int64_t c = firstColumn; c <= firstColumn + width; ++c) {
        for (int64_t r = firstRow; r <= firstRow + height; ++r) {
            Fixed cellLongitude, cellLatitude;
            grid.GetCellCentre(static_cast<int>(c), static_cast<int>(r), cellLongitude, cellLatitude);
            Fixed dx = cellLongitude - centreLongitude;
            Fixed dy = cellLatitude - centreLatitude;
            Fixed distanceSqd = dx * dx + dy * dy;
            if (!(radiusSqd - distanceSqd > Fixed(0))) continue;
            int wrapped = grid.WrapColumn(static_cast<int>(c));
            int &count = counts[static_cast<size_t>((wrapped + static_cast<int>(r) * columns) * TEAMS + teamId)];
            count = std::min(count + 1, RadarGrid::MAX_COVERAGE);
        }
    }
    return counts;
}

// Radii whose rims run through cell centres (3-4-5, 5-12-13, whole and half
// degrees), discs at the poles and across the date line, and discs wider
// than half the map, on grids of one and of two cells per degree.
TEST(RadarGrid, DiscsCoverExactlyTheCellsOfTheBoxWalk)
{
    struct Case
    {
        double longitude, latitude, radius;
    };
    const Case cases[] = {
        { 0.5, 0.5, 0 }, { 0.5, 0.5, 0.5 }, { 0.5, 0.5, 1 }, { 0.5, 0.5, 5 }, { 10.2, -20.7, 13 },
        { -179.9, 0, 12.5 }, { 179.9, 99.9, 25 }, { 30, -99.9, 40 }, { -45.3, 60.1, 90 },
        { 100, 10, 179.5 }, { -100, -10, 185 }, { 0, 0, 400 }, { 200, 120, 7.25 }, { -200, -120, 3.75 },
    };
    for (int resolution = 1; resolution <= 2; ++resolution) {
        RadarGrid grid;
        grid.Initialise(resolution, TEAMS);
        for (const Case &c : cases) {
            const Fixed longitude(c.longitude), latitude(c.latitude), radius(c.radius);
            grid.AddCoverage(longitude, latitude, radius, 3);
            ASSERT_EQ(Snapshot(grid), BoxWalk(grid, longitude, latitude, radius, 3))
                << "resolution " << resolution << " disc " << c.longitude << "," << c.latitude << " r " << c.radius;
            grid.RemoveCoverage(longitude, latitude, radius, 3);
            ASSERT_TRUE(AllZero(Snapshot(grid))) << c.longitude << "," << c.latitude << " r " << c.radius;
        }
    }
}

TEST(RadarGrid, DiscsSailingOnCoverExactlyTheCellsOfTheBoxWalk)
{
    // A moving disc's cells are worked out once per row and radius and
    // moved along the columns where every column sees the same distances
    // (whole and half degrees do); on a grid whose cell centres round
    // differently from column to column they are worked out where they lie.
    // Either way each stop must show the box walk's cells, across the date
    // line, next to the poles and from one row to the next.
    struct Case
    {
        int resolution;
        double latitude, radius;
    };
    const Case cases[] = {
        { 1, 0.5, 5 }, { 1, -30.2, 12.37 }, { 1, 95.5, 12.37 }, { 1, 10.5, 179.5 }, { 2, -60.1, 7.25 },
        { 3, 10.2, 4.5 }, { 3, -97.9, 6.37 },
    };
    for (const Case &c : cases) {
        RadarGrid grid;
        grid.Initialise(c.resolution, TEAMS);
        RadarGrid::CellMemo memo;
        const Fixed radius(c.radius);
        Fixed longitude(174.2);
        Fixed latitude(c.latitude);
        grid.AddCoverage(longitude, latitude, radius, 5);
        for (int step = 0; step < 6; ++step) {
            Fixed toLongitude = longitude + Fixed(1.13);
            if (toLongitude > Fixed(180)) toLongitude = toLongitude - Fixed(360);
            const Fixed toLatitude = latitude + Fixed(step % 2 == 0 ? 0.71 : 0.0);
            grid.UpdateCoverage(longitude, latitude, radius, toLongitude, toLatitude, radius, 5, memo);
            longitude = toLongitude;
            latitude = toLatitude;
            ASSERT_EQ(Snapshot(grid), BoxWalk(grid, longitude, latitude, radius, 5))
                << "resolution " << c.resolution << " radius " << c.radius << " step " << step;
        }
    }
}

TEST(RadarGrid, RandomAddsAndRemovesKeepEveryCountExact)
{
    std::unique_ptr<RadarGrid> grid(NewWorldGrid());
    std::mt19937 random(20240611);
    // Fractions whose squares keep every radius squared at least 1e-4 away
    // from the whole numbers that squared cell distances are.
    const double fractions[] = { 0.13, 0.37, 0.61, 0.87 };

    auto randomDisc = [&]() {
        std::uniform_real_distribution<double> longitude(-200.0, 200.0);
        std::uniform_real_distribution<double> latitude(-110.0, 110.0);
        Disc d;
        d.longitude = longitude(random);
        d.latitude = latitude(random);
        d.radius = static_cast<double>(random() % 25) + fractions[random() % 4];
        d.teamId = static_cast<int>(random() % TEAMS);
        return d;
    };

    std::vector<Disc> live;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) {
            live.push_back(randomDisc());
            Add(*grid, live.back());
        }
        ASSERT_EQ(Snapshot(*grid), RecountFromScratch(*grid, live)) << "after adding, round " << round;

        std::shuffle(live.begin(), live.end(), random);
        for (size_t i = 0; i < 10; ++i) {
            Remove(*grid, live.back());
            live.pop_back();
        }
        ASSERT_EQ(Snapshot(*grid), RecountFromScratch(*grid, live)) << "after removing, round " << round;
    }

    std::shuffle(live.begin(), live.end(), random);
    for (const Disc &d : live) Remove(*grid, d);
    EXPECT_TRUE(AllZero(Snapshot(*grid)));
}

TEST(RadarGrid, RememberedDiscsServeOnlyTheirOwnCellAndRadius)
{
    // The grid keeps the cells of discs it has worked out, by centre cell
    // and radius, in fewer places than there are discs here: entries are
    // reused, met again after others took their place, asked for twice in
    // one move, and asked for with radii equal within the tolerance but not
    // in their bits (8.37 and 8.37 + 1e-9 are different discs to the
    // arithmetic).
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> longitude(-200.0, 200.0);
    std::uniform_real_distribution<double> latitude(-105.0, 105.0);
    std::uniform_real_distribution<double> nudge(-2.5, 2.5);
    const double fractions[] = { 0.13, 0.37, 0.61, 0.87 };
    struct Case { int resolution; int discs; };
    const Case cases[] = { { 1, 560 }, { 2, 100 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resolution);
        RadarGrid grid;
        grid.Initialise(c.resolution, TEAMS);
        std::vector<Disc> live;
        for (int i = 0; i < c.discs; ++i) {
            Disc d = { longitude(random), latitude(random),
                       static_cast<double>(random() % 12) + fractions[random() % 4], static_cast<int>(random() % TEAMS) };
            // Every third disc has a twin (in its cell on the coarser grid),
            // every ninth one whose radius differs by less than the tolerance.
            live.push_back(d);
            if (i % 3 == 0) {
                Disc twin = d;
                twin.longitude = std::floor(d.longitude) + 0.01;
                if (i % 9 == 0) twin.radius += 1e-9;
                live.push_back(twin);
            }
        }
        for (const Disc &d : live) Add(grid, d);
        ASSERT_EQ(Snapshot(grid), RecountFromScratch(grid, live)) << "after adding";

        for (Disc &d : live) {
            Disc to = d;
            to.longitude += nudge(random);
            to.latitude += nudge(random);
            grid.UpdateCoverage(Fixed(d.longitude), Fixed(d.latitude), Fixed(d.radius), Fixed(to.longitude),
                                Fixed(to.latitude), Fixed(to.radius), d.teamId);
            d = to;
        }
        ASSERT_EQ(Snapshot(grid), RecountFromScratch(grid, live)) << "after moving";

        std::shuffle(live.begin(), live.end(), random);
        for (const Disc &d : live) Remove(grid, d);
        EXPECT_TRUE(AllZero(Snapshot(grid)));
    }
}

TEST(RadarGrid, DiscsSweepingEveryRowWithManyRadiiKeepEveryCountExact)
{
    // Wide discs of many radii climb the map one row at a time and come
    // back down, so the grid works out far more row shapes than it keeps:
    // remembered shapes are forgotten and worked out again between moves,
    // the old and the new disc of one move may take the same place, and the
    // way back meets again the rows and radii of the way up.
    std::unique_ptr<RadarGrid> grid(NewWorldGrid());
    const double radii[] = { 20.37, 21.61, 22.13, 23.87, 24.37, 25.61, 26.13, 27.87, 28.37, 29.61 };
    std::vector<Disc> live;
    for (size_t i = 0; i < sizeof radii / sizeof radii[0]; ++i) {
        live.push_back({ -170.3 + 37.1 * static_cast<double>(i), -99.5, radii[i], static_cast<int>(i % TEAMS) });
        Add(*grid, live.back());
    }
    for (int step = 1; step < 400; ++step) {
        for (Disc &d : live) {
            Disc to = d;
            to.latitude += step < 200 ? 1.0 : -1.0;
            to.longitude += step % 3 == 0 ? 1.0 : 0.0;
            if (to.longitude > 180.0) to.longitude -= 360.0;
            grid->UpdateCoverage(Fixed(d.longitude), Fixed(d.latitude), Fixed(d.radius), Fixed(to.longitude),
                                 Fixed(to.latitude), Fixed(to.radius), d.teamId);
            d = to;
        }
        if (step % 40 == 0 || step == 399) {
            ASSERT_EQ(Snapshot(*grid), RecountFromScratch(*grid, live)) << "step " << step;
        }
    }
    for (const Disc &d : live) Remove(*grid, d);
    EXPECT_TRUE(AllZero(Snapshot(*grid)));
}

TEST(RadarGrid, DiscsAtTheEdgesCoverTheRightCellsAndLeaveNoTrace)
{
    struct Case
    {
        const char *what;
        Disc disc;
    };
    const Case cases[] = {
        { "across the date line from the east", { 170.0, 0.0, 20.0, 3 } },
        { "across the date line from the west", { -179.9, 30.0, 12.37, 0 } },
        { "over the north edge", { 0.0, 95.0, 20.13, 6 } },
        { "over the south edge", { 10.0, -99.9, 15.61, 1 } },
        { "centre off the map", { 250.0, 120.0, 5.87, 2 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<RadarGrid> grid(NewWorldGrid());
        Add(*grid, c.disc);
        EXPECT_EQ(Snapshot(*grid), RecountFromScratch(*grid, { c.disc }));
        Remove(*grid, c.disc);
        EXPECT_TRUE(AllZero(Snapshot(*grid)));
    }
}

TEST(RadarGrid, DiscAt170DegreesCoversBothEdgesOfTheGrid)
{
    // Dividing before multiplying leaves 170 a hair short of column 350, so
    // the disc snaps to the centre of column 349, (169.5, 0.5); a cell is
    // covered when its centre lies less than 20 degrees from there.
    std::unique_ptr<RadarGrid> grid(NewWorldGrid());
    grid->AddCoverage(Fixed(170), Fixed(0), Fixed(20), 3);

    struct Probe
    {
        double longitude;
        double latitude;
        int expected;
    };
    const Probe probes[] = {
        { 169.5, 0.5, 1 },
        { 179.5, 0.5, 1 },
        { -179.5, 0.5, 1 },    // one degree past the date line
        { -171.5, 0.5, 1 },    // 19 degrees away across it
        { -170.5, 0.5, 0 },    // exactly 20: on the rim
        { 150.5, 0.5, 1 },
        { 149.5, 0.5, 0 },
        { -176.5, 10.5, 1 },   // 14 by 10
        { -173.5, 14.5, 0 },   // 17 by 14
        { 169.5, 19.5, 1 },
        { 169.5, -18.5, 1 },
        { 169.5, -19.5, 0 },
        { 169.5, 20.5, 0 },
    };
    for (const Probe &p : probes) {
        EXPECT_EQ(grid->GetCoverage(Fixed(p.longitude), Fixed(p.latitude), 3), p.expected)
            << p.longitude << ", " << p.latitude;
        EXPECT_EQ(grid->GetCoverage(Fixed(p.longitude), Fixed(p.latitude), 2), 0);
    }

    grid->RemoveCoverage(Fixed(170), Fixed(0), Fixed(20), 3);
    EXPECT_TRUE(AllZero(Snapshot(*grid)));
}

TEST(RadarGrid, DiscNearTheWestEdgeReachesAcrossTheDateLine)
{
    // Snapped to (-179.5, 0.5): the cell centred at 168.5 lies 12 degrees
    // west across the date line, inside a radius of 12.37.
    std::unique_ptr<RadarGrid> grid(NewWorldGrid());
    grid->AddCoverage(Fixed(-179.9), Fixed(0), Fixed(12.37), 0);
    EXPECT_EQ(grid->GetCoverage(Fixed(168.5), Fixed(0.5), 0), 1);
    EXPECT_EQ(grid->GetCoverage(Fixed(167.5), Fixed(0.5), 0), 0);
    EXPECT_EQ(grid->GetCoverage(Fixed(-167.5), Fixed(0.5), 0), 1);
    EXPECT_EQ(grid->GetCoverage(Fixed(-166.5), Fixed(0.5), 0), 0);
}

TEST(RadarGrid, MovesTouchTheGridOnlyWhenTheDiscChangesCellOrRadius)
{
    struct Case
    {
        const char *what;
        Disc from;
        Disc to;
        bool touches;
    };
    const Case cases[] = {
        { "within one cell", { 10.1, 20.2, 8.37, 4 }, { 10.9, 20.8, 8.37, 4 }, false },
        { "across a column", { 10.9, 20.5, 8.37, 4 }, { 11.1, 20.5, 8.37, 4 }, true },
        { "across a row", { 10.5, 20.9, 8.37, 4 }, { 10.5, 21.1, 8.37, 4 }, true },
        { "across the date line", { 179.9, 0.5, 8.37, 4 }, { -179.9, 0.5, 8.37, 4 }, true },
        { "radius grown in place", { 10.5, 20.5, 8.37, 4 }, { 10.5, 20.5, 9.37, 4 }, true },
        { "radius equal within the tolerance", { 10.5, 20.5, 8.37, 4 }, { 10.5, 20.5, 8.37 + 1e-9, 4 }, false },
        { "both off the map in one edge cell", { 200.0, 20.5, 8.37, 4 }, { 250.0, 20.5, 8.37, 4 }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto update = [&](RadarGrid &grid) {
            grid.UpdateCoverage(Fixed(c.from.longitude), Fixed(c.from.latitude), Fixed(c.from.radius),
                                Fixed(c.to.longitude), Fixed(c.to.latitude), Fixed(c.to.radius),
                                c.from.teamId);
        };

        // A unit that moves carries its disc along.
        std::unique_ptr<RadarGrid> grid(NewWorldGrid());
        Add(*grid, c.from);
        update(*grid);
        EXPECT_EQ(Snapshot(*grid), RecountFromScratch(*grid, { c.to }));

        // On an empty grid any removal and re-adding would leave the new
        // disc behind, so an empty grid shows whether the move did anything.
        std::unique_ptr<RadarGrid> empty(NewWorldGrid());
        update(*empty);
        EXPECT_EQ(!AllZero(Snapshot(*empty)), c.touches);
    }
}

TEST(RadarGrid, MovingADiscEndsAsRemovingItAndAddingItAgain)
{
    // A move steps only the cells the two discs do not share; the counts
    // must still end as the plain removal and re-adding leaves them, also
    // where a shared cell stood at 0 or at the limit before the move.
    std::mt19937 random(991);
    std::uniform_real_distribution<double> longitude(-200.0, 200.0);
    std::uniform_real_distribution<double> latitude(-105.0, 105.0);
    std::uniform_real_distribution<double> nudge(-3.0, 3.0);
    struct Case { int resolution; double largestRadius; };
    const Case cases[] = { { 1, 30.0 }, { 2, 12.0 }, { 1, 200.0 } };
    for (const Case &c : cases) {
        RadarGrid moved;
        RadarGrid replaced;
        moved.Initialise(c.resolution, TEAMS);
        replaced.Initialise(c.resolution, TEAMS);
        std::uniform_real_distribution<double> radius(0.0, c.largestRadius);
        // Counts at 0 (the moved discs were never added), 1, a few and the
        // limit under the discs to come.
        for (int i = 0; i < 40; ++i) {
            const Disc d = { longitude(random), latitude(random), radius(random), static_cast<int>(random() % TEAMS) };
            const int times = 1 + static_cast<int>(random() % 3);
            for (int k = 0; k < times; ++k) {
                Add(moved, d);
                Add(replaced, d);
            }
        }
        for (int i = 0; i < 6; ++i) {
            const Disc cell = { std::floor(longitude(random) * 0.8) + 0.5, std::floor(latitude(random) * 0.8) + 0.5,
                                0.3, static_cast<int>(random() % TEAMS) };
            for (int k = 0; k < RadarGrid::MAX_COVERAGE; ++k) {
                Add(moved, cell);
                Add(replaced, cell);
            }
        }
        for (int step = 0; step < 300; ++step) {
            Disc from = { longitude(random), latitude(random), radius(random), static_cast<int>(random() % TEAMS) };
            Disc to = from;
            to.longitude += nudge(random);
            to.latitude += nudge(random);
            if (step % 5 == 0) to.radius = radius(random);
            if (step % 7 == 0) to.longitude = from.longitude > 0 ? from.longitude - 355.0 : from.longitude + 355.0;
            moved.UpdateCoverage(Fixed(from.longitude), Fixed(from.latitude), Fixed(from.radius),
                                 Fixed(to.longitude), Fixed(to.latitude), Fixed(to.radius), from.teamId);
            // A disc that keeps its cell and radius is left alone by both.
            int fromColumn, fromRow, toColumn, toRow;
            replaced.GetIndices(Fixed(from.longitude), Fixed(from.latitude), fromColumn, fromRow);
            replaced.GetIndices(Fixed(to.longitude), Fixed(to.latitude), toColumn, toRow);
            if (Fixed(from.radius) == Fixed(to.radius) && fromColumn == toColumn && fromRow == toRow) continue;
            Remove(replaced, from);
            Add(replaced, to);
        }
        ASSERT_EQ(Snapshot(moved), Snapshot(replaced)) << "resolution " << c.resolution;
    }
}

// The teams with a count in each cell, read from the counts themselves.
std::vector<unsigned int> MasksFromCounts(const RadarGrid &grid)
{
    std::vector<unsigned int> masks;
    for (int c = 0; c < grid.GetNumColumns(); ++c) {
        for (int r = 0; r < grid.GetNumRows(); ++r) {
            unsigned int mask = 0;
            for (int t = 0; t < grid.GetNumTeams(); ++t) {
                if (grid.GetCellCoverage(c, r, t) != 0) mask |= 1u << t;
            }
            masks.push_back(mask);
        }
    }
    return masks;
}

std::vector<unsigned int> Masks(const RadarGrid &grid)
{
    std::vector<unsigned int> masks;
    for (int c = 0; c < grid.GetNumColumns(); ++c) {
        for (int r = 0; r < grid.GetNumRows(); ++r) masks.push_back(grid.GetCellTeamMask(c, r));
    }
    return masks;
}

TEST(RadarGrid, TeamMasksFollowTheCountsThroughMovesRemovalsAndLimits)
{
    // The mask is kept beside the counts, not read from them: every way a
    // count reaches or leaves 0 (a move that keeps a shared cell at 0 lifts
    // it to 1, a removal stops at 0, a count at the limit stays) must show,
    // on grids whose masks fit a byte (the last team in its top bit) and on
    // grids of more teams than that.
    for (const int teams : { TEAMS, 8, 9, 32 }) {
        SCOPED_TRACE(teams);
        std::mt19937 random(4471);
        std::uniform_real_distribution<double> longitude(-200.0, 200.0);
        std::uniform_real_distribution<double> latitude(-105.0, 105.0);
        std::uniform_real_distribution<double> nudge(-3.0, 3.0);
        std::uniform_real_distribution<double> radius(0.0, 25.0);
        RadarGrid grid;
        grid.Initialise(1, teams);
        std::vector<Disc> live;
        for (int i = 0; i < 30; ++i) {
            live.push_back({ longitude(random), latitude(random), radius(random), static_cast<int>(random() % teams) });
            Add(grid, live.back());
        }
        const Disc full = { 20.5, 10.5, 0.3, teams - 1 };
        for (int k = 0; k < RadarGrid::MAX_COVERAGE + 1; ++k) Add(grid, full);
        ASSERT_EQ(Masks(grid), MasksFromCounts(grid)) << "after adding";

        RadarGrid::CellMemo memo;
        for (int step = 0; step < 200; ++step) {
            Disc &d = live[static_cast<size_t>(random() % live.size())];
            Disc to = d;
            to.longitude += nudge(random);
            to.latitude += nudge(random);
            if (step % 4 == 0) to.radius = radius(random);
            // Every fifth move starts from a place the disc never was, so some
            // shared cells stand at 0 before the move.
            const Disc from = step % 5 == 0 ? Disc{ d.longitude + 0.9, d.latitude, d.radius, d.teamId } : d;
            grid.UpdateCoverage(Fixed(from.longitude), Fixed(from.latitude), Fixed(from.radius), Fixed(to.longitude),
                                Fixed(to.latitude), Fixed(to.radius), d.teamId, memo);
            d = to;
        }
        ASSERT_EQ(Masks(grid), MasksFromCounts(grid)) << "after moving";

        for (int k = 0; k < RadarGrid::MAX_COVERAGE + 1; ++k) Remove(grid, full);
        for (const Disc &d : live) {
            Remove(grid, d);
            Remove(grid, d);
        }
        EXPECT_EQ(Masks(grid), MasksFromCounts(grid)) << "after removing";
    }
}

TEST(RadarGrid, RememberedCellsAnswerOnlyForTheSamePointAndResolution)
{
    RadarGrid fine;
    fine.Initialise(2, TEAMS);
    std::unique_ptr<RadarGrid> coarse(NewWorldGrid());
    struct Case
    {
        const RadarGrid *grid;
        double longitude;
        double latitude;
    };
    // One memo through a run of asks: the same point twice, a point a tiny
    // step away in either coordinate, the same point on a grid of another
    // resolution, and points clamped to the edges.
    const Case cases[] = {
        { coarse.get(), 10.5, 20.5 },   { coarse.get(), 10.5, 20.5 },  { coarse.get(), 10.99999, 20.5 },
        { coarse.get(), 11.00001, 20.5 }, { coarse.get(), 11.00001, 20.99999 }, { coarse.get(), 11.00001, 21.00001 },
        { &fine, 11.00001, 21.00001 },  { &fine, 11.00001, 21.00001 }, { coarse.get(), 11.00001, 21.00001 },
        { coarse.get(), 500.0, -300.0 }, { &fine, 500.0, -300.0 },     { coarse.get(), -0.0, 0.0 },
        { coarse.get(), 0.0, 0.0 },
    };
    RadarGrid::CellMemo memo;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.longitude << ", " << c.latitude << " at " << c.grid->GetResolution());
        int expectedColumn, expectedRow;
        c.grid->GetIndices(Fixed(c.longitude), Fixed(c.latitude), expectedColumn, expectedRow);
        int column = -1, row = -1;
        c.grid->GetIndices(Fixed(c.longitude), Fixed(c.latitude), memo, column, row);
        EXPECT_EQ(column, expectedColumn);
        EXPECT_EQ(row, expectedRow);
    }
}

// A memo carried along a walk places a point from the cell it held before
// when the point is near; the walk passes every cell edge closely, both
// ways, in steps of the smallest difference Fixed keeps, with jumps of
// several cells and values that are no numbers at all in between.
TEST(RadarGrid, RememberedCellsFollowAPointAcrossEveryEdge)
{
    struct Case
    {
        int resolution;
        bool alongLongitude;
    };
    const Case cases[] = { { 1, true }, { 1, false }, { 2, true }, { 2, false }, { 3, true } };
    // Fixed drops the last four bits, so sixteen neighbouring doubles make
    // one step.
    auto near = [](double value, int steps) {
        const double towards = steps < 0 ? -INFINITY : INFINITY;
        for (int i = 0; i < 16 * std::abs(steps); ++i) value = std::nextafter(value, towards);
        return Fixed(value);
    };
    for (const Case &c : cases) {
        RadarGrid grid;
        grid.Initialise(c.resolution, TEAMS);
        const int cells = c.alongLongitude ? grid.GetNumColumns() : grid.GetNumRows();
        const double span = c.alongLongitude ? 360.0 : 200.0;
        const double start = c.alongLongitude ? -180.0 : -100.0;
        std::vector<Fixed> walk;
        for (int edge = 0; edge <= cells; ++edge) {
            const double at = start + span * edge / cells;
            for (int step = -3; step <= 3; ++step) walk.push_back(near(at, step));
            if (edge % 7 == 3) walk.push_back(Fixed(at + 2.5 * span / cells));
            if (edge % 11 == 5) walk.push_back(Fixed(std::nan("")));
        }
        walk.push_back(Fixed(INFINITY));
        walk.push_back(Fixed(-0.0));
        walk.push_back(Fixed(0.0));
        walk.push_back(Fixed(-INFINITY));
        const Fixed other(12.25);
        for (int pass = 0; pass < 2; ++pass) {
            RadarGrid::CellMemo memo;
            for (size_t i = 0; i < walk.size(); ++i) {
                const Fixed &value = pass == 0 ? walk[i] : walk[walk.size() - 1 - i];
                const Fixed longitude = c.alongLongitude ? value : other;
                const Fixed latitude = c.alongLongitude ? other : value;
                int expectedColumn, expectedRow;
                grid.GetIndices(longitude, latitude, expectedColumn, expectedRow);
                int column = -1, row = -1;
                grid.GetIndices(longitude, latitude, memo, column, row);
                if (column != expectedColumn || row != expectedRow) {
                    ADD_FAILURE() << "resolution " << c.resolution << (c.alongLongitude ? " longitude " : " latitude ")
                                  << value << " pass " << pass << ": " << column << "," << row << " instead of "
                                  << expectedColumn << "," << expectedRow;
                    break;
                }
            }
        }
    }
}

TEST(RadarGrid, CountsStopAtTheirLimitsInsteadOfWrapping)
{
    std::unique_ptr<RadarGrid> grid(NewWorldGrid());
    // Radius 0.6 about (50.5, 10.5) covers that one cell.
    const Disc disc = { 50.5, 10.5, 0.6, 5 };

    for (int i = 0; i < 300; ++i) Add(*grid, disc);
    EXPECT_EQ(grid->GetCoverage(Fixed(50.5), Fixed(10.5), 5), 300);
    EXPECT_EQ(grid->GetCoverage(Fixed(51.5), Fixed(10.5), 5), 0);

    for (int i = 0; i < 301; ++i) Remove(*grid, disc);
    EXPECT_EQ(grid->GetCoverage(Fixed(50.5), Fixed(10.5), 5), 0);
    EXPECT_TRUE(AllZero(Snapshot(*grid)));

    for (int i = 0; i < RadarGrid::MAX_COVERAGE + 2; ++i) Add(*grid, disc);
    EXPECT_EQ(grid->GetCoverage(Fixed(50.5), Fixed(10.5), 5), RadarGrid::MAX_COVERAGE);
    Remove(*grid, disc);
    EXPECT_EQ(grid->GetCoverage(Fixed(50.5), Fixed(10.5), 5), RadarGrid::MAX_COVERAGE - 1);
}

TEST(RadarGrid, TeamsOutsideTheGridChangeAndSeeNothing)
{
    std::unique_ptr<RadarGrid> grid(NewWorldGrid());
    grid->AddCoverage(Fixed(0), Fixed(0), Fixed(30), 0);
    const int outside[] = { -1, TEAMS, 255 };
    for (int teamId : outside) {
        SCOPED_TRACE(teamId);
        std::vector<int> before = Snapshot(*grid);
        grid->AddCoverage(Fixed(0), Fixed(0), Fixed(30), teamId);
        grid->RemoveCoverage(Fixed(0), Fixed(0), Fixed(10), teamId);
        grid->UpdateCoverage(Fixed(0), Fixed(0), Fixed(30), Fixed(40), Fixed(0), Fixed(30), teamId);
        EXPECT_EQ(Snapshot(*grid), before);
        EXPECT_EQ(grid->GetCoverage(Fixed(0), Fixed(0), teamId), 0);
    }

    // An endless radius would walk an endless box.
    std::vector<int> before = Snapshot(*grid);
    grid->AddCoverage(Fixed(0), Fixed(0), Fixed(HUGE_VAL), 1);
    EXPECT_EQ(Snapshot(*grid), before);

    // A grid that was never set up holds nothing and takes nothing.
    RadarGrid unset;
    unset.AddCoverage(Fixed(0), Fixed(0), Fixed(30), 0);
    EXPECT_EQ(unset.GetCoverage(Fixed(0), Fixed(0), 0), 0);
}

TEST(RadarGrid, PointsFallIntoTheirCellClampedToTheEdges)
{
    std::unique_ptr<RadarGrid> grid(NewWorldGrid());
    struct Case
    {
        double longitude;
        double latitude;
        int column;
        int row;
    };
    const Case cases[] = {
        { -180.0, -100.0, 0, 0 },
        { 0.0, 0.0, 180, 100 },
        { -0.5, -0.5, 179, 99 },
        { 179.99, 99.99, 359, 199 },
        { 180.0, 100.0, 359, 199 },  // the far edge belongs to the last cell
        { -500.0, 300.0, 0, 199 },
        { 1000.0, -300.0, 359, 0 },
    };
    for (const Case &c : cases) {
        int column = -1, row = -1;
        grid->GetIndices(Fixed(c.longitude), Fixed(c.latitude), column, row);
        EXPECT_EQ(column, c.column) << c.longitude;
        EXPECT_EQ(row, c.row) << c.latitude;
    }

    Fixed longitude, latitude;
    grid->GetCellCentre(0, 0, longitude, latitude);
    EXPECT_EQ(longitude.DoubleValue(), -179.5);
    EXPECT_EQ(latitude.DoubleValue(), -99.5);
    EXPECT_EQ(grid->WrapColumn(-1), 359);
    EXPECT_EQ(grid->WrapColumn(360), 0);
}

} // namespace
