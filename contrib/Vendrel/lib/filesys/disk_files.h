#ifndef _included_disk_files_h
#define _included_disk_files_h

#include "zorbin/llist.h"

// Plain files of a disk folder whose names match filter (WildcardMatchNoCase;
// null or "" is "*"), in the folder's own order; "folder/name" when fullNames
// is set, else the bare name. A null folder is the working directory. A new
// list of new[] names, owned by the caller; empty when the folder does not open.
LList<char *> *ListFilesInDir(const char *directory, const char *filter, bool fullNames);

// Names of the sub-folders, those beginning with '.' left out.
LList<char *> *ListSubdirs(const char *directory);

bool IsDir(const char *path);
bool FileExists(const char *path);   // the file opens for reading
bool MakeDir(const char *path);      // accessible, or created with mode 0755
bool MakeDirs(const char *path);     // every missing level; false at the first failure
void RemoveFile(const char *path);
bool FilesEqual(const char *first, const char *second);

// Inserts a copy of text before the first name that sorts after it (byte
// order), unless an equal name is present.
void AddSortedUnique(LList<char *> *list, const char *text);

#endif
