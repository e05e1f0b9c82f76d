#ifndef _included_info_window_h
#define _included_info_window_h

// The unit information panel: a picture of one kind of unit, its owner and
// name as a title, and its strengths and weaknesses from the phrase table.
// It follows what the player looks at: the selected object on the map, else
// the object under the pointer, else the unit type the side panel points at.
// With nothing to describe it shows a two-line hint.

#include <string>
#include <vector>

#include "interface/fading_window.h"
#include "render/colour.h"
#include "wyvarn/wyv_window.h"
#include "zorbin/llist.h"

#define INFO_WINDOW_NAME "Info"

class InfoWindow : public FadingWindow
{
public:
    InfoWindow();

    void Create() override;
    void Render(bool hasFocus) override;

    void SetInfo(int unitType, int objectId);
    // Follows the map's selection and pointer (once per draw).
    void ChooseSubject();

    int m_unitType;   // a WorldObjectType, -1 for none
    int m_objectId;   // whose owner the title names, -1 for none
};

// A plain outlined window that nothing opens.
class WorldObjectWindow : public WyvWindow
{
public:
    explicit WorldObjectWindow(const char *name);
    void Render(bool hasFocus) override;
};

// "OWNER  UNIT" in capitals; an owner name that would make the title 25
// characters or longer is cut, never below nothing, and ends in "...".
std::string InfoTitle(const char *ownerName, const char *unitName);

// One line of a unit's description as drawn: a line that begins with "+"
// or "-" gets a green or red dot and sets the colour of the lines after it.
struct InfoLine
{
    std::string m_text;   // with its mark, which the dot covers
    int m_dot;            // 1 green, -1 red, 0 none
    Colour m_colour;
};
std::vector<InfoLine> InfoDescription(const LList<char *> &lines);

#endif
