#include "world/radar_grid.h"

#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Every step below is rounded to Fixed in the order written: the cells a
// disc covers must come out the same on every peer.

// The first column and row of a disc's box lie below zero near the west and
// south edges; truncating those towards zero would start the box one cell
// late and leave the disc's westmost column across the date line uncovered.
static int64_t FloorValue(Fixed value)
{
    int64_t whole = value.IntValue();
    if (value.DoubleValue() < static_cast<double>(whole)) --whole;
    return whole;
}

RadarGrid::RadarGrid()
    : m_resolution(0),
      m_numTeams(0)
{
}

void RadarGrid::Initialise(int resolution, int numTeams)
{
    if (resolution < 0) resolution = 0;
    if (numTeams < 0) numTeams = 0;
    m_resolution = resolution;
    m_numTeams = numTeams;

    unsigned int size = static_cast<unsigned int>(GetNumColumns()) *
                        static_cast<unsigned int>(GetNumRows()) *
                        static_cast<unsigned int>(numTeams);
    m_cells.Initialise(size);
    for (unsigned int i = 0; i < size; ++i) m_cells[i] = 0;
    m_cellTeams.assign(static_cast<size_t>(GetNumColumns()) * static_cast<size_t>(GetNumRows()), 0u);

    const int columns = GetNumColumns();
    m_columnCentres.clear();
    for (int column = -columns; column < 2 * columns; ++column) m_columnCentres.push_back(CellCentreLongitude(column));
    m_rowCentres.clear();
    for (int row = 0; row < GetNumRows(); ++row) m_rowCentres.push_back(CellCentreLatitude(row));
    m_oldRunFirst.assign(static_cast<size_t>(columns), -1);
    m_runCache.clear();
    m_runCache.resize(RUN_CACHE_SIZE);
    m_rowSpans.clear();
    m_rowSpans.resize(SPAN_CACHE_SIZE);
    m_columnSpans.clear();
    m_columnSpans.resize(SPAN_CACHE_SIZE);
    m_spareRuns = RunSet();
    m_shapeCache.assign(SHAPE_CACHE_SIZE, ShapeEntry());
    m_shapeRuns.clear();
    // Room for a full pool, so that it never moves while it fills: a copy of
    // the grown pool, onto pages touched for the first time, would fall into
    // one tick.
    m_shapeRuns.reserve(MAX_SHAPE_RUNS + SHAPE_RUNS_SLACK);
    m_columnShifts.clear();
    m_oldRunLast.assign(static_cast<size_t>(columns), -1);
    FindEdges(columns, &RadarGrid::ColumnOf, *this, m_columnEdges);
    FindEdges(GetNumRows(), &RadarGrid::RowOf, *this, m_rowEdges);
}

bool RadarGrid::IsGridTeam(int teamId) const
{
    return teamId >= 0 && teamId < m_numTeams && m_resolution > 0;
}

unsigned int RadarGrid::CellIndex(int column, int row, int teamId) const
{
    return (static_cast<unsigned int>(teamId) * static_cast<unsigned int>(GetNumColumns()) +
            static_cast<unsigned int>(column)) *
               static_cast<unsigned int>(GetNumRows()) +
           static_cast<unsigned int>(row);
}

unsigned short *RadarGrid::ColumnRun(int column, int first, int last, int teamId)
{
    // Both ends pass the array's check; the rows between lie between them.
    unsigned short *start = &m_cells[CellIndex(column, first, teamId)];
    (void)m_cells[CellIndex(column, last, teamId)];
    return start;
}

unsigned int *RadarGrid::ColumnTeams(int column, int first)
{
    // ColumnRun has checked the same cells of team 0's plane.
    return &m_cellTeams[CellIndex(column, first, 0)];
}

unsigned int RadarGrid::TeamBit(int teamId)
{
    return teamId < 32 ? 1u << teamId : 0u;
}

// The steps over n counts in a row and their cells' team masks.
static inline void RaiseCounts(unsigned short *count, unsigned int *teams, int n, unsigned int bit)
{
    for (int i = 0; i < n; ++i) {
        if (count[i] < RadarGrid::MAX_COVERAGE) {
            if (count[i] == 0) teams[i] |= bit;
            ++count[i];
        }
    }
}

