/*
 * Loads the interface text of the game and answers lookups into it. ListLanguages finds the
 * language files under data/language, and LoadLanguage picks one of them and fills three trees
 * from lines of the form "id text": English as the base, the chosen translation, and an optional
 * table of city names. Lookups try the translation first and then English. On a miss they return
 * the id in brackets from a static buffer and log it once per call site, using m_reported as the
 * record. The flag helpers replace "*x" markers inside caller buffers without growing past either
 * bound. ListLanguages must run before LoadLanguage, which ends the process when the wanted
 * language is not listed.
 */
#include "misc/language_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "filesys/file_system.h"
#include "filesys/text_reader.h"
#include "misc/debug_utils.h"
#include "misc/preferences.h"
#include "misc/string_utils.h"
#include "zorbin/darray.h"

LanguageTable *g_languageTable = nullptr;

namespace {

const char *const LANGUAGE_DIRECTORY = "data/language/";
const char *const ENGLISH_PATH = "data/language/english.txt";
// A line whose text begins with this marker stores " \n", which StripLineEnd then cuts to a single
// space, so an entry can be blank on purpose instead of counting as missing.
const char *const EMPTY_MARKER = "***EMPTY***";

// Bracketed ids of misses: one for the base lookup, one shared by the
// others. Ids longer than these hold are cut, never written past the end.
char s_baseMissBuffer[LANGUAGE_FIELD_SIZE];
// Each miss overwrites this buffer, so a pointer returned for an earlier miss changes to show the
// later one.
char s_missBuffer[LANGUAGE_FIELD_SIZE];

// Writes at most LANGUAGE_FIELD_SIZE - 1 characters plus the terminator, and treats null as empty;
// the target must hold LANGUAGE_FIELD_SIZE bytes.
void CopyField(char *field, const char *text)
{
    snprintf(field, LANGUAGE_FIELD_SIZE, "%s", text ? text : "");
}

// Strips the line end a reader leaves on the rest of a line: the LF, and
// the CR before it.
void StripLineEnd(char *text)
{
    // The length is taken once, before either strip: "abc\r\n" has length 5, so index 4 ('\n') and
    // then index 3 ('\r') are cleared, leaving "abc".
    size_t length = strlen(text);
    if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
    if (length >= 2 && text[length - 2] == '\r') text[length - 2] = '\0';
}

TextReader *OpenDataFile(const char *path)
{
    // Without a file system object the path is read straight from disk.
    if (!g_fileSystem) return new TextFileReader(path);
    return g_fileSystem->OpenTextReader(path);
}

// The trees hold new[] texts that the table owns, so each one is freed before the tree is emptied;
// ValidIndex skips unused slots of the array.
void DeleteTexts(BTree<char *> &table)
{
    DArray<char *> texts;
    table.ConvertToDArray(&texts);
    for (int i = 0; i < texts.Size(); ++i) {
        if (texts.ValidIndex(i)) delete[] texts.GetData(i);
    }
    table.Empty();
}

} // namespace

Language::Language() : m_selectable(true)
{
    CopyField(m_name, "unknown");
    CopyField(m_path, "unknown");
    CopyField(m_caption, "unknown");
    CopyField(m_citiesPath, "unknown");
}

// Starts with "english" as the default, no restriction, no cities pattern and no language loaded.
LanguageTable::LanguageTable()
    : m_defaultLanguage(CopyString("english")), m_restrict(false), m_citiesPathFormat(nullptr),
      m_currentLanguage(nullptr)
{
}

LanguageTable::~LanguageTable()
{
    ClearTables();
    m_reported.Empty();
    m_languages.EmptyAndDelete();
    delete m_currentLanguage;
    delete[] m_defaultLanguage;
    delete[] m_citiesPathFormat;
}

void LanguageTable::ClearTables()
{
    DeleteTexts(m_englishTable);
    DeleteTexts(m_translationTable);
    DeleteTexts(m_citiesTable);
}

void LanguageTable::SetCitiesPathFormat(const char *pattern)
{
    // The copy is made before the old pattern is freed, so passing the current pattern back in
    // still works.
    char *copy = CopyString(pattern);
    delete[] m_citiesPathFormat;
    m_citiesPathFormat = copy;
}

