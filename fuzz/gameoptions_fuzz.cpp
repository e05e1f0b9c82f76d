// Loads arbitrary bytes as "data/gameoptions.txt" into the game rules, as a
// mod's or a localisation's copy of the file would be. The list must stay
// within what one byte of the option-change command can index, every text
// within its field, each option's value names within its range (all of
// them, but for an entry that the end of the file cut short), and every
// operation of the lobby and the option-change command must keep to the
// options' limits.
//
// Input: the file.

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "app/game.h"
#include "app/game_option.h"
#include "filesys/file_system.h"
#include "fuzz_failure.h"
#include "scratch_dir.h"

namespace {

void CheckText(const char *field, size_t size, const char *what, const char *option)
{
    const void *end = memchr(field, '\0', size);
    if (!end) Fail(what, option);
    if (strchr(field, '\n')) Fail("a text keeps its line end", option);
}

// The names of values min .. max: n + 1 of them, n = max - min truncated.
long ExpectedValueNames(const GameOption *option)
{
    const long last = TruncateOptionFloat(option->m_max - option->m_min);
    return last < 0 ? 0 : last + 1;
}

void CheckOption(const GameOption *option, bool last)
{
    const char *name = option->m_name;
    CheckText(name, sizeof(option->m_name), "a name fills its field", "");
    CheckText(option->m_currentString, sizeof(option->m_currentString), "a text fills its field", name);
    if (!name[0]) Fail("an option without a name");
    if (strcmp(name, "ServerPassword") == 0) Fail("the join password became an option");

    const int names = option->m_subOptions.Size();
    if (option->m_change != GameOptionNamedValues) {
        if (names != 0) Fail("value names for an option that takes none", name);
    } else {
        const long expected = ExpectedValueNames(option);
        // Only the file's end may cut an entry short, so only the last one.
        if (names > expected || (!last && names != expected)) Fail("value names do not fit the range", name);
    }
    for (int i = 0; i < names; ++i) {
        const char *valueName = option->m_subOptions.GetData(i);
        if (!valueName) Fail("a null value name", name);
        if (strlen(valueName) >= GAME_OPTION_TEXT_SIZE) Fail("a value name longer than its field", name);
        if (strchr(valueName, '\n')) Fail("a value name keeps its line end", name);
        if (!Game::TranslateOption(valueName)) Fail("a value name translates to null", name);
    }
    if (!Game::TranslateOption(name)) Fail("a name translates to null", name);
}

void CheckCopy(const GameOption *option)
{
    GameOption copy;
    copy.Copy(option);
    if (memcmp(copy.m_name, option->m_name, sizeof(copy.m_name)) != 0 ||
        memcmp(&copy.m_min, &option->m_min, sizeof(float)) != 0 ||
        memcmp(&copy.m_max, &option->m_max, sizeof(float)) != 0 ||
        memcmp(&copy.m_default, &option->m_default, sizeof(float)) != 0 ||
        copy.m_change != option->m_change || copy.m_currentValue != option->m_currentValue ||
        strcmp(copy.m_currentString, option->m_currentString) != 0 ||
        copy.m_subOptions.Size() != option->m_subOptions.Size()) {
        Fail("a copy differs", option->m_name);
    }
    for (int i = 0; i < copy.m_subOptions.Size(); ++i) {
        if (copy.m_subOptions.GetData(i) == option->m_subOptions.GetData(i) ||
            strcmp(copy.m_subOptions.GetData(i), option->m_subOptions.GetData(i)) != 0) {
            Fail("a copied value name is shared or differs", option->m_name);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StartScratchTarget();
    const std::string scratch = ScratchDirectory();
    if (mkdir((scratch + "/data").c_str(), 0755) != 0) Fail("no data folder", scratch);
    // The file is found under the scratch folder before anywhere else.
    g_fileSystem = new FileSystem();
    g_fileSystem->AddSearchPrefix((scratch + "/").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = ScratchPath(GAME_OPTIONS_FILE);
    if (!WriteScratchFile(path, data, size)) Fail("the input cannot be written", path);

    Game game;
    const int count = game.m_options.Size();
    if (count > GAME_MAX_OPTIONS) Fail("more options than the command can index");
    for (int i = 0; i < count; ++i) {
        const GameOption *option = game.m_options.GetData(i);
        CheckOption(option, i == count - 1);
        if (option->m_currentValue != TruncateOptionFloat(option->m_default)) {
            Fail("a value is not its default", option->m_name);
        }
        if (game.GetOptionIndex(option->m_name) > i) Fail("a name is not found at its first place", option->m_name);
        CheckCopy(option);
    }

    for (int mode = -1; mode <= 7; ++mode) {
        game.SetGameMode(mode);
        for (int i = 0; i < count; ++i) game.CanChangeOption(i);
    }
    game.CanChangeOption(-1);
    game.CanChangeOption(count);

    // The option-change command: a value is held within the option's range.
    const int values[] = {INT_MIN, -1, 0, 1, 3, 6, 1000, INT_MAX};
    const std::string longText(600, 'x');
    for (int i = -1; i <= count; ++i) {
        for (int value : values) {
            game.ApplyOptionValue(i, value);
            if (i < 0 || i >= count) continue;
            const GameOption *option = game.m_options.GetData(i);
            // Limits beyond the int range hold at its ends.
            const int low = TruncateOptionFloat(ceilf(option->m_min));
            const int high = TruncateOptionFloat(floorf(option->m_max));
            const int applied = option->m_currentValue;
            if (low <= high && (applied < low || applied > high)) {
                Fail("an applied value left the range", option->m_name);
            }
        }
        game.ApplyOptionText(i, longText.c_str());
        game.ApplyOptionText(i, nullptr);
    }
    for (int i = 0; i < count; ++i) {
        const GameOption *option = game.m_options.GetData(i);
        CheckText(option->m_currentString, sizeof(option->m_currentString), "a text fills its field",
                  option->m_name);
    }
    game.ResetOptions();
    game.ResetGameState();
    return 0;
}
