// Loads arbitrary bytes as a language: the English file, the chosen
// translation and its cities file all get the same bytes. Every id of the
// file is then looked up, and flags are replaced in fuzzed text by fuzzed
// replacements of any length, as a player's name or a server's text would.
//
// Input: the phrase file, a NUL, the flag character followed by the text
// the flag is replaced in, a NUL, the replacement.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "filesys/file_system.h"
#include "filesys/text_reader.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "fuzz_failure.h"
#include "scratch_dir.h"

namespace {

void CheckText(const char *text, const char *id)
{
    if (!text) Fail("lookup gave null", id);
    if (strchr(text, '#')) Fail("a phrase holds a '#'", id);
}

void LookUp(LanguageTable &table, const char *id)
{
    const char *translated = table.LookupPhrase(__FILE__, __LINE__, id);
    CheckText(translated, id);
    const std::string shown = translated;
    CheckText(table.LookupPhraseNoReport(id), id);
    const char *base = table.LookupBasePhrase(id);
    CheckText(base, id);

    // The translation was read from the same bytes as the English.
    if (table.DoesPhraseExist(id) != table.DoesTranslationExist(id)) {
        Fail("English and translation disagree", id);
    }
    if (table.DoesPhraseExist(id)) {
        if (shown != base) Fail("translation differs from the same English", id);
    } else {
        char expected[LANGUAGE_FIELD_SIZE];
        snprintf(expected, sizeof(expected), "[%s]", id ? id : "null");
        if (strcmp(base, expected) != 0 || shown != expected) Fail("a miss is not the bracketed id", id);
    }
    if (id) CheckText(table.LookupCityName(id), id);
}

// The same replacement spelt out: every "*<flag>" left to right, scanning
// on after each replaced flag.
std::string Replaced(const std::string &text, char flag, const std::string &replacement,
                     int *count)
{
    std::string result;
    *count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (flag && text[i] == '*' && i + 1 < text.size() && text[i + 1] == flag) {
            result += replacement;
            ++*count;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Replaces in a heap buffer of exactly bufferSize bytes, so that a write
// past the caller's buffer is caught, and checks the cut result.
void CheckReplacement(LanguageTable &table, const std::string &text, char flag,
                      const std::string &replacement, int number, size_t bufferSize)
{
    if (bufferSize <= text.size()) bufferSize = text.size() + 1;
    const size_t kept = std::min(bufferSize, (size_t)LANGUAGE_FLAG_BUFFER_SIZE) - 1;

    for (int asNumber = 0; asNumber < 2; ++asNumber) {
        char *buffer = (char *)malloc(bufferSize);
        memcpy(buffer, text.c_str(), text.size() + 1);
        const bool flagged = table.DoesFlagExist(flag, buffer);

        int expectedCount = 0;
        std::string expected;
        int count;
        if (asNumber) {
            expected = Replaced(text, flag, std::to_string(number), &expectedCount);
            count = table.ReplaceFlagNumber(__FILE__, __LINE__, flag, number, buffer, bufferSize);
        } else {
            expected = Replaced(text, flag, replacement, &expectedCount);
            count = table.ReplaceFlagString(__FILE__, __LINE__, flag, replacement.c_str(), buffer,
                                            bufferSize);
        }
        if (count != expectedCount) Fail("wrong number of flags replaced", text.c_str());
        if (flagged != (count > 0)) Fail("DoesFlagExist disagrees with the replacement", text.c_str());
        if (expected.compare(0, kept, buffer) != 0 || strlen(buffer) != std::min(expected.size(), kept)) {
            Fail("replacement result is not the expected text cut to fit", text.c_str());
        }
        free(buffer);
    }
}

std::string Section(const uint8_t *data, size_t size, size_t *position)
{
    size_t start = *position;
    const void *nul = start < size ? memchr(data + start, 0, size - start) : nullptr;
    size_t end = nul ? (size_t)((const uint8_t *)nul - data) : size;
    *position = nul ? end + 1 : size;
    return std::string((const char *)data + start, end - start);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetLogFile("/dev/null");
    // The table finds its files relative to the working directory.
    const std::string &root = ScratchDirectory();
    if (chdir(root.c_str()) != 0 || mkdir("data", 0755) != 0 ||
        mkdir("data/language", 0755) != 0 || mkdir("data/earth", 0755) != 0 ||
        symlink("english.txt", "data/language/zz.txt") != 0 ||
        symlink("../language/english.txt", "data/earth/cities_zz.txt") != 0) {
        perror("language fuzz: no data folders");
        abort();
    }
    g_fileSystem = new FileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t position = 0;
    const std::string phrases = Section(data, size, &position);
    const std::string flagged = Section(data, size, &position);
    const std::string rawReplacement((const char *)data + position, size - position);
    // What a C caller can pass: the text up to its first NUL.
    const std::string replacement = rawReplacement.c_str();

    // The translation and its cities file are links to this one.
    if (!WriteScratchFile("data/language/english.txt", phrases.data(), phrases.size())) abort();

    LanguageTable table;
    table.SetCitiesPathFormat("data/earth/cities_%s.txt");
    table.ListLanguages();
    table.LoadLanguage("zz");
    if (!table.GetCurrentLanguage() || strcmp(table.GetCurrentLanguage()->m_name, "zz") != 0) {
        Fail("the translation was not chosen", "zz");
    }
    for (int i = 0; i < table.m_languages.Size(); ++i) {
        CheckText(table.m_languages.GetData(i)->m_caption, "caption");
    }

    LookUp(table, nullptr);
    const std::string firstId = [&] {
        TextDataReader reader(phrases.data(), (uint32_t)phrases.size(), "ids");
        std::string first;
        while (reader.ReadLine()) {
            const char *id = reader.NextToken();
            if (!id) continue;
            if (first.empty()) first = id;
            LookUp(table, id);
            LookUp(table, id);   // this time the report was already made
            if (const char *rest = reader.RestOfLine()) LookUp(table, rest);
        }
        return first;
    }();

    const char flag = flagged.empty() ? 'S' : flagged[0];
    const std::string text = flagged.empty() ? std::string() : flagged.substr(1);
    int number = 0;
    memcpy(&number, rawReplacement.data(), std::min(sizeof(number), rawReplacement.size()));
    // The caller's buffer as small as the text, a common fixed size, and
    // larger than the work area.
    const size_t sizes[] = {0, 256, (size_t)LANGUAGE_FLAG_BUFFER_SIZE * 2};
    for (size_t bufferSize : sizes) {
        CheckReplacement(table, text, flag, replacement, number, bufferSize);
        // Phrases carry the flags callers replace in practice.
        const char *phrase = table.LookupPhraseNoReport(firstId.empty() ? nullptr : firstId.c_str());
        CheckReplacement(table, phrase, flag, replacement, number, bufferSize);
    }
    return 0;
}
