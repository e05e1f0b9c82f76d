#ifndef _included_mod_system_h
#define _included_mod_system_h

#include <functional>

#include "zorbin/llist.h"

// Longest MOD path, without its terminating NUL.
#define MOD_PATH_MAX 4095

// A mod is a folder of replacement data files in the user's mods folder.
// The active mods become the file system's search prefixes at a commit, so
// every data file is looked up in them first. A mod holding one of the
// critical data files changes the simulation: every player of a game must
// run the same ones, which the server announces as its MOD path
// ("name;version;" pairs).

class InstalledMod
{
public:
    InstalledMod();

    char m_name[256];
    char m_version[256];
    char m_path[1024];
    char m_author[256];
    char m_website[256];
    char m_comment[10240];
    bool m_critical;
    bool m_active;
};

class ModSystem
{
public:
    ModSystem();
    ~ModSystem();

    void Initialise();
    void ScanInstalledMods();
    void ParseModFile(InstalledMod *mod, const char *path);

    InstalledMod *GetMod(const char *name, const char *version);
    bool IsInstalled(const char *name, const char *version);

    void ActivateMod(const char *name, const char *version);
    void DeActivateMod(const char *name);
    void DeActivateAllMods();
    void DeActivateAllCriticalMods();
    void MoveMod(const char *name, const char *version, int offset);

    void ActivateModPath(const char *path);
    bool CommitRequired();
    void Commit();

    // Cuts path up in place; the list points into it and the caller frees it.
    LList<char *> *ParseModPath(char *path);
    // out holds at least 4096 characters.
    void GetCriticalModPath(char *out);
    bool IsCriticalModRunning();
    bool IsModPathInstalled(const char *path);
    bool IsModPathActive(const char *path);

    LList<InstalledMod *> m_mods;
    LList<char *> m_criticalFiles;
    char *m_modsDirectory;

    // Parts of a commit's reload that belong to the application and its
    // renderers: drawing one frame so that the loading dialog shows, the
    // renderer's fonts, and the map renderer's own pictures. The App fills
    // them in once it has them; an empty one is skipped.
    std::function<void()> m_renderFrame;
    std::function<void()> m_initFonts;
    std::function<void()> m_reinitMapRenderer;

private:
    int IndexOf(const char *name, const char *version);
    void ReloadData();
};

extern ModSystem *g_modSystem;

#endif
