/*
 * Caches images, fonts and display lists in trees keyed by path, each path being "data/" plus the
 * name. Each getter looks in its tree first and creates the resource on a miss. Failed fonts and
 * files found absent go into m_missingFiles, so they are not tried again. Flush walks each tree,
 * frees what it holds and empties it; the destructor does the same.
 */
#include "resource/resource.h"

#include <GL/gl.h>
#include <cstdio>
#include <vector>

#include "filesys/file_system.h"
#include "misc/debug_utils.h"
#include "resource/bitmap_font.h"
#include "resource/image.h"

Resource *g_resource = nullptr;

namespace {

const int DATA_PATH_SIZE = 512;

// The values of a tree, whatever its shape; the tree itself offers them only
// through a DArray copy.
template <class T, class Visitor>
void ForEachValue(const BTree<T> &tree, Visitor visit)
{
    // Uses an explicit stack instead of recursion, so a deep tree cannot overflow the call stack.
    // A node without m_id holds no value and is skipped.
    std::vector<const BTree<T> *> pending;
    pending.push_back(&tree);
    while (!pending.empty()) {
        const BTree<T> *node = pending.back();
        pending.pop_back();
        if (node->m_id) visit(node->m_value);
        if (node->m_right) pending.push_back(node->m_right);
        if (node->m_left) pending.push_back(node->m_left);
    }
}

// "data/" and the name, cut at 511 characters.
void ResourceDataPath(const char *name, char *buffer, int bufferSize)
{
    // snprintf cuts the result at bufferSize - 1 characters, so two names agreeing in their first
    // 506 characters share one cache entry.
    snprintf(buffer, (size_t)bufferSize, "data/%s", name);
}

} // namespace

Resource::Resource() = default;

Resource::~Resource()
{
    Flush();
}

Image *Resource::GetImage(const char *name)
{
    if (!name) return nullptr;
    char path[DATA_PATH_SIZE];
    ResourceDataPath(name, path, sizeof(path));

    Image *image = m_images.GetData(path);
    if (!image) {
        image = new Image(path);
        // Mipmapped and magenta-masked at load, so every cached image, the placeholder included,
        // reads with magenta transparent.
        image->MakeTexture(true, true);
        m_images.PutData(path, image);
    }
    return image;
}

BitmapFont *Resource::GetBitmapFont(const char *name)
{
    if (!name) return nullptr;
    char path[DATA_PATH_SIZE];
    ResourceDataPath(name, path, sizeof(path));

    BitmapFont *font = m_bitmapFonts.GetData(path);
    if (font) return font;
    // Checked after the font cache but before loading, so a file that failed once costs only this
    // lookup until Flush.
    if (m_missingFiles.GetData(path)) return nullptr;

    font = new BitmapFont(path);
    if (!font->IsLoaded()) {
        // Reported once: the missing file is remembered until the next flush.
        LogWrite("Failed to load font %s\n", path);
        delete font;
        m_missingFiles.PutData(path, 1);
        return nullptr;
    }
    m_bitmapFonts.PutData(path, font);
    return font;
}

bool Resource::DoesFileExist(const char *name)
{
    if (!name) return false;
    char path[DATA_PATH_SIZE];
    ResourceDataPath(name, path, sizeof(path));

    if (m_bitmapFonts.GetData(path)) return true;
    if (m_missingFiles.GetData(path)) return false;

    // Any reader returned counts as found. A found file is not remembered, so it is opened again
    // on each query.
    BinaryReader *reader = g_fileSystem ? g_fileSystem->OpenBinaryReader(path) : nullptr;
    if (reader) {
        delete reader;
        return true;
    }
    m_missingFiles.PutData(path, 1);
    return false;
}

bool Resource::GetDisplayList(const char *name, unsigned int &list)
{
    EngineAssert(name);
    // The node, not the value, decides presence, so a name stays found whatever list number it
    // holds.
    if (BTree<unsigned int> *node = m_displayLists.LookupTree(name)) {
        list = node->m_value;
        return false;
    }
    list = glGenLists(1);
    m_displayLists.PutData(name, list);
    return true;
}

bool Resource::FindDisplayList(const char *name, unsigned int &list)
{
    BTree<unsigned int> *node = name ? m_displayLists.LookupTree(name) : nullptr;
    if (!node) return false;
    list = node->m_value;
    return true;
}

void Resource::DeleteDisplayList(const char *name)
{
    if (name) m_displayLists.RemoveData(name);
}

void Resource::Flush()
{
    // Values are deleted before Empty drops the pointers. The image and font destructors delete
    // textures, and glDeleteLists follows, so this must run while the graphics context exists.
    ForEachValue(m_images, [](Image *image) { delete image; });
    m_images.Empty();

    ForEachValue(m_bitmapFonts, [](BitmapFont *font) { delete font; });
    m_bitmapFonts.Empty();

    m_missingFiles.Empty();

    ForEachValue(m_displayLists, [](unsigned int list) { glDeleteLists(list, 1); });
    m_displayLists.Empty();
}
