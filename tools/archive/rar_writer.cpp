/*
 * Writes an uncompressed data archive and packs files and folders into it. Open writes a fixed
 * marker and an archive header, each AddFile or AddDirectory a file block with the bytes straight
 * after it, and Finish an end block; every header starts with the low half of a CRC-32 of its
 * remaining bytes. Output goes to the name plus ".tmp" and replaces the output only when Finish
 * succeeds, while any failure closes and deletes it. PackPaths walks folders in sorted order, and
 * with the fixed timestamp the same input gives the same bytes.
 */
#include "rar_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Written verbatim as the first block of every archive.
const unsigned char MARKER_BLOCK[7] = {0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0x00};

const unsigned char BLOCK_ARCHIVE = 0x73;
const unsigned char BLOCK_FILE = 0x74;
const unsigned char BLOCK_END = 0x7b;

const uint16_t FLAG_LONG_BLOCK = 0x8000;        // a data area follows the header
const uint16_t FLAG_SKIP_IF_UNKNOWN = 0x4000;
const uint16_t FLAG_DIRECTORY = 0x00e0;         // the dictionary bits all set

const unsigned char HOST_WIN32 = 2;
const unsigned char VERSION_NEEDED = 20;
const unsigned char METHOD_STORE = 0x30;
const uint32_t ATTRIBUTE_DIRECTORY = 0x10;
const uint32_t ATTRIBUTE_ARCHIVE = 0x20;

// 2020-01-01 00:00 in MS-DOS form: a fixed stamp keeps archives built from
// the same files byte-identical.
const uint32_t FIXED_DOS_TIME = ((2020u - 1980u) << 25) | (1u << 21) | (1u << 16);

// The bytes of a file header before its name: 7 common to every block, then 25 from packed size to
// attributes, as AddEntry writes them.
const size_t FILE_HEADER_SIZE = 32;
// The header-size field is 16 bits and holds FILE_HEADER_SIZE plus the name length, so a name may
// be at most 65503 bytes.
const size_t MAX_NAME_LENGTH = 0xffff - FILE_HEADER_SIZE;

// Little-endian: Put32 of 0x12345678 appends 78 56 34 12.
void Put16(std::vector<unsigned char> *out, uint32_t value)
{
    out->push_back((unsigned char)(value & 0xff));
    out->push_back((unsigned char)((value >> 8) & 0xff));
}

void Put32(std::vector<unsigned char> *out, uint32_t value)
{
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// The header's own CRC covers everything after the CRC field.
void SealHeader(std::vector<unsigned char> *header)
{
    // Callers start each header with two placeholder bytes for this, and only the low 16 bits of
    // the CRC are kept.
    uint32_t crc = Crc32(header->data() + 2, header->size() - 2);
    (*header)[0] = (unsigned char)(crc & 0xff);
    (*header)[1] = (unsigned char)((crc >> 8) & 0xff);
}

// Names go into archives that other tools may unpack: keep them relative,
// printable 7-bit text without "." or ".." parts.
bool ValidName(const std::string &name)
{
    if (name.empty() || name.size() > MAX_NAME_LENGTH) return false;
    if (name.front() == '/' || name.back() == '/') return false;
    for (unsigned char c : name) {
        // A backslash is refused because slashes are stored as backslashes, where a real one would
        // read as a separator.
        if (c < 0x20 || c >= 0x7f || c == '\\') return false;
    }
    size_t start = 0;
    // Splits on '/' and checks each part: "a/b" passes, while "a//b", "a/./b" and "a/../b" fail on
    // an empty, "." or ".." part. Leading and trailing slashes were refused above, so no empty end
    // part remains.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool ReadFile(const std::string &path, std::vector<unsigned char> *data, std::string *error)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path + ": " + strerror(errno);
        return false;
    }
    data->clear();
    unsigned char buffer[65536];
    size_t got;
    // fread gives 0 both at end of file and on error; ferror tells them apart below.
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        data->insert(data->end(), buffer, buffer + got);
    }
    bool ok = !ferror(file);
    fclose(file);
    if (!ok) *error = "cannot read " + path;
    return ok;
}

