#ifndef _included_style_table_h
#define _included_style_table_h

#include "render/colour.h"
#include "zorbin/llist.h"

#define STYLE_NAME_SIZE 256

// One named look: two colours, the direction of two-colour fills and, for
// font styles, the font and how text is set in it.
class Style
{
public:
    explicit Style(const char *name);

    char m_name[STYLE_NAME_SIZE];        // compared case-sensitively
    bool m_isFont;                       // the name holds "Font"
    Colour m_primaryColour;
    Colour m_secondaryColour;
    char m_fontName[STYLE_NAME_SIZE];    // "default" means the renderer's default font
    bool m_negative;
    bool m_horizontal;                   // fills run primary at the top to secondary at the bottom
    bool m_uppercase;
    float m_size;
};

// The styles of the files under "data/styles/". "default.txt" holds the full
// set; the user's choice is loaded over it field by field. Lookups take the
// first style of a name.
class StyleTable
{
public:
    StyleTable();
    ~StyleTable();

    StyleTable(const StyleTable &) = delete;
    StyleTable &operator=(const StyleTable &) = delete;

    // Reads "data/styles/<fileName>" over the table. False when the file
    // could not be opened; the table then stays as it was.
    bool Load(const char *fileName);

    // Writes the whole table to "data/styles/<fileName>", or to the file last
    // loaded when fileName is null. The file is replaced only once the new
    // text is completely written.
    bool Save(const char *fileName);

    Style *GetStyle(const char *name);

    // The colour with its alpha scaled by the renderer's fade factor; opaque
    // magenta, and a warning in the log, for a style the table lacks.
    Colour GetPrimaryColour(const char *name);
    Colour GetSecondaryColour(const char *name);

    // Takes the style; a name already present is logged but the style is
    // added all the same.
    void AddStyle(Style *style);

    char *m_filename;
    LList<Style *> m_styles;

private:
    Colour FadedColour(const char *name, bool primary);
};

extern StyleTable *g_styleTable;

#endif
