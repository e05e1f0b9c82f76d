/*
 * Wraps POSIX folder and stat calls to list a folder's plain files or its sub-folders, test and
 * create paths, compare two files byte by byte and keep a sorted list of unique names. Listings
 * are new lists of CopyString names. The empty folder text means the working directory, and a
 * folder that fails to open gives an empty list, not null.
 */
#include "filesys/disk_files.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "filesys/wildcard.h"
#include "misc/string_utils.h"

namespace {

// "dir" + '/' + name, without doubling the '/' of a folder given with its
// trailing slash: the file system passes folders that way and merges disk
// names with archive names, so both must be spelt alike.
std::string PathInDir(const char *directory, const char *name)
{
    std::string path = directory;
    if (path.empty()) return name;
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

} // namespace

LList<char *> *ListFilesInDir(const char *directory, const char *filter, bool fullNames)
{
    LList<char *> *result = new LList<char *>;
    if (!filter || !filter[0]) filter = "*";
    if (!directory) directory = "";

    // opendir needs a real path, so the empty folder is opened as "." while PathInDir still joins
    // names without a prefix.
    DIR *dir = opendir(directory[0] ? directory : ".");
    if (!dir) return result;
    while (struct dirent *entry = readdir(dir)) {
        if (!WildcardMatchNoCase(entry->d_name, filter)) continue;
        std::string path = PathInDir(directory, entry->d_name);
        struct stat status;
        // An entry whose stat fails is kept as a file; only confirmed folders are skipped.
        if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
        result->PutData(CopyString(fullNames ? path.c_str() : entry->d_name));
    }
    closedir(dir);
    return result;
}

LList<char *> *ListSubdirs(const char *directory)
{
    LList<char *> *result = new LList<char *>;
    if (!directory) directory = "";
    DIR *dir = opendir(directory[0] ? directory : ".");
    if (!dir) return result;
    while (struct dirent *entry = readdir(dir)) {
        // This also drops "." and "..", which would list the folder itself and its parent.
        if (entry->d_name[0] == '.') continue;
        std::string path = PathInDir(directory, entry->d_name);
        if (IsDir(path.c_str())) result->PutData(CopyString(entry->d_name));
    }
    closedir(dir);
    return result;
}

bool IsDir(const char *path)
{
    struct stat status;
    return path && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// A folder opens for reading here, but reading it fails: a folder that
// happens to carry a data file's name must not hide the real file.
bool FileExists(const char *path)
{
    if (!path) return false;
    FILE *file = fopen(path, "r");
    if (!file) return false;
    struct stat status;
    bool isDir = fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
    fclose(file);
    return !isDir;
}

bool MakeDir(const char *path)
{
    // A present path with full access counts as made, so no mkdir is tried.
    if (access(path, R_OK | W_OK | X_OK) == 0) return true;
    return mkdir(path, 0755) == 0;
}

bool MakeDirs(const char *path)
{
    if (!path || !path[0]) return false;
    std::string part;
    // Starting at index 1 skips the leading '/' of an absolute path. For "a/b/c" the levels made
    // are "a", then "a/b", then "a/b/c".
    for (size_t i = 1; path[i]; ++i) {
        if (path[i] != '/') continue;
        part.assign(path, i);
        if (!MakeDir(part.c_str())) return false;
    }
    return MakeDir(path);
}

void RemoveFile(const char *path)
{
    if (path) remove(path);
}

bool FilesEqual(const char *first, const char *second)
{
    FILE *a = fopen(first, "rb");
    FILE *b = fopen(second, "rb");
    bool equal = a && b;
    while (equal) {
        int ca = getc(a);
        int cb = getc(b);
        if (ca != cb) equal = false;
        // Both streams ending together keeps equal set, while a file that is a prefix of the other
        // differs because EOF meets a byte.
        if (ca == EOF || cb == EOF) break;
    }
    if (a) fclose(a);
    if (b) fclose(b);
    return equal;
}

void AddSortedUnique(LList<char *> *list, const char *text)
{
    for (int i = 0; i < list->Size(); ++i) {
        // The list must already be in byte order, because the first larger name marks where text
        // goes.
        int order = strcmp(text, list->GetData(i));
        if (order == 0) return;
        if (order < 0) {
            list->PutDataAtIndex(CopyString(text), i);
            return;
        }
    }
    list->PutData(CopyString(text));
}
