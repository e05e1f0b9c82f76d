/*
 * Keeps the list of named styles and moves it to and from text files. Load reads blocks opened by
 * a line whose second token names a style, hands each keyword line inside to ReadStyleLine, and
 * closes the block at END. Save writes the same layout into the user's style folder. Lookups scan
 * the list in order and match names exactly, so the colour getters always find the first style of
 * a name. Loading a second file updates styles already present instead of adding copies, which is
 * how a user file is laid over the shipped set. Colours leave the table with their alpha scaled by
 * the global renderer's fade factor.
 */
#include "render/style_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "filesys/disk_files.h"
#include "filesys/file_system.h"
#include "filesys/text_writer.h"
#include "misc/debug_utils.h"
#include "misc/string_utils.h"
#include "misc/user_paths.h"
#include "render/renderer.h"

StyleTable *g_styleTable = nullptr;

namespace {

const char *STYLE_FOLDER = "data/styles/";
const int STYLE_PATH_SIZE = 512;

// Copies at most STYLE_NAME_SIZE - 1 characters and always terminates, so every name field holds a
// valid string; a 300-character name keeps its first 255.
void CopyBounded(char *target, const char *text)
{
    snprintf(target, STYLE_NAME_SIZE, "%s", text);
}

// A block's lines name only the fields they change.
void ReadStyleLine(Style *style, const char *keyword, const char *value)
{
    // A keyword with no value changes nothing. Keywords match without regard to case, and unknown
    // ones fall through every branch and are ignored.
    if (!value) return;
    if (strcasecmp(keyword, "PRIMARYCOL") == 0) {
        style->m_primaryColour.LoadFromHex(value);
    } else if (strcasecmp(keyword, "SECONDARYCOL") == 0) {
        style->m_secondaryColour.LoadFromHex(value);
    } else if (strcasecmp(keyword, "FONT") == 0) {
        CopyBounded(style->m_fontName, value);
    } else if (strcasecmp(keyword, "NEGATIVE") == 0) {
        // Any number atoi reads as non-zero sets the flag; text that is not a number reads as 0
        // and clears it.
        style->m_negative = atoi(value) != 0;
    } else if (strcasecmp(keyword, "HORIZONTAL") == 0) {
        style->m_horizontal = atoi(value) != 0;
    } else if (strcasecmp(keyword, "UPPERCASE") == 0) {
        style->m_uppercase = atoi(value) != 0;
    } else if (strcasecmp(keyword, "SIZE") == 0) {
        // Text that is not a number gives 0 here.
        style->m_size = (float)atof(value);
    }
}

} // namespace

Style::Style(const char *name)
    : m_isFont(false), m_negative(false), m_horizontal(true), m_uppercase(false), m_size(0.0f)
{
    // A null name becomes an empty name, which no file can produce.
    CopyBounded(m_name, name ? name : "");
    // Decided once, case-sensitively: "MenuFont" is a font style but "menufont" is not. Save
    // writes the font fields only for font styles.
    m_isFont = strstr(m_name, "Font") != nullptr;
    CopyBounded(m_fontName, "default");
}

StyleTable::StyleTable() : m_filename(nullptr) {}

StyleTable::~StyleTable()
{
    // The table owns every style in its list, including those handed to AddStyle, and deletes them
    // here.
    m_styles.EmptyAndDelete();
    delete[] m_filename;
}

bool StyleTable::IsValidFileName(const char *fileName)
{
    // "my.txt" passes; "", ".", "a/b" and "../x" fail, and so does "a..b", since any ".." is
    // refused.
    return fileName && fileName[0] && strcmp(fileName, ".") != 0 && !strchr(fileName, '/') &&
           !strstr(fileName, "..");
}

std::string StyleTable::UserStyleFolder()
{
    return UserDataDirectory() + "/styles/";
}

