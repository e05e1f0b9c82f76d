#include "app/mod_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "app/game.h"
#include "filesys/file_system.h"
#include "interface/components/message_dialog.h"
#include "jorrel/window_manager.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/string_utils.h"
#include "misc/user_paths.h"
#include "render/style_table.h"
#include "resource/resource.h"
#include "sound/sample_cache.h"
#include "sound/sound_system.h"
#include "world/earth_data.h"
#include "world/territory_map.h"
#include "world_seams/app_seam.h"
#include "wyvarn/wyvarn.h"

ModSystem *g_modSystem = nullptr;

namespace {

const char *const CRITICAL_FILES_FILE = "data/critical_files.txt";
const char *const LOADING_DIALOG_NAME = "LOADING MODS...";
const size_t DIALOG_TEXT_SIZE = 8192;

// Copies text into a field of size bytes, cut to fit and always terminated.
void CopyField(char *field, size_t size, const char *text)
{
    snprintf(field, size, "%s", text ? text : "");
}

// Appends text when the whole of it fits; false, and nothing appended, when
// it does not.
bool AppendWhole(char *buffer, size_t size, const char *text)
{
    size_t used = strlen(buffer);
    size_t length = strlen(text);
    if (used + length + 1 > size) return false;
    memcpy(buffer + used, text, length + 1);
    return true;
}

// Appends as much of text as fits.
void AppendCut(char *buffer, size_t size, const char *text)
{
    size_t used = strlen(buffer);
    if (used + 1 >= size) return;
    snprintf(buffer + used, size - used, "%s", text);
}

// ';' separates the pieces of a MOD path: a name or version holding one
// would split into two pieces on every peer that reads the path.
void ReplacePathSeparators(char *text)
{
    for (char *c = text; *c; ++c) {
        if (*c == ';') *c = '_';
    }
}

// "name;version;", or false when it would not fit beside what is there.
bool AppendPair(char *path, size_t size, const InstalledMod *mod)
{
    std::string pair = std::string(mod->m_name) + ";" + mod->m_version + ";";
    return AppendWhole(path, size, pair.c_str());
}

// A copy of path (at most MOD_PATH_MAX characters) cut into its pieces. The
// pieces point into the copy, which the caller keeps alive.
void SplitPath(const char *path, char (&copy)[MOD_PATH_MAX + 1], std::vector<char *> &pieces)
{
    CopyField(copy, sizeof(copy), path);
    pieces.clear();
    char *start = copy;
    while (char *separator = strchr(start, ';')) {
        *separator = '\0';
        pieces.push_back(start);
        start = separator + 1;
    }
}

} // namespace

InstalledMod::InstalledMod() : m_critical(false), m_active(false)
{
    strcpy(m_name, "unknown");
    strcpy(m_version, "unknown");
    strcpy(m_path, "unknown");
    strcpy(m_author, "unknown");
    strcpy(m_website, "unknown");
    strcpy(m_comment, "unknown");
}

ModSystem::ModSystem() : m_modsDirectory(CopyString((UserDataDirectory() + "/mods").c_str())) {}

ModSystem::~ModSystem()
{
    m_mods.EmptyAndDelete();
    m_criticalFiles.EmptyAndDeleteArray();
    delete[] m_modsDirectory;
}

void ModSystem::Initialise()
{
    m_criticalFiles.EmptyAndDeleteArray();
    TextReader *reader = g_fileSystem ? g_fileSystem->OpenTextReader(CRITICAL_FILES_FILE) : nullptr;
    if (reader && reader->IsOpen()) {
        while (reader->ReadLine()) {
            const char *name = reader->NextToken();
            if (!name) continue;
            // Only ever tested for inside a mod's own "data/" folder.
            if (name[0] == '/' || strstr(name, "..")) {
                LogWrite("Critical file name '%s' ignored\n", name);
                continue;
            }
            m_criticalFiles.PutData(CopyString(name));
        }
    }
    delete reader;

    if (!MakeDirs(m_modsDirectory)) LogWrite("Failed to create the mods folder '%s'\n", m_modsDirectory);
    ScanInstalledMods();

    const char *modPath = g_preferences ? g_preferences->GetString("ModPath") : nullptr;
    if (modPath) ActivateModPath(modPath);
}

