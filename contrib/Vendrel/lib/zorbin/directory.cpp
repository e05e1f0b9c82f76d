/*
 * Builds and queries a tree of named directories, each owning typed items and sub-directories held
 * in DArray slots that may be empty, so each loop here checks ValidIndex before GetData. Paths
 * such as "a/b" are split one level at a time by SplitPath and matched by FindSubDirectory;
 * GetDirectory answers a bad path with null, while AddDirectory treats it as fatal. CreateData
 * removes every item of a name before storing a fresh one, and the typed getters log a miss and
 * return a fixed value instead of failing. Engine containers become a sub-directory holding "tID",
 * "Size" and one "[i n]" entry per index, and reading them back caps the stored size by the
 * entries actually present. The rest walks the tree, items first and then sub-directories, for a
 * size estimate, the debug log and XML.
 */
#include "zorbin/directory.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "misc/debug_utils.h"
#include "misc/string_utils.h"

// Returned by GetDataString and GetDataVoid on a miss, so callers get readable text instead of
// null; it is static storage, and the header's extern declaration gives it the linkage other files
// need.
const char DIRECTORY_SAFE_STRING[] = "[SAFESTRING]";

namespace {

// An absent name matches nothing, not even another absent name.
bool SameName(const char *a, const char *b)
{
    return a && b && strcmp(a, b) == 0;
}

// Matches a component that is not NUL-terminated: strncmp checks the first length bytes and
// name[length] must end the name. With component "ab" (length 2), name "ab" matches, but "abc"
// fails on name[2] == 'c', and "a" fails inside strncmp.
bool SameName(const char *name, const char *component, size_t length)
{
    return name && strncmp(name, component, length) == 0 && name[length] == '\0';
}

// Log lines quote names that may be absent.
const char *Printable(const char *text)
{
    return text ? text : "[absent]";
}

// Four spaces per level, so an indent of 2 gives eight spaces; zero or a negative indent gives an
// empty prefix.
std::string Indent(int indent)
{
    std::string text;
    for (int i = 0; i < indent; ++i) text += "    ";
    return text;
}

// One level of a path: one leading '/' is skipped, the component runs to
// the next '/' or the end, and there is no rest when that '/' ends the path.
struct PathStep
{
    const char *component;
    size_t length;
    const char *rest;   // absent when this is the last level
};

// The path must not be null. "/a/b/" gives component "a" (length 1) and rest "b/"; the next call
// on "b/" gives "b" with no rest, because the slash is followed by the NUL. "//a" skips only one
// '/' and yields length 0, which the callers treat as an empty component.
PathStep SplitPath(const char *path)
{
    if (*path == '/') ++path;
    const char *slash = strchr(path, '/');
    PathStep step;
    step.component = path;
    step.length = slash ? (size_t)(slash - path) : strlen(path);
    step.rest = (slash && slash[1] != '\0') ? slash + 1 : nullptr;
    return step;
}

// Returns the first matching sub-directory in slot order, so when two share a name the lower slot
// wins.
Directory *FindSubDirectory(const Directory *dir, const char *component, size_t length)
{
    for (int i = 0; i < dir->m_subDirectories.Size(); ++i) {
        if (!dir->m_subDirectories.ValidIndex(i)) continue;
        Directory *subDir = dir->m_subDirectories.GetData(i);
        EngineAssert(subDir);
        if (SameName(subDir->m_name, component, length)) return subDir;
    }
    return nullptr;
}

std::string XmlEscaped(const char *text)
{
    std::string escaped;
    for (const char *p = text; *p; ++p) {
        if (*p == '<') escaped += "&lt;";
        else if (*p == '>') escaped += "&gt;";
        else escaped += *p;
    }
    return escaped;
}

} // namespace

// --- DirectoryData -----------------------------------------------------------

DirectoryData::DirectoryData() : DirectoryData(Unnamed())
{
    // Delegates for the zero and -1 defaults, then sets the default name; the parser calls the
    // Unnamed constructor directly to skip this allocation.
    m_name = CopyString("NewData");
}

