/*
 * Holds an RGBA picture as one pixel block plus a table of row pointers, and reads and writes it
 * as uncompressed BMP. LoadBmp gathers the whole file into memory. LoadBmpFromMemory then parses
 * the headers through ByteCursor and checks every size against the data before Initialise
 * allocates, then fills rows in file order, so row 0 is the first row stored in the file. The
 * pixel and filter methods work in place through m_lines. SaveBmp writes 24-bit rows back in the
 * same order, so a saved picture loads back the same way up.
 */
#include "resource/bitmap.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "filesys/binary_reader.h"
#include "misc/debug_utils.h"

// The report names the condition as the reading code states it.
#define BitmapAssert(condition, text)                                         \
    do {                                                                      \
        if (!(condition)) {                                                   \
            FatalError("Assertion failed : '%s'\n\n%s\nline number %d",       \
                       (text), __FILE__, __LINE__);                           \
        }                                                                     \
    } while (0)

namespace {

const int BMP_TYPE = 19778;              // "BM" read little-endian
const int BMP_FILE_HEADER_SIZE = 14;
const int BMP_CORE_HEADER_SIZE = 12;
const int BMP_INFO_HEADER_SIZE = 40;
const int BMP_PALETTE_SIZE = 256;
const int BMP_SAVE_RESOLUTION = 2835;    // pixels per metre, 72 dpi
// Pixel indices are ints throughout the engine.
const int64_t BMP_MAX_PIXELS = INT_MAX;

// Little-endian reads over a block; a read past the end yields 0 and is
// remembered, so the headers are parsed first and judged once.
class ByteCursor
{
public:
    ByteCursor(const unsigned char *data, size_t size)
        : m_data(data), m_size(size), m_position(0), m_overrun(false) {}

    // m_position never passes m_size, so the subtraction cannot wrap. A short read jumps to the
    // end, so every later read also gives 0: with 3 bytes left, U32 returns 0 and sets the overrun
    // flag.
    uint32_t Read(int bytes)
    {
        if (m_size - m_position < (size_t)bytes) {
            m_overrun = true;
            m_position = m_size;
            return 0;
        }
        uint32_t value = 0;
        // The lowest byte comes first: bytes 01 02 read as 0x0201.
        for (int i = 0; i < bytes; ++i) value |= (uint32_t)m_data[m_position + i] << (8 * i);
        m_position += bytes;
        return value;
    }

    uint32_t U8() { return Read(1); }
    uint32_t U16() { return Read(2); }
    uint32_t U32() { return Read(4); }
    // The bits are reinterpreted as signed, so 0xFFFFFFFF reads as -1.
    int32_t S32() { return (int32_t)Read(4); }

    size_t Remaining() const { return m_size - m_position; }
    const unsigned char *Here() const { return m_data + m_position; }
    bool Overrun() const { return m_overrun; }

private:
    const unsigned char *m_data;
    size_t m_size;
    size_t m_position;
    bool m_overrun;
};

// Bytes of one row before padding. At 4 bits two pixels share a byte, rounded up (width 5 gives
// 3). Any depth other than 4 or 8 counts 3 bytes a pixel (width 5 gives 15).
int64_t RowBytes(int64_t width, int bitsPerPixel)
{
    switch (bitsPerPixel) {
        case 4:  return (width + 1) / 2;
        case 8:  return width;
        default: return width * 3;
    }
}

// Rounds up to a multiple of four, the BMP row alignment: 15 gives 16, 16 stays 16.
int64_t Padded(int64_t bytes)
{
    return (bytes + 3) & ~int64_t(3);
}

// Only the upper end is capped.
unsigned char ClampedByte(int value)
{
    return (unsigned char)(value > 255 ? 255 : value);
}

// scratch += value × weight per channel, capped at 255; the target becomes
// opaque because something reached it.
void AddGlow(Colour &target, const Colour &source, float weight)
{
    const unsigned char *from = source.GetData();
    unsigned char *to = target.GetData();
    for (int i = 0; i < 3; ++i) {
        // amount is capped before the int conversion and the sum after it: 200 plus 100 gives 255.
        float amount = (float)from[i] * weight;
        if (amount > 255.0f) amount = 255.0f;   // keeps the conversion defined
        to[i] = ClampedByte(to[i] + (int)amount);
    }
    target.m_a = 255;
}

// Alpha is ignored, so the transparent black that fills untouched glow pixels also counts as
// black.
bool IsBlack(const Colour &colour)
{
    return colour.m_r == 0 && colour.m_g == 0 && colour.m_b == 0;
}

// Lowest byte first, as BMP headers store numbers.
void WriteLittleEndian(std::vector<unsigned char> &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back((unsigned char)((value >> (8 * i)) & 0xff));
}

}  // namespace

