#include "misc/preferences.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filesys/file_system.h"
#include "filesys/text_reader.h"
#include "misc/debug_utils.h"
#include "misc/string_utils.h"
#include "misc/user_paths.h"

PreferenceStore *g_preferences = nullptr;

namespace {

// Only the first 255 characters of a line are parsed.
const int LINE_PARSE_LIMIT = 255;

// ASCII only: the C library's classification would follow the locale.
bool IsKeyChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A line carries a key when a letter or digit comes before its end or a '#'.
bool LineHasKey(const char *line)
{
    for (const char *p = line; *p && *p != '#'; ++p) {
        if (IsKeyChar(*p)) return true;
    }
    return false;
}

// The first run of letters and digits, cut to fit.
void ExtractKey(const char *line, char *key, int keySize)
{
    const char *p = line;
    while (*p && !IsKeyChar(*p)) ++p;
    int length = 0;
    while (IsKeyChar(p[length]) && length < keySize - 1) {
        key[length] = p[length];
        ++length;
    }
    key[length] = '\0';
}

// A '#' starts a comment and an LF ends the line when the file is read
// back, so a value holding either would lose its tail or plant another key;
// a CR would be eaten at the end of the line.
bool IsStorableText(const char *value)
{
    return strpbrk(value, "#\r\n") == nullptr;
}

void DropOneLineEnd(char *text)
{
    size_t length = strlen(text);
    if (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) {
        text[length - 1] = '\0';
    }
}

int ParseInt(const char *text)
{
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

TextReader *OpenPreferenceFile(const char *fileName)
{
    // The user's own file is named by an absolute path: it is read where it
    // is, never shadowed by a mod folder or an archive entry.
    if (fileName[0] == '/' || !g_fileSystem) return new TextFileReader(fileName);
    return g_fileSystem->OpenTextReader(fileName);
}

bool WriteEntry(FILE *file, const PreferenceEntry *entry)
{
    switch (entry->m_type) {
        case PREF_TYPE_STRING:
            return fprintf(file, "%s = %s\n", entry->m_key,
                           entry->m_string ? entry->m_string : "") >= 0;
        case PREF_TYPE_FLOAT:
            return fprintf(file, "%s = %.2f\n", entry->m_key, entry->m_float) >= 0;
        default:
            return fprintf(file, "%s = %d\n", entry->m_key, entry->m_int) >= 0;
    }
}

std::string DirectoryOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Replacing a symbolic link by a file would cut the user's link; follow it.
std::string ResolveTarget(const char *target)
{
    struct stat status;
    if (lstat(target, &status) == 0 && S_ISLNK(status.st_mode)) {
        char *resolved = realpath(target, nullptr);
        if (resolved) {
            std::string result = resolved;
            free(resolved);
            return result;
        }
    }
    return target;
}

} // namespace

PreferenceEntry::PreferenceEntry()
    : m_key(nullptr), m_type(PREF_TYPE_STRING), m_string(nullptr), m_int(0), m_float(0.0f),
      m_written(false)
{
}

PreferenceEntry::~PreferenceEntry()
{
    delete[] m_key;
    delete[] m_string;
}

PreferenceStore::PreferenceStore() : m_saveTarget(nullptr), m_entries(), m_lines(-1)
{
}

PreferenceStore::~PreferenceStore()
{
    delete[] m_saveTarget;
    m_entries.EmptyAndDelete();
    for (int i = 0; i < m_lines.Size(); ++i) {
        if (m_lines.ValidIndex(i)) delete[] m_lines.GetData(i);
    }
    m_lines.Empty();
}

void PreferenceStore::Load(const char *fileName)
{
    if (fileName) {
        char *target = CopyString(fileName);
        delete[] m_saveTarget;
        m_saveTarget = target;
    }
    if (!m_saveTarget) return;

    TextReader *reader = OpenPreferenceFile(m_saveTarget);
    if (!reader) return;
    if (reader->IsOpen()) {
        while (reader->ReadLine()) {
            if (reader->HasToken()) {
                AddLine(reader->RestOfLine());
            } else {
                AddLine(" \n");
            }
        }
    }
    delete reader;
}

void PreferenceStore::AddLine(const char *line)
{
    if (!line) return;

    char copy[LINE_PARSE_LIMIT + 1];
    strncpy(copy, line, LINE_PARSE_LIMIT);
    copy[LINE_PARSE_LIMIT] = '\0';

    if (!LineHasKey(copy)) {
        m_lines.PutData(CopyString(line));
        return;
    }

    size_t length = strlen(copy);
    if (length > 0 && copy[length - 1] == '\n') copy[length - 1] = '\0';

    char *p = copy;
    while (*p && !IsKeyChar(*p)) ++p;
    char *key = p;
    while (IsKeyChar(*p)) ++p;
    if (*p) *p++ = '\0';
    while (*p && (isspace(static_cast<unsigned char>(*p)) || *p == '=')) ++p;
    char *value = p;

    int type = PREF_TYPE_STRING;
    if (value[0] == '-' || (value[0] >= '0' && value[0] <= '9')) {
        int dots = 0;
        for (const char *q = value; *q; ++q) {
            if (*q == '.') ++dots;
        }
        if (dots == 0) type = PREF_TYPE_INT;
        else if (dots == 1) type = PREF_TYPE_FLOAT;
    }

    if (type == PREF_TYPE_STRING) {
        // A dotted address read from a file written with CR LF line ends
        // would otherwise keep the CR.
        DropOneLineEnd(value);
        if (!IsStorableText(value)) {
            LogWrite("Preference '%s' ignored: its value holds '#', CR or LF\n", key);
            return;
        }
    }

    if (!Find(key)) m_lines.PutData(CopyString(line));

    switch (type) {
        case PREF_TYPE_INT: SetInt(key, ParseInt(value)); break;
        case PREF_TYPE_FLOAT: SetFloat(key, strtof(value, nullptr)); break;
        default: SetString(key, value); break;
    }
}

bool PreferenceStore::Save()
{
    for (unsigned int i = 0; i < m_entries.Size(); ++i) {
        if (m_entries.ValidIndex(i)) m_entries[i]->m_written = false;
    }
    if (!m_saveTarget) return false;

    const std::string target = ResolveTarget(m_saveTarget);
    const std::string directory = DirectoryOf(target);
    if (!directory.empty()) CreateDirectoryPath(directory);

    // The new text goes to a fresh file beside the old one, which it
    // replaces in one rename only once it is complete and on disk.
    std::string tempName = target + ".XXXXXX";
    int fd = mkstemp(&tempName[0]);
    if (fd < 0) {
        LogWrite("Failed to write preferences file %s\n", m_saveTarget);
        return false;
    }
    struct stat status;
    fchmod(fd, stat(target.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0644);

    FILE *file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        unlink(tempName.c_str());
        LogWrite("Failed to write preferences file %s\n", m_saveTarget);
        return false;
    }

    bool ok = true;
    bool lastWasKeyless = false;
    for (int i = 0; i < m_lines.Size() && ok; ++i) {
        if (!m_lines.ValidIndex(i)) continue;
        const char *line = m_lines.GetData(i);
        if (!LineHasKey(line)) {
            if (lastWasKeyless) continue;
            size_t length = strlen(line);
            ok = fputs(line, file) >= 0;
            // A line that did not come from a file may lack its end; the
            // next line must not run on into it.
            if (ok && (length == 0 || line[length - 1] != '\n')) ok = fputc('\n', file) != EOF;
            lastWasKeyless = true;
            continue;
        }
        char key[PREF_MAX_KEY_LENGTH + 1];
        ExtractKey(line, key, sizeof(key));
        PreferenceEntry *entry = Find(key);
        if (!entry || entry->m_written) continue;
        ok = WriteEntry(file, entry);
        entry->m_written = true;
        lastWasKeyless = false;
    }
    for (unsigned int i = 0; i < m_entries.Size() && ok; ++i) {
        if (!m_entries.ValidIndex(i)) continue;
        PreferenceEntry *entry = m_entries[i];
        if (entry->m_written) continue;
        ok = WriteEntry(file, entry);
        entry->m_written = true;
    }

    if (ok) ok = fflush(file) == 0 && !ferror(file);
    if (ok) ok = fsync(fileno(file)) == 0;
    if (fclose(file) != 0) ok = false;
    if (ok) ok = rename(tempName.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(tempName.c_str());
        LogWrite("Failed to write preferences file %s\n", m_saveTarget);
        return false;
    }

    // Make the rename itself durable; a failure here loses nothing already
    // written.
    int dirFd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

PreferenceEntry *PreferenceStore::Find(const char *key) const
{
    if (!key) return nullptr;
    return m_entries.GetData(key);
}

PreferenceEntry *PreferenceStore::FindOrCreate(const char *key, int type)
{
    PreferenceEntry *entry = Find(key);
    if (entry) return entry;
    entry = new PreferenceEntry();
    entry->m_key = CopyString(key);
    entry->m_type = type;
    m_entries.PutData(key, entry);
    return entry;
}

int PreferenceStore::GetInt(const char *key, int defaultValue) const
{
    const PreferenceEntry *entry = Find(key);
    if (!entry || entry->m_type != PREF_TYPE_INT) return defaultValue;
    return entry->m_int;
}

float PreferenceStore::GetFloat(const char *key, float defaultValue) const
{
    const PreferenceEntry *entry = Find(key);
    if (!entry || entry->m_type != PREF_TYPE_FLOAT) return defaultValue;
    return entry->m_float;
}

const char *PreferenceStore::GetString(const char *key, const char *defaultValue) const
{
    const PreferenceEntry *entry = Find(key);
    if (!entry || entry->m_type != PREF_TYPE_STRING || !entry->m_string) return defaultValue;
    return entry->m_string;
}

void PreferenceStore::SetInt(const char *key, int value)
{
    if (!key) return;
    FindOrCreate(key, PREF_TYPE_INT)->m_int = value;
}

void PreferenceStore::SetFloat(const char *key, float value)
{
    if (!key) return;
    FindOrCreate(key, PREF_TYPE_FLOAT)->m_float = value;
}

bool PreferenceStore::SetString(const char *key, const char *value)
{
    if (!key || !value) return false;
    char *copy = CopyString(value);
    if (!IsStorableText(copy)) {
        for (char *c = copy; *c; ++c) {
            if (*c == '#' || *c == '\r' || *c == '\n') *c = ' ';
        }
        LogWrite("Preference '%s': '#', CR and LF in its value stored as blanks\n", key);
    }
    PreferenceEntry *entry = FindOrCreate(key, PREF_TYPE_STRING);
    delete[] entry->m_string;
    entry->m_string = copy;
    return true;
}

bool PreferenceStore::DoesKeyExist(const char *key) const
{
    return Find(key) != nullptr;
}

std::string UserPreferencesPath()
{
    return UserConfigDirectory() + "/preferences.txt";
}