// The tag starts as UNASSIGNED, which makes DebugPrint show "[UNASSIGNED]" and WriteXML skip the
// item until a SetData call sets a type.
DirectoryData::DirectoryData(Unnamed)
    : m_name(nullptr),
      m_type(DIRECTORY_TYPE_UNASSIGNED),
      m_int(-1),
      m_float(-1.0f),
      m_char('?'),
      m_string(nullptr),
      m_bool(false),
      m_void(nullptr),
      m_voidLength(0),
      m_fixed()
{
}

// Frees the string and raw payloads whatever the tag, because switching type with SetData keeps
// the earlier payload members alive.
DirectoryData::~DirectoryData()
{
    delete[] m_name;
    delete[] m_string;
    delete[] m_void;
}

void DirectoryData::SetName(const char *name)
{
    // The copy is made before the old name is freed, so passing this item's own m_name still
    // works.
    char *copy = CopyString(name);
    delete[] m_name;
    m_name = copy;
}

// Only the tag and this member change; an earlier string or raw buffer stays owned and is freed
// later by the destructor or a full copy.
void DirectoryData::SetData(int value)
{
    m_type = DIRECTORY_TYPE_INT;
    m_int = value;
}

void DirectoryData::SetData(float value)
{
    m_type = DIRECTORY_TYPE_FLOAT;
    m_float = value;
}

void DirectoryData::SetData(char value)
{
    m_type = DIRECTORY_TYPE_CHAR;
    m_char = value;
}

// Stored under the CHAR tag; GetDataUChar casts back, so 200 survives the round trip even where
// char is signed.
void DirectoryData::SetData(unsigned char value)
{
    SetData((char)value);
}

void DirectoryData::SetData(const char *value)
{
    m_type = DIRECTORY_TYPE_STRING;
    // The tag becomes STRING even when value is absent, and GetDataString then reports a miss
    // unless text from an earlier call remains.
    if (!value) return;
    char *copy = CopyString(value);
    delete[] m_string;
    m_string = copy;
}

void DirectoryData::SetData(bool value)
{
    m_type = DIRECTORY_TYPE_BOOL;
    m_bool = value;
}

void DirectoryData::SetData(const void *bytes, int length)
{
    EngineAssert(length >= 0);
    m_type = DIRECTORY_TYPE_VOID;
    unsigned char *copy = nullptr;
    // Absent bytes leave m_void absent with length 0, while present bytes with length 0 give a
    // non-null empty buffer. The copy is made before the old buffer is freed, so bytes may point
    // into this item's own payload.
    if (bytes) {
        copy = new unsigned char[length];
        if (length > 0) memcpy(copy, bytes, length);
    } else {
        length = 0;
    }
    delete[] m_void;
    m_void = copy;
    m_voidLength = length;
}

void DirectoryData::SetData(const Fixed &value)
{
    m_type = DIRECTORY_TYPE_FIXED;
    m_fixed = value;
}

void DirectoryData::SetData(const DirectoryData *data)
{
    EngineAssert(data);
    // Copying onto itself must stop here: the next lines free this item's buffers before reading
    // the source's.
    if (data == this) return;

    delete[] m_name;
    delete[] m_string;
    delete[] m_void;

    m_name = CopyString(data->m_name);
    m_type = data->m_type;
    m_int = data->m_int;
    m_float = data->m_float;
    m_char = data->m_char;
    m_string = CopyString(data->m_string);
    m_bool = data->m_bool;
    m_void = nullptr;
    m_voidLength = data->m_voidLength;
    // An absent source buffer stays absent while its length is still copied; the getters check the
    // pointer, not the length.
    if (data->m_void) {
        m_void = new unsigned char[data->m_voidLength];
        if (data->m_voidLength > 0) memcpy(m_void, data->m_void, data->m_voidLength);
    }
    m_fixed = data->m_fixed;
}