// The fallback covers values outside the listed results.
const char *BmpResultText(BmpResult result)
{
    switch (result) {
        case BmpOk:               return "ok";
        case BmpNotBmp:           return "not a BMP file";
        case BmpUnknownHeader:    return "unknown header size";
        case BmpTruncatedHeader:  return "data ends inside the header or palette";
        case BmpCompressed:       return "compressed";
        case BmpUnsupportedDepth: return "unsupported bits per pixel";
        case BmpBadSize:          return "negative or oversized dimensions";
        case BmpPaletteTooLarge:  return "palette larger than 256 entries";
        case BmpTruncatedPixels:  return "pixel data shorter than its dimensions";
    }
    return "unknown";
}

// Width and height -1 mark a bitmap with no storage; Free returns to this state.
Bitmap::Bitmap() : m_width(-1), m_height(-1), m_pixels(nullptr), m_lines(nullptr) {}

Bitmap::Bitmap(int width, int height) : Bitmap()
{
    Initialise(width, height);
}

Bitmap::Bitmap(const Bitmap &other) : Bitmap()
{
    // An empty source leaves the copy empty; otherwise the rows are contiguous, so one memcpy
    // takes them all.
    if (other.m_width < 0 || other.m_height < 0) return;
    Initialise(other.m_width, other.m_height);
    memcpy(m_pixels, other.m_pixels, sizeof(Colour) * (size_t)m_width * (size_t)m_height);
}

Bitmap::Bitmap(BinaryReader *reader, const char *type) : Bitmap()
{
    Read(reader, type);
}

Bitmap::~Bitmap()
{
    Free();
}

void Bitmap::Free()
{
    delete[] m_pixels;
    delete[] m_lines;
    m_pixels = nullptr;
    m_lines = nullptr;
    m_width = -1;
    m_height = -1;
}

void Bitmap::Read(BinaryReader *reader, const char *type)
{
    // Only the type "bmp" is accepted, in any case; a null or other type fails before the reader
    // is used.
    BitmapAssert(type && strcasecmp(type, "bmp") == 0, "stricmp(_type, \"bmp\") == 0");
    LoadBmp(reader);
}

void Bitmap::Initialise(int width, int height)
{
    EngineAssert(width >= 0 && height >= 0);
    // The product is taken in 64 bits, so the check itself cannot overflow.
    EngineAssert((int64_t)width * height <= BMP_MAX_PIXELS);
    // Any old storage is released first, so Initialise can be called again on a used bitmap.
    Free();

    const size_t count = (size_t)width * (size_t)height;
    m_width = width;
    m_height = height;
    m_pixels = new Colour[count];   // opaque black by construction
    // At least one pointer is allocated, so a height of 0 still gets a row table.
    m_lines = new Colour *[height > 0 ? height : 1];
    for (int y = 0; y < height; ++y) m_lines[y] = m_pixels + (size_t)y * (size_t)width;
}

Colour Bitmap::GetPixelClipped(int x, int y) const
{
    // Reads outside the picture give a default Colour, opaque black like new pixels; writes there
    // are dropped.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Colour();
    return m_lines[y][x];
}

void Bitmap::PutPixelClipped(int x, int y, const Colour &colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_lines[y][x] = colour;
}

void Bitmap::Clear(const Colour &colour)
{
    if (m_width <= 0 || m_height <= 0) return;
    const size_t count = (size_t)m_width * (size_t)m_height;
    for (size_t i = 0; i < count; ++i) m_pixels[i] = colour;
}

void Bitmap::DrawLine(int x1, int y1, int x2, int y2, const Colour &colour)
{
    const float dx = (float)x2 - (float)x1;
    const float dy = (float)y2 - (float)y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Lines shorter than one pixel draw nothing, and a NaN length fails the test too. From (0,0)
    // to (3,4): length 5, steps 0.6 and 0.8, plotting (0,0) twice, then (1,1), (1,2) and (2,3).
    // The end point itself is never plotted.
    if (!(length >= 1.0f)) return;
    if (length >= (float)INT_MAX) return;   // no picture is that large
    const int steps = (int)length;

    const float stepX = dx / (float)steps;
    const float stepY = dy / (float)steps;
    float x = (float)x1;
    float y = (float)y1;
    for (int i = 0; i < steps; ++i) {
        PutPixelClipped((int)x, (int)y, colour);
        x += stepX;
        y += stepY;
    }
}