static inline void LowerCounts(unsigned short *count, unsigned int *teams, int n, unsigned int bit)
{
    for (int i = 0; i < n; ++i) {
        if (count[i] > 0) {
            --count[i];
            if (count[i] == 0) teams[i] &= ~bit;
        }
    }
}

// The first of n counts that is 0; n when none is. A cell both discs share
// is almost never 0 (only where a removal stopped there), so eight (or four)
// counts are looked at in one step.
static int FirstZeroCount(const unsigned short *count, int n)
{
    const uint64_t ones = 0x0001000100010001ull;
    const uint64_t highs = 0x8000800080008000ull;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto zeroAmongEight = [count, zero](int at) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(count + at));
        return _mm_movemask_epi8(_mm_cmpeq_epi16(eight, zero)) != 0;
    };
    for (; i + 8 <= n; i += 8) {
        if (zeroAmongEight(i)) break;
    }
    // The last eight cover the fewer left after a clean walk; looking at
    // some counts twice, no 0 among them ends the search.
    if (i + 8 > n && i < n && n >= 8 && !zeroAmongEight(n - 8)) return n;
#endif
    for (; i + 4 <= n; i += 4) {
        uint64_t four;
        std::memcpy(&four, count + i, sizeof four);
        // A lane's high bit survives only if the lane is 0 or carries a
        // borrow from a lower lane that is 0: either way a 0 lies in here.
        if (((four - ones) & ~four & highs) != 0) break;
    }
    for (; i < n; ++i) {
        if (count[i] == 0) return i;
    }
    return n;
}

static inline void KeepCounts(unsigned short *count, unsigned int *teams, int n, unsigned int bit)
{
    for (int i = FirstZeroCount(count, n); i < n; ++i) {
        if (count[i] == 0) {
            count[i] = 1;
            teams[i] |= bit;
        }
    }
}

void RadarGrid::StepUp(int column, int first, int last, int teamId)
{
    if (first > last) return;
    RaiseCounts(ColumnRun(column, first, last, teamId), ColumnTeams(column, first), last - first + 1,
                TeamBit(teamId));
}

void RadarGrid::StepDown(int column, int first, int last, int teamId)
{
    if (first > last) return;
    LowerCounts(ColumnRun(column, first, last, teamId), ColumnTeams(column, first), last - first + 1,
                TeamBit(teamId));
}

void RadarGrid::MoveColumn(int column, int oldFirst, int oldLast, int newFirst, int newLast, int shareFirst,
                           int shareLast, int teamId)
{
    // Both runs lie between the lower first and the higher last, and those
    // two pass the array's check.
    const int first = oldFirst < newFirst ? oldFirst : newFirst;
    const int last = oldLast > newLast ? oldLast : newLast;
    unsigned short *count = ColumnRun(column, first, last, teamId) - first;
    unsigned int *teams = ColumnTeams(column, first) - first;
    const unsigned int bit = TeamBit(teamId);
    if (oldFirst < shareFirst) LowerCounts(count + oldFirst, teams + oldFirst, shareFirst - oldFirst, bit);
    if (shareLast < oldLast) LowerCounts(count + shareLast + 1, teams + shareLast + 1, oldLast - shareLast, bit);
    KeepCounts(count + shareFirst, teams + shareFirst, shareLast - shareFirst + 1, bit);
    if (newFirst < shareFirst) RaiseCounts(count + newFirst, teams + newFirst, shareFirst - newFirst, bit);
    if (shareLast < newLast) RaiseCounts(count + shareLast + 1, teams + shareLast + 1, newLast - shareLast, bit);
}

int RadarGrid::GetCoverage(Fixed longitude, Fixed latitude, int teamId) const
{
    if (!IsGridTeam(teamId)) return 0;
    int column, row;
    GetIndices(longitude, latitude, column, row);
    return GetCellCoverage(column, row, teamId);
}