void LanguageTable::ListLanguages()
{
    // The list is rebuilt from scratch; without a file system it stays empty, and a later
    // LoadLanguage then ends the process.
    m_languages.EmptyAndDelete();
    if (!g_fileSystem) return;

    LList<char *> *files = g_fileSystem->ListFiles(LANGUAGE_DIRECTORY, "*.txt", false);
    if (!files) return;
    for (int i = 0; i < files->Size(); ++i) {
        const char *fileName = files->GetData(i);
        if (!fileName) continue;

        std::string path = std::string(LANGUAGE_DIRECTORY) + fileName;
        // The language name is the file name up to its first dot: "french.txt" gives "french".
        std::string name(fileName, strcspn(fileName, "."));
        // A cut path would name another file or none.
        if (path.size() >= LANGUAGE_FIELD_SIZE) {
            LogWrite("Language file name too long, skipped : %s\n", fileName);
            continue;
        }

        Language *language = new Language();
        CopyField(language->m_name, name.c_str());
        CopyField(language->m_caption, name.c_str());
        CopyField(language->m_path, path.c_str());
        // Without a pattern the cities path stays "unknown", which LoadLanguage reads as having no
        // cities file.
        if (m_citiesPathFormat) {
            // The pattern's "%s" is filled by hand: a name is never a format.
            std::string cities = m_citiesPathFormat;
            size_t marker = cities.find("%s");
            // Only the first "%s" is filled: "data/cities/%s.txt" with "german" gives
            // "data/cities/german.txt"; a pattern without one is used as it stands.
            if (marker != std::string::npos) cities.replace(marker, 2, name);
            CopyField(language->m_citiesPath, cities.c_str());
        }
        // The caption stays the bare name unless the file has a "lang" line with text after it.
        ReadCaption(language);
        // Under a restriction only the default language stays selectable.
        language->m_selectable =
            !m_restrict || strcasecmp(language->m_name, m_defaultLanguage) == 0;
        m_languages.PutData(language);
        LogWrite("Found language '%s' with caption '%s' in '%s'\n", language->m_name,
                 language->m_caption, language->m_path);
    }
    files->EmptyAndDeleteArray();
    delete files;
}

bool LanguageTable::ReadCaption(Language *language)
{
    if (!language) return false;
    TextReader *reader = OpenDataFile(language->m_path);
    if (!reader) return false;

    bool found = false;
    if (reader->IsOpen()) {
        // Stops at the first "lang" token (any case) that has text after it; lines whose rest is
        // empty are passed over.
        while (!found && reader->ReadLine()) {
            const char *token = reader->NextToken();
            if (!token || strcasecmp(token, "lang") != 0) continue;
            char *rest = reader->RestOfLine();
            if (!rest || !rest[0]) continue;
            StripLineEnd(rest);
            CopyField(language->m_caption, rest);
            found = true;
        }
    }
    delete reader;
    return found;
}

void LanguageTable::LoadLanguage(const char *name)
{
    ClearTables();
    delete m_currentLanguage;
    m_currentLanguage = nullptr;

    // The preference's text may be replaced below, so work on a copy.
    char wanted[LANGUAGE_FIELD_SIZE];
    if (name) {
        CopyField(wanted, name);
    } else {
        CopyField(wanted, g_preferences ? g_preferences->GetString("InterfaceTextLanguage", "english")
                                        : "english");
    }
    // An unknown or unselectable name falls back to the default, which must itself be listed, or
    // the search below fails.
    if (!IsSelectable(wanted)) CopyField(wanted, m_defaultLanguage);

    for (int i = 0; i < m_languages.Size(); ++i) {
        const Language *language = m_languages.GetData(i);
        if (language && strcasecmp(language->m_name, wanted) == 0) {
            // A separate instance is kept, and LoadLanguage or the destructor deletes it, so
            // m_currentLanguage does not depend on the entries in m_languages.
            m_currentLanguage = new Language(*language);
            break;
        }
    }
    if (!m_currentLanguage) FatalError("Couldn't find language '%s'", wanted);

    // English is always loaded and is required. For English itself the translation table stays
    // empty, so lookups go straight to the base texts.
    LoadLanguageFile(ENGLISH_PATH, &m_englishTable, false);
    if (strcasecmp(m_currentLanguage->m_name, "english") != 0) {
        LoadLanguageFile(m_currentLanguage->m_path, &m_translationTable, false);
        if (strcmp(m_currentLanguage->m_citiesPath, "unknown") != 0) {
            // The cities file is optional, and only tabs and line ends separate its fields, so a
            // city id may contain spaces.
            LoadLanguageFile(m_currentLanguage->m_citiesPath, &m_citiesTable, true, "\t\n\r");
        }
    }

    // The preference is rewritten and saved only when it differs, for example after falling back
    // to the default.
    if (g_preferences) {
        const char *current = g_preferences->GetString("InterfaceTextLanguage", nullptr);
        if (!current || strcasecmp(current, m_currentLanguage->m_name) != 0) {
            g_preferences->SetString("InterfaceTextLanguage", m_currentLanguage->m_name);
            g_preferences->Save();
        }
    }
}

