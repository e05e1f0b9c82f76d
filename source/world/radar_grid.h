#ifndef _included_radar_grid_h
#define _included_radar_grid_h

// How many radar discs of each team cover each cell of a longitude/latitude
// grid. Units add, move and remove their discs one at a time as they live;
// the counts are only ever stepped by one and never rebuilt, so every peer
// must apply the same steps in the same order.
//
// Columns run over longitudes -180..180 and wrap across the date line; rows
// run over latitudes -100..100 and do not wrap. A point outside the map
// falls into the nearest edge cell.

#include <cstdint>
#include <vector>

#include "math/fixed.h"
#include "zorbin/bounded_array.h"

class RadarGrid
{
public:
    // A count never wraps: it stops at the largest value going up and at 0
    // going down.
    static constexpr int MAX_COVERAGE = 65535;

    RadarGrid();

    RadarGrid(const RadarGrid &) = delete;
    RadarGrid &operator=(const RadarGrid &) = delete;

    // Cells per degree and the number of team ids; all counts 0. Called once
    // per grid.
    void Initialise(int resolution, int numTeams);

    int GetResolution() const { return m_resolution; }
    int GetNumColumns() const { return m_resolution * 360; }
    int GetNumRows() const { return m_resolution * 200; }
    int GetNumTeams() const { return m_numTeams; }

    // The team's count in the cell of the point; 0 for a team id the grid
    // does not hold (-1 among them).
    int GetCoverage(Fixed longitude, Fixed latitude, int teamId) const;
    // The count of one cell by its indices, for views of the whole grid.
    int GetCellCoverage(int column, int row, int teamId) const;
    // Bit t set for every team t whose count in the cell is not 0 (teams 0
    // to 31); 0 outside the grid.
    unsigned int GetCellTeamMask(int column, int row) const
    {
        // One unsigned test per axis also refuses every cell of a grid with
        // no cells; a grid with no teams holds only zero masks.
        const unsigned int rows = static_cast<unsigned int>(GetNumRows());
        if (static_cast<unsigned int>(column) >= static_cast<unsigned int>(GetNumColumns()) ||
            static_cast<unsigned int>(row) >= rows) {
            return 0;
        }
        return m_cellTeams[static_cast<size_t>(column) * rows + static_cast<size_t>(row)];
    }

    void AddCoverage(Fixed longitude, Fixed latitude, Fixed radius, int teamId);
    void RemoveCoverage(Fixed longitude, Fixed latitude, Fixed radius, int teamId);
    void ModifyCoverage(Fixed longitude, Fixed latitude, Fixed radius, int teamId, bool add);

    // Moves or resizes one disc; a disc that stays in its cell with the same
    // radius costs nothing.
    void UpdateCoverage(Fixed oldLongitude, Fixed oldLatitude, Fixed oldRadius,
                        Fixed newLongitude, Fixed newLatitude, Fixed newRadius, int teamId);

    void GetIndices(Fixed longitude, Fixed latitude, int &column, int &row) const;

    // The cell of the point one holder asked about last. It answers only for
    // the same bits on a grid of the same resolution, all the cell depends
    // on, so a unit that keeps its place (or is asked about twice a tick)
    // skips the division.
    struct CellMemo
    {
        bool filled = false;
        int resolution = 0;
        uint64_t longitudeBits = 0;
        uint64_t latitudeBits = 0;
        int column = 0;
        int row = 0;
    };
    void GetIndices(Fixed longitude, Fixed latitude, CellMemo &memo, int &column, int &row) const
    {
        if (!memo.filled || memo.resolution != m_resolution || memo.longitudeBits != longitude.Bits() ||
            memo.latitudeBits != latitude.Bits()) {
            FillMemo(longitude, latitude, memo);
        }
        column = memo.column;
        row = memo.row;
    }
    // UpdateCoverage for a holder whose memo saw its old position last.
    void UpdateCoverage(Fixed oldLongitude, Fixed oldLatitude, Fixed oldRadius,
                        Fixed newLongitude, Fixed newLatitude, Fixed newRadius, int teamId,
                        CellMemo &memo);
    int WrapColumn(int column) const
    {
        // Most columns a disc reaches lie on the map already.
        if (static_cast<unsigned int>(column) < static_cast<unsigned int>(GetNumColumns())) return column;
        return WrapOutside(column);
    }
    void GetCellCentre(int column, int row, Fixed &longitude, Fixed &latitude) const;
    // The two halves of GetCellCentre; columns and rows past the edges are
    // measured where they lie.
    Fixed CellCentreLongitude(int column) const;
    Fixed CellCentreLatitude(int row) const;