int RadarGrid::GetCellCoverage(int column, int row, int teamId) const
{
    if (!IsGridTeam(teamId)) return 0;
    if (column < 0 || column >= GetNumColumns() || row < 0 || row >= GetNumRows()) return 0;
    return m_cells[CellIndex(column, row, teamId)];
}

void RadarGrid::AddCoverage(Fixed longitude, Fixed latitude, Fixed radius, int teamId)
{
    ModifyCoverage(longitude, latitude, radius, teamId, true);
}

void RadarGrid::RemoveCoverage(Fixed longitude, Fixed latitude, Fixed radius, int teamId)
{
    ModifyCoverage(longitude, latitude, radius, teamId, false);
}

void RadarGrid::ModifyCoverage(Fixed longitude, Fixed latitude, Fixed radius, int teamId, bool add)
{
    if (!IsGridTeam(teamId)) return;
    int column, row;
    GetIndices(longitude, latitude, column, row);
    TrimShapes();
    const DiscView disc = FindDisc(column, row, radius, nullptr);
    const Run *runs = RunsOf(disc);
    for (uint32_t i = 0; i < disc.count; ++i) CountRun(runs[i], disc.shift, teamId, add);
}

void RadarGrid::CountRun(const Run &run, int shift, int teamId, bool add)
{
    const int column = WrapColumn(static_cast<int>(static_cast<int64_t>(run.column) + shift));
    if (add) StepUp(column, run.first, run.last, teamId);
    else StepDown(column, run.first, run.last, teamId);
}

unsigned int RadarGrid::RunCacheSlot(int column, int row, uint64_t radiusBits)
{
    const uint32_t radiusHash = static_cast<uint32_t>(radiusBits ^ (radiusBits >> 29) ^ (radiusBits >> 47));
    const uint32_t hash = static_cast<uint32_t>(column) * 0x9E3779B1u ^ static_cast<uint32_t>(row) * 0x85EBCA77u ^
                          radiusHash * 0xC2B2AE3Du;
    return (hash ^ (hash >> 15)) % RUN_CACHE_SIZE;
}

const RadarGrid::RunSet &RadarGrid::DiscRuns(int column, int row, Fixed radius, const RunSet *keep)
{
    const uint64_t radiusBits = radius.Bits();
    RunSet *set = &m_runCache[RunCacheSlot(column, row, radiusBits)];
    if (set->filled && set->column == column && set->row == row && set->radiusBits == radiusBits) return *set;
    // The entry the caller still reads is not overwritten.
    if (set == keep) set = &m_spareRuns;
    set->filled = set != &m_spareRuns;
    set->column = column;
    set->row = row;
    set->radiusBits = radiusBits;
    set->runs.clear();
    set->once = CollectRuns(column, row, radius, set->runs);
    return *set;
}

RadarGrid::DiscView RadarGrid::FindDisc(int column, int row, Fixed radius, const RunSet *keep)
{
    if (ColumnsShiftAlike(radius)) {
        DiscView shape = RowShape(row, radius);
        shape.shift = column;
        return shape;
    }
    const RunSet &set = DiscRuns(column, row, radius, keep);
    return { &set, 0, static_cast<uint32_t>(set.runs.size()), 0, set.once };
}

RadarGrid::DiscView RadarGrid::RowShape(int row, const Fixed &radius)
{
    const uint64_t radiusBits = radius.Bits();
    ShapeEntry &shape = m_shapeCache[RunCacheSlot(0, row, radiusBits) % SHAPE_CACHE_SIZE];
    if (!shape.filled || shape.row != row || shape.radiusBits != radiusBits) {
        shape.filled = true;
        shape.row = row;
        shape.radiusBits = radiusBits;
        shape.first = static_cast<uint32_t>(m_shapeRuns.size());
        shape.once = CollectRuns(0, row, radius, m_shapeRuns);
        shape.count = static_cast<uint32_t>(m_shapeRuns.size() - shape.first);
    }
    return { nullptr, shape.first, shape.count, 0, shape.once };
}

void RadarGrid::TrimShapes()
{
    if (m_shapeRuns.size() < MAX_SHAPE_RUNS) return;
    m_shapeCache.assign(SHAPE_CACHE_SIZE, ShapeEntry());
    m_shapeRuns.clear();
}