bool LanguageTable::IsSelectable(const char *name) const
{
    if (!name) return false;
    for (int i = 0; i < m_languages.Size(); ++i) {
        const Language *language = m_languages.GetData(i);
        if (language && strcasecmp(language->m_name, name) == 0) return language->m_selectable;
    }
    return false;
}

void LanguageTable::SetSelectable(const char *name, bool selectable)
{
    if (!name) return;
    for (int i = 0; i < m_languages.Size(); ++i) {
        Language *language = m_languages.GetData(i);
        if (language && strcasecmp(language->m_name, name) == 0) {
            language->m_selectable = selectable;
            return;
        }
    }
}

void LanguageTable::SetDefaultLanguage(const char *name, bool restrict)
{
    if (!name) return;
    char *copy = CopyString(name);
    delete[] m_defaultLanguage;
    m_defaultLanguage = copy;
    m_restrict = restrict;
    if (!restrict) return;
    for (int i = 0; i < m_languages.Size(); ++i) {
        Language *language = m_languages.GetData(i);
        if (language) language->m_selectable = strcasecmp(language->m_name, m_defaultLanguage) == 0;
    }
}

bool LanguageTable::SaveLanguagePreference(const char *name)
{
    if (!name || !g_preferences) return false;
    const char *current = g_preferences->GetString("InterfaceTextLanguage", nullptr);
    // Returns false both without preferences and when the stored name already matches, ignoring
    // case; true only when the name was written and saved.
    if (current && strcasecmp(current, name) == 0) return false;
    g_preferences->SetString("InterfaceTextLanguage", name);
    g_preferences->Save();
    return true;
}

void LanguageTable::LoadLanguageFile(const char *path, BTree<char *> *table, bool optional,
                                     const char *separators)
{
    if (!path || !table) return;
    TextReader *reader = OpenDataFile(path);
    if (!reader || !reader->IsOpen()) {
        delete reader;
        if (optional) return;
        FatalError("Couldn't open language file %s", path);
    }
    if (separators) reader->SetSeparators(separators);

    const size_t prefixLength = strlen(LANGUAGE_PLATFORM_PREFIX);
    while (reader->ReadLine()) {
        if (!reader->HasToken()) continue;
        const char *id = reader->NextToken();
        if (!id) continue;
        // The platform prefix is stripped, so "PREFIXfoo" and "foo" fill the same id, and the
        // later of the two lines wins.
        if (strncmp(id, LANGUAGE_PLATFORM_PREFIX, prefixLength) == 0) id += prefixLength;

        // The later line wins, whether the earlier one is from this file or
        // was already in the table.
        if (table->LookupTree(id)) {
            LogWrite("Warning : found duplicate key '%s' in language file %s\n", id, path);
            char *old = table->GetData(id);
            table->RemoveData(id);
            delete[] old;
        }

        const char *rest = reader->RestOfLine();
        if (!rest || !rest[0]) {
            LogWrite("Warning : found key '%s' with no translation in language file %s\n", id, path);
            continue;
        }

        char *text = strncmp(rest, EMPTY_MARKER, strlen(EMPTY_MARKER)) == 0 ? CopyString(" \n")
                                                                            : CopyString(rest);
        // Each "\n" escape becomes a space and a newline in place, so the length does not change:
        // "a\nb" as typed becomes "a", space, newline, "b". The ++p steps past the inserted
        // newline.
        for (char *p = text; p[0] && p[1]; ++p) {
            if (p[0] == '\\' && p[1] == 'n') {
                p[0] = ' ';
                p[1] = '\n';
                ++p;
            }
        }
        // Runs after escapes are expanded: a rest of "Hi\r\n" is stored as "Hi".
        StripLineEnd(text);
        table->PutData(id, text);
    }
    delete reader;
}