    // A developer's view of the local team's counts over the whole map, one
    // grey pixel per cell added onto the picture (through the drawing seam).
    // No rule or layer of the map calls it.
    void Render() const;

private:
    // One column's covered rows of a disc, rows counted over the whole map
    // and the column as the box walk met it, before wrapping (WrapColumn
    // puts it on the map).
    struct Run
    {
        int column;
        int first;
        int last;
    };
    // The runs of one disc, by its centre's cell and its radius's exact bits:
    // all the runs depend on.
    struct RunSet
    {
        bool filled = false;
        int column = 0;
        int row = 0;
        uint64_t radiusBits = 0;
        bool once = true;
        std::vector<Run> runs;
    };
    // RowShape's entry for one row and radius: its runs are count runs of
    // m_shapeRuns from first.
    struct ShapeEntry
    {
        uint64_t radiusBits = 0;
        int row = 0;
        bool filled = false;
        bool once = true;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    // The runs of one disc as a move reads them: count runs from first in
    // the set's runs (or m_shapeRuns when set is null), each one's column
    // moved east by shift. Held by value, so that a later look-up that takes
    // the place of its entry leaves it intact; the runs' memory is found
    // only once both discs of a move are known (RunsOf), as a look-up may
    // grow m_shapeRuns.
    struct DiscView
    {
        const RunSet *set;
        uint32_t first;
        uint32_t count;
        int shift;
        bool once;
    };
    // One axis of a disc's box, by its centre's row (column) and its
    // radius's exact bits, all it depends on: the box's first and last row
    // (column), each one's squared distance from the centre along the axis,
    // and the index of the nearest (the first of equals). Columns keep no
    // distances when the box is wider than the map (not nested).
    struct AxisSpan
    {
        bool filled = false;
        int centre = 0;
        uint64_t radiusBits = 0;
        int64_t first = 0;
        int64_t last = -1;
        bool nested = true;
        std::vector<Fixed> distanceSqd;
        int nearest = 0;
    };
    static unsigned int SpanCacheSlot(int centre, uint64_t radiusBits);
    // The place of the key in a span cache, claimed for it; found tells
    // whether it held the key already (else the caller fills it).
    static AxisSpan *FindSpan(std::vector<AxisSpan> &cache, int centre, const Fixed &radius, bool &found);
    const AxisSpan &RowSpan(int centreRow, const Fixed &centreLatitude, const Fixed &radius);
    const AxisSpan &ColumnSpan(int centreColumn, const Fixed &centreLongitude, const Fixed &radius);
    // ColumnSpan's work, uncached.
    void MeasureColumns(AxisSpan &span, const Fixed &centreLongitude, const Fixed &radius) const;
    // Whether the radius's column spans, seen from their centre column, are
    // the same bits from every centre column: then a disc's runs are one
    // shape per row moved along the columns. Found once per radius by
    // measuring every column.
    bool ColumnsShiftAlike(const Fixed &radius);
    // The runs of the disc centred in column 0 of the row, for a radius
    // whose columns shift alike.
    DiscView RowShape(int row, const Fixed &radius);
    // The runs of the disc's cells in the order ModifyCoverage steps them,
    // added after those runs already holds. False when the box is wider
    // than the map, so that a wrapped column may come up twice.
    bool CollectRuns(int centreColumn, int centreRow, Fixed radius, std::vector<Run> &runs);
    // CollectRuns remembered: a moving unit's old disc is the new disc of its
    // last move, and ships sailing together share their cells. Never the
    // entry keep, which the caller still reads.
    const RunSet &DiscRuns(int column, int row, Fixed radius, const RunSet *keep);
    // A disc's runs: the row's shape moved along when the radius's columns
    // shift alike, else DiscRuns (never keep).
    DiscView FindDisc(int column, int row, Fixed radius, const RunSet *keep);
    const Run *RunsOf(const DiscView &disc) const
    {
        return (disc.set ? disc.set->runs.data() : m_shapeRuns.data()) + disc.first;
    }
    // Forgets every shape once their runs have piled up (the places of
    // shapes overwritten are never reused); called before the look-ups of a
    // step, never between them.
    void TrimShapes();
    static unsigned int RunCacheSlot(int column, int row, uint64_t radiusBits);
    // One run of a disc moved east by shift, stepped.
    void CountRun(const Run &run, int shift, int teamId, bool add);
    // UpdateCoverage once both cells are known.
    void MoveDisc(int oldColumn, int oldRow, Fixed oldRadius, int newColumn, int newRow, Fixed newRadius,
                  int teamId);