void DirectoryData::DebugPrint(int indent) const
{
    std::string line = Indent(indent) + "+---" + Printable(m_name) + " : ";
    char value[64];
    switch (m_type) {
    case DIRECTORY_TYPE_UNASSIGNED:
        LogWrite("%s[UNASSIGNED]\n", line.c_str());
        break;
    case DIRECTORY_TYPE_INT:
        LogWrite("%s%d\n", line.c_str(), m_int);
        break;
    case DIRECTORY_TYPE_FLOAT:
        snprintf(value, sizeof(value), "%f", (double)m_float);
        LogWrite("%s%s\n", line.c_str(), value);
        break;
    case DIRECTORY_TYPE_CHAR:
        // Printed as a signed number so control bytes stay readable: '?' shows as 63 and a 0xFF
        // byte as -1.
        LogWrite("%s(val=%d)\n", line.c_str(), (int)(signed char)m_char);
        break;
    case DIRECTORY_TYPE_STRING:
        if (m_string) LogWrite("%s'%s'\n", line.c_str(), m_string);
        else LogWrite("%s[absent]\n", line.c_str());
        break;
    case DIRECTORY_TYPE_BOOL:
        LogWrite("%s[%s]\n", line.c_str(), m_bool ? "true" : "false");
        break;
    case DIRECTORY_TYPE_VOID:
        // No newline here; the hex dump follows the header on the log, and an absent buffer dumps
        // zero bytes.
        LogWrite("%sRaw Data, Length %d bytes", line.c_str(), m_voidLength);
        LogHexDump(m_void, m_void ? m_voidLength : 0);
        break;
    case DIRECTORY_TYPE_FIXED:
        LogWrite("%s%f\n", line.c_str(), m_fixed.DoubleValue());
        break;
    default:
        LogWrite("%s", line.c_str());
        break;
    }
}

void DirectoryData::WriteXML(std::ostream &stream, int indent) const
{
    // Unassigned items write nothing at all, not even an empty element.
    if (m_type == DIRECTORY_TYPE_UNASSIGNED) return;

    const char *name = m_name ? m_name : "";
    for (int i = 0; i < indent; ++i) stream << ' ';
    stream << '<' << name << '>';
    // Raw and fixed items fall to the default and come out as an empty element; only string text
    // is escaped, and only '<' and '>'.
    switch (m_type) {
    case DIRECTORY_TYPE_INT: stream << m_int; break;
    case DIRECTORY_TYPE_FLOAT: stream << m_float; break;
    case DIRECTORY_TYPE_CHAR: stream << m_char; break;
    case DIRECTORY_TYPE_STRING: if (m_string) stream << XmlEscaped(m_string); break;
    case DIRECTORY_TYPE_BOOL: stream << (m_bool ? "true" : "false"); break;
    default: break;
    }
    stream << "</" << name << ">\n";
}

// --- Directory: construction and copies ------------------------------------

Directory::Directory() : Directory(Unnamed())
{
    // Delegates for empty containers, then gives the default name that SetName later replaces.
    m_name = CopyString("NewDirectory");
}

// A grow step of 1 adds one slot each time a full array needs room, so the slot count follows the
// peak number of live entries.
Directory::Directory(Unnamed) : m_name(nullptr), m_subDirectories(1), m_dataItems(1)
{
}

Directory::Directory(const Directory &source) : Directory(Unnamed())
{
    // An empty source name is not copied, so the copy's name stays absent instead of taking the
    // default.
    if (source.m_name && source.m_name[0] != '\0') m_name = CopyString(source.m_name);
    CopyData(&source, false, true);
}

Directory::~Directory()
{
    delete[] m_name;
    // EmptyAndDelete deletes each used slot's pointer, so destroying a directory deletes its items
    // and, recursively, its whole subtree.
    m_dataItems.EmptyAndDelete();
    m_subDirectories.EmptyAndDelete();
}

void Directory::SetName(const char *name)
{
    // Ignoring absent or empty names keeps the previous name, so a new directory keeps
    // "NewDirectory".
    if (!name || name[0] == '\0') return;
    char *copy = CopyString(name);
    delete[] m_name;
    m_name = copy;
}

