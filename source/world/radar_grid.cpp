#include "world/radar_grid.h"

#include <cstdint>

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
}

bool RadarGrid::IsGridTeam(int teamId) const
{
    return teamId >= 0 && teamId < m_numTeams && m_resolution > 0;
}

unsigned short &RadarGrid::Count(int column, int row, int teamId)
{
    unsigned int cell = static_cast<unsigned int>(column + row * GetNumColumns());
    return m_cells[cell * static_cast<unsigned int>(m_numTeams) + static_cast<unsigned int>(teamId)];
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
    unsigned int cell = static_cast<unsigned int>(column + row * GetNumColumns());
    return m_cells[cell * static_cast<unsigned int>(m_numTeams) + static_cast<unsigned int>(teamId)];
}

unsigned int RadarGrid::GetCellTeamMask(int column, int row) const
{
    if (m_resolution <= 0) return 0;
    if (column < 0 || column >= GetNumColumns() || row < 0 || row >= GetNumRows()) return 0;
    unsigned int cell = static_cast<unsigned int>(column + row * GetNumColumns());
    unsigned int first = cell * static_cast<unsigned int>(m_numTeams);
    int teams = m_numTeams < 32 ? m_numTeams : 32;
    unsigned int mask = 0;
    for (int t = 0; t < teams; ++t) {
        if (m_cells[first + static_cast<unsigned int>(t)] != 0) mask |= 1u << t;
    }
    return mask;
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
    // An endless radius would walk an endless box.
    if (!radius.IsFinite()) return;

    int columns = GetNumColumns();
    int rows = GetNumRows();

    // Snapping the centre to its cell's centre makes a disc cover the same
    // cells wherever its unit stands inside that cell, so a move within the
    // cell can skip the grid altogether.
    int centreColumn, centreRow;
    GetIndices(longitude, latitude, centreColumn, centreRow);
    Fixed centreLongitude, centreLatitude;
    GetCellCentre(centreColumn, centreRow, centreLongitude, centreLatitude);

    // The box may reach past either edge of the columns; those cells are
    // measured where they lie and counted where they wrap to.
    int64_t firstColumn = FloorValue((centreLongitude + Fixed(180) - radius) * Fixed(columns) / Fixed(360));
    int64_t firstRow = FloorValue((centreLatitude + Fixed(100) - radius) * Fixed(rows) / Fixed(200));
    int64_t width = (Fixed(2) * radius * Fixed(columns) / Fixed(360)).IntValue();
    int64_t height = (Fixed(2) * radius * Fixed(rows) / Fixed(200)).IntValue();

    if (firstRow < 0) firstRow = 0;
    if (firstRow > rows - 1) firstRow = rows - 1;
    if (firstRow + height >= rows) height = rows - 1 - firstRow;

    Fixed radiusSqd = radius * radius;

    // A cell's squared distance is its column's part plus its row's part,
    // each squared and rounded on its own, so both parts are worked out once
    // per column and once per row instead of once per cell; the sums and the
    // test are the same as cell by cell.
    int64_t lastRow = firstRow + height;
    m_rowDistanceSqd.clear();
    for (int64_t r = firstRow; r <= lastRow; ++r) {
        Fixed dy = CellCentreLatitude(static_cast<int>(r)) - centreLatitude;
        m_rowDistanceSqd.push_back(dy * dy);
    }

    if (m_rowDistanceSqd.empty()) return;

    const unsigned int numRows = static_cast<unsigned int>(m_rowDistanceSqd.size());
    for (int64_t c = firstColumn; c <= firstColumn + width; ++c) {
        int column = static_cast<int>(c);
        int wrapped = WrapColumn(column);
        Fixed dx = CellCentreLongitude(column) - centreLongitude;
        Fixed columnDistanceSqd = dx * dx;
        for (unsigned int i = 0; i < numRows; ++i) {
            Fixed distanceSqd = columnDistanceSqd + m_rowDistanceSqd[i];
            // Strictly inside only: a cell centre on the rim is not covered.
            if (!(radiusSqd - distanceSqd > Fixed(0))) continue;

            unsigned short &count = Count(wrapped, static_cast<int>(firstRow) + static_cast<int>(i), teamId);
            if (add) {
                if (count < MAX_COVERAGE) ++count;
            } else {
                if (count > 0) --count;
            }
        }
    }
}

void RadarGrid::UpdateCoverage(Fixed oldLongitude, Fixed oldLatitude, Fixed oldRadius,
                               Fixed newLongitude, Fixed newLatitude, Fixed newRadius, int teamId)
{
    if (!IsGridTeam(teamId)) return;

    if (oldRadius == newRadius) {
        int oldColumn, oldRow, newColumn, newRow;
        GetIndices(oldLongitude, oldLatitude, oldColumn, oldRow);
        GetIndices(newLongitude, newLatitude, newColumn, newRow);
        if (oldColumn == newColumn && oldRow == newRow) return;
    }

    RemoveCoverage(oldLongitude, oldLatitude, oldRadius, teamId);
    AddCoverage(newLongitude, newLatitude, newRadius, teamId);
}

void RadarGrid::GetIndices(Fixed longitude, Fixed latitude, int &column, int &row) const
{
    int columns = GetNumColumns();
    int rows = GetNumRows();

    column = ((longitude + Fixed(180)) / Fixed(360) * Fixed(columns)).IntValue();
    row = ((latitude + Fixed(100)) / Fixed(200) * Fixed(rows)).IntValue();

    if (column > columns - 1) column = columns - 1;
    if (column < 0) column = 0;
    if (row > rows - 1) row = rows - 1;
    if (row < 0) row = 0;
}

int RadarGrid::WrapColumn(int column) const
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