void ModSystem::ScanInstalledMods()
{
    m_mods.EmptyAndDelete();

    // Listing order differs between file systems; byte order makes the
    // survivor among duplicates the same on every machine.
    LList<char *> *folders = ListSubdirs(m_modsDirectory);
    std::vector<std::string> names;
    for (int i = 0; i < folders->Size(); ++i) names.emplace_back(folders->GetData(i));
    folders->EmptyAndDeleteArray();
    delete folders;
    std::sort(names.begin(), names.end());

    for (const std::string &folder : names) {
        std::string path = std::string(m_modsDirectory) + "/" + folder + "/";
        InstalledMod *mod = new InstalledMod();
        // A cut path would name some other folder.
        if (path.size() >= sizeof(mod->m_path) || folder.size() >= sizeof(mod->m_name)) {
            LogWrite("Mod folder skipped, its path is too long: '%s'\n", path.c_str());
            delete mod;
            continue;
        }
        CopyField(mod->m_name, sizeof(mod->m_name), folder.c_str());
        CopyField(mod->m_path, sizeof(mod->m_path), path.c_str());
        CopyField(mod->m_version, sizeof(mod->m_version), "v1.0");
        ParseModFile(mod, mod->m_path);

        const char *critical = mod->m_critical ? "(CRITICAL)" : " ";
        if (GetMod(mod->m_name, mod->m_version)) {
            LogWrite("Found installed mod '%s %s' in '%s' %s (DISCARDED:DUPLICATE)\n",
                     mod->m_name, mod->m_version, mod->m_path, critical);
            delete mod;
            continue;
        }
        m_mods.PutDataAtEnd(mod);
        LogWrite("Found installed mod '%s %s' in '%s' %s\n", mod->m_name, mod->m_version, mod->m_path, critical);
    }
}

void ModSystem::ParseModFile(InstalledMod *mod, const char *path)
{
    if (!mod || !path) return;

    std::string modFile = std::string(path) + "mod.txt";
    if (FileExists(modFile.c_str())) {
        TextFileReader reader(modFile.c_str());
        while (reader.IsOpen() && reader.ReadLine()) {
            const char *field = reader.NextToken();
            if (!field) continue;
            const char *value = reader.RestOfLine();
            if (!value || !value[0]) continue;

            if (strcasecmp(field, "Name") == 0) CopyField(mod->m_name, sizeof(mod->m_name), value);
            else if (strcasecmp(field, "Version") == 0) CopyField(mod->m_version, sizeof(mod->m_version), value);
            else if (strcasecmp(field, "Author") == 0) CopyField(mod->m_author, sizeof(mod->m_author), value);
            else if (strcasecmp(field, "Website") == 0) CopyField(mod->m_website, sizeof(mod->m_website), value);
            else if (strcasecmp(field, "Comment") == 0) CopyField(mod->m_comment, sizeof(mod->m_comment), value);
            else LogWrite("Error parsing '%s' : unrecognised field name '%s'\n", modFile.c_str(), field);
        }
        StripTrailingWhitespace(mod->m_name);
        StripTrailingWhitespace(mod->m_version);
        StripTrailingWhitespace(mod->m_author);
        StripTrailingWhitespace(mod->m_website);
        StripTrailingWhitespace(mod->m_comment);
    }
    ReplacePathSeparators(mod->m_name);
    ReplacePathSeparators(mod->m_version);

    for (int i = 0; i < m_criticalFiles.Size(); ++i) {
        std::string dataFile = std::string(path) + "data/" + m_criticalFiles.GetData(i);
        if (FileExists(dataFile.c_str())) {
            mod->m_critical = true;
            break;
        }
    }
}

int ModSystem::IndexOf(const char *name, const char *version)
{
    if (!name || !version) return -1;
    for (int i = 0; i < m_mods.Size(); ++i) {
        InstalledMod *mod = m_mods.GetData(i);
        if (strcmp(mod->m_name, name) == 0 && strcmp(mod->m_version, version) == 0) return i;
    }
    return -1;
}

InstalledMod *ModSystem::GetMod(const char *name, const char *version)
{
    int index = IndexOf(name, version);
    return index == -1 ? nullptr : m_mods.GetData(index);
}

bool ModSystem::IsInstalled(const char *name, const char *version)
{
    return IndexOf(name, version) != -1;
}

void ModSystem::ActivateMod(const char *name, const char *version)
{
    if (!name || !version) return;
    DeActivateMod(name);

    int index = IndexOf(name, version);
    if (index == -1) {
        LogWrite("Failed to activate mod '%s %s'\n", name, version);
        return;
    }
    InstalledMod *mod = m_mods.GetData(index);
    mod->m_active = true;
    if (index != 0) {
        m_mods.RemoveData(index);
        m_mods.PutDataAtStart(mod);
    }
}

