#include "filesys/file_system.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include "filesys/memory_archive.h"
#include "misc/debug_utils.h"
#include "misc/string_utils.h"

FileSystem *g_fileSystem = nullptr;

namespace {

const char *LOCALISATION_FOLDER = "localisation/";

// Every entry of the index, in pre-order. The tree is walked here rather
// than copied out into a DArray: a slot-scanning array makes that copy
// quadratic in the number of entries.
template <class Visitor>
void ForEachArchiveFile(const BTree<MemoryFile *> &tree, Visitor visit)
{
    std::vector<const BTree<MemoryFile *> *> pending;
    pending.push_back(&tree);
    while (!pending.empty()) {
        const BTree<MemoryFile *> *node = pending.back();
        pending.pop_back();
        if (node->m_id) visit(node->m_value);
        if (node->m_right) pending.push_back(node->m_right);
        if (node->m_left) pending.push_back(node->m_left);
    }
}

} // namespace

FileSystem::FileSystem() = default;

FileSystem::~FileSystem()
{
    ForEachArchiveFile(m_archiveFiles, [](MemoryFile *file) { delete file; });
    m_archiveFiles.Empty();
    ClearSearchPrefixes();
}

void FileSystem::LoadArchive(const char *archiveFileName)
{
    LogWrite("Parsing archive %s...", archiveFileName ? archiveFileName : "(null)");

    MemoryArchive *archive = new MemoryArchive;
    MemoryArchive::Result result = archive->Extract(archiveFileName);
    if (result == MemoryArchive::ExtractFailed) {
        LogWrite("FAILED\n");
        delete archive;
        return;
    }
    if (archive->m_count == 0) {
        LogWrite("NOT FOUND\n");
        delete archive;
        return;
    }
    LogWrite("DONE\n");

    // Within one archive the entry stored last wins, as it would if the
    // entries were indexed one after another. The survivors go into the
    // tree median first: the tree never rebalances, and archives list
    // their entries sorted, which would otherwise build one long chain and
    // make every lookup walk it.
    std::vector<std::pair<MemoryFile *, int>> entries;
    for (int i = 0; i < archive->m_count; ++i) {
        MemoryFile *file = archive->m_entries[i];
        // Directory entries and empty files: nothing a reader could read.
        if (file->m_size == 0) {
            delete file;
            continue;
        }
        for (char *c = file->m_name; *c; ++c) *c = (char)tolower((unsigned char)*c);
        entries.emplace_back(file, i);
    }
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        int order = strcmp(a.first->m_name, b.first->m_name);
        return order != 0 ? order < 0 : a.second < b.second;
    });
    std::vector<MemoryFile *> unique;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && strcmp(entries[i].first->m_name, entries[i + 1].first->m_name) == 0) {
            delete entries[i].first;
            continue;
        }
        unique.push_back(entries[i].first);
    }

    std::vector<std::pair<size_t, size_t>> ranges;
    if (!unique.empty()) ranges.emplace_back(0, unique.size());
    while (!ranges.empty()) {
        auto [begin, end] = ranges.back();
        ranges.pop_back();
        size_t middle = begin + (end - begin) / 2;
        IndexArchiveFile(unique[middle]);
        if (begin < middle) ranges.emplace_back(begin, middle);
        if (middle + 1 < end) ranges.emplace_back(middle + 1, end);
    }
    int dropped = archive->Dropped();
    archive->ReleaseEntries();
    delete archive;

    if (dropped > 0) {
        LogWrite("Archive %s holds more than %d entries: %d passed over\n",
                 archiveFileName, MemoryArchive::MAX_ENTRIES, dropped);
    }
}

void FileSystem::IndexArchiveFile(MemoryFile *file)
{
    // The tree keeps equal ids side by side; removing first keeps one entry
    // per name, the one of the archive loaded last.
    if (MemoryFile *previous = m_archiveFiles.GetData(file->m_name)) {
        m_archiveFiles.RemoveData(file->m_name);
        delete previous;
    }
    m_archiveFiles.PutData(file->m_name, file);
}