bool RadarGrid::ColumnsShiftAlike(const Fixed &radius)
{
    const uint64_t radiusBits = radius.Bits();
    for (const ColumnShift &known : m_columnShifts) {
        if (known.radiusBits == radiusBits) return known.alike;
    }
    if (m_columnShifts.size() >= MAX_COLUMN_SHIFTS) return false;

    // CollectRuns reads a column span only as these bits and the columns
    // counted from its first, and nothing else it reads depends on the
    // centre column; the row span and the radius are the same along a row.
    bool alike = radius.IsFinite() && m_resolution > 0;
    if (alike) {
        AxisSpan base;
        AxisSpan span;
        MeasureColumns(base, CellCentreLongitude(0), radius);
        alike = base.nested;
        for (int column = 1; alike && column < GetNumColumns(); ++column) {
            MeasureColumns(span, CellCentreLongitude(column), radius);
            alike = span.nested && span.first - column == base.first && span.last - column == base.last &&
                    span.nearest == base.nearest && span.distanceSqd.size() == base.distanceSqd.size();
            for (size_t i = 0; alike && i < span.distanceSqd.size(); ++i) {
                alike = span.distanceSqd[i].Bits() == base.distanceSqd[i].Bits();
            }
        }
    }
    m_columnShifts.push_back({ radiusBits, alike });
    return alike;
}

unsigned int RadarGrid::SpanCacheSlot(int centre, uint64_t radiusBits)
{
    const uint32_t radiusHash = static_cast<uint32_t>(radiusBits ^ (radiusBits >> 29) ^ (radiusBits >> 47));
    const uint32_t hash = static_cast<uint32_t>(centre) * 0x9E3779B1u ^ radiusHash * 0xC2B2AE3Du;
    return (hash ^ (hash >> 15)) % SPAN_CACHE_SIZE;
}

RadarGrid::AxisSpan *RadarGrid::FindSpan(std::vector<AxisSpan> &cache, int centre, const Fixed &radius,
                                          bool &found)
{
    const uint64_t radiusBits = radius.Bits();
    AxisSpan &span = cache[SpanCacheSlot(centre, radiusBits)];
    found = span.filled && span.centre == centre && span.radiusBits == radiusBits;
    span.filled = true;
    span.centre = centre;
    span.radiusBits = radiusBits;
    return &span;
}

// Each cell's squared distance from the centre along the axis, from the
// span's first cell to its last, and the nearest (the first of equals).
template <class Span, class CentreOf>
static void MeasureSpan(Span &span, const Fixed &centre, CentreOf centreOf)
{
    span.distanceSqd.clear();
    span.nearest = 0;
    for (int64_t cell = span.first; cell <= span.last; ++cell) {
        Fixed d = centreOf(static_cast<int>(cell)) - centre;
        span.distanceSqd.push_back(d * d);
        const int at = static_cast<int>(span.distanceSqd.size()) - 1;
        if (span.distanceSqd[at].DoubleValue() < span.distanceSqd[span.nearest].DoubleValue()) span.nearest = at;
    }
}

const RadarGrid::AxisSpan &RadarGrid::RowSpan(int centreRow, const Fixed &centreLatitude, const Fixed &radius)
{
    bool found;
    AxisSpan &span = *FindSpan(m_rowSpans, centreRow, radius, found);
    if (found) return span;

    const int rows = GetNumRows();
    int64_t firstRow = FloorValue((centreLatitude + Fixed(100) - radius) * Fixed(rows) / Fixed(200));
    int64_t height = (Fixed(2) * radius * Fixed(rows) / Fixed(200)).IntValue();
    if (firstRow < 0) firstRow = 0;
    if (firstRow > rows - 1) firstRow = rows - 1;
    if (firstRow + height >= rows) height = rows - 1 - firstRow;
    span.first = firstRow;
    span.last = firstRow + height;
    MeasureSpan(span, centreLatitude, [this](int row) { return RowCentreLatitude(row); });
    return span;
}

