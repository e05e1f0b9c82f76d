#ifndef _included_english_text_fixture_h
#define _included_english_text_fixture_h

// The text services the interface looks phrases up through: a file system
// (with an archive when one is named), the preferences read from a file
// and the English language table. The language is named in the
// preferences before the table loads, so loading it saves nothing.

#include <string>

#include "filesys/file_system.h"
#include "misc/language_table.h"
#include "misc/preferences.h"

inline void StartEnglishText(const std::string &preferencesPath, const char *archivePath = nullptr)
{
    g_fileSystem = new FileSystem();
    if (archivePath) g_fileSystem->LoadArchive(archivePath);
    g_preferences = new PreferenceStore();
    g_preferences->Load(preferencesPath.c_str());
    g_preferences->SetString("InterfaceTextLanguage", "english");
    g_languageTable = new LanguageTable();
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage("english");
}

inline void StopEnglishText()
{
    delete g_languageTable;
    g_languageTable = nullptr;
    delete g_preferences;
    g_preferences = nullptr;
    delete g_fileSystem;
    g_fileSystem = nullptr;
}

#endif
