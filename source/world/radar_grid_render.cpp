// The radar grid's developer view. Presentation only: it reads the counts
// and draws them, never changing them.

#include "world/radar_grid.h"

#include "resource/bitmap.h"
#include "world/profile_section.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"

namespace {

// Grey per disc over a cell; from this many discs on, one fixed grey.
const int GREY_PER_DISC = 15;
const int BRIGHT_COUNT = 14;
const unsigned char BRIGHT_GREY = 200;

}  // namespace

void RadarGrid::Render() const
{
    const int columns = GetNumColumns();
    const int rows = GetNumRows();
    if (columns <= 0 || rows <= 0) return;
    ProfileSection section("RadarGrid");

    World *world = GetAppSeam().GetWorld();
    const int teamId = world ? world->m_myTeamId : -1;
    Bitmap pixels(columns, rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int count = GetCellCoverage(column, row, teamId);
            const unsigned char grey =
                count < BRIGHT_COUNT ? static_cast<unsigned char>(count * GREY_PER_DISC) : BRIGHT_GREY;
            pixels.PutPixel(column, row, Colour(grey, grey, grey, 255));
        }
    }
    GetDrawSeam().BlitPixelsAdditive(pixels, -180.0f, 100.0f, 360.0f, -200.0f, Colour(255, 255, 255, 255));
}