void ModSystem::DeActivateMod(const char *name)
{
    if (!name) return;
    for (int i = 0; i < m_mods.Size(); ++i) {
        InstalledMod *mod = m_mods.GetData(i);
        if (!mod->m_active || strcmp(mod->m_name, name) != 0) continue;

        mod->m_active = false;
        m_mods.RemoveData(i);
        int target = m_mods.Size();
        for (int j = 0; j < m_mods.Size(); ++j) {
            if (!m_mods.GetData(j)->m_active) {
                target = j;
                break;
            }
        }
        m_mods.PutDataAtIndex(mod, target);
        return;
    }
}

void ModSystem::DeActivateAllMods()
{
    for (int i = 0; i < m_mods.Size(); ++i) m_mods.GetData(i)->m_active = false;
}

void ModSystem::DeActivateAllCriticalMods()
{
    for (int i = 0; i < m_mods.Size(); ++i) {
        InstalledMod *mod = m_mods.GetData(i);
        if (mod->m_critical) mod->m_active = false;
    }
}

void ModSystem::MoveMod(const char *name, const char *version, int offset)
{
    int index = IndexOf(name, version);
    if (index == -1) return;
    // Done in 64 bits: the offset may come from anywhere.
    long long target = (long long)index + offset;
    if (target < 0 || target >= m_mods.Size()) return;

    InstalledMod *mod = m_mods.GetData(index);
    if (m_mods.GetData((int)target)->m_active != mod->m_active) return;
    m_mods.RemoveData(index);
    m_mods.PutDataAtIndex(mod, (int)target);
}

void ModSystem::ActivateModPath(const char *path)
{
    if (!path) return;
    char copy[MOD_PATH_MAX + 1];
    std::vector<char *> pieces;
    SplitPath(path, copy, pieces);

    // From the last pair to the first, so the first ends up in front. A
    // final name without its version is no pair and is passed over.
    int pairs = (int)pieces.size() / 2;
    for (int j = 2 * pairs - 2; j >= 0; j -= 2) ActivateMod(pieces[j], pieces[j + 1]);

    if (CommitRequired()) Commit();
}

bool ModSystem::CommitRequired()
{
    int numPrefixes = g_fileSystem ? g_fileSystem->NumSearchPrefixes() : 0;
    int numActive = 0;
    for (int i = 0; i < m_mods.Size(); ++i) {
        InstalledMod *mod = m_mods.GetData(i);
        if (!mod->m_active) continue;
        if (numActive >= numPrefixes) return true;
        if (strcmp(mod->m_path, g_fileSystem->GetSearchPrefix(numActive)) != 0) return true;
        ++numActive;
    }
    return numActive != numPrefixes;
}

void ModSystem::Commit()
{
    LogWrite("Committing MOD settings:\n");
    if (g_fileSystem) g_fileSystem->ClearSearchPrefixes();

    const bool showDialog = g_languageTable && g_windowManager;
    char dialogText[DIALOG_TEXT_SIZE] = "";
    if (showDialog) AppendCut(dialogText, sizeof(dialogText), LOOKUP_PHRASE("dialog_mod_commit_mod_path"));

    char modPath[MOD_PATH_MAX + 1] = "";
    int count = 0;
    for (int i = 0; i < m_mods.Size(); ++i) {
        InstalledMod *mod = m_mods.GetData(i);
        if (!mod->m_active) continue;
        if (g_fileSystem) g_fileSystem->AddSearchPrefix(mod->m_path);
        LogWrite("Activated mod '%s %s'\n", mod->m_name, mod->m_version);
        if (!AppendPair(modPath, sizeof(modPath), mod)) {
            LogWrite("MOD path too long: mod '%s %s' left out of the stored path\n", mod->m_name, mod->m_version);
        }
        if (showDialog) {
            char line[LANGUAGE_FLAG_BUFFER_SIZE];
            CopyField(line, sizeof(line), LOOKUP_PHRASE("dialog_mod_commit_activating_mod"));
            g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'N', mod->m_name, line);
            g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'V', mod->m_version, line);
            AppendCut(dialogText, sizeof(dialogText), line);
        }
        ++count;
    }

    if (showDialog && count == 0) AppendCut(dialogText, sizeof(dialogText), LOOKUP_PHRASE("dialog_mod_commit_all_mods_off"));

    bool dialogShown = false;
    if (showDialog && !WyvGetWindow(LOADING_DIALOG_NAME)) {
        WyvRegisterWindow(new MessageDialog(LOADING_DIALOG_NAME, dialogText, false, "dialog_mod_commit_title", true));
        dialogShown = true;
        if (m_renderFrame) m_renderFrame();
    }

    ReloadData();

    if (dialogShown) WyvRemoveWindow(LOADING_DIALOG_NAME);
    LogWrite("%d MODs activated\n", count);
    if (g_preferences) {
        g_preferences->SetString("ModPath", modPath);
        g_preferences->Save();
    }
}

