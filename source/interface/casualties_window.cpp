/*
 * Draws a table of the cities that have dead, once per frame. It shows a header row, then one row
 * per such city with its name, strike count and dead in millions. The table is clipped below the
 * title bar and shifted up by the scroll bar's value. After each draw, CountRows recounts the
 * cities and resets the scroll range, so the range always reflects the rows of the frame just
 * drawn.
 */
#include "interface/casualties_window.h"

#include <cstdio>

#include "app/app.h"
#include "interface/components/scroll_bar.h"
#include "misc/language_table.h"
#include "render/renderer.h"
#include "world/city.h"
#include "world/world.h"

namespace {

const int ROW_HEIGHT = 18;

}  // namespace

CasualtiesWindow::CasualtiesWindow(const char *name) : InterfaceWindow(name), m_scrollBar(nullptr)
{
    m_scrollBar = new ScrollBar(this);
}

CasualtiesWindow::~CasualtiesWindow()
{
    delete m_scrollBar;
}

void CasualtiesWindow::Create()
{
    InterfaceWindow::Create();
    // The bar sits 20 pixels in from the right edge and runs from 50 down to 5 above the bottom.
    // The row count passed is whatever the bar already holds, and CountRows replaces it after
    // every draw.
    m_scrollBar->Create("Scrollbar", m_w - 20, 50, 15, m_h - 55, m_scrollBar->m_numRows, m_h - 55, 1);
}

void CasualtiesWindow::Remove()
{
    InterfaceWindow::Remove();
    m_scrollBar->Remove();
}

int CasualtiesWindow::CountRows()
{
    World *world = g_app->GetWorld();
    int rows = 0;
    for (int i = 0; i < world->m_cities.Size(); ++i) {
        const City *city = world->m_cities.GetData(i);
        if (city && city->m_dead > 0) ++rows;
    }
    // The range is in pixels: one ROW_HEIGHT per city plus one more. For example, 3 cities with
    // dead give 18*3+18 = 72.
    m_scrollBar->SetNumRows(ROW_HEIGHT * rows + ROW_HEIGHT);
    return rows;
}

void FormatCasualties(int dead, char *out, size_t size)
{
    char millions[32];
    // One decimal of millions. For example, 2,345,678 dead gives "2.3", and fewer than 50,000
    // gives "0.0".
    snprintf(millions, sizeof(millions), "%.1f", (double)dead / 1000000.0);
    snprintf(out, size, "%s", LOOKUP_PHRASE("dialog_casualties_in_million"));
    // The 'C' flag in the looked-up phrase is replaced by that number, within size.
    g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'C', millions, out, size);
}

void CasualtiesWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);

    const float x = (float)m_x;
    const float scroll = (float)m_scrollBar->m_currentValue;
    // Subtracting the scroll value moves every row up as the bar advances; the clip set next hides
    // whatever rises into the title area.
    const float top = (float)m_y - scroll;
    const Colour white(255, 255, 255, 255);
    g_renderer->SetClip(m_x, m_y + 20, m_w, m_h - 20);

    g_renderer->TextSimple(x + 10.0f, top + 30.0f, white, 18.0f, LOOKUP_PHRASE("dialog_casualties_city"));
    g_renderer->TextSimple(x + 210.0f, top + 30.0f, white, 18.0f, LOOKUP_PHRASE("dialog_casualties_strikes"));
    g_renderer->TextSimple(x + 310.0f, top + 30.0f, white, 18.0f, LOOKUP_PHRASE("dialog_casualties_deaths"));

    World *world = g_app->GetWorld();
    float rowY = top + 68.0f;
    for (int i = 0; i < world->m_cities.Size(); ++i) {
        const City *city = world->m_cities.GetData(i);
        // Same filter as CountRows, so the rows drawn match the scroll range it sets.
        if (!city || city->m_dead <= 0) continue;
        // A city with no name, or one the table cannot look up, draws a blank name.
        const char *name = city->m_name ? g_languageTable->LookupCityName(city->m_name) : "";
        g_renderer->TextSimple(x + 10.0f, rowY, white, 13.0f, name ? name : "");
        g_renderer->Text(x + 210.0f, rowY, white, 13.0f, "%d", city->m_numStrikes);
        char dead[512];
        FormatCasualties(city->m_dead, dead, sizeof(dead));
        g_renderer->TextSimple(x + 310.0f, rowY, white, 13.0f, dead);
        rowY += (float)ROW_HEIGHT;
    }

    g_renderer->ResetClip();
    // Runs after drawing, so the scroll range the next frame uses covers the rows just drawn.
    CountRows();
}
