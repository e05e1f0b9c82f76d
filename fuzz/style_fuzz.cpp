// Loads arbitrary bytes as a style file into an empty table. Every style
// must keep its name and font name within their fields and be a font style
// exactly when its name holds "Font"; loading the same file again must
// change nothing; and the table saved and loaded into a fresh table must
// come back the same, in the same order (a size to two decimals), saving
// the same bytes again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>

#include "filesys/file_system.h"
#include "render/style_table.h"
#include "fuzz_failure.h"
#include "scratch_dir.h"

namespace {

const char *const FUZZED_NAME = "fuzzed.txt";
const char *const SAVED_NAME = "saved.txt";

bool SameBits(float a, float b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// What the saved "%2.2f" reads back as.
float SavedSize(float size)
{
    char text[512];
    snprintf(text, sizeof(text), "%2.2f", size);
    return (float)atof(text);
}

void CheckFields(const StyleTable &table)
{
    std::set<std::string> names;
    for (int i = 0; i < table.m_styles.Size(); ++i) {
        const Style *style = table.m_styles.GetData(i);
        if (!memchr(style->m_name, '\0', sizeof(style->m_name))) Fail("a name fills its field");
        if (!memchr(style->m_fontName, '\0', sizeof(style->m_fontName))) Fail("a font name fills its field");
        if (!style->m_name[0]) Fail("an empty style name");
        if ((strstr(style->m_name, "Font") != nullptr) != style->m_isFont) {
            Fail("the font flag does not follow the name", style->m_name);
        }
        if (!names.insert(style->m_name).second) Fail("a name is in the table twice", style->m_name);
    }
}

// sizeExact: false where the second table was read from a saved file,
// which keeps a size to two decimals only.
void CheckSame(const StyleTable &first, const StyleTable &second, bool sizeExact, const char *what)
{
    if (first.m_styles.Size() != second.m_styles.Size()) Fail(what, "the number of styles changed");
    for (int i = 0; i < first.m_styles.Size(); ++i) {
        const Style *a = first.m_styles.GetData(i);
        const Style *b = second.m_styles.GetData(i);
        if (strcmp(a->m_name, b->m_name) != 0) Fail(what, a->m_name);
        if (a->m_primaryColour != b->m_primaryColour || a->m_secondaryColour != b->m_secondaryColour ||
            a->m_horizontal != b->m_horizontal || a->m_isFont != b->m_isFont) {
            Fail(what, a->m_name);
        }
        // Only font styles are saved with their font settings.
        if (!sizeExact && !a->m_isFont) continue;
        const float expected = sizeExact ? a->m_size : SavedSize(a->m_size);
        const bool sameSize = SameBits(expected, b->m_size) || (std::isnan(expected) && std::isnan(b->m_size));
        if (strcmp(a->m_fontName, b->m_fontName) != 0 || a->m_negative != b->m_negative ||
            a->m_uppercase != b->m_uppercase || !sameSize) {
            Fail(what, a->m_name);
        }
    }
}

std::string SavedText()
{
    std::string text;
    if (!ReadScratchFile(StyleTable::UserStyleFolder() + SAVED_NAME, &text)) Fail("the saved file cannot be read");
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StartScratchTarget();
    // The user's style folder is the scratch folder's, so saving writes
    // nowhere else; the shipped one is found through the file system.
    const std::string scratch = ScratchDirectory();
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    if (mkdir((scratch + "/data").c_str(), 0755) != 0 || mkdir((scratch + "/data/styles").c_str(), 0755) != 0) {
        Fail("no shipped style folder", scratch);
    }
    g_fileSystem = new FileSystem();
    g_fileSystem->AddSearchPrefix((scratch + "/").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = ScratchPath("data/styles/fuzzed.txt");
    if (!WriteScratchFile(path, data, size)) Fail("the input cannot be written", path);

    StyleTable table;
    if (!table.Load(FUZZED_NAME)) Fail("an existing style file did not load");
    CheckFields(table);

    // A field takes the last value the file gives it, so reading the file
    // again over the table is no change.
    StyleTable twice;
    if (!twice.Load(FUZZED_NAME) || !twice.Load(FUZZED_NAME)) Fail("the second load failed");
    CheckSame(table, twice, true, "a second load changed a style");

    if (!table.Save(SAVED_NAME)) Fail("the table could not be saved");
    const std::string saved = SavedText();
    StyleTable reloaded;
    if (!reloaded.Load(SAVED_NAME)) Fail("the saved file did not load");
    CheckFields(reloaded);
    CheckSame(table, reloaded, false, "a style changed on saving and loading");

    if (!reloaded.Save(SAVED_NAME)) Fail("the reloaded table could not be saved");
    if (SavedText() != saved) Fail("a saved table saved again changed", saved);
    return 0;
}