bool LanguageTable::DoesPhraseExist(const char *id)
{
    return id && m_englishTable.LookupTree(id) != nullptr;
}

bool LanguageTable::DoesTranslationExist(const char *id)
{
    return id && m_translationTable.LookupTree(id) != nullptr;
}

const char *LanguageTable::LookupBasePhrase(const char *id)
{
    if (id) {
        const char *text = m_englishTable.GetData(id);
        if (text) return text;
    }
    // A miss on "foo" returns "[foo]"; a very long id is cut to fit the buffer and loses its
    // closing bracket.
    snprintf(s_baseMissBuffer, sizeof(s_baseMissBuffer), "[%s]", id ? id : "null");
    return s_baseMissBuffer;
}

const char *LanguageTable::LookupPhraseNoReport(const char *id)
{
    if (id) {
        const char *text = m_translationTable.GetData(id);
        if (text) return text;
        text = m_englishTable.GetData(id);
        if (text) return text;
    }
    snprintf(s_missBuffer, sizeof(s_missBuffer), "[%s]", id ? id : "null");
    return s_missBuffer;
}

const char *LanguageTable::LookupPhrase(const char *sourceFile, int line, const char *id)
{
    const char *result = LookupPhraseNoReport(id);
    // Only a result starting with '[' can be a miss. The test below tells a miss from a stored
    // text that merely begins with '['. Misses whose bracket was cut off are not reported.
    if (result[0] != '[') return result;

    const char *shown = id ? id : "null";
    const char *file = sourceFile ? sourceFile : "null";
    size_t length = strlen(result);
    if (length > 1 && result[length - 1] == ']' && strncmp(result + 1, shown, strlen(shown)) == 0) {
        char key[1024];
        // The key joins id, file and line, so each call site reports a given miss only once per
        // run.
        snprintf(key, sizeof(key), "%s###%s###%d", shown, file, line);
        if (!m_reported.LookupTree(key)) {
            m_reported.PutData(key, 1);
            LogWrite("Language Table cannot find phrase '%s'. %s:%d\n", shown, file, line);
        }
    }
    return result;
}

const char *LanguageTable::LookupCityName(const char *name)
{
    // Returns its input, null included, when there is no city translation.
    if (!name) return name;
    const char *text = m_citiesTable.GetData(name);
    return text ? text : name;
}

bool LanguageTable::DoesFlagExist(char flag, const char *text) const
{
    // A flag of '\0' is never found; only a '*' followed directly by the flag counts.
    if (!text || !flag) return false;
    for (const char *p = text; p[0] && p[1]; ++p) {
        if (p[0] == '*' && p[1] == flag) return true;
    }
    return false;
}

int ReplaceStringFlag(char flag, const char *replacement, char *text, size_t textSize)
{
    if (!text || textSize == 0) return 0;
    if (!replacement) replacement = "";

    // The result never outgrows the work area nor the caller's buffer: a
    // name chosen by another player can be any length.
    const size_t capacity = std::min(textSize, static_cast<size_t>(LANGUAGE_FLAG_BUFFER_SIZE));
    char work[LANGUAGE_FLAG_BUFFER_SIZE];
    size_t used = 0;
    int count = 0;
    for (size_t i = 0; text[i];) {
        if (text[i] == '*' && flag && text[i + 1] == flag) {
            for (const char *r = replacement; *r && used + 1 < capacity; ++r) work[used++] = *r;
            ++count;
            i += 2;
        } else {
            if (used + 1 < capacity) work[used++] = text[i];
            ++i;
        }
    }
    // used stays below capacity, so the terminator fits in work, and the copy back writes at most
    // textSize bytes.
    work[used] = '\0';
    memcpy(text, work, used + 1);
    return count;
}