const RadarGrid::AxisSpan &RadarGrid::ColumnSpan(int centreColumn, const Fixed &centreLongitude, const Fixed &radius)
{
    bool found;
    AxisSpan &span = *FindSpan(m_columnSpans, centreColumn, radius, found);
    if (found) return span;

    MeasureColumns(span, centreLongitude, radius);
    return span;
}

void RadarGrid::MeasureColumns(AxisSpan &span, const Fixed &centreLongitude, const Fixed &radius) const
{
    const int columns = GetNumColumns();
    span.first = FloorValue((centreLongitude + Fixed(180) - radius) * Fixed(columns) / Fixed(360));
    span.last = span.first + (Fixed(2) * radius * Fixed(columns) / Fixed(360)).IntValue();
    // A box wider than the map (a radius of more than half a turn) visits
    // columns twice; CollectRuns walks those one by one, without the table.
    span.nested = span.last - span.first < static_cast<int64_t>(columns);
    if (span.nested) {
        MeasureSpan(span, centreLongitude, [this](int column) { return ColumnCentreLongitude(column); });
    } else {
        span.distanceSqd.clear();
        span.nearest = 0;
    }
}

bool RadarGrid::CollectRuns(int centreColumn, int centreRow, Fixed radius, std::vector<Run> &runs)
{
    // An endless radius would walk an endless box.
    if (!radius.IsFinite()) return true;

    // Snapping the centre to its cell's centre makes a disc cover the same
    // cells wherever its unit stands inside that cell, so a move within the
    // cell can skip the grid altogether.
    Fixed centreLongitude, centreLatitude;
    GetCellCentre(centreColumn, centreRow, centreLongitude, centreLatitude);

    // The box may reach past either edge of the columns; those cells are
    // measured where they lie and counted where they wrap to. A cell's
    // squared distance is its column's part plus its row's part, each
    // squared and rounded on its own, so both parts are worked out once per
    // column and once per row (and kept: ships sailing on keep their rows
    // or their columns); the sum and the test are the same as cell by cell.
    const AxisSpan &rowSpan = RowSpan(centreRow, centreLatitude, radius);
    const AxisSpan &columnSpan = ColumnSpan(centreColumn, centreLongitude, radius);
    const int64_t firstRow = rowSpan.first;
    const int64_t lastRow = rowSpan.last;
    const int64_t firstColumn = columnSpan.first;
    const int64_t lastColumn = columnSpan.last;
    if (lastRow < firstRow || lastColumn < firstColumn) return true;
    const std::vector<Fixed> &rowParts = rowSpan.distanceSqd;
    const std::vector<Fixed> &columnParts = columnSpan.distanceSqd;

    Fixed radiusSqd = radius * radius;
    auto inside = [&radiusSqd](const Fixed &columnPart, const Fixed &rowPart) {
        Fixed distanceSqd = columnPart + rowPart;
        // Strictly inside only: a cell centre on the rim is not covered.
        return radiusSqd - distanceSqd > Fixed(0);
    };

    // Every rounded step of the test only ever grows or only ever shrinks
    // with its inputs, and a part's square falls towards the centre's row
    // (column) and rises beyond it. So the covered rows of a column are one
    // run around the row nearest the centre, and a column farther out in
    // either direction covers a run inside its neighbour's. Each column's
    // run is found by trimming the previous one instead of testing the box.
    const int numRows = static_cast<int>(rowParts.size());
    const int nearestRow = rowSpan.nearest;
    const bool nested = columnSpan.nested;
    const int nearestColumn = columnSpan.nearest;

    auto countRun = [&](int64_t c, int first, int last) {
        runs.push_back({ static_cast<int>(c), static_cast<int>(firstRow) + first, static_cast<int>(firstRow) + last });
    };
    // The run of one column, trimmed from [first, last]; false when empty.
    auto trim = [&](const Fixed &columnDistanceSqd, int &first, int &last) {
        while (first <= last && !inside(columnDistanceSqd, rowParts[first])) ++first;
        while (last >= first && !inside(columnDistanceSqd, rowParts[last])) --last;
        return first <= last;
    };

    if (!nested) {
        for (int64_t c = firstColumn; c <= lastColumn; ++c) {
            Fixed dx = ColumnCentreLongitude(static_cast<int>(c)) - centreLongitude;
            Fixed columnDistanceSqd = dx * dx;
            if (!inside(columnDistanceSqd, rowParts[nearestRow])) continue;
            int first = nearestRow;
            int last = nearestRow;
            while (first > 0 && inside(columnDistanceSqd, rowParts[first - 1])) --first;
            while (last < numRows - 1 && inside(columnDistanceSqd, rowParts[last + 1])) ++last;
            countRun(c, first, last);
        }
        return false;
    }

    // The nearest column's run, grown from the nearest row.
    const Fixed &nearestDistanceSqd = columnParts[nearestColumn];
    if (!inside(nearestDistanceSqd, rowParts[nearestRow])) return true;
    int centreFirst = nearestRow;
    int centreLast = nearestRow;
    while (centreFirst > 0 && inside(nearestDistanceSqd, rowParts[centreFirst - 1])) --centreFirst;
    while (centreLast < numRows - 1 && inside(nearestDistanceSqd, rowParts[centreLast + 1])) ++centreLast;
    countRun(firstColumn + nearestColumn, centreFirst, centreLast);

    const int numColumns = static_cast<int>(columnParts.size());
    int first = centreFirst;
    int last = centreLast;
    for (int at = nearestColumn + 1; at < numColumns; ++at) {
        if (!trim(columnParts[at], first, last)) break;
        countRun(firstColumn + at, first, last);
    }
    first = centreFirst;
    last = centreLast;
    for (int at = nearestColumn - 1; at >= 0; --at) {
        if (!trim(columnParts[at], first, last)) break;
        countRun(firstColumn + at, first, last);
    }
    return true;
}