void Directory::CopyData(const Directory *dir, bool overwrite, bool recurse)
{
    EngineAssert(dir);

    // The counts are taken first so that copying a directory into itself
    // copies what was there, once.
    const int itemSlots = dir->m_dataItems.Size();
    const int subDirSlots = dir->m_subDirectories.Size();

    for (int i = 0; i < itemSlots; ++i) {
        if (!dir->m_dataItems.ValidIndex(i)) continue;
        const DirectoryData *data = dir->m_dataItems.GetData(i);
        EngineAssert(data);
        // With overwrite, the first same-named item here takes a full copy, name included; a
        // source item with an absent name never matches and is appended.
        DirectoryData *existing = overwrite ? GetData(data->m_name) : nullptr;
        if (existing) {
            existing->SetData(data);
        } else {
            DirectoryData *copy = new DirectoryData();
            copy->SetData(data);
            m_dataItems.PutData(copy);
        }
    }

    if (!recurse) return;
    for (int i = 0; i < subDirSlots; ++i) {
        if (!dir->m_subDirectories.ValidIndex(i)) continue;
        const Directory *subDir = dir->m_subDirectories.GetData(i);
        EngineAssert(subDir);
        // Each sub-directory is deep-copied through the copy constructor, which recurses; it is
        // appended even when a same-named sub-directory already exists here.
        m_subDirectories.PutData(new Directory(*subDir));
    }
}

// --- sub-directories ----------------------------------------------------------

Directory *Directory::GetDirectory(const char *dirName) const
{
    // An absent path returns null without logging; paths made from received names reach this.
    if (!dirName) return nullptr;

    const Directory *level = this;
    const char *path = dirName;
    while (true) {
        PathStep step = SplitPath(path);
        if (step.length == 0) {
            // A bad path may well come from a received letter: logged, and
            // answered like a missing level.
            LogWrite("Error getting directory %s\n", path);
            return nullptr;
        }
        Directory *found = FindSubDirectory(level, step.component, step.length);
        // Stops at the first missing level or after the last component; "a/b" finds "a" here, then
        // "b" inside it.
        if (!found || !step.rest) return found;
        level = found;
        path = step.rest;
    }
}

Directory *Directory::AddDirectory(const char *dirName)
{
    EngineAssert(dirName);

    Directory *level = this;
    const char *path = dirName;
    while (true) {
        PathStep step = SplitPath(path);
        // "x//y" works because each level skips one leading '/', leaving "/y" to become "y";
        // "x///y" leaves an empty component and ends the program.
        if (step.length == 0) FatalError("Failed to get first SubDir from %s", path);

        Directory *found = FindSubDirectory(level, step.component, step.length);
        if (!found) {
            found = new Directory();
            // The component is not NUL-terminated inside the path, so it is copied into its own
            // string before naming the new level.
            std::string name(step.component, step.length);
            found->SetName(name.c_str());
            level->m_subDirectories.PutData(found);
        }
        if (!step.rest) return found;
        level = found;
        path = step.rest;
    }
}

// No name check: a sub-directory with a name already present is added beside it, and
// FindSubDirectory returns whichever has the lower slot.
void Directory::AddDirectory(Directory *dir)
{
    EngineAssert(dir);
    m_subDirectories.PutData(dir);
}

void Directory::RemoveDirectory(const char *name)
{
    for (int i = 0; i < m_subDirectories.Size(); ++i) {
        if (!m_subDirectories.ValidIndex(i)) continue;
        Directory *subDir = m_subDirectories.GetData(i);
        EngineAssert(subDir);
        // The scan continues after a match, so every sub-directory of that name leaves its slot;
        // an absent name matches none.
        if (SameName(subDir->m_name, name)) m_subDirectories.RemoveData(i);
    }
}

// --- items ------------------------------------------------------------------

#define DIRECTORY_CREATE(valueType)                                           \
    void Directory::CreateData(const char *dataName, valueType value)         \
    {                                                                         \
        EngineAssert(dataName);                                               \
        RemoveData(dataName);                                                 \
        DirectoryData *data = new DirectoryData();                            \
        data->SetName(dataName);                                              \
        data->SetData(value);                                                 \
        m_dataItems.PutData(data);                                            \
    }

