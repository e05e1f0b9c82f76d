/*
 * Draws the unit info panel. Render first calls ChooseSubject, which reads the map's selection and
 * highlight into m_unitType and m_objectId. It then draws either a two-line hint, for no type or a
 * city, or the unit's picture, a title from InfoTitle and description lines from InfoDescription.
 * The side panel may also set the type through SetInfo, and ChooseSubject leaves that choice alone
 * while the pointer is on the panel or a placement window is open.
 */
#include "interface/info_window.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "interface/components/text_wrapping.h"
#include "jorrel/window_manager.h"
#include "misc/language_table.h"
#include "render/renderer.h"
#include "resource/resource.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/map_seam.h"
#include "wyvarn/wyvarn.h"

namespace {

// The owner is cut once the owner's and the unit's byte lengths add up to this limit.
const int TITLE_LIMIT = 25;

std::string UpperCase(std::string text)
{
    for (char &c : text) c = (char)toupper((unsigned char)c);
    return text;
}

// The first count bytes of text, moved back to the start of a character so
// that no multi-byte character is split.
std::string CutAtCharacter(const char *text, size_t count)
{
    const size_t length = strlen(text);
    if (count >= length) return text;
    while (count > 0 && ((unsigned char)text[count] & 0xC0) == 0x80) --count;
    return std::string(text, count);
}

}  // namespace

InfoWindow::InfoWindow() : FadingWindow(INFO_WINDOW_NAME), m_unitType(9), m_objectId(-1)
{
    // The window is 300 by 150. Its right edge meets the screen edge, moved 85 left on screens 480
    // high or less, and it sits 70 above the bottom; a 1024 by 768 screen gives position 724, 548.
    SetSize(300, 150);
    m_minW = 50;
    m_minH = 50;
    const int screenW = g_windowManager ? g_windowManager->m_screenW : 0;
    const int screenH = g_windowManager ? g_windowManager->m_screenH : 0;
    SetPosition(screenW - 300 - (screenH <= 480 ? 85 : 0), screenH - 150 - 70);
}

void InfoWindow::Create()
{
}

void InfoWindow::SetInfo(int unitType, int objectId)
{
    m_unitType = unitType;
    m_objectId = objectId;
}

void InfoWindow::ChooseSubject()
{
    MapSeam &map = GetMapSeam();
    const int selected = map.GetSelectedObjectId();
    const int highlighted = map.GetHighlightedObjectId();
    World *world = g_app->GetWorld();

    // With nothing selected or highlighted, the subject is cleared only when the side panel is not
    // in use.
    if (selected == -1 && highlighted == -1) {
        // The side panel's unit buttons set the type while the pointer is on
        // them or a placement icon is open.
        WyvWindow *sidePanel = WyvGetWindow("Side Panel");
        const bool panelInUse = (sidePanel && WyvMouseInWindow(sidePanel)) || WyvGetWindow("Placement");
        if (!panelInUse) SetInfo(-1, -1);
    } else if (WorldObject *object = world->GetWorldObject(selected)) {
        SetInfo(object->m_type, selected);
    } else if (WorldObject *object = world->GetWorldObject(highlighted)) {
        // A highlighted city is ignored, so the previous subject stays.
        if (object->m_type != TypeCity) SetInfo(object->m_type, highlighted);
    }

    // Any subject makes the window fully opaque; otherwise FadingWindow is left to fade it.
    if (m_unitType != -1) m_alpha = 1.0f;
}

std::string InfoTitle(const char *ownerName, const char *unitName)
{
    const char *owner = ownerName ? ownerName : "";
    const char *unit = unitName ? unitName : "";
    const int unitLength = (int)strlen(unit);
    std::string shownOwner = owner;
    // For example, unit "BATTLESHIP" (10 bytes) and a 20-byte owner make 30, which is 25 or more,
    // so keep is 13 and the owner shows as 13 bytes plus "...". A unit name of 23 bytes or more
    // leaves just "...".
    if ((int)strlen(owner) + unitLength >= TITLE_LIMIT) {
        const int keep = TITLE_LIMIT - 2 - unitLength;
        shownOwner = CutAtCharacter(owner, keep > 0 ? (size_t)keep : 0) + "...";
    }
    return UpperCase(shownOwner + "  " + unit);
}

