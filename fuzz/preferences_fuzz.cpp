// Loads arbitrary bytes as a preference file, saves the store and loads the
// saved file into a fresh store. Every value must come back (a float to two
// decimals) wherever the written line fits the part of a line the parser
// reads, and saving the fresh store must write the same bytes again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "misc/debug_utils.h"
#include "misc/preferences.h"
#include "scratch_dir.h"

namespace {

// The store parses only this much of a line; a longer written line is
// allowed to read back differently.
const size_t PARSED_LINE_LENGTH = 255;

// The text readers take a file that starts with this as scrambled.
const char *const SCRAMBLED_FILE_MARKER = "vigzqhgg4";

struct Value
{
    int type = -1;   // PREF_TYPE_*, -1 when the key is missing
    std::string text;
    int integer = 0;
    float real = 0.0f;
};

bool SameBits(float a, float b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// What a caller can learn through the getters: two different defaults tell
// a stored value from a default.
Value ValueOf(const PreferenceStore &store, const char *key)
{
    Value value;
    if (const char *text = store.GetString(key, nullptr)) {
        value.type = PREF_TYPE_STRING;
        value.text = text;
    } else if (store.GetInt(key, 1) == store.GetInt(key, 2)) {
        value.type = PREF_TYPE_INT;
        value.integer = store.GetInt(key, 1);
    } else if (SameBits(store.GetFloat(key, 1.0f), store.GetFloat(key, 2.0f))) {
        value.type = PREF_TYPE_FLOAT;
        value.real = store.GetFloat(key, 1.0f);
    }
    if ((value.type == -1) == store.DoesKeyExist(key)) {
        fprintf(stderr, "key '%s': the getters and DoesKeyExist disagree\n", key);
        abort();
    }
    return value;
}

bool IsKeyChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

struct SavedLine
{
    std::string key;    // empty for a line without a key
    size_t length;      // without its LF
};

std::vector<SavedLine> SplitSaved(const std::string &text)
{
    std::vector<SavedLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        SavedLine line;
        line.length = end - start;
        size_t p = start;
        while (p < end && !IsKeyChar(text[p])) ++p;
        while (p < end && IsKeyChar(text[p])) line.key += text[p++];
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void Fail(const char *what, const std::string &key)
{
    fprintf(stderr, "key '%s': %s\n", key.c_str(), what);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StartScratchTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = ScratchPath("preferences.txt");
    if (!WriteScratchFile(path, data, size)) abort();

    PreferenceStore first;
    first.Load(path.c_str());

    // Reading a file again (what Load(null) does) replays its lines: the
    // values must end up where one reading left them.
    PreferenceStore twice;
    twice.Load(path.c_str());
    twice.Load(nullptr);

    if (!first.Save()) abort();
    std::string saved;
    if (!ReadScratchFile(path, &saved)) abort();

    // A file is scrambled when it starts with the marker; a first key
    // spelt like it makes the saved file read back as scrambled text.
    const bool readsScrambled =
        strncasecmp(saved.c_str(), SCRAMBLED_FILE_MARKER, strlen(SCRAMBLED_FILE_MARKER)) == 0;

    PreferenceStore reloaded;
    reloaded.Load(path.c_str());

    bool bytesPromised = !readsScrambled;
    std::set<std::string> seen;
    for (const SavedLine &line : SplitSaved(saved)) {
        if (line.key.empty()) continue;
        std::string folded = line.key;
        for (char &c : folded) c = (char)tolower((unsigned char)c);
        if (!seen.insert(folded).second) Fail("written twice", line.key);

        const Value before = ValueOf(first, line.key.c_str());
        if (before.type == -1) Fail("written but not in the store", line.key);
        const Value again = ValueOf(twice, line.key.c_str());
        if (again.type != before.type || again.text != before.text ||
            again.integer != before.integer || !SameBits(again.real, before.real)) {
            Fail("a second reading changed the value", line.key);
        }

        if (line.length > PARSED_LINE_LENGTH || line.key.size() > PREF_MAX_KEY_LENGTH) {
            bytesPromised = false;
        }
        if (line.length > PARSED_LINE_LENGTH || readsScrambled) continue;
        // "inf" and "nan" are no numbers to the parser: nothing is promised
        // for a float the file could not spell.
        if (before.type == PREF_TYPE_FLOAT && !std::isfinite(before.real)) {
            bytesPromised = false;
            continue;
        }

        const Value after = ValueOf(reloaded, line.key.c_str());
        if (after.type != before.type) Fail("type changed on reloading", line.key);
        switch (before.type) {
            case PREF_TYPE_STRING:
                if (after.text != before.text) Fail("string changed on reloading", line.key);
                break;
            case PREF_TYPE_INT:
                if (after.integer != before.integer) Fail("int changed on reloading", line.key);
                break;
            default: {
                char rounded[64];
                snprintf(rounded, sizeof(rounded), "%.2f", before.real);
                if (!SameBits(after.real, strtof(rounded, nullptr))) {
                    Fail("float not kept to two decimals", line.key);
                }
                break;
            }
        }
    }

    if (!reloaded.Save()) abort();
    std::string savedAgain;
    if (!ReadScratchFile(path, &savedAgain)) abort();
    if (bytesPromised && savedAgain != saved) {
        fprintf(stderr, "a saved file saved again changed:\n--- first\n%s--- second\n%s",
                saved.c_str(), savedAgain.c_str());
        abort();
    }
    return 0;
}