// Each expansion defines one CreateData overload. RemoveData runs first, so afterwards the name
// has exactly one item; PutData takes the lowest free slot, which may be the one just freed, so
// slot order need not match creation order.
DIRECTORY_CREATE(int)
DIRECTORY_CREATE(float)
DIRECTORY_CREATE(char)
DIRECTORY_CREATE(unsigned char)
DIRECTORY_CREATE(const char *)
DIRECTORY_CREATE(bool)
DIRECTORY_CREATE(const Fixed &)

#undef DIRECTORY_CREATE

void Directory::CreateData(const char *dataName, const void *bytes, int length)
{
    EngineAssert(dataName);
    RemoveData(dataName);
    DirectoryData *data = new DirectoryData();
    data->SetName(dataName);
    data->SetData(bytes, length);
    m_dataItems.PutData(data);
}

void Directory::RemoveData(const char *dataName)
{
    for (int i = 0; i < m_dataItems.Size(); ++i) {
        if (!m_dataItems.ValidIndex(i)) continue;
        DirectoryData *data = m_dataItems.GetData(i);
        EngineAssert(data);
        if (SameName(data->m_name, dataName)) {
            // The slot is freed before the item is deleted, and the loop goes on, so every item of
            // that name is removed and freed.
            m_dataItems.RemoveData(i);
            delete data;
        }
    }
}

DirectoryData *Directory::GetData(const char *dataName) const
{
    for (int i = 0; i < m_dataItems.Size(); ++i) {
        if (!m_dataItems.ValidIndex(i)) continue;
        DirectoryData *data = m_dataItems.GetData(i);
        EngineAssert(data);
        if (SameName(data->m_name, dataName)) return data;
    }
    return nullptr;
}

int Directory::GetDataInt(const char *dataName) const
{
    const DirectoryData *data = GetData(dataName);
    // A mistyped item is logged like a missing one, and the -1 returned cannot be told apart from
    // a stored -1 except by that log line.
    if (data && data->m_type == DIRECTORY_TYPE_INT) return data->m_int;
    LogWrite("Int Data not found : %s\n", Printable(dataName));
    return -1;
}

float Directory::GetDataFloat(const char *dataName) const
{
    const DirectoryData *data = GetData(dataName);
    if (data && data->m_type == DIRECTORY_TYPE_FLOAT) return data->m_float;
    LogWrite("Float Data not found : %s\n", Printable(dataName));
    return -1.0f;
}

Fixed Directory::GetDataFixed(const char *dataName) const
{
    // The bool overload leaves value untouched on failure, so the -1.0 set here is what a miss
    // returns.
    Fixed value(-1.0);
    GetDataFixed(dataName, &value);
    return value;
}

bool Directory::GetDataFixed(const char *dataName, Fixed *value) const
{
    const DirectoryData *data = GetData(dataName);
    if (data && data->m_type == DIRECTORY_TYPE_FIXED) {
        // The stored bits may be anyone's: the rounding step is applied again.
        Fixed stored = Fixed::FromBits(data->m_fixed.Bits());
        if (stored.IsFinite()) {
            if (value) *value = stored;
            return true;
        }
        LogWrite("Fixed Data not finite : %s\n", Printable(dataName));
        return false;
    }
    LogWrite("Fixed Data not found : %s\n", Printable(dataName));
    return false;
}

char Directory::GetDataChar(const char *dataName) const
{
    const DirectoryData *data = GetData(dataName);
    if (data && data->m_type == DIRECTORY_TYPE_CHAR) return data->m_char;
    LogWrite("Char Data not found : %s\n", Printable(dataName));
    return '?';
}

unsigned char Directory::GetDataUChar(const char *dataName) const
{
    // A miss returns '?' cast to unsigned, which is 63.
    return (unsigned char)GetDataChar(dataName);
}