    bool IsGridTeam(int teamId) const;
    // WrapColumn for a column off the map.
    int WrapOutside(int column) const;
    // GetIndices for a memo that does not hold the point; a point still in
    // the memo's cell or in a neighbour is placed by the edge tables.
    void FillMemo(Fixed longitude, Fixed latitude, CellMemo &memo) const;
    // FillMemo's commonest answer for a moving unit, without the call: a
    // rounded point still inside the memo's cell by the edge tables, as
    // FillMemo places it.
    bool StaysInCell(Fixed longitude, Fixed latitude, CellMemo &memo) const
    {
        if (!memo.filled || memo.resolution != m_resolution) return false;
        if (((longitude.Bits() | latitude.Bits()) & ~Fixed::ROUNDING_MASK) != 0) return false;
        const size_t column = static_cast<unsigned int>(memo.column);
        const size_t row = static_cast<unsigned int>(memo.row);
        if (column + 1 >= m_columnEdges.size() || row + 1 >= m_rowEdges.size()) return false;
        const double x = longitude.DoubleValue();
        const double y = latitude.DoubleValue();
        // Not a number fails every test.
        if (!(x >= m_columnEdges[column] && x < m_columnEdges[column + 1] && y >= m_rowEdges[row] &&
              y < m_rowEdges[row + 1])) {
            return false;
        }
        memo.longitudeBits = longitude.Bits();
        memo.latitudeBits = latitude.Bits();
        return true;
    }
    // GetIndices' column (row) of one coordinate, clamped.
    int ColumnOf(Fixed longitude) const;
    int RowOf(Fixed latitude) const;
    // The least value GetIndices puts into each column (row) or a later one;
    // the first is minus infinity. Each step of GetIndices only ever grows
    // or keeps its input, so a column holds exactly the values from its
    // edge up to the next one's, and a point between them is placed
    // without the division.
    static void FindEdges(int cells, int (RadarGrid::*cellOf)(Fixed) const, const RadarGrid &grid,
                          std::vector<double> &edges);
    // The cell of value among cell - 1, cell and cell + 1 by the edges; -1
    // when it lies in none of them (or is not a number).
    static int NearbyCell(const std::vector<double> &edges, int cell, double value);
    // CellCentreLongitude and CellCentreLatitude read from the tables.
    Fixed ColumnCentreLongitude(int column) const;
    Fixed RowCentreLatitude(int row) const;
    // Where a cell's count lies: one plane per team, columns one after
    // another in it, and a column's rows in order, so that a disc's run of
    // rows is one stretch of memory.
    unsigned int CellIndex(int column, int row, int teamId) const;
    unsigned short *ColumnRun(int column, int first, int last, int teamId);
    // Each count of the rows first to last of one wrapped column one up or
    // one down, both stopping at their limits.
    void StepUp(int column, int first, int last, int teamId);
    void StepDown(int column, int first, int last, int teamId);
    // One wrapped column where an old run and a new one share the rows
    // shareFirst to shareLast: the old run's own rows one down, the new
    // run's own rows one up, and a shared count of 0 to 1. The column's
    // counts are found once for all of them.
    void MoveColumn(int column, int oldFirst, int oldLast, int newFirst, int newLast, int shareFirst,
                    int shareLast, int teamId);
    // m_cellTeams of the rows first to last of one wrapped column, and the
    // team's bit in it (0 for teams past 31).
    unsigned int *ColumnTeams(int column, int first);
    static unsigned int TeamBit(int teamId);

    // One count per cell and team id (CellIndex).
    BoundedArray<unsigned short> m_cells;
    // GetCellTeamMask's answer per cell (CellIndex of team 0), kept by the
    // steps as a count leaves or reaches 0: the visibility pass asks for
    // every object, and the counts of one cell lie a whole plane apart.
    std::vector<unsigned int> m_cellTeams;
    // The spans of the discs' boxes, one place per key (SpanCacheSlot).
    static constexpr unsigned int SPAN_CACHE_SIZE = 512;
    std::vector<AxisSpan> m_rowSpans;
    std::vector<AxisSpan> m_columnSpans;
    // The cell centres, worked out once: columns from -columns to twice
    // columns (a box reaches past both edges), rows over the map.
    std::vector<Fixed> m_columnCentres;
    std::vector<Fixed> m_rowCentres;
    // FindEdges' tables.
    std::vector<double> m_columnEdges;
    std::vector<double> m_rowEdges;
    // DiscRuns' entries, one place per key (RunCacheSlot), and the place a
    // look-up takes instead of the entry it must keep.
    static constexpr unsigned int RUN_CACHE_SIZE = 4096;
    std::vector<RunSet> m_runCache;
    RunSet m_spareRuns;
    // RowShape's entries, one place per row and radius (RunCacheSlot of
    // column 0), and the runs of them all one after another: a move reads a
    // small entry and one stretch of runs, nothing copied. ColumnsShiftAlike's
    // answers follow; a radius past the last place is taken as not alike.
    static constexpr unsigned int SHAPE_CACHE_SIZE = 2048;
    static constexpr size_t MAX_SHAPE_RUNS = 1u << 16;
    // What the look-ups of one step may add past MAX_SHAPE_RUNS before the
    // next trim, with room to spare (two discs' columns); past it the pool
    // still grows, only by moving.
    static constexpr size_t SHAPE_RUNS_SLACK = 4096;
    std::vector<ShapeEntry> m_shapeCache;
    std::vector<Run> m_shapeRuns;
    struct ColumnShift
    {
        uint64_t radiusBits;
        bool alike;
    };
    static constexpr size_t MAX_COLUMN_SHIFTS = 32;
    std::vector<ColumnShift> m_columnShifts;
    // The old disc's run by wrapped column (first row, -1 for none) while
    // UpdateCoverage compares the two discs.
    std::vector<int> m_oldRunFirst;
    std::vector<int> m_oldRunLast;
    int m_resolution;
    int m_numTeams;
};

#endif