Colour Bitmap::GetBilinear(float x, float y) const
{
    const int x0 = (int)std::floor(x);
    const int y0 = (int)std::floor(y);
    int x1 = (int)std::ceil(x);
    int y1 = (int)std::ceil(y);
    // Only an index equal to the size is pulled back. Any other corner outside the picture reads
    // as black through GetPixelClipped.
    if (x1 == m_width) x1 = m_width - 1;
    if (y1 == m_height) y1 = m_height - 1;

    const Colour p00 = GetPixelClipped(x0, y0);
    const Colour p01 = GetPixelClipped(x0, y1);
    const Colour p10 = GetPixelClipped(x1, y0);
    const Colour p11 = GetPixelClipped(x1, y1);

    // At x 2.25, the corners are columns 2 and 3 with fx 0.25, so column 2 weighs three times
    // column 3. At a whole x both columns are the same and fx is 0.
    const float fx = x - (float)x0;
    const float fy = y - (float)y0;
    const float w00 = (1.0f - fx) * (1.0f - fy);
    const float w01 = (1.0f - fx) * fy;
    const float w10 = fx * (1.0f - fy);
    const float w11 = fx * fy;

    Colour result;
    const unsigned char *a = p00.GetData();
    const unsigned char *b = p01.GetData();
    const unsigned char *c = p10.GetData();
    const unsigned char *d = p11.GetData();
    unsigned char *out = result.GetData();
    for (int i = 0; i < 3; ++i) {
        const float value = (float)a[i] * w00 + (float)b[i] * w01 + (float)c[i] * w10 +
                            (float)d[i] * w11;
        // The weights sum to 1, so the value stays in range and is truncated; alpha is always set
        // opaque.
        out[i] = (unsigned char)(int)value;
    }
    result.m_a = 255;
    return result;
}

void Bitmap::Blit(int srcX, int srcY, int srcW, int srcH, const Bitmap *source,
                  int destX, int destY, int destW, int destH, bool bilinear)
{
    EngineAssert(source);
    BitmapAssert(srcX + srcW <= source->m_width, "_srcX + _srcW <= _srcBmp->m_width");
    BitmapAssert(srcY + srcH <= source->m_height, "_srcY + _srcH <= _srcBmp->m_height");
    BitmapAssert(destX + destW <= m_width, "_destX + _destW <= m_width");
    BitmapAssert(destY + destH <= m_height, "_destY + _destH <= m_height");
    // The destination is written unclipped.
    BitmapAssert(destX >= 0 && destY >= 0, "_destX >= 0 && _destY >= 0");
    if (destW <= 0 || destH <= 0) return;

    // The source is stepped, not the destination: srcW 4 into destW 8 steps by 0.5, so each source
    // column fills two target columns. Without bilinear, the position is truncated to a whole
    // pixel.
    const float stepX = (float)srcW / (float)destW;
    const float stepY = (float)srcH / (float)destH;
    float sy = (float)srcY;
    for (int y = destY; y < destY + destH; ++y) {
        float sx = (float)srcX;
        for (int x = destX; x < destX + destW; ++x) {
            m_lines[y][x] = bilinear ? source->GetBilinear(sx, sy)
                                     : source->GetPixelClipped((int)sx, (int)sy);
            sx += stepX;
        }
        sy += stepY;
    }
}

