/*
 * Gives ModSystem bodies that do nothing: no folder is scanned, every lookup finds no mod,
 * activation changes are ignored and no commit is ever needed. A MOD path passes the installed and
 * active checks only when it holds no ';'.
 */
#include <cstring>

#include "app/mod_system.h"

// Placeholders until the mods folder is read: no mod is installed, none is
// active, and every path is one with no critical mod.

ModSystem *g_modSystem = nullptr;

// Every text field starts as "unknown" and both flags as false, so a default mod is neither
// critical nor active.
InstalledMod::InstalledMod() : m_critical(false), m_active(false)
{
    strcpy(m_name, "unknown");
    strcpy(m_version, "unknown");
    strcpy(m_path, "unknown");
    strcpy(m_author, "unknown");
    strcpy(m_website, "unknown");
    strcpy(m_comment, "unknown");
}

ModSystem::ModSystem() : m_modsDirectory(nullptr) {}
ModSystem::~ModSystem() {}
void ModSystem::Initialise() {}
void ModSystem::ScanInstalledMods() {}
void ModSystem::ParseModFile(InstalledMod *, const char *) {}
InstalledMod *ModSystem::GetMod(const char *, const char *) { return nullptr; }
bool ModSystem::IsInstalled(const char *, const char *) { return false; }
void ModSystem::ActivateMod(const char *, const char *) {}
void ModSystem::DeActivateMod(const char *) {}
void ModSystem::DeActivateAllMods() {}
void ModSystem::DeActivateAllCriticalMods() {}
void ModSystem::MoveMod(const char *, const char *, int) {}
void ModSystem::ActivateModPath(const char *) {}
bool ModSystem::CommitRequired() { return false; }
void ModSystem::Commit() {}
// The list is new and empty, and the caller deletes it as usual.
LList<char *> *ModSystem::ParseModPath(char *) { return new LList<char *>; }
// An empty critical MOD path, which agrees with IsCriticalModRunning answering false.
void ModSystem::GetCriticalModPath(char *out) { out[0] = '\0'; }
bool ModSystem::IsCriticalModRunning() { return false; }
// Any "name;version;" pair contains a ';', so a path that names a mod fails here.
bool ModSystem::IsModPathInstalled(const char *path) { return !strchr(path, ';'); }
bool ModSystem::IsModPathActive(const char *path) { return !strchr(path, ';'); }
