// Feeds arbitrary bytes to the BMP reader. A rejected block must leave the
// bitmap empty; an accepted one must be readable in full, must read the
// same through the file-reader path the game uses, and must survive being
// written as a 24-bit BMP and read back.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filesys/binary_reader.h"
#include "misc/debug_utils.h"
#include "resource/bitmap.h"
#include "fuzz_failure.h"
#include "scratch_dir.h"

namespace {

// Writing a picture back costs a file of three bytes a pixel; larger ones
// are checked in memory only.
const int64_t ROUND_TRIP_PIXELS = 1 << 20;

bool SamePicture(const Bitmap &a, const Bitmap &b)
{
    if (a.m_width != b.m_width || a.m_height != b.m_height) return false;
    for (int y = 0; y < a.m_height; ++y) {
        if (memcmp(a.m_lines[y], b.m_lines[y], sizeof(Colour) * (size_t)a.m_width) != 0) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StartScratchTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bitmap bitmap;
    const BmpResult result = bitmap.LoadBmpFromMemory(data, size);
    if (BmpResultText(result) == nullptr) Fail("a result without a text");
    if (result != BmpOk) {
        if (bitmap.m_width != -1 || bitmap.m_height != -1 || bitmap.m_pixels || bitmap.m_lines) {
            Fail("a rejected picture left pixels behind");
        }
        return 0;
    }

    if (bitmap.m_width < 0 || bitmap.m_height < 0) Fail("an accepted picture has no size");
    // Every row pointer must lead to a whole row; BMP pixels are opaque.
    for (int y = 0; y < bitmap.m_height; ++y) {
        if (bitmap.m_lines[y] != bitmap.m_pixels + (size_t)y * (size_t)bitmap.m_width) {
            Fail("a row pointer is out of place");
        }
        for (int x = 0; x < bitmap.m_width; ++x) {
            if (bitmap.GetPixel(x, y).m_a != 255) Fail("a pixel read from a BMP is not opaque");
        }
    }

    BinaryDataReader reader(data, (uint32_t)size, "fuzz.bmp");
    Bitmap throughReader(&reader, "BMP");
    if (!SamePicture(bitmap, throughReader)) Fail("the reader path gives another picture");

    if ((int64_t)bitmap.m_width * bitmap.m_height > ROUND_TRIP_PIXELS) return 0;
    const std::string path = ScratchPath("saved.bmp");
    if (!bitmap.SaveBmp(path.c_str())) Fail("the picture could not be saved");
    std::string saved;
    if (!ReadScratchFile(path, &saved)) Fail("the saved picture could not be read");
    Bitmap again;
    if (again.LoadBmpFromMemory((const unsigned char *)saved.data(), saved.size()) != BmpOk) {
        Fail("a saved picture does not read back");
    }
    if (!SamePicture(bitmap, again)) Fail("a saved picture reads back changed");
    return 0;
}
