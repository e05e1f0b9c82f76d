#ifndef _included_resource_h
#define _included_resource_h

#include "zorbin/btree.h"

class BitmapFont;
class Image;

// Pictures, fonts and display lists by name, each loaded once per graphics
// context. Names are relative to the data folder ("graphics/silo.bmp") and
// compared without regard to case. Everything handed out stays owned by the
// cache and is valid until the next Flush, which the application calls
// before the window and its context are re-created.
class Resource
{
public:
    Resource();
    ~Resource();

    Resource(const Resource &) = delete;
    Resource &operator=(const Resource &) = delete;

    // Null for null. A missing picture gives the red-and-green placeholder,
    // which is cached under that name like any picture.
    Image *GetImage(const char *name);

    // Null for null and for a font file that is not there.
    BitmapFont *GetBitmapFont(const char *name);

    // Whether the file can be found. A loaded font counts as found; a file
    // found missing is remembered until the next Flush, so asking again does
    // not search the data.
    bool DoesFileExist(const char *name);

    // A known name gives its list and false; a new name gets a new list and
    // true, and the caller then compiles it.
    bool GetDisplayList(const char *name, unsigned int &list);
    // Whether a list is cached under the name, and which; makes none.
    bool FindDisplayList(const char *name, unsigned int &list);
    // Forgets the name; the caller deletes the list itself.
    void DeleteDisplayList(const char *name);

    // Drops every image (with its texture), font, display list and the
    // memory of missing files.
    void Flush();

private:
    BTree<Image *> m_images;
    BTree<BitmapFont *> m_bitmapFonts;
    BTree<unsigned char> m_missingFiles;
    BTree<unsigned int> m_displayLists;
};

extern Resource *g_resource;

#endif