void Bitmap::Blur()
{
    if (m_width < 3 || m_height < 3) return;

    // Neighbours come from this copy, so every output sees pre-blur values, whatever pixels were
    // already rewritten.
    const std::vector<Colour> copy(m_pixels, m_pixels + (size_t)m_width * (size_t)m_height);
    auto at = [&](int x, int y) -> const Colour & { return copy[(size_t)y * m_width + x]; };

    // The outer ring of pixels is left as it was.
    for (int y = 1; y <= m_height - 2; ++y) {
        for (int x = 1; x <= m_width - 2; ++x) {
            int sum[3] = {0, 0, 0};
            for (int ny = -1; ny <= 1; ++ny) {
                for (int nx = -1; nx <= 1; ++nx) {
                    if (nx == 0 && ny == 0) continue;   // the pixel itself takes no part
                    const unsigned char *n = at(x + nx, y + ny).GetData();
                    for (int i = 0; i < 3; ++i) sum[i] += n[i];
                }
            }
            Colour &pixel = m_lines[y][x];
            // The mean of the eight neighbours: eight values of 100 sum to 800, and 800 × 0.125 is
            // 100.
            pixel.Set((int)((float)sum[0] * 0.125f), (int)((float)sum[1] * 0.125f),
                      (int)((float)sum[2] * 0.125f), 255);
        }
    }
}

void Bitmap::ApplyGlow(float strength)
{
    BitmapAssert(m_width > 0 && m_width <= 1024, "m_width > 0 && m_width <= 1024");
    BitmapAssert(m_height > 0 && m_height <= 1024, "m_height > 0 && m_height <= 1024");

    const float a = strength * 0.0526f;
    const int offsets[5] = {-2, -1, 0, 1, 2};
    const Colour transparent(0, 0, 0, 0);

    // The scratch image starts as transparent black; only cells some glow reaches become opaque.
    std::vector<Colour> scratch((size_t)m_width * (size_t)m_height, transparent);
    auto scratchAt = [&](int x, int y) -> Colour & { return scratch[(size_t)y * m_width + x]; };

    // Horizontal, weights 2, 4, 7, 4, 2 (times a): about 1 in total, so the
    // spread keeps the brightness.
    const float horizontal[5] = {2.0f * a, 4.0f * a, 7.0f * a, 4.0f * a, 2.0f * a};
    // Horizontal pass from the picture into scratch. Black source pixels add nothing. With
    // strength 1 the centre weight 7a is about 0.37, so a lone pixel of 255 puts 93 into its own
    // cell.
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const Colour &source = m_lines[y][x];
            if (IsBlack(source)) continue;
            for (int k = 0; k < 5; ++k) {
                const int tx = x + offsets[k];
                if (tx >= 0 && tx < m_width) AddGlow(scratchAt(tx, y), source, horizontal[k]);
            }
        }
    }

    // The picture is wiped to transparent black, so afterwards it holds only the vertical spread
    // of the scratch image.
    Clear(transparent);

    // Vertical with doubled weights: the glow comes out twice as bright.
    const float vertical[5] = {4.0f * a, 8.0f * a, 14.0f * a, 8.0f * a, 4.0f * a};
    // Vertical pass from scratch back into the picture. Pixels no glow reaches stay at (0,0,0,0).
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const Colour &source = scratchAt(x, y);
            if (IsBlack(source)) continue;
            for (int k = 0; k < 5; ++k) {
                const int ty = y + offsets[k];
                if (ty >= 0 && ty < m_height) AddGlow(m_lines[ty][x], source, vertical[k]);
            }
        }
    }
}

void Bitmap::ConvertToAlphaMask()
{
    if (m_width <= 0 || m_height <= 0) return;
    const size_t count = (size_t)m_width * (size_t)m_height;
    // The green channel becomes alpha under white: a grey of 128 turns into white at alpha 128.
    for (size_t i = 0; i < count; ++i) m_pixels[i].Set(255, 255, 255, m_pixels[i].m_g);
}

void Bitmap::ApplyMagentaMask()
{
    if (m_width <= 0 || m_height <= 0) return;
    const Colour magenta(255, 0, 255, 255);
    const Colour masked(128, 128, 128, 0);
    const size_t count = (size_t)m_width * (size_t)m_height;
    for (size_t i = 0; i < count; ++i) {
        // Pixels equal to opaque magenta under Colour's == become fully transparent grey; all
        // others keep their colour.
        if (m_pixels[i] == magenta) m_pixels[i] = masked;
    }
}