LList<char *> *StyleTable::ListStyleFiles()
{
    LList<char *> *names = new LList<char *>();
    // The user folder is listed first, then the shipped folder through the file system when there
    // is one; either listing may be null and is then skipped.
    LList<char *> *listings[2] = {
        ListFilesInDir(UserStyleFolder().c_str(), "*", false),
        g_fileSystem ? g_fileSystem->ListFiles(STYLE_FOLDER, "*", false) : nullptr,
    };
    for (LList<char *> *listing : listings) {
        if (!listing) continue;
        // AddSortedUnique keeps the result in order and without repeats, so a name present in both
        // folders appears once; each listing and its strings are freed once merged.
        for (int i = 0; i < listing->Size(); ++i) AddSortedUnique(names, listing->GetData(i));
        listing->EmptyAndDeleteArray();
        delete listing;
    }
    return names;
}

bool StyleTable::Load(const char *fileName)
{
    // The name is stored before any check, so even a refused or missing file becomes the name a
    // later Save(nullptr) writes to.
    delete[] m_filename;
    m_filename = CopyString(fileName);
    if (!fileName) return false;
    if (!IsValidFileName(fileName)) {
        LogWrite("StyleTable error : '%s' is not a style file name\n", fileName);
        return false;
    }

    // The user's own file of a name comes before the shipped one.
    std::string path = UserStyleFolder() + fileName;
    TextReader *reader = nullptr;
    // A user file of the same name wins; path is kept so warnings name the file actually read.
    if (FileExists(path.c_str())) {
        reader = new TextFileReader(path.c_str());
    } else {
        char shipped[STYLE_PATH_SIZE];
        snprintf(shipped, sizeof(shipped), "%s%s", STYLE_FOLDER, fileName);
        path = shipped;
        reader = g_fileSystem ? g_fileSystem->OpenTextReader(shipped) : nullptr;
    }
    // With no reader, nothing has been parsed, so the styles are unchanged.
    if (!reader || !reader->IsOpen()) {
        delete reader;
        return false;
    }

    bool inBlock = false;
    Style *style = nullptr;   // null inside a block that names no style
    // Lines without tokens are skipped. Outside a block, any line opens one and only its second
    // token counts. Inside, END closes the block and any other line is a keyword line: "STYLE
    // Title", a PRIMARYCOL line, "END" changes only Title's primary colour.
    while (reader->ReadLine()) {
        if (!reader->HasToken()) continue;
        char *first = reader->NextToken();
        if (!inBlock) {
            inBlock = true;
            const char *name = reader->NextToken();
            if (!name) {
                // Its lines are passed over up to its END, so they cannot
                // be mistaken for blocks of their own.
                LogWrite("StyleTable warning : style without a name in %s\n", path.c_str());
                style = nullptr;
                continue;
            }
            char bounded[STYLE_NAME_SIZE];
            // The name is cut to the field's size before the lookup, so it matches the equally cut
            // name of a style read earlier.
            CopyBounded(bounded, name);
            style = GetStyle(bounded);
            // An existing style is updated only in the fields the block names; a new name is
            // appended with the Style constructor's defaults.
            if (!style) {
                style = new Style(bounded);
                m_styles.PutDataAtEnd(style);
            }
            continue;
        }
        if (strcasecmp(first, "END") == 0) {
            inBlock = false;
            style = nullptr;
            continue;
        }
        if (style) ReadStyleLine(style, first, reader->NextToken());
    }
    // True even for a file with no blocks. A file that ends inside a block simply leaves that
    // block open.
    delete reader;
    return true;
}