// Everything read through the file system that the new search prefixes may
// replace. The presentation data exists only once start-up has made the
// resource cache; before that, the loaders that follow the mod system read
// through the new prefixes anyway.
void ModSystem::ReloadData()
{
    AppSeam &app = GetAppSeam();
    const bool gameRunning = app.IsGameRunning();

    if (g_resource) {
        if (g_languageTable) {
            g_languageTable->ListLanguages();
            g_languageTable->LoadLanguage();
        }
        g_resource->Flush();
        if (m_initFonts) m_initFonts();
        if (m_reinitMapRenderer) m_reinitMapRenderer();
        if (EarthData *earth = app.GetEarthData()) {
            earth->LoadCoastlines();
            earth->LoadInternational();
            if (!gameRunning) earth->LoadCities();
        }
        if (g_soundSystem) {
            // The audio thread reads the blueprints while it mixes.
            g_soundSystem->EnableCallback(false);
            g_soundSystem->m_blueprints.ClearBlueprints();
            g_soundSystem->m_blueprints.LoadEffects();
            g_soundSystem->m_blueprints.LoadBlueprints();
            if (g_sampleCache) g_sampleCache->Clear();
            // Live sounds let go of the samples they read and start again
            // on what the mods now give: a replaced file is heard at once,
            // and its old decoded copy goes with its last cursor.
            g_soundSystem->PropagateBlueprints(true);
            g_soundSystem->EnableCallback(true);
        }
        if (g_styleTable) {
            g_styleTable->Load("default.txt");
            const char *style = g_preferences ? g_preferences->GetString("InterfaceStyle") : nullptr;
            if (style && strcmp(style, "default.txt") != 0) g_styleTable->Load(style);
        }
    }

    // The simulation's own data: a critical mod changes it, and a client
    // that switches to its server's mods in the lobby must play with what
    // the server plays with. A running game keeps what it started with.
    if (!gameRunning) {
        if (TerritoryMap *territories = app.GetTerritoryMap()) territories->Load("data/earth/");
        if (Game *game = app.GetGame()) game->ReloadOptions();
    }
}

LList<char *> *ModSystem::ParseModPath(char *path)
{
    LList<char *> *pieces = new LList<char *>;
    if (!path) return pieces;
    char *start = path;
    while (char *separator = strchr(start, ';')) {
        *separator = '\0';
        pieces->PutData(start);
        start = separator + 1;
    }
    return pieces;
}

void ModSystem::GetCriticalModPath(char *out)
{
    if (!out) return;
    out[0] = '\0';
    for (int i = 0; i < m_mods.Size(); ++i) {
        InstalledMod *mod = m_mods.GetData(i);
        if (!mod->m_active || !mod->m_critical) continue;
        // Only whole pairs: a cut one would name a mod nobody has.
        if (!AppendPair(out, MOD_PATH_MAX + 1, mod)) {
            LogWrite("MOD path too long: critical mod '%s %s' left out\n", mod->m_name, mod->m_version);
            break;
        }
    }
}

bool ModSystem::IsCriticalModRunning()
{
    for (int i = 0; i < m_mods.Size(); ++i) {
        InstalledMod *mod = m_mods.GetData(i);
        if (mod->m_active && mod->m_critical) return true;
    }
    return false;
}

bool ModSystem::IsModPathInstalled(const char *path)
{
    char copy[MOD_PATH_MAX + 1];
    std::vector<char *> pieces;
    SplitPath(path, copy, pieces);
    for (size_t k = 0; k < pieces.size(); k += 2) {
        if (k + 1 >= pieces.size()) return false;
        if (!IsInstalled(pieces[k], pieces[k + 1])) return false;
    }
    return true;
}

bool ModSystem::IsModPathActive(const char *path)
{
    char copy[MOD_PATH_MAX + 1];
    std::vector<char *> pieces;
    SplitPath(path, copy, pieces);

    size_t k = 0;
    for (int i = 0; i < m_mods.Size(); ++i) {
        InstalledMod *mod = m_mods.GetData(i);
        if (!mod->m_active || !mod->m_critical) continue;
        if (k + 1 >= pieces.size()) return false;
        if (strcmp(mod->m_name, pieces[k]) != 0 || strcmp(mod->m_version, pieces[k + 1]) != 0) return false;
        k += 2;
    }
    return k == pieces.size();
}
