#ifndef _included_file_system_h
#define _included_file_system_h

#include <string>

#include "filesys/binary_reader.h"
#include "filesys/disk_files.h"
#include "filesys/file_paths.h"
#include "filesys/text_reader.h"
#include "filesys/wildcard.h"
#include "zorbin/btree.h"
#include "zorbin/llist.h"

class MemoryFile;

// Opens data files by name. A name is looked for, first hit winning, under
// each mod search prefix, under "localisation/", in the working directory
// and last in the archives loaded into memory.
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();

    // Unpacks the archive and indexes its files under their lower-cased
    // names; an entry replaces an earlier one of the same name. Logs
    // "Parsing archive %s..." and then "DONE\n", "NOT FOUND\n" or "FAILED\n".
    void LoadArchive(const char *archiveFileName);

    // LoadArchive for every disk file of directory (given with its trailing
    // '/') that matches filter.
    void LoadArchiveDir(const char *directory, const char *filter);

    // A new reader for the first place the file is found, else null. The
    // caller deletes it. A reader over an archive entry borrows the entry's
    // bytes, so it must go before the file system does.
    TextReader *OpenTextReader(const char *fileName);
    BinaryReader *OpenBinaryReader(const char *fileName);

    // The files of directory (with its trailing '/') in every place, each
    // name once, in byte order. A new list of new[] names owned by the caller.
    LList<char *> *ListFiles(const char *directory, const char *filter, bool fullNames);

    void ClearSearchPrefixes();
    void AddSearchPrefix(const char *path);   // a folder ending with '/'
    // The search prefixes in the order they are tried; null out of range.
    int NumSearchPrefixes() const { return m_searchPath.Size(); }
    const char *GetSearchPrefix(int index) const { return m_searchPath.GetData(index); }

    FileSystem(const FileSystem &) = delete;
    FileSystem &operator=(const FileSystem &) = delete;

private:
    void IndexArchiveFile(MemoryFile *file);
    MemoryFile *FindArchiveEntry(const char *fileName);
    std::string FindOnDisk(const char *fileName);

    BTree<MemoryFile *> m_archiveFiles;
    LList<char *> m_searchPath;
};

extern FileSystem *g_fileSystem;

#endif
