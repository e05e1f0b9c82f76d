/*
 * Draws through the renderer into a real OpenGL window and reads the result back, either from the
 * back buffer with glReadPixels or from the BMP screenshot the renderer writes. OpenWindow creates
 * one 800 × 600 window for the whole process. Each test's fixture points the global file system,
 * resource and renderer at its own members and resets the 2D projection, clip, blend and screen.
 * It also sends the log to a temporary home. The read-back helpers convert y counted from the top
 * of the window into OpenGL's bottom-up rows.
 */
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>

#include "filesys/binary_reader.h"
#include "filesys/disk_files.h"
#include "filesys/file_system.h"
#include "jorrel/window_manager.h"
#include "resource/bitmap.h"
#include "resource/bitmap_font.h"
#include "resource/image.h"
#include "resource/resource.h"
#include "test_support.h"

// These open a real window with an OpenGL context on the virtual display.
// Drawing goes to the back buffer, which is what the screenshot reads.

namespace {

// The window size in points; the helpers below use SCREEN_H to flip y.
const int SCREEN_W = 800;
const int SCREEN_H = 600;

// The driver keeps state in its own globals, which vanish when SDL closes
// the context at exit and unloads it; the leak checker, which runs after
// that, would then report the driver's memory as the program's. Pinned, the
// driver stays mapped and its globals stay visible to the checker.
int PinGraphicsDriver(struct dl_phdr_info *info, size_t, void *)
{
    // Only libraries whose path contains _dri.so are pinned. RTLD_NOLOAD means dlopen never loads
    // a new library, and RTLD_NODELETE keeps an already loaded one mapped after its last close.
    if (info->dlpi_name && strstr(info->dlpi_name, "_dri.so")) {
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    // Zero tells dl_iterate_phdr to carry on through the remaining loaded objects.
    return 0;
}

bool OpenWindow()
{
    // The window is created on the first call and shared by all tests, which is why SetUp resets
    // the high-DPI scales that some tests change.
    static bool s_open = false;
    if (s_open) return true;
    // No desktop bus: what the bus library reads from its auto-launch helper
    // lives until the process ends, and the leak checker would report it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
    g_windowManager = CreateWindowManager();
    s_open = g_windowManager->CreateWin(SCREEN_W, SCREEN_H, true, 32, 60, 24, false, "renderer test");
    // Pinning runs after CreateWin, by which point creating the context has loaded the driver.
    dl_iterate_phdr(PinGraphicsDriver, nullptr);
    // A window of any other size would break every coordinate the tests check, so it counts as a
    // failure.
    return s_open && g_windowManager->m_screenW == SCREEN_W && g_windowManager->m_screenH == SCREEN_H;
}

struct Rgb
{
    int r, g, b;
};

// A pixel of the back buffer, y counted from the top of the window.
Rgb ReadPixel(int x, int y)
{
    unsigned char p[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows count from the bottom, so top-based y becomes SCREEN_H - 1 - y; y = 0 reads GL row
    // 599.
    glReadPixels(x, SCREEN_H - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return Rgb{p[0], p[1], p[2]};
}

// Lit pixels in [x0, x1) x [y0, y1), y from the top.
int CountLit(int x0, int y0, int x1, int y1)
{
    const int w = x1 - x0;
    const int h = y1 - y0;
    std::vector<unsigned char> block((size_t)w * h * 3);
    // With alignment 1, each row is exactly w × 3 bytes, matching the size of block. The default
    // of 4 would pad rows whose byte length is not a multiple of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The block's lowest GL row is SCREEN_H - y1, so rows 100 to 123 from the top are GL rows 476
    // to 499.
    glReadPixels(x0, SCREEN_H - y1, w, h, GL_RGB, GL_UNSIGNED_BYTE, block.data());
    int lit = 0;
    for (size_t i = 0; i < block.size(); i += 3) {
        // A pixel counts as lit when any channel exceeds 40, so the black background and
        // near-black edges do not count.
        if (block[i] > 40 || block[i + 1] > 40 || block[i + 2] > 40) ++lit;
    }
    return lit;
}

std::vector<unsigned char> ReadBlock(int x0, int y0, int w, int h)
{
    std::vector<unsigned char> block((size_t)w * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The lowest GL row of a block that starts at top-based y0 with height h is SCREEN_H - y0 - h.
    glReadPixels(x0, SCREEN_H - y0 - h, w, h, GL_RGB, GL_UNSIGNED_BYTE, block.data());
    return block;
}

uint32_t Little32(const std::string &bytes, size_t at)
{
    // Reads little-endian, as BMP headers store their fields. Each byte goes through unsigned char
    // so that values above 127 are not sign-extended.
    return (uint32_t)(unsigned char)bytes[at] | (uint32_t)(unsigned char)bytes[at + 1] << 8 |
           (uint32_t)(unsigned char)bytes[at + 2] << 16 | (uint32_t)(unsigned char)bytes[at + 3] << 24;
}

std::string TodaysScreenshotName(int n)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char name[64];
    // The local date as year-month-day followed by a two-digit count, so the third shot of the day
    // ends in " 03.bmp".
    snprintf(name, sizeof(name), "screenshot %02d-%02d-%02d %02d.bmp", local.tm_year + 1900,
             local.tm_mon + 1, local.tm_mday, n);
    return name;
}

class RendererWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test draws without the window.
        ASSERT_TRUE(OpenWindow());
        // The shared window may still carry the 2.0 scales that a previous test set.
        g_windowManager->m_highDPIScaleX = 1.0f;
        g_windowManager->m_highDPIScaleY = 1.0f;
        SetLogFile(m_home.File("debug.txt").c_str());
        m_fileSystem.LoadArchive(KORVEX_BINARY_DIR "/main.dat");
        // The globals point at this fixture's members only for the test and are cleared again in
        // TearDown, so no test sees another test's objects.
        g_fileSystem = &m_fileSystem;
        g_resource = &m_resource;
        g_renderer = &m_renderer;
        // zerothre is the default font, with spacing 0.1; the font test's fallback check expects
        // both.
        m_renderer.SetDefaultFont("zerothre");
        m_renderer.SetFontSpacing("zerothre", 0.1f);

        m_renderer.SetupFor2D();
        m_renderer.ResetClip();
        m_renderer.SetNormalBlend();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        m_renderer.ClearScreen(true, true);
    }

    void TearDown() override
    {
        // glGetError returns a recorded error flag, so an invalid GL call anywhere in the test
        // fails here.
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        m_resource.Flush();
        g_renderer = nullptr;
        g_resource = nullptr;
        g_fileSystem = nullptr;
        SetLogFile("");
    }

    std::string Log() { return ReadWholeFile(m_home.File("debug.txt")); }

    TempDir m_home;
    FileSystem m_fileSystem;
    Resource m_resource;
    Renderer m_renderer;
};

} // namespace

TEST_F(RendererWindowTest, TwoDimensionalModeCoversTheWindowInDrawablePixels)
{
    // At a scale of 2 the drawable is 1600 × 1200 pixels, while drawing coordinates stay 800 ×
    // 600.
    g_windowManager->m_highDPIScaleX = 2.0f;
    g_windowManager->m_highDPIScaleY = 2.0f;
    m_renderer.SetupFor2D();

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1600);
    EXPECT_EQ(viewport[3], 1200);