void Bitmap::LoadBmp(BinaryReader *reader)
{
    EngineAssert(reader);

    std::vector<unsigned char> data;
    // 64 KiB on the stack per read; the file is gathered whole before it is parsed.
    unsigned char chunk[65536];
    for (;;) {
        const int got = reader->ReadBytes(sizeof(chunk), chunk);
        if (got > 0) data.insert(data.end(), chunk, chunk + got);
        // A short read or the reader's end flag ends the gathering.
        if (got < (int)sizeof(chunk) || reader->m_eof) break;
    }

    const BmpResult result = LoadBmpFromMemory(data.data(), data.size());
    if (result == BmpOk) return;

    LogWrite("Bitmap %s rejected : %s\n", reader->FileName(), BmpResultText(result));
    // Three results are reported through BitmapAssert with the condition text; every other failure
    // goes to EngineAbort.
    switch (result) {
        case BmpNotBmp:
            BitmapAssert(false, "fileheader->bfType == 19778");
            break;
        case BmpCompressed:
            BitmapAssert(false, "infoheader.biCompression == BMP_RGB");
            break;
        case BmpTruncatedHeader:
            BitmapAssert(false, "!_in->m_eof");
            break;
        default:
            EngineAbort("Error reading bitmap");
    }
}

BmpResult Bitmap::LoadBmpFromMemory(const unsigned char *data, size_t size)
{
    // Freeing first means any failed result leaves the bitmap empty.
    Free();
    // Null data is read as zero bytes, which gives BmpNotBmp.
    if (!data) size = 0;

    ByteCursor in(data, size);
    const uint32_t type = in.U16();
    if (in.Overrun() || type != BMP_TYPE) return BmpNotBmp;
    // The file size and the two reserved words are skipped.
    in.U32();   // file size, not trusted
    in.U16();
    in.U16();
    const int64_t dataOffset = in.U32();

    const uint32_t headerSize = in.U32();
    if (in.Overrun()) return BmpTruncatedHeader;

    int64_t width = 0;
    int64_t height = 0;
    int bitsPerPixel = 0;
    uint32_t compression = 0;
    int64_t paletteEntries = 0;
    int paletteEntrySize = 0;

    // The core header has unsigned 16-bit dimensions and 3-byte palette entries.
    if (headerSize == BMP_CORE_HEADER_SIZE) {
        width = in.U16();
        height = in.U16();
        in.U16();   // planes
        bitsPerPixel = (int)in.U16();
        paletteEntrySize = 3;
        const int64_t paletteStart = BMP_FILE_HEADER_SIZE + BMP_CORE_HEADER_SIZE;
        // The palette fills the gap between headers and pixels: an offset of 26 + 768 = 794 gives
        // 256 entries.
        if (dataOffset > paletteStart) paletteEntries = (dataOffset - paletteStart) / 3;
    } else if (headerSize == BMP_INFO_HEADER_SIZE) {
        width = in.S32();
        height = in.S32();
        in.U16();   // planes
        bitsPerPixel = (int)in.U16();
        compression = in.U32();
        for (int i = 0; i < 5; ++i) in.U32();   // image size, resolution, colour counts
        paletteEntrySize = 4;
        const int64_t paletteStart = BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE;
        // An offset of 54 + 1024 = 1078 gives 256 entries; an offset below 58 gives none.
        if (dataOffset >= paletteStart + 4) paletteEntries = (dataOffset - paletteStart) / 4;
    } else {
        return BmpUnknownHeader;
    }
    if (in.Overrun()) return BmpTruncatedHeader;
    if (compression != 0) return BmpCompressed;
    if (bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) return BmpUnsupportedDepth;
    // A negative height marks a top-down file, which the game never ships.
    if (width < 0 || height < 0 || width * height > BMP_MAX_PIXELS) return BmpBadSize;
    // Rows of no pixels take no bytes, so the size of the data cannot bound
    // how many there are, yet each costs a row pointer: a few bytes could
    // ask for gigabytes. Such a picture has nothing to show.
    if (width == 0 && height > 0) return BmpBadSize;
    // The palette is a fixed 256 entries: a larger one would overrun it.
    if (paletteEntries > BMP_PALETTE_SIZE) return BmpPaletteTooLarge;

    // Entries past those read keep the opaque black default, so an index beyond the file's palette
    // reads black.
    Colour palette[BMP_PALETTE_SIZE];
    for (int64_t i = 0; i < paletteEntries; ++i) {
        const int blue = (int)in.U8();
        const int green = (int)in.U8();
        const int red = (int)in.U8();
        // The fourth byte of an info-header entry is skipped.
        if (paletteEntrySize == 4) in.U8();
        palette[i].Set(red, green, blue, 255);
    }
    if (in.Overrun()) return BmpTruncatedHeader;

    // The rows follow the palette directly. Every pixel byte must be there;
    // only the padding after the last row may be missing.
    const int64_t rowBytes = RowBytes(width, bitsPerPixel);
    const int64_t stride = Padded(rowBytes);
    // Width 5 at 24 bits over 2 rows: the stride is 16 and the last row 15 bytes, so 31 bytes are
    // needed.
    const int64_t needed = height > 0 ? stride * (height - 1) + rowBytes : 0;
    if ((uint64_t)needed > in.Remaining()) return BmpTruncatedPixels;

    // Both values passed the BMP_MAX_PIXELS check, so the int casts keep them.
    Initialise((int)width, (int)height);
    const unsigned char *rows = in.Here();
    for (int y = 0; y < m_height; ++y) {
        const unsigned char *row = rows + (size_t)y * (size_t)stride;
        Colour *line = m_lines[y];
        for (int x = 0; x < m_width; ++x) {
            switch (bitsPerPixel) {
                case 4: {
                    const unsigned char pair = row[x / 2];
                    // An even x takes the high nibble: x 3 reads the low nibble of byte 1.
                    line[x] = palette[(x % 2 == 0) ? (pair >> 4) : (pair & 0x0f)];
                    break;
                }
                case 8:
                    line[x] = palette[row[x]];
                    break;
                default: {
                    const unsigned char *bgr = row + (size_t)x * 3;
                    // Files store blue, green, red; Set takes red first.
                    line[x].Set(bgr[2], bgr[1], bgr[0], 255);
                    break;
                }
            }
        }
    }
    return BmpOk;
}

