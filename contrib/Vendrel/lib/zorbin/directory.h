#ifndef _included_directory_h
#define _included_directory_h

// The engine's keyed record: a named node holding typed items and named
// sub-directories. Every network letter, server update, metaserver message
// and recording packet is one Directory, sent in the byte form written by
// Write and parsed back by Read.
//
// The typed getters never fail: a missing or mistyped item yields a fixed
// default and one line in the debug log. Received directories are outside
// input, so every lookup by name or path, whatever the text, returns instead
// of ending the program.

#include <iosfwd>

#include "math/fixed.h"
#include "zorbin/darray.h"
#include "zorbin/llist.h"

// Item tags; the numbers are the tag bytes of the byte form.
constexpr int DIRECTORY_TYPE_UNASSIGNED = 0;
constexpr int DIRECTORY_TYPE_INT = 1;
constexpr int DIRECTORY_TYPE_FLOAT = 2;
constexpr int DIRECTORY_TYPE_CHAR = 3;
constexpr int DIRECTORY_TYPE_STRING = 4;
constexpr int DIRECTORY_TYPE_BOOL = 5;
constexpr int DIRECTORY_TYPE_VOID = 6;
constexpr int DIRECTORY_TYPE_FIXED = 7;

// Limits on what a reader accepts. A longer string is replaced by
// DIRECTORY_SAFE_STRING; more items or deeper nesting fail the read. The
// depth bound keeps the recursive reader well inside any thread's stack.
constexpr int DIRECTORY_MAX_STRING_LENGTH = 10240;
constexpr int DIRECTORY_MAX_ITEMS = 1024;
constexpr int DIRECTORY_MAX_DEPTH = 64;

// What the getters hand out on a miss. A constant: never to be freed.
extern const char DIRECTORY_SAFE_STRING[];

class DirectoryData
{
public:
    char *m_name;            // owned; may be absent
    int m_type;
    int m_int;
    float m_float;
    char m_char;
    char *m_string;          // owned; may be absent
    bool m_bool;
    unsigned char *m_void;   // owned; may be absent
    int m_voidLength;
    Fixed m_fixed;

    DirectoryData();
    ~DirectoryData();

    DirectoryData(const DirectoryData &) = delete;
    DirectoryData &operator=(const DirectoryData &) = delete;

    void SetName(const char *name);   // absent stays absent

    void SetData(int value);
    void SetData(float value);
    void SetData(char value);
    void SetData(unsigned char value);
    void SetData(const char *value);  // absent: the tag changes, any old text stays
    void SetData(bool value);
    void SetData(const void *bytes, int length);
    void SetData(const Fixed &value);
    // A full copy of data: name, tag and every payload member.
    void SetData(const DirectoryData *data);

    void DebugPrint(int indent) const;
    void WriteXML(std::ostream &stream, int indent) const;

    void Write(std::ostream &stream) const;
    bool Read(std::istream &stream);

private:
    // The parser names what it creates at once; skipping the default name
    // saves an allocation per received item.
    friend class DirectoryParser;
    struct Unnamed {};
    explicit DirectoryData(Unnamed);
};

class Directory
{
public:
    char *m_name;                              // owned; may be absent
    DArray<Directory *> m_subDirectories;      // owned, in slot order
    DArray<DirectoryData *> m_dataItems;       // owned, in slot order

    Directory();
    // Copies name (an empty one becomes absent), items and sub-directories.
    Directory(const Directory &source);
    ~Directory();

    Directory &operator=(const Directory &) = delete;

    void SetName(const char *name);   // absent or empty: ignored

    // Appends copies of source's items (or, with overwrite, replaces the
    // first same-named item) and, with recurse, deep copies of its
    // sub-directories.
    void CopyData(const Directory *source, bool overwrite, bool recurse);

    // --- sub-directories and paths ("a/b/c"; one leading '/' skipped per
    // level, a trailing '/' ignored) ---

    // Absent when any level is missing or the path is unusable (absent, or
    // with an empty component): received names reach this.
    Directory *GetDirectory(const char *path) const;
    // Creates the missing levels; an absent path or an empty component is
    // a programming error and fatal.
    Directory *AddDirectory(const char *path);
    void AddDirectory(Directory *dir);         // takes ownership
    // Takes every sub-directory of that name out without deleting it: the
    // caller, who looked it up first, owns it from then on.
    void RemoveDirectory(const char *name);

    // --- items ---