    // Points map to normalised device coordinates: -0.325 .. 799.675 across,
    // 599.675 at the bottom to -0.325 at the top.
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // m[0] and m[12] are the projection's x scale and offset, and m[5] and m[13] those of y. The
    // negative y scale puts 599.675 at the bottom.
    EXPECT_NEAR(m[0] * -0.325 + m[12], -1.0, 1e-5);
    EXPECT_NEAR(m[0] * 799.675 + m[12], 1.0, 1e-5);
    EXPECT_NEAR(m[5] * 599.675 + m[13], -1.0, 1e-5);
    EXPECT_NEAR(m[5] * -0.325 + m[13], 1.0, 1e-5);
    GLdouble modelView[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    // Unit x scale and no x offset in the model-view leave the projection alone to decide where x
    // lands.
    EXPECT_EQ(modelView[0], 1.0);
    EXPECT_EQ(modelView[12], 0.0);

    // A sub-view counts its y from the top of the window.
    g_windowManager->m_highDPIScaleX = 1.0f;
    g_windowManager->m_highDPIScaleY = 1.0f;
    // A y of 20 from the top with a height of 100 becomes GL y 600 - 20 - 100 = 480.
    m_renderer.SetViewport(10, 20, 200, 100, -180.0f, 180.0f, -100.0f, 100.0f);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[1], 480);
    EXPECT_EQ(viewport[2], 200);
    EXPECT_EQ(viewport[3], 100);
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // The sub-view's x range of -180 to 180 is shifted by the same 0.325 as the full screen.
    EXPECT_NEAR(m[0] * (-180.0 - 0.325) + m[12], -1.0, 1e-5);
    EXPECT_NEAR(m[5] * (100.0 - 0.325) + m[13], 1.0, 1e-5);
}