void FileSystem::LoadArchiveDir(const char *directory, const char *filter)
{
    LList<char *> *names = ListFilesInDir(directory, filter, false);
    for (int i = 0; i < names->Size(); ++i) {
        std::string path = directory ? directory : "";
        path += names->GetData(i);
        LoadArchive(path.c_str());
    }
    names->EmptyAndDeleteArray();
    delete names;
}

std::string FileSystem::FindOnDisk(const char *fileName)
{
    for (int i = 0; i < m_searchPath.Size(); ++i) {
        std::string path = std::string(m_searchPath.GetData(i)) + fileName;
        if (FileExists(path.c_str())) return path;
    }
    std::string localised = std::string(LOCALISATION_FOLDER) + fileName;
    if (FileExists(localised.c_str())) return localised;
    if (FileExists(fileName)) return fileName;
    return std::string();
}

MemoryFile *FileSystem::FindArchiveEntry(const char *fileName)
{
    return m_archiveFiles.GetData(fileName);
}

TextReader *FileSystem::OpenTextReader(const char *fileName)
{
    if (!fileName || !fileName[0]) return nullptr;
    std::string path = FindOnDisk(fileName);
    if (!path.empty()) return new TextFileReader(path.c_str());
    if (MemoryFile *file = FindArchiveEntry(fileName)) {
        return new TextDataReader((const char *)file->m_data, file->m_size, fileName);
    }
    return nullptr;
}

BinaryReader *FileSystem::OpenBinaryReader(const char *fileName)
{
    if (!fileName || !fileName[0]) return nullptr;
    std::string path = FindOnDisk(fileName);
    if (!path.empty()) return new BinaryFileReader(path.c_str());
    if (MemoryFile *file = FindArchiveEntry(fileName)) {
        return new BinaryDataReader(file->m_data, file->m_size, fileName);
    }
    return nullptr;
}

LList<char *> *FileSystem::ListFiles(const char *directory, const char *filter, bool fullNames)
{
    if (!directory) directory = "";

    // Disk folders list in their own order, which differs between file
    // systems: every place is gathered first and sorted once, so each name
    // comes back once and in byte order whichever place holds it.
    std::vector<std::string> names;
    auto gather = [&](const std::string &folder) {
        LList<char *> *listing = ListFilesInDir(folder.c_str(), filter, fullNames);
        for (int i = 0; i < listing->Size(); ++i) names.emplace_back(listing->GetData(i));
        listing->EmptyAndDeleteArray();
        delete listing;
    };
    for (int i = 0; i < m_searchPath.Size(); ++i) {
        gather(std::string(m_searchPath.GetData(i)) + directory);
    }
    gather(std::string(LOCALISATION_FOLDER) + directory);
    gather(directory);

    if (m_archiveFiles.m_id) {
        const char *archiveFilter = (filter && filter[0]) ? filter : "*";
        size_t directoryLength = strlen(directory);
        ForEachArchiveFile(m_archiveFiles, [&](MemoryFile *file) {
            const char *name = file->m_name;
            const char *slash = strrchr(name, '/');
            if (!slash) return;
            size_t dirLength = (size_t)(slash - name) + 1;
            if (dirLength != directoryLength || strncasecmp(name, directory, dirLength) != 0) return;
            if (!WildcardMatch(archiveFilter, slash + 1)) return;
            names.emplace_back(fullNames ? name : slash + 1);
        });
    }

    // std::string compares its bytes as unsigned char, as strcmp does.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    LList<char *> *result = new LList<char *>;
    for (const std::string &name : names) result->PutData(CopyString(name.c_str()));
    return result;
}

void FileSystem::ClearSearchPrefixes()
{
    m_searchPath.EmptyAndDeleteArray();
}

void FileSystem::AddSearchPrefix(const char *path)
{
    if (path) m_searchPath.PutData(CopyString(path));
}
