#ifndef _included_bitmap_h
#define _included_bitmap_h

#include <cstddef>

#include "render/colour.h"

class BinaryReader;

// Why a BMP was turned down; BmpOk when it was read.
enum BmpResult
{
    BmpOk,
    BmpNotBmp,              // no "BM" at the start
    BmpUnknownHeader,       // neither the 12- nor the 40-byte header
    BmpTruncatedHeader,     // the data ends inside the headers or the palette
    BmpCompressed,
    BmpUnsupportedDepth,    // not 4, 8 or 24 bits per pixel
    BmpBadSize,             // negative width or height, too many pixels, or rows
                            // without pixels
    BmpPaletteTooLarge,     // the data offset announces more than 256 entries
    BmpTruncatedPixels      // fewer pixel bytes than the size asks for
};

const char *BmpResultText(BmpResult result);

// An RGBA picture. Row 0 is the bottom row, as in a BMP file and a texture.
// m_pixels is one tight block of Colour, row after row, which is the RGBA
// unsigned-byte image a texture upload takes; the upload itself belongs to
// the renderer, which owns the graphics context.
class Bitmap
{
public:
    int m_width;          // -1 while empty
    int m_height;
    Colour *m_pixels;     // owned
    Colour **m_lines;     // owned; m_lines[y] is the first pixel of row y

public:
    Bitmap();
    Bitmap(int width, int height);
    Bitmap(const Bitmap &other);
    // Reads the picture; type must be "bmp" in any case.
    Bitmap(BinaryReader *reader, const char *type);
    ~Bitmap();

    Bitmap &operator=(const Bitmap &) = delete;

    void Read(BinaryReader *reader, const char *type);
    // Every pixel opaque black.
    void Initialise(int width, int height);

    // Unchecked: the caller keeps x, y inside the picture.
    Colour &GetPixel(int x, int y) { return m_lines[y][x]; }
    const Colour &GetPixel(int x, int y) const { return m_lines[y][x]; }
    void PutPixel(int x, int y, const Colour &colour) { m_lines[y][x] = colour; }

    // Opaque black outside the picture; writes outside are dropped.
    Colour GetPixelClipped(int x, int y) const;
    void PutPixelClipped(int x, int y, const Colour &colour);

    void Clear(const Colour &colour);
    // Sets the start point, never the end point.
    void DrawLine(int x1, int y1, int x2, int y2, const Colour &colour);
    Colour GetBilinear(float x, float y) const;
    // Scales the source rectangle into the destination rectangle; both must
    // lie inside their pictures.
    void Blit(int srcX, int srcY, int srcW, int srcH, const Bitmap *source,
              int destX, int destY, int destW, int destH, bool bilinear);
    void Blur();
    void ApplyGlow(float strength);
    void ConvertToAlphaMask();
    void ApplyMagentaMask();

    // Ends the program on a file it cannot read, since a data file the game
    // needs is missing or broken.
    void LoadBmp(BinaryReader *reader);
    // The same reading over a block in memory, without ending the program:
    // a malformed block leaves the bitmap empty and says why. Nothing is read
    // or written outside the block or the pixels.
    BmpResult LoadBmpFromMemory(const unsigned char *data, size_t size);
    // A 24-bit BMP. False (and a log line) when the file could not be
    // created or written.
    bool SaveBmp(const char *fileName) const;

private:
    void Free();
};

#endif