void RadarGrid::UpdateCoverage(Fixed oldLongitude, Fixed oldLatitude, Fixed oldRadius,
                               Fixed newLongitude, Fixed newLatitude, Fixed newRadius, int teamId)
{
    if (!IsGridTeam(teamId)) return;

    const bool sameRadius = oldRadius == newRadius;
    // A unit standing still is in the same cell without working it out.
    if (sameRadius && oldLongitude.Bits() == newLongitude.Bits() && oldLatitude.Bits() == newLatitude.Bits()) return;
    int oldColumn, oldRow, newColumn, newRow;
    GetIndices(oldLongitude, oldLatitude, oldColumn, oldRow);
    GetIndices(newLongitude, newLatitude, newColumn, newRow);
    MoveDisc(oldColumn, oldRow, oldRadius, newColumn, newRow, newRadius, teamId);
}

void RadarGrid::UpdateCoverage(Fixed oldLongitude, Fixed oldLatitude, Fixed oldRadius,
                               Fixed newLongitude, Fixed newLatitude, Fixed newRadius, int teamId,
                               CellMemo &memo)
{
    if (!IsGridTeam(teamId)) return;

    const bool sameRadius = oldRadius == newRadius;
    if (sameRadius && oldLongitude.Bits() == newLongitude.Bits() && oldLatitude.Bits() == newLatitude.Bits()) return;
    int oldColumn, oldRow, newColumn, newRow;
    GetIndices(oldLongitude, oldLatitude, memo, oldColumn, oldRow);
    if (StaysInCell(newLongitude, newLatitude, memo)) {
        newColumn = memo.column;
        newRow = memo.row;
    } else {
        GetIndices(newLongitude, newLatitude, memo, newColumn, newRow);
    }
    // Most moves stay in their cell: MoveDisc's own first test, without the call.
    if (sameRadius && oldColumn == newColumn && oldRow == newRow) return;
    MoveDisc(oldColumn, oldRow, oldRadius, newColumn, newRow, newRadius, teamId);
}