bool StyleTable::Save(const char *fileName)
{
    // A null fileName falls back to the name of the last Load call.
    const char *name = fileName ? fileName : m_filename;
    if (!name) {
        LogWrite("StyleTable error : failed to save because filename is NULL\n");
        return false;
    }

    if (!IsValidFileName(name)) {
        LogWrite("StyleTable error : '%s' is not a style file name\n", name);
        return false;
    }

    // The folder is created before the write, so the first save on a fresh system works.
    const std::string folder = UserStyleFolder();
    if (!CreateDirectoryPath(folder)) {
        LogWrite("StyleTable error : failed to create %s\n", folder.c_str());
        return false;
    }
    const std::string path = folder + name;
    const std::string tempPath = path + ".tmp";

    // Written beside the old file and renamed over it, so a failed write
    // never leaves the user's styles cut short.
    TextFileWriter writer(tempPath.c_str(), false);
    // If the temporary file cannot be opened, the previous file is not touched; this failure is
    // not logged.
    if (!writer.IsOpen()) return false;
    for (int i = 0; i < m_styles.Size(); ++i) {
        const Style *style = m_styles.GetData(i);
        char primary[9];
        char secondary[9];
        style->m_primaryColour.WriteHex(primary);
        style->m_secondaryColour.WriteHex(secondary);
        writer.printf("STYLE %s\n", style->m_name);
        writer.printf("\tPRIMARYCOL        %s\n", primary);
        writer.printf("\tSECONDARYCOL      %s\n", secondary);
        writer.printf("\tHORIZONTAL        %d\n", style->m_horizontal ? 1 : 0);
        // Colours and HORIZONTAL are written for every style. Font, NEGATIVE, UPPERCASE and SIZE
        // are written only for font styles, so these fields of other styles are not kept.
        if (style->m_isFont) {
            writer.printf("\tFONT              %s\n", style->m_fontName);
            writer.printf("\tNEGATIVE          %d\n", style->m_negative ? 1 : 0);
            writer.printf("\tUPPERCASE         %d\n", style->m_uppercase ? 1 : 0);
            // Two decimals: a size of 12.5 is written as 12.50.
            writer.printf("\tSIZE              %2.2f\n", style->m_size);
        }
        writer.printf("END\n\n");
    }
    // The rename runs only after Close succeeds. If either fails, the temporary file is removed
    // and any earlier file keeps its content.
    if (!writer.Close() || rename(tempPath.c_str(), path.c_str()) != 0) {
        LogWrite("StyleTable error : failed to save %s\n", path.c_str());
        remove(tempPath.c_str());
        return false;
    }
    return true;
}

Style *StyleTable::GetStyle(const char *name)
{
    // A linear scan with a case-sensitive match. The first style of a name wins, so a later
    // duplicate is never returned.
    if (!name) return nullptr;
    for (int i = 0; i < m_styles.Size(); ++i) {
        Style *style = m_styles.GetData(i);
        if (strcmp(style->m_name, name) == 0) return style;
    }
    return nullptr;
}

Colour StyleTable::FadedColour(const char *name, bool primary)
{
    Style *style = GetStyle(name);
    if (!style) {
        LogWrite("StyleTable warning : couldn't find colour '%s'\n", name ? name : "(null)");
        return Colour(255, 0, 255, 255);
    }
    Colour colour = primary ? style->m_primaryColour : style->m_secondaryColour;
    // Without a renderer the stored alpha stands. Alpha 200 with fade 0.5 gives 100; fade 2 gives
    // 400, held at 255; a NaN fade fails the > test and gives 0.
    const float fade = g_renderer ? g_renderer->m_alpha : 1.0f;
    float alpha = (float)colour.m_a * fade;
    // The fade factor is written freely by other code; keep the conversion
    // inside the byte's range.
    if (!(alpha > 0.0f)) alpha = 0.0f;
    if (alpha > 255.0f) alpha = 255.0f;
    colour.m_a = (unsigned char)(int)alpha;
    return colour;
}

Colour StyleTable::GetPrimaryColour(const char *name)
{
    return FadedColour(name, true);
}

Colour StyleTable::GetSecondaryColour(const char *name)
{
    return FadedColour(name, false);
}

void StyleTable::AddStyle(Style *style)
{
    // The duplicate is still appended after the warning, behind the first style of that name,
    // which GetStyle keeps returning.
    if (GetStyle(style->m_name)) {
        LogWrite("StyleTable Warning : Tried to add style to style table, but name is already used : %s\n",
                 style->m_name);
    }
    m_styles.PutDataAtEnd(style);
}
