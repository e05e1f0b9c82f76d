#ifndef _included_image_h
#define _included_image_h

#include "render/colour.h"

class Bitmap;

// A picture ready to be drawn: its pixels and, once it has been drawn, the
// texture made from them.
//
// The texture is uploaded on the first draw, not when the image is made, so
// that code without a graphics context (the simulation, headless tests) can
// load pictures and read their pixels.
class Image
{
public:
    // Loads "data/..." through the file system. A missing file gives the
    // placeholder, red with a green cross; a file that is not a BMP is fatal.
    explicit Image(const char *fileName);
    // Copies the pixels: the caller keeps and frees its own bitmap.
    explicit Image(const Bitmap *bitmap);
    ~Image();

    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    int Width() const;
    int Height() const;

    // Asks for the texture: remembers mipmapping and, when masked, turns
    // magenta pixels transparent at once, so that every reader of the pixels
    // sees the same picture whether or not it has been drawn yet. Only the
    // first call counts.
    void MakeTexture(bool mipmapping, bool masked);

    // The texture name, uploaded now when this is the first draw. Needs the
    // graphics context.
    int GetTextureID();

    // Opaque black outside the picture.
    Colour GetColour(int x, int y) const;

    Bitmap *m_bitmap;      // owned
    int m_textureID;       // -1 until the first draw
    bool m_mipmapping;

private:
    void MakePlaceholder();

    bool m_textureRequested;
};

#endif