bool Bitmap::SaveBmp(const char *fileName) const
{
    // Screenshots land in user folders that may be full or read-only: a
    // failed save is the caller's to report, never the end of the game.
    FILE *out = fileName ? fopen(fileName, "wb") : nullptr;
    if (!out) {
        LogWrite("Failed to create bitmap %s\n", fileName ? fileName : "(null)");
        return false;
    }

    // An empty bitmap is saved as a 0 by 0 picture: headers only.
    const int width = m_width > 0 ? m_width : 0;
    const int height = m_height > 0 ? m_height : 0;
    // Width 5 gives 15 pixel bytes, padded to 16.
    const uint32_t rowBytes = (uint32_t)Padded(3 * (int64_t)width);
    const uint32_t imageSize = (uint32_t)height * rowBytes;

    std::vector<unsigned char> bytes;
    // 54 bytes is the 14-byte file header plus the 40-byte info header.
    bytes.reserve(54 + imageSize);
    bytes.push_back('B');
    bytes.push_back('M');
    WriteLittleEndian(bytes, 54 + imageSize, 4);
    WriteLittleEndian(bytes, 0, 4);
    WriteLittleEndian(bytes, 54, 4);
    WriteLittleEndian(bytes, BMP_INFO_HEADER_SIZE, 4);
    WriteLittleEndian(bytes, (uint32_t)width, 4);
    // A positive height marks the file bottom-up, and m_lines[0] is written first, matching how
    // LoadBmpFromMemory reads it.
    WriteLittleEndian(bytes, (uint32_t)height, 4);
    WriteLittleEndian(bytes, 1, 2);
    WriteLittleEndian(bytes, 24, 2);
    // Compression 0; the two colour counts at the end are also 0.
    WriteLittleEndian(bytes, 0, 4);
    WriteLittleEndian(bytes, imageSize, 4);
    WriteLittleEndian(bytes, BMP_SAVE_RESOLUTION, 4);
    WriteLittleEndian(bytes, BMP_SAVE_RESOLUTION, 4);
    WriteLittleEndian(bytes, 0, 4);
    WriteLittleEndian(bytes, 0, 4);

    for (int y = 0; y < height; ++y) {
        const Colour *line = m_lines[y];
        for (int x = 0; x < width; ++x) {
            bytes.push_back(line[x].m_b);
            bytes.push_back(line[x].m_g);
            bytes.push_back(line[x].m_r);
        }
        // Zero bytes pad each row to the stride: one byte at width 5.
        for (uint32_t pad = 3 * (uint32_t)width; pad < rowBytes; ++pad) bytes.push_back(0);
    }

    // The file is always closed, even after a short write, and either failure makes the save
    // return false.
    const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = fclose(out) == 0;
    if (!closed || !written) {
        LogWrite("Failed to write bitmap %s\n", fileName);
        return false;
    }
    return true;
}
