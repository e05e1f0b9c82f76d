#ifndef _included_preferences_h
#define _included_preferences_h

// Every setting of the program as a typed value under a short key. Files are
// read one after another, each overriding the values of the ones before; the
// last file loaded by name is the one Save writes back, keeping the layout of
// everything read.

#include <string>

#include "zorbin/fast_darray.h"
#include "zorbin/hash_table.h"

#define PREF_TYPE_STRING 0
#define PREF_TYPE_FLOAT  1
#define PREF_TYPE_INT    2

// Longest key Save recognises when it matches a remembered line to an entry.
#define PREF_MAX_KEY_LENGTH 127

class PreferenceEntry
{
public:
    PreferenceEntry();
    ~PreferenceEntry();

    PreferenceEntry(const PreferenceEntry &) = delete;
    PreferenceEntry &operator=(const PreferenceEntry &) = delete;

    char *m_key;     // spelt as first given
    int m_type;      // PREF_TYPE_*, fixed at creation
    char *m_string;  // owned; present once a string was stored
    int m_int;
    float m_float;
    bool m_written;  // used by Save only
};

class PreferenceStore
{
public:
    PreferenceStore();
    ~PreferenceStore();

    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    // A name becomes the save target even when the file is found nowhere;
    // null reads the current save target again.
    void Load(const char *fileName = nullptr);

    // Records one line of a preference file (a key line or any other line).
    void AddLine(const char *line);

    // Writes the store to the save target through a temporary file that
    // replaces the target only once it is completely written, so a failure
    // leaves the previous file as it was. False when nothing was replaced.
    bool Save();

    // The caller's default when the key is missing or has another type.
    int GetInt(const char *key, int defaultValue) const;
    float GetFloat(const char *key, float defaultValue) const;
    const char *GetString(const char *key, const char *defaultValue = nullptr) const;

    // An existing entry keeps its type; a new one takes the type of the call.
    void SetInt(const char *key, int value);
    void SetFloat(const char *key, float value);

    // A '#', CR or LF would split or cut the value's line on the next load:
    // each becomes a blank (logged once per call) and the rest is stored.
    // False only for an absent key or value.
    bool SetString(const char *key, const char *value);

    bool DoesKeyExist(const char *key) const;

    const char *GetSaveTarget() const { return m_saveTarget; }

private:
    PreferenceEntry *Find(const char *key) const;
    PreferenceEntry *FindOrCreate(const char *key, int type);

    char *m_saveTarget;
    HashTable<PreferenceEntry *> m_entries;
    FastDArray<char *> m_lines;
};

// Where the user's own preferences live: $XDG_CONFIG_HOME/korvex, or
// ~/.config/korvex, followed by "/preferences.txt".
std::string UserPreferencesPath();

extern PreferenceStore *g_preferences;

#endif