    // Each replaces every item of that name; an absent name is fatal.
    void CreateData(const char *dataName, int value);
    void CreateData(const char *dataName, float value);
    void CreateData(const char *dataName, char value);
    void CreateData(const char *dataName, unsigned char value);
    void CreateData(const char *dataName, const char *value);
    void CreateData(const char *dataName, bool value);
    void CreateData(const char *dataName, const void *bytes, int length);
    void CreateData(const char *dataName, const Fixed &value);

    void RemoveData(const char *dataName);
    DirectoryData *GetData(const char *dataName) const;   // first of that name, or absent

    int GetDataInt(const char *dataName) const;           // miss: -1
    float GetDataFloat(const char *dataName) const;       // miss: -1.0
    // Miss: -1.0. A stored value that is not finite counts as a miss, so no
    // received infinity or NaN reaches the simulation through here.
    Fixed GetDataFixed(const char *dataName) const;
    // For checks that must refuse a bad value rather than use a stand-in
    // (-1 is a valid longitude): false, with the miss logged and *value
    // untouched, when the item is missing, of another type or not finite.
    bool GetDataFixed(const char *dataName, Fixed *value) const;
    char GetDataChar(const char *dataName) const;         // miss: '?'
    unsigned char GetDataUChar(const char *dataName) const;
    // Owned by the directory; miss or absent text: DIRECTORY_SAFE_STRING.
    const char *GetDataString(const char *dataName) const;
    bool GetDataBool(const char *dataName) const;         // miss: false
    // Owned by the directory. A miss returns DIRECTORY_SAFE_STRING with
    // *length 0, so a caller that trusts the length never reads past it.
    const void *GetDataVoid(const char *dataName, int *length) const;

    // Whether name is a sub-directory path (type -1 only) or the name of an
    // item, of the given tag unless type is -1.
    bool HasData(const char *name, int type = -1) const;

    // --- engine containers kept as a sub-directory of that name ---
    void CreateData(const char *dataName, DArray<int> *darray);
    // The list's directories themselves move in, not copies: this
    // directory owns them from then on.
    void CreateData(const char *dataName, LList<Directory *> *llist);
    void CreateData(const char *dataName, LList<int> *llist);
    void GetData(const char *dataName, DArray<int> *darray);
    // Appends the stored directories themselves; they stay owned here.
    void GetData(const char *dataName, LList<Directory *> *llist);
    void GetData(const char *dataName, LList<int> *llist);

    // A bandwidth estimate, not the exact size of the byte form.
    int GetByteSize() const;

    void DebugPrint(int indent) const;
    void WriteXML(std::ostream &stream, int indent) const;

    // --- byte form ---

    void Write(std::ostream &stream) const;
    // Replaces the name and appends what it reads; stops right after the
    // closing mark. False on malformed or missing input; the directory then
    // holds whatever was read before the fault and is to be discarded.
    bool Read(std::istream &stream);

    // A new buffer (delete[]) with the byte form and one trailing NUL;
    // *length counts that NUL.
    char *WriteToBuffer(int *length) const;
    // Parses a received buffer into this (empty) directory. On failure the
    // debug log gets the position and a marked dump of the first bytes.
    bool ReadFromBuffer(const char *bytes, int length);
    // The same without a word in the log, for receivers that log outside
    // input themselves within their own bounds: *failedAt (may be null)
    // gets the position where parsing stopped, -1 when the bytes ran out.
    bool ParseBuffer(const char *bytes, int length, int *failedAt);

    static void WriteDynamicString(std::ostream &stream, const char *text);
    // A new string (delete[]) or absent.
    static char *ReadDynamicString(std::istream &stream);

private:
    friend class DirectoryParser;
    struct Unnamed {};
    explicit Directory(Unnamed);
};

// The byte-form primitives, exposed for readers of framed files.
void WritePackedInt(std::ostream &stream, int value);
int ReadPackedInt(std::istream &stream);
void WriteRawData(std::ostream &stream, const void *bytes, int length);
// A new buffer (delete[]) of *length bytes; absent when the length is
// negative or more bytes are asked for than the stream holds.
unsigned char *ReadRawData(std::istream &stream, int *length);

// Sixteen bytes a line, as text and as hex; markedIndex (-1: none) is
// bracketed in both halves.
void LogPacketDump(const char *bytes, int length, int markedIndex);
// What a failed parse dumps of a packet at most.
constexpr int DIRECTORY_DUMP_BYTES = 64;

#endif