std::vector<InfoLine> InfoDescription(const LList<char *> &lines)
{
    std::vector<InfoLine> out;
    Colour colour(255, 255, 255, 255);
    // The list is only read here.
    LList<char *> &list = const_cast<LList<char *> &>(lines);
    for (int i = 0; i < list.Size(); ++i) {
        const char *text = list.GetData(i);
        InfoLine line;
        line.m_dot = 0;
        // The colour carries over: unmarked lines take the colour of the last marked line, and
        // white before any. For example, "+Fast", "rest of line" and "-Weak" come out green, green
        // and red.
        if (text[0] == '+') {
            line.m_dot = 1;
            colour = Colour(50, 255, 50, 255);
        } else if (text[0] == '-') {
            line.m_dot = -1;
            colour = Colour(255, 50, 50, 255);
        }
        // The mark stays in the text: the dot is drawn over it, so the words
        // start just after the dot.
        line.m_text = text;
        line.m_colour = colour;
        out.push_back(line);
    }
    return out;
}

void InfoWindow::Render(bool hasFocus)
{
    ChooseSubject();
    FadingWindow::Render(hasFocus);

    const float x = (float)m_x;
    const float y = (float)m_y;
    const float w = (float)m_w;
    const float h = (float)m_h;

    if (m_unitType == -1 || m_unitType == TypeCity) {
        const Colour hint(255, 255, 255, (unsigned char)(255.0f * m_alpha));
        g_renderer->TextCentreSimple(x + w / 2.0f, y + h / 3.0f, hint, 14.0f, LOOKUP_PHRASE("unitinfo_title"));
        g_renderer->TextCentreSimple(x + w / 2.0f, y + h / 3.0f + 20.0f, hint, 14.0f,
                                     LOOKUP_PHRASE("unitinfo_title2"));
        return;
    }

    // Clipping keeps the large pictures, which run past the top and right edges, inside the
    // window.
    g_renderer->SetClip(m_x, m_y, m_w, m_h);

    const char *imageName = GetMapSeam().GetUnitImageName(m_unitType);
    Image *image = imageName && imageName[0] && g_resource ? g_resource->GetImage(imageName) : nullptr;
    if (image) {
        g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
        // The pictures are drawn three times, added together: a small icon, a large faint copy and
        // a larger, fainter copy offset up and right.
        g_renderer->Blit(image, x + 5.0f, y + 5.0f, 30.0f, 30.0f, Colour(255, 255, 255, 255));
        g_renderer->Blit(image, x + w - 200.0f, y, 180.0f, 180.0f, Colour(155, 155, 255, 50));
        g_renderer->Blit(image, x + w - 230.0f, y - 50.0f, 240.0f, 240.0f, Colour(155, 155, 255, 5));
        g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    }

    const char *owner = "";
    World *world = g_app->GetWorld();
    // If the object is gone or its team is not found, the owner stays empty and the title becomes
    // two spaces and the unit name.
    if (WorldObject *object = world->GetWorldObject(m_objectId)) {
        if (const Team *team = world->GetTeam(object->m_teamId)) owner = team->GetTeamName();
    }
    g_renderer->SetFont("kremlin");
    g_renderer->TextCentreSimple(x + w / 2.0f, y + 10.0f, Colour(255, 255, 255, 255), 16.0f,
                                 InfoTitle(owner, WorldObject::GetName(m_unitType)).c_str());
    g_renderer->SetFont();

    char id[64];
    snprintf(id, sizeof(id), "unitinfo_%s", WorldObject::GetTypeName(m_unitType));
    WrappedText description(LOOKUP_PHRASE(id), true, w - 15.0f, 11.0f);
    const std::vector<InfoLine> lines = InfoDescription(description.m_lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines are 12 pixels apart, and each dot is drawn 5 pixels below its line's top, over the
        // mark.
        const float lineY = y + 40.0f + 12.0f * (float)i;
        g_renderer->TextSimple(x + 10.0f, lineY, lines[i].m_colour, 11.0f, lines[i].m_text.c_str());
        if (lines[i].m_dot != 0) {
            const Colour dot = lines[i].m_dot > 0 ? Colour(0, 255, 0, 255) : Colour(255, 0, 0, 255);
            g_renderer->CircleFill(x + 12.0f, y + 45.0f + 12.0f * (float)i, 4.0f, 10, dot);
        }
    }

    g_renderer->ResetClip();
}

WorldObjectWindow::WorldObjectWindow(const char *name) : WyvWindow(name)
{
    // The window cannot be dragged; it only draws its outline.
    SetMovable(false);
}

void WorldObjectWindow::Render(bool hasFocus)
{
    (void)hasFocus;
    g_renderer->Rect((float)m_x, (float)m_y, (float)m_w, (float)m_h, Colour(255, 255, 255, 255), 1.0f);
}
