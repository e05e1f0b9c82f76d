/*
 * Tests the Resource cache against a temporary working directory: each test writes BMP pictures
 * under data/, points the global file system at the fixture's own FileSystem, and asks for images,
 * fonts and file existence by names relative to data/. Lookups ignore case and return the same
 * cached pointer. A miss gives a cached 32x32 placeholder image, or a null font, and the miss is
 * remembered until Flush. Images keep their own copy of the pixels and mask magenta when loaded,
 * before any texture exists. A picture that is not a BMP is expected to end the program on a
 * failed assertion.
 */
#include "resource/resource.h"

#include <gtest/gtest.h>

#include "filesys/disk_files.h"
#include "filesys/file_system.h"
#include "resource/bitmap.h"
#include "resource/bitmap_font.h"
#include "resource/image.h"
#include "test_support.h"

// Pictures and fonts load as pixels without a window; nothing here touches
// the graphics library.

namespace {

// Every test runs in a fresh temporary directory that already holds data/graphics and data/fonts,
// so relative paths such as "data/graphics/silo.bmp" land inside it.
class ResourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeDirs("data/graphics");
        MakeDirs("data/fonts");
        g_fileSystem = &m_fileSystem;
    }

    void TearDown() override
    {
        // Flush drops the cached images and fonts while g_fileSystem still points at the fixture's
        // FileSystem.
        m_resource.Flush();
        g_fileSystem = nullptr;
    }

    static void WritePicture(const char *path, const Colour &colour, int width = 4, int height = 2)
    {
        Bitmap bitmap(width, height);
        bitmap.Clear(colour);
        bitmap.SaveBmp(path);
    }

    // Members are built in declaration order, so the temporary directory exists before m_chdir
    // enters it, and SetUp's relative MakeDirs calls run inside it.
    TempDir m_dir;
    ScopedChdir m_chdir{m_dir.Path()};
    FileSystem m_fileSystem;
    Resource m_resource;
};

} // namespace

