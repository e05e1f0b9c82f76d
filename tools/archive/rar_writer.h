#ifndef _included_rar_writer_h
#define _included_rar_writer_h

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes the game's data archives: version 4 archives whose entries are
// stored, not compressed. Entry names are given with '/' and stored with
// '\'. The archive is written to "<path>.tmp" and only renamed into place
// by Finish, so a failed run never leaves a truncated archive behind.
class RarWriter
{
public:
    RarWriter();
    ~RarWriter();   // an unfinished archive is discarded

    bool Open(const std::string &path);
    bool AddFile(const std::string &name, const void *data, size_t size);
    bool AddDirectory(const std::string &name);
    bool Finish();

    // What went wrong, for the first call that answered false.
    const std::string &Error() const { return m_error; }

    RarWriter(const RarWriter &) = delete;
    RarWriter &operator=(const RarWriter &) = delete;

private:
    bool AddEntry(const std::string &name, const void *data, size_t size, bool directory);
    bool WriteBlock(const std::vector<unsigned char> &header);
    bool Fail(const std::string &message);
    void Discard();

    FILE *m_file;
    std::string m_path;
    std::string m_tempPath;
    std::string m_error;
};

// The common CRC-32 (reflected, polynomial 0xEDB88320), continued from crc.
uint32_t Crc32(const void *data, size_t size, uint32_t crc = 0);

// Packs each of paths (files or folders, relative to baseDir) into a new
// archive at output. Folders are walked recursively in byte order of their
// names, each folder entry before its contents; names that begin with '.'
// are left out. Answers false with a message in error.
bool PackPaths(const std::string &baseDir, const std::vector<std::string> &paths,
               const std::string &output, std::string *error);

#endif