void RadarGrid::MoveDisc(int oldColumn, int oldRow, Fixed oldRadius, int newColumn, int newRow, Fixed newRadius,
                         int teamId)
{
    const bool sameRadius = oldRadius == newRadius;
    if (sameRadius && oldColumn == newColumn && oldRow == newRow) return;

    TrimShapes();
    const DiscView oldDisc = FindDisc(oldColumn, oldRow, oldRadius, nullptr);
    const DiscView newDisc = FindDisc(newColumn, newRow, newRadius, oldDisc.set);
    const Run *oldRuns = RunsOf(oldDisc);
    const Run *newRuns = RunsOf(newDisc);
    if (!oldDisc.once || !newDisc.once) {
        for (uint32_t i = 0; i < oldDisc.count; ++i) CountRun(oldRuns[i], oldDisc.shift, teamId, false);
        for (uint32_t i = 0; i < newDisc.count; ++i) CountRun(newRuns[i], newDisc.shift, teamId, true);
        return;
    }

    // Removing the old disc and adding the new one, cell by cell: a cell of
    // only one of them steps once; a cell of both keeps its count, except
    // that a count of 0 (the removal stopped at 0) ends at 1. Every cell is
    // met once, so the order of the parts of a column does not matter.
    auto wrapped = [this](const Run &run, int shift) {
        return WrapColumn(static_cast<int>(static_cast<int64_t>(run.column) + shift));
    };
    for (uint32_t i = 0; i < oldDisc.count; ++i) {
        const size_t column = static_cast<size_t>(wrapped(oldRuns[i], oldDisc.shift));
        m_oldRunFirst[column] = oldRuns[i].first;
        m_oldRunLast[column] = oldRuns[i].last;
    }
    for (uint32_t i = 0; i < newDisc.count; ++i) {
        const Run &run = newRuns[i];
        const int column = wrapped(run, newDisc.shift);
        int &oldFirst = m_oldRunFirst[static_cast<size_t>(column)];
        if (oldFirst < 0) {
            StepUp(column, run.first, run.last, teamId);
            continue;
        }
        const int oldLast = m_oldRunLast[static_cast<size_t>(column)];
        const int shareFirst = oldFirst > run.first ? oldFirst : run.first;
        const int shareLast = oldLast < run.last ? oldLast : run.last;
        if (shareFirst > shareLast) {
            StepDown(column, oldFirst, oldLast, teamId);
            StepUp(column, run.first, run.last, teamId);
        } else {
            MoveColumn(column, oldFirst, oldLast, run.first, run.last, shareFirst, shareLast, teamId);
        }
        oldFirst = -1;
    }
    // Old columns the new disc does not reach.
    for (uint32_t i = 0; i < oldDisc.count; ++i) {
        const size_t column = static_cast<size_t>(wrapped(oldRuns[i], oldDisc.shift));
        if (m_oldRunFirst[column] < 0) continue;
        CountRun(oldRuns[i], oldDisc.shift, teamId, false);
        m_oldRunFirst[column] = -1;
    }
}

void RadarGrid::GetIndices(Fixed longitude, Fixed latitude, int &column, int &row) const
{
    column = ColumnOf(longitude);
    row = RowOf(latitude);
}

int RadarGrid::ColumnOf(Fixed longitude) const
{
    int columns = GetNumColumns();
    int column = ((longitude + Fixed(180)) / Fixed(360) * Fixed(columns)).IntValue();
    if (column > columns - 1) column = columns - 1;
    if (column < 0) column = 0;
    return column;
}

int RadarGrid::RowOf(Fixed latitude) const
{
    int rows = GetNumRows();
    int row = ((latitude + Fixed(100)) / Fixed(200) * Fixed(rows)).IntValue();
    if (row > rows - 1) row = rows - 1;
    if (row < 0) row = 0;
    return row;
}