TEST_F(ResourceTest, ANameInAnotherCaseGivesTheSameImage)
{
    WritePicture("data/graphics/silo.bmp", Colour(10, 20, 30, 255));
    Image *image = m_resource.GetImage("graphics/silo.bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 4);
    EXPECT_EQ(image->GetColour(1, 1), Colour(10, 20, 30, 255));
    EXPECT_EQ(m_resource.GetImage("GRAPHICS/Silo.BMP"), image);
    // A null name gives null rather than the placeholder.
    EXPECT_EQ(m_resource.GetImage(nullptr), nullptr);
}

TEST_F(ResourceTest, AMissingPictureGivesTheCachedPlaceholder)
{
    Image *image = m_resource.GetImage("graphics/nothing.bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 32);
    EXPECT_EQ(image->Height(), 32);

    const Colour red(255, 0, 0, 255);
    const Colour green(0, 255, 0, 255);
    struct Case
    {
        int x, y;
        Colour expected;
    };
    // Sample points of the red-and-green placeholder pattern, including its corners and edges.
    const Case cases[] = {
        {0, 0, red},    {1, 1, green},  {0, 1, green},  {2, 1, green},  {31, 1, green},
        {29, 1, green}, {28, 1, red},   {15, 15, green}, {5, 30, red},  {16, 31, red},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(image->GetColour(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    // Outside the picture: opaque black.
    EXPECT_EQ(image->GetColour(-1, 0), Colour(0, 0, 0, 255));

    // Looked for once: a file that appears later is not seen until a flush.
    WritePicture("data/graphics/nothing.bmp", Colour(1, 2, 3, 255));
    // The failed lookup was cached, so the placeholder comes back unchanged even though the file
    // now exists.
    EXPECT_EQ(m_resource.GetImage("graphics/nothing.bmp"), image);
    m_resource.Flush();
    EXPECT_EQ(m_resource.GetImage("graphics/nothing.bmp")->GetColour(0, 0), Colour(1, 2, 3, 255));
}

TEST_F(ResourceTest, ExistenceOfAMissingFileIsRememberedUntilAFlush)
{
    EXPECT_FALSE(m_resource.DoesFileExist("fonts/zerothre_german.bmp"));
    WritePicture("data/fonts/zerothre_german.bmp", Colour(255, 255, 255, 255), 16, 16);
    EXPECT_FALSE(m_resource.DoesFileExist("fonts/zerothre_german.bmp"));
    m_resource.Flush();
    EXPECT_TRUE(m_resource.DoesFileExist("fonts/zerothre_german.bmp"));
    EXPECT_FALSE(m_resource.DoesFileExist(nullptr));
}

TEST_F(ResourceTest, AMissingFontIsNoFontAndCountsAsMissing)
{
    EXPECT_EQ(m_resource.GetBitmapFont("fonts/nothing.bmp"), nullptr);
    EXPECT_FALSE(m_resource.DoesFileExist("fonts/nothing.bmp"));

    WritePicture("data/fonts/plain.bmp", Colour(255, 255, 255, 255), 32, 32);
    BitmapFont *font = m_resource.GetBitmapFont("fonts/plain.bmp");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(m_resource.GetBitmapFont("FONTS/PLAIN.bmp"), font);
    // A loaded font counts as found even once its file is gone.
    RemoveFile("data/fonts/plain.bmp");
    EXPECT_TRUE(m_resource.DoesFileExist("fonts/plain.bmp"));
}

TEST_F(ResourceTest, CachedPicturesAreMaskedBeforeTheirFirstDraw)
{
    // Whoever reads the pixels sees the same picture whether or not it has
    // been drawn yet.
    WritePicture("data/graphics/masked.bmp", Colour(255, 0, 255, 255));
    Image *image = m_resource.GetImage("graphics/masked.bmp");
    // Magenta (255, 0, 255) becomes (128, 128, 128, 0) at load time, with zero alpha.
    EXPECT_EQ(image->GetColour(0, 0), Colour(128, 128, 128, 0));
    // A texture id of -1 shows that no texture has been made, so the masking was not done by
    // drawing.
    EXPECT_EQ(image->m_textureID, -1);
}

TEST(Image, MadeFromABitmapKeepsItsOwnPixels)
{
    Bitmap *bitmap = new Bitmap(3, 3);
    bitmap->Clear(Colour(9, 8, 7, 255));
    // The later Clear and delete of the bitmap do not reach the image, which shows it holds its
    // own pixels.
    Image image(bitmap);
    bitmap->Clear(Colour(1, 1, 1, 255));
    delete bitmap;
    EXPECT_EQ(image.GetColour(2, 2), Colour(9, 8, 7, 255));
    EXPECT_EQ(image.Width(), 3);

    // Masking changes the image's copy only once.
    Image masked(image.m_bitmap);
    masked.m_bitmap->PutPixel(0, 0, Colour(255, 0, 255, 255));
    masked.MakeTexture(false, true);
    EXPECT_EQ(masked.GetColour(0, 0), Colour(128, 128, 128, 0));
    masked.m_bitmap->PutPixel(0, 0, Colour(255, 0, 255, 255));
    // Even though this call passes true as its first argument, it leaves the repainted magenta
    // pixel as it is, and m_mipmapping stays false.
    masked.MakeTexture(true, true);
    EXPECT_EQ(masked.GetColour(0, 0), Colour(255, 0, 255, 255));
    EXPECT_FALSE(masked.m_mipmapping);
}

TEST_F(ResourceTest, APictureThatIsNotABmpEndsTheProgram)
{
    WritePicture("data/graphics/silo.png", Colour(0, 0, 0, 255));
    // The message is matched as a regular expression, so its parentheses are escaped.
    EXPECT_DEATH(
        {
            ScopedChdir c(m_dir.Path());
            m_resource.GetImage("graphics/silo.png");
        },
        "stricmp\\(extension, \"bmp\"\\) == 0");
}
