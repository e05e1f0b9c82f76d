/*
 * Holds one picture's pixels and makes its texture only when first asked for. The constructor
 * either loads a BMP through the file system or draws a placeholder, so m_bitmap is set on both
 * paths. MakeTexture records the mipmapping choice and applies the mask; GetTextureID uploads
 * later using that recorded choice.
 */
#include "resource/image.h"

#include "filesys/file_system.h"
#include "misc/debug_utils.h"
#include "render/texture.h"
#include "resource/bitmap.h"

#include <strings.h>

Image::Image(const char *fileName)
    : m_bitmap(nullptr), m_textureID(-1), m_mipmapping(false), m_textureRequested(false)
{
    // A reader that exists but is not open also falls through to the placeholder, and is still
    // deleted below.
    BinaryReader *reader = g_fileSystem && fileName ? g_fileSystem->OpenBinaryReader(fileName) : nullptr;
    if (reader && reader->IsOpen()) {
        const char *extension = ExtensionPart(fileName);
        if (strcasecmp(extension, "bmp") != 0) {
            FatalError("Assertion failed : '%s'\n\n%s\nline number %d",
                       "stricmp(extension, \"bmp\") == 0", __FILE__, __LINE__);
        }
        m_bitmap = new Bitmap(reader, extension);
    } else {
        MakePlaceholder();
    }
    delete reader;
}

Image::Image(const Bitmap *bitmap)
    : m_bitmap(new Bitmap(*bitmap)), m_textureID(-1), m_mipmapping(false), m_textureRequested(false)
{
}

Image::~Image()
{
    DeleteTexture(m_textureID);
    delete m_bitmap;
}

// A missing picture must still be visible on screen, and obviously wrong.
void Image::MakePlaceholder()
{
    const Colour red(255, 0, 0, 255);
    const Colour green(0, 255, 0, 255);
    m_bitmap = new Bitmap(32, 32);
    m_bitmap->Clear(red);
    // Each pass paints three pixels on row i around each diagonal. At i = 1 that is columns 0..2
    // and 29..31; at i = 29 it is columns 28..30 and 1..3. Every write stays inside the 32 x 32
    // picture.
    for (int i = 1; i < 30; ++i) {
        m_bitmap->PutPixel(i - 1, i, green);
        m_bitmap->PutPixel(i, i, green);
        m_bitmap->PutPixel(i + 1, i, green);
        m_bitmap->PutPixel(30 - i, i, green);
        m_bitmap->PutPixel(31 - i, i, green);
        m_bitmap->PutPixel(32 - i, i, green);
    }
}

int Image::Width() const
{
    return m_bitmap->m_width;
}

int Image::Height() const
{
    return m_bitmap->m_height;
}

void Image::MakeTexture(bool mipmapping, bool masked)
{
    if (m_textureRequested || m_textureID >= 0) return;
    m_textureRequested = true;
    m_mipmapping = mipmapping;
    if (masked) m_bitmap->ApplyMagentaMask();
}

int Image::GetTextureID()
{
    if (m_textureID < 0) {
        // Marked as requested so that a later MakeTexture cannot change the mipmapping or the mask
        // after the upload.
        m_textureRequested = true;
        m_textureID = (int)UploadTexture(*m_bitmap, m_mipmapping);
    }
    return m_textureID;
}

Colour Image::GetColour(int x, int y) const
{
    return m_bitmap->GetPixelClipped(x, y);
}
