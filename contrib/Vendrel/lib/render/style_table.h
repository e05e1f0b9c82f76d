#ifndef _included_style_table_h
#define _included_style_table_h

#include <string>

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

// The styles of the style files. The shipped ones are under "data/styles/";
// the user's own, which the style editor saves, are in the user's data
// folder (UserStyleFolder), since an installed game cannot write its own
// data. "default.txt" holds the full set; the user's choice is loaded over
// it field by field. Lookups take the first style of a name.
class StyleTable
{
public:
    StyleTable();
    ~StyleTable();

    StyleTable(const StyleTable &) = delete;
    StyleTable &operator=(const StyleTable &) = delete;

    // Reads the style file of that name over the table: the user's own file
    // when there is one, else "data/styles/<fileName>" through the file
    // system. False when no file could be opened, or the name is not a plain
    // file name; the table then stays as it was.
    bool Load(const char *fileName);

    // Writes the whole table into the user's style folder, created when
    // missing, under fileName or, when that is null, the file last loaded.
    // The file is replaced only once the new text is completely written.
    bool Save(const char *fileName);

    // A style file is named by a plain file name: not empty, not ".",
    // without '/' and without "..", so that neither a typed name nor a preference can
    // reach outside the style folders.
    static bool IsValidFileName(const char *fileName);
    // "$XDG_DATA_HOME/korvex/styles/" (by default under ~/.local/share),
    // with its trailing '/'.
    static std::string UserStyleFolder();
    // Every style file name of both folders, each once, sorted. A new list
    // of new[] names owned by the caller.
    static LList<char *> *ListStyleFiles();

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