namespace {

// Doubles in their order as unsigned keys, and back; -0 and +0 sit next to
// each other and GetIndices treats them alike.
uint64_t OrderKey(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
}

double FromOrderKey(uint64_t key)
{
    uint64_t bits = (key & 0x8000000000000000ull) ? key & ~0x8000000000000000ull : ~key;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void RadarGrid::FindEdges(int cells, int (RadarGrid::*cellOf)(Fixed) const, const RadarGrid &grid,
                          std::vector<double> &edges)
{
    edges.assign(static_cast<size_t>(cells), -std::numeric_limits<double>::infinity());
    // Values are searched as Fixed holds them: rounding keeps the order, so
    // the cell still only ever grows along the keys.
    auto cellAt = [&](uint64_t key) {
        uint64_t bits;
        const double value = FromOrderKey(key);
        std::memcpy(&bits, &value, sizeof bits);
        return (grid.*cellOf)(Fixed::FromBits(bits));
    };
    const uint64_t lowest = OrderKey(-std::numeric_limits<double>::infinity());
    const uint64_t highest = OrderKey(std::numeric_limits<double>::infinity());
    for (int cell = 1; cell < cells; ++cell) {
        // The least key in this cell or a later one; minus infinity lies in
        // the first cell and infinity in the last.
        uint64_t below = lowest;
        uint64_t at = highest;
        while (at - below > 1) {
            const uint64_t middle = below + (at - below) / 2;
            if (cellAt(middle) >= cell) at = middle;
            else below = middle;
        }
        edges[static_cast<size_t>(cell)] = FromOrderKey(at);
    }
    edges.push_back(std::numeric_limits<double>::infinity());
}

// The edges end with infinity after the last cell's edge, so that a cell's
// upper end is always there to compare with; infinity itself is then placed
// the long way.
inline int RadarGrid::NearbyCell(const std::vector<double> &edges, int cell, double value)
{
    if (edges.size() < 2) return -1;
    const double *edge = edges.data();
    const unsigned int cells = static_cast<unsigned int>(edges.size() - 1);
    const unsigned int at = static_cast<unsigned int>(cell);
    if (at >= cells) return -1;
    // Not a number fails every test below.
    if (value >= edge[at]) {
        if (value < edge[at + 1]) return cell;
        if (at + 2 <= cells && value < edge[at + 2]) return cell + 1;
        return -1;
    }
    if (at > 0 && value >= edge[at - 1]) return cell - 1;
    return -1;
}

void RadarGrid::FillMemo(Fixed longitude, Fixed latitude, CellMemo &memo) const
{
    // Every Fixed is rounded; anything else is placed the long way.
    const bool rounded = ((longitude.Bits() | latitude.Bits()) & ~Fixed::ROUNDING_MASK) == 0;
    int column = -1;
    int row = -1;
    if (rounded && memo.filled && memo.resolution == m_resolution) {
        column = NearbyCell(m_columnEdges, memo.column, longitude.DoubleValue());
        row = NearbyCell(m_rowEdges, memo.row, latitude.DoubleValue());
    }
    memo.column = column >= 0 ? column : ColumnOf(longitude);
    memo.row = row >= 0 ? row : RowOf(latitude);
    memo.filled = true;
    memo.resolution = m_resolution;
    memo.longitudeBits = longitude.Bits();
    memo.latitudeBits = latitude.Bits();
}

int RadarGrid::WrapOutside(int column) const
{
    int columns = GetNumColumns();
    if (column < 0) column += columns;
    else if (column >= columns) column -= columns;

    if (column > columns - 1) column = columns - 1;
    if (column < 0) column = 0;
    return column;
}

void RadarGrid::GetCellCentre(int column, int row, Fixed &longitude, Fixed &latitude) const
{
    longitude = CellCentreLongitude(column);
    latitude = CellCentreLatitude(row);
}

Fixed RadarGrid::ColumnCentreLongitude(int column) const
{
    const int columns = GetNumColumns();
    if (column >= -columns && column < 2 * columns) return m_columnCentres[static_cast<size_t>(column + columns)];
    return CellCentreLongitude(column);
}

Fixed RadarGrid::RowCentreLatitude(int row) const
{
    if (row >= 0 && row < GetNumRows()) return m_rowCentres[static_cast<size_t>(row)];
    return CellCentreLatitude(row);
}

Fixed RadarGrid::CellCentreLongitude(int column) const
{
    Fixed columns(GetNumColumns());
    return Fixed(column) * Fixed(360) / columns + Fixed(360) / columns * Fixed(0.5) - Fixed(180);
}

Fixed RadarGrid::CellCentreLatitude(int row) const
{
    Fixed rows(GetNumRows());
    return Fixed(row) * Fixed(200) / rows + Fixed(200) / rows * Fixed(0.5) - Fixed(100);
}
