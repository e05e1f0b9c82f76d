#ifndef _included_binary_reader_h
#define _included_binary_reader_h

#include <cstdint>
#include <cstdio>

// Little-endian byte stream over a disk file or an archive entry in memory.
// Callers only ever hold a BinaryReader: the file system decides which kind
// they get.
class BinaryReader
{
public:
    // Set once a read ran past the end of the data.
    bool m_eof;

    explicit BinaryReader(const char *fileName);
    virtual ~BinaryReader();

    virtual bool IsOpen() = 0;

    // The part of the file name after its last '.', or "" when there is none.
    virtual const char *Extension() = 0;

    virtual int ReadInt8() = 0;     // sign-extended; -1 past the end
    virtual int ReadInt16() = 0;
    virtual int ReadInt32() = 0;
    virtual int ReadUInt8() = 0;    // 0..255; 255 past the end

    // Copies up to count bytes; returns how many were copied.
    virtual int ReadBytes(unsigned int count, unsigned char *buffer) = 0;

    // origin 0 from the start, 1 from the current position, 2 from the end.
    // Returns 0 on success.
    virtual int Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;

    const char *FileName() const { return m_fileName; }

    BinaryReader(const BinaryReader &) = delete;
    BinaryReader &operator=(const BinaryReader &) = delete;

protected:
    char m_fileName[256];
};

class BinaryFileReader : public BinaryReader
{
public:
    explicit BinaryFileReader(const char *fileName);
    ~BinaryFileReader() override;

    bool IsOpen() override;
    const char *Extension() override;
    int ReadInt8() override;
    int ReadInt16() override;   // a missing byte counts as 0xFF
    int ReadInt32() override;
    int ReadUInt8() override;
    int ReadBytes(unsigned int count, unsigned char *buffer) override;
    int Seek(long offset, int origin) override;   // the stream's answer; m_eof untouched
    long Tell() override;

private:
    FILE *m_file;
};

// Reads a block it does not own: the block belongs to the archive entry,
// which outlives every reader the file system hands out over it.
class BinaryDataReader : public BinaryReader
{
public:
    BinaryDataReader(const unsigned char *data, uint32_t size, const char *fileName);
    ~BinaryDataReader() override;

    bool IsOpen() override;     // always true
    const char *Extension() override;
    int ReadInt8() override;
    int ReadInt16() override;   // needs two bytes left, else 0 and the position stays
    int ReadInt32() override;   // needs four bytes left, else 0 and the position stays
    int ReadUInt8() override;
    int ReadBytes(unsigned int count, unsigned char *buffer) override;
    int Seek(long offset, int origin) override;   // m_eof = position >= size
    long Tell() override;

private:
    const unsigned char *m_data;
    uint32_t m_size;
    uint32_t m_position;
};

#endif