int ReplaceNumberFlag(char flag, int number, char *text, size_t textSize)
{
    char digits[16];
    // Sixteen bytes hold any int in decimal, sign included.
    snprintf(digits, sizeof(digits), "%d", number);
    return ReplaceStringFlag(flag, digits, text, textSize);
}

void LanguageTable::ReportFlagCount(const char *sourceFile, int line, char flag,
                                    const char *replacement, int number, bool isNumber,
                                    const char *text, int count)
{
    // Exactly one replacement is the expected case. Zero or several are logged once per
    // combination of text, flag and call site.
    if (count == 1) return;
    const char *file = sourceFile ? sourceFile : "null";

    char key[LANGUAGE_FLAG_BUFFER_SIZE + 512];
    // text here is the result after replacement, so the key and the log show that text.
    snprintf(key, sizeof(key), "%s###%c###%s###%d", text, flag, file, line);
    if (m_reported.LookupTree(key)) return;
    m_reported.PutData(key, 1);

    if (count == 0) {
        if (isNumber) {
            LogWrite("Language Table cannot find flag '%c' in string '%s' and replace it by the "
                     "number '%d'. %s:%d\n", flag, text, number, file, line);
        } else {
            LogWrite("Language Table cannot find flag '%c' in string '%s' and replace it by "
                     "string '%s'. %s:%d\n", flag, text, replacement, file, line);
        }
    } else if (isNumber) {
        LogWrite("Language Table found %d occurrence(s) of the flag '%c' in string '%s' and "
                 "replaced it by the number '%d'. %s:%d\n", count, flag, text, number, file, line);
    } else {
        LogWrite("Language Table found %d occurrence(s) of the flag '%c' in string '%s' and "
                 "replaced it by string '%s'. %s:%d\n", count, flag, text, replacement, file, line);
    }
}

int LanguageTable::ReplaceFlagString(const char *sourceFile, int line, char flag,
                                     const char *replacement, char *text, size_t textSize)
{
    if (!text || textSize == 0) return 0;
    if (!replacement) replacement = "";
    int count = ReplaceStringFlag(flag, replacement, text, textSize);
    ReportFlagCount(sourceFile, line, flag, replacement, 0, false, text, count);
    return count;
}

int LanguageTable::ReplaceFlagNumber(const char *sourceFile, int line, char flag, int number,
                                     char *text, size_t textSize)
{
    if (!text || textSize == 0) return 0;
    int count = ReplaceNumberFlag(flag, number, text, textSize);
    ReportFlagCount(sourceFile, line, flag, nullptr, number, true, text, count);
    return count;
}

void LanguageTable::TestTranslations(const char *logFileName)
{
    FILE *file = logFileName ? fopen(logFileName, "wt") : nullptr;
    // A missing or unopenable report file ends the process.
    if (!file) FatalError("Failed to open logfile %s", logFileName ? logFileName : "null");

    DArray<char *> englishIds;
    m_englishTable.ConvertIndexToDArray(&englishIds);
    for (int i = 0; i < englishIds.Size(); ++i) {
        if (!englishIds.ValidIndex(i)) continue;
        const char *id = englishIds.GetData(i);
        const char *translated = m_translationTable.GetData(id);
        if (!translated) {
            fprintf(file, "ERROR : Failed to find translation for string ID '%s'\n", id);
        } else if (strcmp(translated, m_englishTable.GetData(id)) == 0) {
            fprintf(file, "Warning : String ID appears not to be translated : '%s'\n", id);
        }
    }

    DArray<char *> translatedIds;
    m_translationTable.ConvertIndexToDArray(&translatedIds);
    for (int i = 0; i < translatedIds.Size(); ++i) {
        if (!translatedIds.ValidIndex(i)) continue;
        const char *id = translatedIds.GetData(i);
        // Ids present only in the translation are reported as warnings, not errors.
        if (!m_englishTable.LookupTree(id)) {
            fprintf(file, "Warning : Found new string ID not present in original English : '%s'\n", id);
        }
    }
    fclose(file);
}