const char *Directory::GetDataString(const char *dataName) const
{
    const DirectoryData *data = GetData(dataName);
    // A STRING item whose text is absent counts as a miss as well.
    if (data && data->m_type == DIRECTORY_TYPE_STRING && data->m_string) return data->m_string;
    LogWrite("String Data not found : %s\n", Printable(dataName));
    return DIRECTORY_SAFE_STRING;
}

bool Directory::GetDataBool(const char *dataName) const
{
    const DirectoryData *data = GetData(dataName);
    if (data && data->m_type == DIRECTORY_TYPE_BOOL) return data->m_bool;
    LogWrite("Bool Data not found : %s\n", Printable(dataName));
    return false;
}

const void *Directory::GetDataVoid(const char *dataName, int *length) const
{
    const DirectoryData *data = GetData(dataName);
    // A non-null buffer of length 0 is returned as found, with *length set to 0.
    if (data && data->m_type == DIRECTORY_TYPE_VOID && data->m_void) {
        if (length) *length = data->m_voidLength;
        return data->m_void;
    }
    LogWrite("Void data not found : %s\n", Printable(dataName));
    // The stand-in is not raw data: a caller that reads *length bytes from
    // it must read none.
    if (length) *length = 0;
    return DIRECTORY_SAFE_STRING;
}

bool Directory::HasData(const char *name, int type) const
{
    Directory *subDir = GetDirectory(name);
    // With type -1 a sub-directory path counts; any other type checks only items, whose names
    // match literally in this directory, so "a/b" there is one item name and not a path.
    if (type == -1 && subDir) return true;
    const DirectoryData *data = GetData(name);
    if (!data) return false;
    return type == -1 || type == data->m_type;
}

// --- engine containers ----------------------------------------------------------

namespace {

struct IndexName
{
    char text[32];
    // "[i %d]" fits 32 bytes for any int; the longest, "[i -2147483648]", is 15 characters.
    explicit IndexName(int index) { snprintf(text, sizeof(text), "[i %d]", index); }
};

Directory *NewNamedDirectory(const char *name)
{
    // SetName ignores an absent or empty name, so such an entry keeps "NewDirectory".
    Directory *dir = new Directory();
    dir->SetName(name);
    return dir;
}

// A stored size beyond what the sub-directory holds cannot be genuine;
// honouring it would let a few received bytes ask for any amount of memory
// or work.
int PlausibleSize(int size, int entries)
{
    // A stored size of 1000000 with 3 entries becomes 3; a negative size, including the -1
    // GetDataInt returns on a miss, becomes 0.
    if (size < 0) return 0;
    return size < entries ? size : entries;
}

} // namespace

void Directory::CreateData(const char *dataName, DArray<int> *darray)
{
    EngineAssert(dataName);
    EngineAssert(darray);
    // The duplicate check looks at items of that name, not at sub-directories; dataName then goes
    // to AddDirectory as a path, so "a/b" nests the container two levels down.
    if (GetData(dataName)) {
        FatalError("Attempted to create duplicate data %s at location\n%s", dataName, Printable(m_name));
    }
    Directory *dir = AddDirectory(dataName);
    dir->CreateData("tID", "DArray<int>");
    dir->CreateData("Size", darray->Size());
    // Every slot gets an entry, free ones included. A DArray with 7 in slot 0 and slot 1 free
    // stores Size 2, "[i 0]" with [Used] true and [Data] 7, and "[i 1]" with [Used] false and no
    // [Data].
    for (int i = 0; i < darray->Size(); ++i) {
        Directory *entry = NewNamedDirectory(IndexName(i).text);
        const bool used = darray->ValidIndex(i);
        entry->CreateData("[Used]", used);
        if (used) entry->CreateData("[Data]", darray->GetData(i));
        dir->AddDirectory(entry);
    }
}

