#ifndef _included_language_table_h
#define _included_language_table_h

// Every visible text is a phrase id looked up here when it is drawn. English
// is always loaded and is the fallback of the chosen language; an id found
// nowhere shows as "[id]" and is logged once for each place that asks for it.
// Phrases may hold flags, a '*' followed by one character, that callers
// replace with a name or a number.

#include <cstddef>

#include "zorbin/btree.h"
#include "zorbin/llist.h"

// Ids beginning with this are the platform's own wording of an id; they
// replace the plain id when they come later in the file.
#define LANGUAGE_PLATFORM_PREFIX "linux_"

// Work area of a flag replacement; a result is cut to fit it.
#define LANGUAGE_FLAG_BUFFER_SIZE 4096

#define LANGUAGE_FIELD_SIZE 256

class Language
{
public:
    Language();

    char m_name[LANGUAGE_FIELD_SIZE];     // the file name up to its first '.'
    char m_path[LANGUAGE_FIELD_SIZE];     // "data/language/" and the file name
    char m_caption[LANGUAGE_FIELD_SIZE];  // shown in the options window
    bool m_selectable;
    char m_citiesPath[LANGUAGE_FIELD_SIZE];
};

class LanguageTable
{
public:
    LanguageTable();
    ~LanguageTable();

    LanguageTable(const LanguageTable &) = delete;
    LanguageTable &operator=(const LanguageTable &) = delete;

    // A pattern with one "%s" for the language name.
    void SetCitiesPathFormat(const char *pattern);

    void ListLanguages();
    bool ReadCaption(Language *language);

    // Null means the preference InterfaceTextLanguage ("english" when unset).
    // A name that is not listed or not selectable loads the default language.
    void LoadLanguage(const char *name = nullptr);

    bool IsSelectable(const char *name) const;
    void SetSelectable(const char *name, bool selectable);
    void SetDefaultLanguage(const char *name, bool restrict);

    // False when InterfaceTextLanguage already names it.
    bool SaveLanguagePreference(const char *name);

    // Reads one phrase file into table. Separators null keeps the reader's
    // own set. A required file that cannot be opened is fatal.
    void LoadLanguageFile(const char *path, BTree<char *> *table, bool optional,
                          const char *separators = nullptr);

    bool DoesPhraseExist(const char *id);
    bool DoesTranslationExist(const char *id);

    // Texts given back belong to the table (or to a buffer the next miss
    // overwrites) and stay valid until the next LoadLanguage.
    const char *LookupBasePhrase(const char *id);
    const char *LookupPhraseNoReport(const char *id);
    const char *LookupPhrase(const char *sourceFile, int line, const char *id);
    const char *LookupCityName(const char *name);

    bool DoesFlagExist(char flag, const char *text) const;

    // Replace every "*<flag>" in text, in place, and give the number of
    // replacements; a count other than one is logged once per text, flag and
    // place. The result is cut to fit both textSize and the work area.
    int ReplaceFlagString(const char *sourceFile, int line, char flag,
                          const char *replacement, char *text, size_t textSize);
    int ReplaceFlagNumber(const char *sourceFile, int line, char flag,
                          int number, char *text, size_t textSize);

    // Arrays carry their own size.
    template <size_t N>
    int ReplaceFlagString(const char *sourceFile, int line, char flag,
                          const char *replacement, char (&text)[N])
    {
        return ReplaceFlagString(sourceFile, line, flag, replacement, text, N);
    }
    template <size_t N>
    int ReplaceFlagNumber(const char *sourceFile, int line, char flag,
                          int number, char (&text)[N])
    {
        return ReplaceFlagNumber(sourceFile, line, flag, number, text, N);
    }

    // Writes which ids the current translation lacks or leaves as English.
    void TestTranslations(const char *logFileName);

    const Language *GetCurrentLanguage() const { return m_currentLanguage; }

    LList<Language *> m_languages;

private:
    void ClearTables();
    void ReportFlagCount(const char *sourceFile, int line, char flag,
                         const char *replacement, int number, bool isNumber,
                         const char *text, int count);

    BTree<char *> m_englishTable;
    BTree<char *> m_translationTable;
    BTree<char *> m_citiesTable;
    BTree<char> m_reported;

    char *m_defaultLanguage;
    bool m_restrict;
    char *m_citiesPathFormat;
    Language *m_currentLanguage;
};

// The same replacement without any report.
int ReplaceStringFlag(char flag, const char *replacement, char *text, size_t textSize);
int ReplaceNumberFlag(char flag, int number, char *text, size_t textSize);

// Passes the caller's own place for the once-per-place report.
#define LOOKUP_PHRASE(id) g_languageTable->LookupPhrase(__FILE__, __LINE__, (id))

extern LanguageTable *g_languageTable;

#endif