bool PackPath(RarWriter *writer, const std::string &baseDir, const std::string &name,
              const std::string &skipPath, std::string *error)
{
    std::string path = baseDir.empty() ? name : baseDir + "/" + name;
    struct stat status;
    // stat follows links, so a link is packed as the file or folder it points to.
    if (stat(path.c_str(), &status) != 0) {
        *error = "cannot read " + path + ": " + strerror(errno);
        return false;
    }

    if (S_ISREG(status.st_mode)) {
        struct stat skip;
        // The temporary archive is recognised by device and inode rather than by name, so it is
        // skipped whatever path reaches it.
        if (!skipPath.empty() && stat(skipPath.c_str(), &skip) == 0 &&
            skip.st_dev == status.st_dev && skip.st_ino == status.st_ino) {
            return true;
        }
        std::vector<unsigned char> data;
        if (!ReadFile(path, &data, error)) return false;
        if (!writer->AddFile(name, data.data(), data.size())) {
            *error = writer->Error();
            return false;
        }
        return true;
    }
    if (!S_ISDIR(status.st_mode)) {
        *error = path + " is neither a file nor a folder";
        return false;
    }

    // The folder's own entry goes in before its contents, so an empty folder is still recorded.
    if (!writer->AddDirectory(name)) {
        *error = writer->Error();
        return false;
    }
    DIR *dir = opendir(path.c_str());
    if (!dir) {
        *error = "cannot list " + path + ": " + strerror(errno);
        return false;
    }
    std::vector<std::string> children;
    while (struct dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        children.push_back(entry->d_name);
    }
    closedir(dir);
    // Folder order differs between file systems; sorting keeps the archive
    // the same wherever it is built.
    std::sort(children.begin(), children.end());
    for (const std::string &child : children) {
        // Children keep names relative to baseDir, such as "data/sounds/a.wav", which is also
        // their name inside the archive.
        if (!PackPath(writer, baseDir, name + "/" + child, skipPath, error)) return false;
    }
    return true;
}

} // namespace

uint32_t Crc32(const void *data, size_t size, uint32_t crc)
{
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0xedb88320u : value >> 1;
            table[i] = value;
        }
        built = true;
    }
    const unsigned char *bytes = (const unsigned char *)data;
    // Inverting on entry and exit lets a previous result be passed as crc to continue over more
    // data.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

RarWriter::RarWriter()
    : m_file(nullptr)
{
}

RarWriter::~RarWriter()
{
    Discard();
}

bool RarWriter::Fail(const std::string &message)
{
    // Only the first message is kept, so a later "archive not open" from a call after the failure
    // does not hide the cause.
    if (m_error.empty()) m_error = message;
    Discard();
    return false;
}

void RarWriter::Discard()
{
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
        // After a successful Finish m_file is null, so the destructor leaves the renamed archive
        // alone.
        remove(m_tempPath.c_str());
    }
}

bool RarWriter::WriteBlock(const std::vector<unsigned char> &header)
{
    if (fwrite(header.data(), 1, header.size(), m_file) != header.size()) {
        return Fail("cannot write " + m_tempPath + ": " + strerror(errno));
    }
    return true;
}

bool RarWriter::Open(const std::string &path)
{
    Discard();
    m_error.clear();
    m_path = path;
    m_tempPath = path + ".tmp";
    m_file = fopen(m_tempPath.c_str(), "wb");
    if (!m_file) return Fail("cannot create " + m_tempPath + ": " + strerror(errno));

    std::vector<unsigned char> marker(MARKER_BLOCK, MARKER_BLOCK + sizeof(MARKER_BLOCK));
    if (!WriteBlock(marker)) return false;

    std::vector<unsigned char> header;
    Put16(&header, 0);
    header.push_back(BLOCK_ARCHIVE);
    Put16(&header, 0);
    // Header size 13: CRC 2, type 1, flags 2, size 2, then 2 and 4 zero bytes.
    Put16(&header, 13);
    Put16(&header, 0);
    Put32(&header, 0);
    SealHeader(&header);
    return WriteBlock(header);
}