void Directory::CreateData(const char *dataName, LList<Directory *> *llist)
{
    EngineAssert(dataName);
    EngineAssert(llist);
    if (GetData(dataName)) {
        FatalError("Attempted to create duplicate data %s at location\n%s", dataName, Printable(m_name));
    }
    Directory *dir = AddDirectory(dataName);
    dir->CreateData("tID", "LList<Directory *>");
    dir->CreateData("Size", llist->Size());
    for (int i = 0; i < llist->Size(); ++i) {
        Directory *obj = llist->GetData(i);
        EngineAssert(obj);
        Directory *entry = NewNamedDirectory(IndexName(i).text);
        // The list's own pointers go in, each as the only sub-directory of its "[i n]" entry, so
        // this directory deletes them when it is destroyed.
        entry->AddDirectory(obj);
        dir->AddDirectory(entry);
    }
}

void Directory::CreateData(const char *dataName, LList<int> *llist)
{
    EngineAssert(dataName);
    EngineAssert(llist);
    if (GetData(dataName)) {
        FatalError("Attempted to create duplicate data %s at location\n%s", dataName, Printable(m_name));
    }
    Directory *dir = AddDirectory(dataName);
    dir->CreateData("tID", "LList<int>");
    dir->CreateData("Size", llist->Size());
    for (int i = 0; i < llist->Size(); ++i) {
        // Ints are stored as items named "[i n]" directly in the container directory, beside tID
        // and Size.
        dir->CreateData(IndexName(i).text, llist->GetData(i));
    }
}

void Directory::GetData(const char *dataName, DArray<int> *darray)
{
    EngineAssert(dataName);
    EngineAssert(darray);
    Directory *dir = GetDirectory(dataName);
    // Unlike the LList readers, a missing DArray ends the program, while a wrong tID or Size is
    // only logged and reading continues.
    if (!dir) FatalError("Failed to find DArray named %s", dataName);

    const char *typeId = dir->GetDataString("tID");
    const int storedSize = dir->GetDataInt("Size");
    if (storedSize == -1 || strcmp(typeId, "DArray<int>") != 0) {
        LogWrite("Found object %s but it doesn't appear to be a DArray\n", dataName);
    }
    const int size = PlausibleSize(storedSize, dir->m_subDirectories.NumUsed());
    // The array is resized to the bounded count, so a missing Size (-1, bounded to 0) empties it.
    // Slots below the new size keep their old contents unless an entry overwrites or frees them.
    darray->SetSize(size);
    for (int i = 0; i < size; ++i) {
        Directory *entry = dir->GetDirectory(IndexName(i).text);
        if (!entry) {
            LogWrite("Error loading DArray %s : index %d is missing\n", dataName, i);
            continue;
        }
        // Index i is below the array size set above, so PutData stores without growing; an unused
        // entry frees a slot that was used before.
        if (entry->GetDataBool("[Used]")) {
            darray->PutData(entry->GetDataInt("[Data]"), i);
        } else if (darray->ValidIndex(i)) {
            darray->RemoveData(i);
        }
    }
}

void Directory::GetData(const char *dataName, LList<Directory *> *llist)
{
    EngineAssert(dataName);
    EngineAssert(llist);
    Directory *dir = GetDirectory(dataName);
    if (!dir) {
        LogWrite("Failed to find LList named %s\n", dataName);
        return;
    }

    const char *typeId = dir->GetDataString("tID");
    const int storedSize = dir->GetDataInt("Size");
    if (storedSize == -1 || strcmp(typeId, "LList<Directory *>") != 0) {
        LogWrite("Found object %s but it doesn't appear to be a LList\n", dataName);
    }
    // The list is appended to, never cleared; the bound is the number of "[i n]" entries present.
    const int size = PlausibleSize(storedSize, dir->m_subDirectories.NumUsed());
    for (int i = 0; i < size; ++i) {
        Directory *entry = dir->GetDirectory(IndexName(i).text);
        if (!entry) {
            LogWrite("Error loading LList %s : index %d is missing\n", dataName, i);
            continue;
        }
        // Only slot 0 of the entry is read, which is where CreateData puts the single object of an
        // empty entry.
        if (entry->m_subDirectories.ValidIndex(0)) {
            llist->PutData(entry->m_subDirectories.GetData(0));
        } else {
            LogWrite("Error loading LList %s : could not find directory in index %d\n", dataName, i);
        }
    }
}