TEST_F(RendererWindowTest, ClipBoxCountsFromTheTopOfTheWindow)
{
    m_renderer.SetClip(10, 20, 100, 50);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 10);
    // Scissor y counts from the bottom: 600 - 20 - 50 = 530.
    EXPECT_EQ(box[1], 530);
    EXPECT_EQ(box[2], 100);
    EXPECT_EQ(box[3], 50);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

    g_windowManager->m_highDPIScaleX = 2.0f;
    g_windowManager->m_highDPIScaleY = 2.0f;
    m_renderer.SetClip(10, 20, 100, 50);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // At scale 2 the box is in drawable pixels: (600 - 20 - 50) × 2 = 1060, and the height of 50
    // becomes 100.
    EXPECT_EQ(box[1], 1060);
    EXPECT_EQ(box[3], 100);

    m_renderer.ResetClip();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(RendererWindowTest, BlendModesSetTheirFactors)
{
    struct Case
    {
        int mode;
        GLint src, dst;
        bool enabled;
    };
    // Each row is applied after the one above it, so the expected factors for off and for 7 are
    // the ones subtractive left behind.
    const Case cases[] = {
        {BLEND_MODE_NORMAL, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
        {BLEND_MODE_ADDITIVE, GL_SRC_ALPHA, GL_ONE, true},
        {BLEND_MODE_SUBTRACTIVE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, true},
        // Off keeps the factors; an unknown mode changes nothing at all.
        {BLEND_MODE_OFF, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, false},
        {7, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, false},
    };
    for (const Case &c : cases) {
        m_renderer.SetBlendMode(c.mode);
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        // m_blendMode records whatever mode was asked for, even 7. The cached m_blendSrcFactor and
        // m_blendDstFactor must match what GL holds.
        EXPECT_EQ(m_renderer.m_blendMode, c.mode);
        EXPECT_EQ(src, c.src) << c.mode;
        EXPECT_EQ(dst, c.dst) << c.mode;
        EXPECT_EQ(m_renderer.m_blendSrcFactor, c.src) << c.mode;
        EXPECT_EQ(m_renderer.m_blendDstFactor, c.dst) << c.mode;
        EXPECT_EQ((bool)glIsEnabled(GL_BLEND), c.enabled) << c.mode;
    }
}

TEST_F(RendererWindowTest, TheDepthBufferIsClearedEvenWithDepthWritesOff)
{
    // 1.0 is the value the clear below should write into the depth buffer.
    glClearDepth(1.0);
    m_renderer.SetDepthBuffer(true, true);
    m_renderer.RectFill(0, 0, 20, 20, Colour(255, 255, 255, 255));   // depth 0.5 where drawn
    float depth = 0.0f;
    // Pixel (5, 5) from the top, inside the 20 × 20 rectangle.
    glReadPixels(5, SCREEN_H - 6, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    ASSERT_NEAR(depth, 0.5f, 0.01f);

    // glClear honours the depth write mask, so this reads 1.0 only if the renderer clears depth
    // before it turns writes off.
    m_renderer.SetDepthBuffer(false, true);
    glReadPixels(5, SCREEN_H - 6, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
    GLboolean writes = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes, GL_FALSE);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(RendererWindowTest, TextLeavesTheBlendFactorsAsItFoundThem)
{
    const Colour white(255, 255, 255, 255);
    // For both starting modes, the mode and factors after TextSimple must equal those before it,
    // both in GL and in the renderer's cached fields.
    for (int mode : {BLEND_MODE_NORMAL, BLEND_MODE_ADDITIVE}) {
        m_renderer.SetBlendMode(mode);
        const int src = m_renderer.m_blendSrcFactor;
        const int dst = m_renderer.m_blendDstFactor;
        m_renderer.TextSimple(10, 10, white, 20, "Korvex");
        GLint glSrc = 0, glDst = 0;
        glGetIntegerv(GL_BLEND_SRC, &glSrc);
        glGetIntegerv(GL_BLEND_DST, &glDst);
        EXPECT_EQ(m_renderer.m_blendSrcFactor, src) << mode;
        EXPECT_EQ(m_renderer.m_blendDstFactor, dst) << mode;
        EXPECT_EQ(glSrc, src) << mode;
        EXPECT_EQ(glDst, dst) << mode;
        EXPECT_EQ(m_renderer.m_blendMode, mode);
    }

    // A negative font draws with the subtractive factors it set.
    m_renderer.SetFont("zerothre", false, true, false, nullptr);
    // The third SetFont argument selects the negative font, which switches the renderer to
    // subtractive mode itself; clearing the font returns it to normal.
    EXPECT_EQ(m_renderer.m_blendMode, BLEND_MODE_SUBTRACTIVE);
    m_renderer.TextSimple(10, 40, white, 20, "Korvex");
    GLint glDst = 0;
    glGetIntegerv(GL_BLEND_DST, &glDst);
    EXPECT_EQ(glDst, GL_ONE_MINUS_SRC_COLOR);
    m_renderer.SetFont(nullptr, false, false, false, nullptr);
    EXPECT_EQ(m_renderer.m_blendMode, BLEND_MODE_NORMAL);
}

TEST_F(RendererWindowTest, OrdinaryTextAddsToWhatIsBehindIt)
{
    // The glyph sheet is opaque black between the glyphs: drawn with normal
    // blending it would punch a black box into the background.
    const Colour red(200, 0, 0, 255);
    m_renderer.SetBlendMode(BLEND_MODE_NORMAL);
    m_renderer.RectFill(0, 0, 400, 100, red);
    m_renderer.TextSimple(20, 30, Colour(0, 255, 0, 255), 30, "Korvex WWW");
    const float width = m_renderer.TextWidth("Korvex WWW", 30);
    ASSERT_GT(width, 50.0f);

    int green = 0;
    for (int y = 30; y < 60; ++y) {
        for (int x = 20; x < 20 + (int)width; ++x) {
            Rgb p = ReadPixel(x, y);
            // Red stays at least 198 everywhere, so the text only added green over the red of 200
            // behind it and never replaced it with black.
            EXPECT_GE(p.r, 198) << x << "," << y;
            if (p.g > 100) ++green;
        }
    }
    // More than 100 clearly green pixels shows the glyphs were drawn at all.
    EXPECT_GT(green, 100);
}

TEST_F(RendererWindowTest, FormattedTextIsNeverFormattedTwice)
{
    // Outside text (a chat line) drawn through a format shows its own
    // characters, and is measured as it stands when centred or right-aligned.
    const Colour white(255, 255, 255, 255);
    // If this string were used as a format, %s and %n would consume arguments that do not exist.
    const char *chat = "100% %s%n%n";
    m_renderer.TextSimple(20, 100, white, 20, chat);
    m_renderer.Text(20, 200, white, 20, "%s", chat);
    // The same text drawn directly and drawn through "%s" must give identical pixel rows.
    EXPECT_EQ(ReadBlock(0, 100, 400, 24), ReadBlock(0, 200, 400, 24));
    EXPECT_GT(CountLit(0, 100, 400, 124), 100);

    const float width = m_renderer.TextWidth(chat, 20);
    m_renderer.TextRight(600, 300, white, 20, "%s", chat);
    // Right-aligned at 600, the text fills x from 600 - width up to 601. The 2-pixel gap on the
    // left allows for rounding.
    EXPECT_GT(CountLit(600 - (int)width, 300, 601, 324), 100);
    EXPECT_EQ(CountLit(601, 300, 800, 324), 0);
    EXPECT_EQ(CountLit(0, 300, 598 - (int)width, 324), 0);

    m_renderer.TextCentre(400, 400, white, 20, "%s", chat);
    // Centred at 400, nothing may be lit more than 2 pixels outside 400 ± width / 2.
    EXPECT_EQ(CountLit(0, 400, 398 - (int)(width / 2), 424), 0);
    EXPECT_EQ(CountLit(402 + (int)(width / 2), 400, 800, 424), 0);
}

TEST_F(RendererWindowTest, FontsAreChosenByNameSpacingAndLanguage)
{
    // A language variant of the default font, on disk beside the archive.
    ScopedChdir chdir(m_home.Path());
    // The working directory is now the temporary home, so this relative folder and the blank 256 ×
    // 256 sheet saved into it act as the klingon variant.
    MakeDirs("data/fonts");
    Bitmap sheet(256, 256);
    sheet.SaveBmp("data/fonts/zerothre_klingon.bmp");

    struct Case
    {
        const char *name;
        const char *language;
        const char *expectedFile;
        bool languageSpecific;
    };
    // A language variant is used only when its file exists. Elvish has no sheet and kremlin has no
    // klingon sheet, so both fall back to fonts/<name>.bmp.
    const Case cases[] = {
        {"zerothre", "klingon", "fonts/zerothre_klingon.bmp", true},
        {"zerothre", "elvish", "fonts/zerothre.bmp", false},
        {"kremlin", "klingon", "fonts/kremlin.bmp", false},
        // No name: the default font in that language.
        {nullptr, "klingon", "fonts/zerothre_klingon.bmp", true},
    };
    for (const Case &c : cases) {
        // The second and fourth arguments set vertical flip and fixed width, checked after each
        // selection. SetFont with nullptr then clears the selection before the next row.
        m_renderer.SetFont(c.name, true, false, true, c.language);
        ASSERT_NE(m_renderer.m_currentFontFilename, nullptr);
        EXPECT_STREQ(m_renderer.m_currentFontFilename, c.expectedFile);
        EXPECT_EQ(m_renderer.IsFontLanguageSpecific(), c.languageSpecific) << c.expectedFile;
        EXPECT_TRUE(m_renderer.m_fontVFlip);
        EXPECT_TRUE(m_renderer.m_fontFixedWidth);
        m_renderer.SetFont(nullptr, false, false, false, nullptr);
    }
    EXPECT_EQ(m_renderer.m_currentFontName, nullptr);
    EXPECT_EQ(m_renderer.m_currentFontFilename, nullptr);

    // Without a default font, a language alone selects nothing.
    Renderer bare;
    // With no default font, the renderer keeps the flip flag and normal blending but selects no
    // font, and TextWidth returns -1.
    bare.SetFont(nullptr, true, false, false, "klingon");
    EXPECT_EQ(bare.m_currentFontName, nullptr);
    EXPECT_EQ(bare.m_currentFontFilename, nullptr);
    EXPECT_TRUE(bare.m_fontVFlip);
    EXPECT_EQ(bare.m_blendMode, BLEND_MODE_NORMAL);
    EXPECT_FLOAT_EQ(bare.TextWidth("Korvex", 10), -1.0f);
    EXPECT_FALSE(bare.IsFontLanguageSpecific());

    // Spacing per font name, in any case; 0.05 for a font never given one.
    EXPECT_FLOAT_EQ(m_renderer.GetFontSpacing("lucon"), 0.05f);
    m_renderer.SetFontSpacing("bitlow", 0.0f);
    // The name lookup ignores case, and a later SetFontSpacing replaces the earlier value.
    EXPECT_FLOAT_EQ(m_renderer.GetFontSpacing("BITLOW"), 0.0f);
    m_renderer.SetFontSpacing("bitlow", 0.3f);
    EXPECT_FLOAT_EQ(m_renderer.GetFontSpacing("bitlow"), 0.3f);

    // The width follows the selected font's spacing.
    m_renderer.SetFont("bitlow", false, false, false, nullptr);
    BitmapFont *font = m_renderer.GetBitmapFont();
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->GetSpacing(), 0.3f);
    // A count of 1 makes GetTextWidthFirst measure only "a"; with no font it returns -1.
    EXPECT_FLOAT_EQ(m_renderer.GetTextWidthFirst("ab", 1, font, 10), font->GetTextWidth("a", 10));
    EXPECT_FLOAT_EQ(m_renderer.GetTextWidthFirst("ab", 1, nullptr, 10), -1.0f);
    // A missing font falls back to the default one, with the default's spacing.
    m_renderer.SetFont("nosuchfont", false, false, false, nullptr);
    BitmapFont *fallback = m_renderer.GetBitmapFont();
    // The fallback is the same default font the resource manager returns, carrying the 0.1 spacing
    // set in SetUp.
    EXPECT_EQ(fallback, m_resource.GetBitmapFont("fonts/zerothre.bmp"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_FLOAT_EQ(fallback->GetSpacing(), 0.1f);
}

TEST_F(RendererWindowTest, ScreenshotsAreNumberedInANewPicturesFolder)
{
    // HOME points at the temporary home and XDG_PICTURES_DIR is unset, so screenshots go to a
    // Pictures folder that does not exist yet and must be created.
    ScopedEnv home("HOME", m_home.Path().c_str());
    ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);
    ASSERT_FALSE(IsDir(m_home.File("Pictures").c_str()));

    m_renderer.RectFill(0, 0, 10, 10, Colour(255, 255, 255, 255));
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(m_renderer.SaveScreenshot());
        // Each save on the same day takes the next number: 01, then 02, then 03.
        const std::string expected = m_home.File("Pictures/" + TodaysScreenshotName(n));
        EXPECT_EQ(m_renderer.LastScreenshotPath(), expected);
        EXPECT_TRUE(FileExists(expected)) << expected;
    }
    EXPECT_NE(Log().find("Screenshot "), std::string::npos);
}

TEST_F(RendererWindowTest, AScreenshotThatCannotBeWrittenIsReportedNotFatal)
{
    // A folder cannot be made below a plain file.
    WriteWholeFile(m_home.File("plain"), "x");
    // plain/Pictures cannot be created because plain is a file, so SaveScreenshot must return
    // false and log the failure instead of aborting.
    ScopedEnv pictures("XDG_PICTURES_DIR", m_home.File("plain/Pictures").c_str());
    EXPECT_FALSE(m_renderer.SaveScreenshot());
    EXPECT_NE(Log().find("Screenshot failed"), std::string::npos) << Log();
}

// Draws a little of everything, takes a screenshot and checks the picture.
TEST_F(RendererWindowTest, ScreenshotShowsTextShapesAndPictures)
{
    ScopedEnv home("HOME", m_home.Path().c_str());
    ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);

    const Colour white(255, 255, 255, 255);
    const Colour red(200, 40, 40, 255);
    const Colour green(40, 200, 40, 255);

    // Text in each font, with its measured box.
    struct Line
    {
        const char *font;
        int y;
        float width;
    };
    // Each line's width is measured in its own font before drawing and checked against the
    // screenshot below.
    Line lines[] = {{"zerothre", 20, 0}, {"kremlin", 60, 0}, {"bitlow", 100, 0}, {"lucon", 140, 0}};
    for (Line &line : lines) {
        m_renderer.SetFont(line.font, false, false, false, nullptr);
        char text[64];
        snprintf(text, sizeof(text), "%s: Korvex 1.63 \xc4\xd6\xdc", line.font);
        line.width = m_renderer.TextWidth(text, 28);
        m_renderer.TextSimple(20, (float)line.y, Colour(220, 235, 255, 255), 28, text);
    }
    m_renderer.SetFont(nullptr, false, false, false, nullptr);

    m_renderer.SetNormalBlend();
    m_renderer.RectFill(50, 200, 100, 60, red);
    m_renderer.Rect(45, 195, 110, 70, white, 1);
    m_renderer.Line(50, 290, 250, 290, white, 2);
    m_renderer.CircleFill(650, 100, 30, 32, Colour(200, 40, 200, 255));
    m_renderer.Circle(650, 100, 40, 32, white, 1);
    m_renderer.RectFillGradient(200, 200, 100, 60, Colour(0, 0, 255, 255), Colour(0, 0, 60, 255), true);

    // A clipped rectangle leaves the outside of its clip box alone.
    m_renderer.SetClip(400, 200, 100, 100);
    // Unclipped, this rectangle would cover 350 to 550 in both directions. The black samples at x
    // 390 and 510 and y 190 and 310 lie inside that area but outside the clip box of 400 to 500 by
    // 200 to 300.
    m_renderer.RectFill(350, 150, 200, 200, green);
    m_renderer.ResetClip();

    // A picture: yellow top half, blue bottom half (row 0 is the bottom).
    Bitmap picture(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            picture.PutPixel(x, y, y < 4 ? Colour(0, 0, 255, 255) : Colour(255, 255, 0, 255));
        }
    }
    Image image(&picture);
    // Stretched to 160 × 160 at (560, 200), each source row is 20 pixels tall. The yellow half
    // therefore spans y 200 to 280 and the blue half 280 to 360 from the top.
    m_renderer.Blit(&image, 560, 200, 160, 160, white);
    // The blit has given the image a texture id.
    EXPECT_GE(image.m_textureID, 0);

    ASSERT_TRUE(m_renderer.SaveScreenshot());
    const std::string path = m_renderer.LastScreenshotPath();
    // Setting KORVEX_KEEP_SCREENSHOT to a path keeps a copy of the screenshot for inspection.
    if (const char *keep = getenv("KORVEX_KEEP_SCREENSHOT")) {
        WriteWholeFile(keep, ReadWholeFile(path));
    }

    // The file is a 24-bit BMP of the whole window.
    const std::string bytes = ReadWholeFile(path);
    // 800 × 3 = 2400 bytes is a multiple of 4, so rows carry no padding and the file is 54 + 600 ×
    // 2400 = 1440054 bytes.
    const uint32_t rowBytes = SCREEN_W * 3;
    ASSERT_EQ(bytes.size(), 54u + SCREEN_H * rowBytes);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Little32(bytes, 2), 54u + SCREEN_H * rowBytes);
    // 54 is the 14-byte file header plus the 40-byte info header. Offsets 18 and 22 hold the width
    // and height, and byte 28 the bits per pixel.
    EXPECT_EQ(Little32(bytes, 10), 54u);
    EXPECT_EQ(Little32(bytes, 14), 40u);
    EXPECT_EQ(Little32(bytes, 18), (uint32_t)SCREEN_W);
    EXPECT_EQ(Little32(bytes, 22), (uint32_t)SCREEN_H);
    EXPECT_EQ(bytes[28], 24);

    BinaryFileReader reader(path.c_str());
    Bitmap shot(&reader, "bmp");
    ASSERT_EQ(shot.m_width, SCREEN_W);
    ASSERT_EQ(shot.m_height, SCREEN_H);
    // Bitmap rows count from the bottom, so top-based y is flipped just as for the back buffer.
    auto at = [&](int x, int y) { return shot.GetPixel(x, SCREEN_H - 1 - y); };
    auto litIn = [&](int x0, int y0, int x1, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Colour c = at(x, y);
                if (c.m_r > 40 || c.m_g > 40 || c.m_b > 40) ++lit;
            }
        }
        return lit;
    };

    for (const Line &line : lines) {
        const int right = 20 + (int)line.width;
        EXPECT_GT(line.width, 200.0f) << line.font;
        // Each font's line must be wider than 200 and show more than 300 lit pixels in its
        // 28-pixel band.
        EXPECT_GT(litIn(20, line.y, right, line.y + 28), 300) << line.font;
        // Nothing beyond the measured end of the line.
        EXPECT_EQ(litIn(right + 2, line.y, 540, line.y + 28), 0) << line.font;
    }

    // The sample points lie inside the red rectangle, at the centre of the filled circle and in
    // the middle of the clip box.
    EXPECT_EQ(at(100, 230), Colour(200, 40, 40, 255));
    EXPECT_EQ(at(650, 100), Colour(200, 40, 200, 255));
    EXPECT_EQ(at(450, 250), Colour(40, 200, 40, 255));
    for (int y : {190, 250, 310}) {
        for (int x : {390, 450, 510}) {
            if (x == 450 && y == 250) continue;
            EXPECT_EQ(at(x, y), Colour(0, 0, 0, 255)) << x << "," << y;
        }
    }
    const Colour top = at(640, 230);
    const Colour bottom = at(640, 330);
    // The thresholds allow for filtering while still telling yellow, with high red and green,
    // apart from blue.
    EXPECT_TRUE(top.m_r > 200 && top.m_g > 200 && top.m_b < 50) << (int)top.m_r << " " << (int)top.m_b;
    EXPECT_TRUE(bottom.m_r < 50 && bottom.m_b > 200) << (int)bottom.m_r << " " << (int)bottom.m_b;
}