bool RarWriter::AddFile(const std::string &name, const void *data, size_t size)
{
    return AddEntry(name, data, size, false);
}

bool RarWriter::AddDirectory(const std::string &name)
{
    return AddEntry(name, nullptr, 0, true);
}

bool RarWriter::AddEntry(const std::string &name, const void *data, size_t size, bool directory)
{
    if (!m_file) return Fail("archive not open");
    if (!ValidName(name)) return Fail("unsuitable entry name '" + name + "'");
    // Sizes are 32-bit fields; larger files would need the extended form.
    if (size > 0xffffffffu) return Fail("entry too large: " + name);

    std::string stored = name;
    std::replace(stored.begin(), stored.end(), '/', '\\');

    std::vector<unsigned char> header;
    Put16(&header, 0);
    header.push_back(BLOCK_FILE);
    // Folders are marked by FLAG_DIRECTORY here and ATTRIBUTE_DIRECTORY below, with size 0 and no
    // data after the header.
    Put16(&header, FLAG_LONG_BLOCK | (directory ? FLAG_DIRECTORY : 0));
    // For "a/b.txt" the stored name is 7 bytes, so this field holds 39.
    Put16(&header, (uint32_t)(FILE_HEADER_SIZE + stored.size()));
    Put32(&header, (uint32_t)size);                  // packed size: stored as is
    Put32(&header, (uint32_t)size);                  // unpacked size
    header.push_back(HOST_WIN32);
    // An empty entry gets CRC 0 without calling Crc32 on a possibly null pointer.
    Put32(&header, size ? Crc32(data, size) : 0);
    Put32(&header, FIXED_DOS_TIME);
    header.push_back(VERSION_NEEDED);
    header.push_back(METHOD_STORE);
    Put16(&header, (uint32_t)stored.size());
    Put32(&header, directory ? ATTRIBUTE_DIRECTORY : ATTRIBUTE_ARCHIVE);
    header.insert(header.end(), stored.begin(), stored.end());
    SealHeader(&header);

    if (!WriteBlock(header)) return false;
    if (size > 0 && fwrite(data, 1, size, m_file) != size) {
        return Fail("cannot write " + m_tempPath + ": " + strerror(errno));
    }
    return true;
}

bool RarWriter::Finish()
{
    if (!m_file) return Fail("archive not open");
    std::vector<unsigned char> end;
    Put16(&end, 0);
    end.push_back(BLOCK_END);
    Put16(&end, FLAG_SKIP_IF_UNKNOWN);
    Put16(&end, 7);
    SealHeader(&end);
    if (!WriteBlock(end)) return false;

    // m_file is cleared before fclose so a failure below cannot close it a second time through
    // Fail; Discard then skips the removal, which is done here instead.
    FILE *file = m_file;
    m_file = nullptr;
    if (fclose(file) != 0) {
        remove(m_tempPath.c_str());
        return Fail("cannot write " + m_tempPath);
    }
    // The output name only changes here, once the whole archive is written and closed.
    if (rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        remove(m_tempPath.c_str());
        return Fail("cannot rename " + m_tempPath + " to " + m_path + ": " + strerror(errno));
    }
    return true;
}

bool PackPaths(const std::string &baseDir, const std::vector<std::string> &paths,
               const std::string &output, std::string *error)
{
    // On any early return the writer's destructor closes and deletes the temporary file, leaving
    // an existing output untouched.
    RarWriter writer;
    if (!writer.Open(output)) {
        *error = writer.Error();
        return false;
    }
    // The temporary archive may sit inside a folder being packed.
    std::string skipPath = output + ".tmp";
    // Each path is copied so trailing slashes can be cut: "data/" packs as data, which ValidName
    // would otherwise refuse, while a lone "/" is kept and refused there.
    for (std::string path : paths) {
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (!PackPath(&writer, baseDir, path, skipPath, error)) return false;
    }
    if (!writer.Finish()) {
        *error = writer.Error();
        return false;
    }
    return true;
}