void Directory::GetData(const char *dataName, LList<int> *llist)
{
    EngineAssert(dataName);
    EngineAssert(llist);
    Directory *dir = GetDirectory(dataName);
    if (!dir) {
        LogWrite("Failed to find LList %s\n", dataName);
        return;
    }

    const char *typeId = dir->GetDataString("tID");
    const int storedSize = dir->GetDataInt("Size");
    if (storedSize == -1 || strcmp(typeId, "LList<int>") != 0) {
        LogWrite("Found object %s but it doesn't appear to be a LList\n", dataName);
    }
    // The bound counts every item in the directory, tID and Size included: three stored ints give
    // 5 items, so a Size of 3 stays 3.
    const int size = PlausibleSize(storedSize, dir->m_dataItems.NumUsed());
    for (int i = 0; i < size; ++i) {
        // A missing "[i n]" item appends -1, the GetDataInt miss value, and logs the miss.
        llist->PutData(dir->GetDataInt(IndexName(i).text));
    }
}

// --- size estimate and diagnostics -----------------------------------------------

int Directory::GetByteSize() const
{
    // Each directory counts 48 plus its name length and each item 8 plus its name, so "abc" with
    // one int named "x" gives 3 + 48 + 1 + 8 = 60. Kept string and raw bytes are added whatever
    // the item's tag.
    int size = (m_name ? (int)strlen(m_name) : 0) + 48;
    for (int i = 0; i < m_dataItems.Size(); ++i) {
        if (!m_dataItems.ValidIndex(i)) continue;
        const DirectoryData *data = m_dataItems.GetData(i);
        EngineAssert(data);
        size += (data->m_name ? (int)strlen(data->m_name) : 0) + 8;
        if (data->m_string) size += (int)strlen(data->m_string);
        if (data->m_void) size += data->m_voidLength;
    }
    for (int i = 0; i < m_subDirectories.Size(); ++i) {
        if (!m_subDirectories.ValidIndex(i)) continue;
        const Directory *subDir = m_subDirectories.GetData(i);
        EngineAssert(subDir);
        size += subDir->GetByteSize();
    }
    return size;
}

void Directory::DebugPrint(int indent) const
{
    // Items print before sub-directories, one indent level deeper, four spaces per level.
    LogWrite("%s+===%s\n", Indent(indent).c_str(), Printable(m_name));
    for (int i = 0; i < m_dataItems.Size(); ++i) {
        if (!m_dataItems.ValidIndex(i)) continue;
        const DirectoryData *data = m_dataItems.GetData(i);
        EngineAssert(data);
        data->DebugPrint(indent + 1);
    }
    for (int i = 0; i < m_subDirectories.Size(); ++i) {
        if (!m_subDirectories.ValidIndex(i)) continue;
        const Directory *subDir = m_subDirectories.GetData(i);
        EngineAssert(subDir);
        subDir->DebugPrint(indent + 1);
    }
}

void Directory::WriteXML(std::ostream &stream, int indent) const
{
    const char *name = m_name ? m_name : "";
    // XML indents one space per level, unlike DebugPrint; an absent name writes "<>" and "</>".
    for (int i = 0; i < indent; ++i) stream << ' ';
    stream << '<' << name << ">\n";
    for (int i = 0; i < m_dataItems.Size(); ++i) {
        if (!m_dataItems.ValidIndex(i)) continue;
        const DirectoryData *data = m_dataItems.GetData(i);
        EngineAssert(data);
        data->WriteXML(stream, indent + 1);
    }
    for (int i = 0; i < m_subDirectories.Size(); ++i) {
        if (!m_subDirectories.ValidIndex(i)) continue;
        const Directory *subDir = m_subDirectories.GetData(i);
        EngineAssert(subDir);
        subDir->WriteXML(stream, indent + 1);
    }
    stream << "</" << name << ">\n";
}
