/*
 * Tests that draw the real interface windows on a display window and click them with mouse events
 * pushed onto SDL's queue. SetUp opens the display and moves HOME and the working directory to a
 * temporary folder. It then starts the English text, the resources, the renderer and the style
 * table, and initialises the window library at the display's size; TearDown takes these down.
 * DrawFrame renders one frame into the back buffer, and CountLit and ExpectDrawn read it back to
 * check that a window is filled and shows text. RecreateDisplay, set as the window restarter,
 * rebuilds the display from the saved screen preferences.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filesys/file_system.h"
#include "interface/components/drop_down_menu.h"
#include "interface/components/file_dialog.h"
#include "interface/components/message_dialog.h"
#include "interface/options/korvex_screen_options_window.h"
#include "interface/style_editor_window.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "resource/resource.h"
#include "test_support.h"
#include "wyvarn/wyvarn.h"
#include "display_fixture.h"
#include "english_text_fixture.h"

// The interface windows drawn on a real window of the virtual display, fed
// with synthetic mouse events through the system's event queue, the input
// manager and the window library, as the program runs them.

namespace {

// What the application does on Apply: the display again from the saved
// screen preferences, with the textures of the old context forgotten.
void RecreateDisplay()
{
    // Textures belong to the old graphics context, so the resource cache is flushed before the
    // window is rebuilt.
    g_resource->Flush();
    g_windowManager->CreateWin(g_preferences->GetInt("ScreenWidth", SCREEN_W),
                               g_preferences->GetInt("ScreenHeight", SCREEN_H),
                               g_preferences->GetInt("ScreenWindowed", 1) != 0, 32, 60, 24, false,
                               "interface test");
    // The font and its spacing are set again exactly as in SetUp.
    g_renderer->SetDefaultFont("zerothre");
    g_renderer->SetFontSpacing("zerothre", 0.1f);
}

// Lit pixels of the back buffer in a rectangle given from the top left, and
// those of them that are nearly white (text).
struct Lit
{
    // any counts pixels with some channel above 12, bright counts pixels with all three channels
    // above 200, and area is the number of pixels read.
    int any = 0;
    int bright = 0;
    int area = 0;
};

Lit CountLit(int x, int y, int w, int h)
{
    // The rectangle is clipped to the screen first, so a window partly off screen is measured only
    // on its visible part. A rectangle with nothing left returns all zeros.
    if (x < 0) { w += x; x = 0; }
    if (y < 0) { h += y; y = 0; }
    if (x + w > SCREEN_W) w = SCREEN_W - x;
    if (y + h > SCREEN_H) h = SCREEN_H - y;
    Lit lit;
    if (w <= 0 || h <= 0) return lit;
    // ReadBlock returns three bytes per pixel with rows bottom up. The row order does not matter
    // for these counts.
    const std::vector<unsigned char> block = ReadBlock(x, y, w, h);
    lit.area = w * h;
    for (size_t i = 0; i < block.size(); i += 3) {
        if (block[i] > 12 || block[i + 1] > 12 || block[i + 2] > 12) ++lit.any;
        if (block[i] > 200 && block[i + 1] > 200 && block[i + 2] > 200) ++lit.bright;
    }
    return lit;
}

void PushMouse(Uint32 type, int x, int y)
{
    SDL_Event event;
    // Zeroing the event leaves every field not set below at zero.
    memset(&event, 0, sizeof(event));
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        // Presses carry SDL_PRESSED, and releases carry SDL_RELEASED.
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
    }
    // The event waits in SDL's queue until PollForMessages reads it.
    SDL_PushEvent(&event);
}

class InterfaceDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test needs the display at 1024 by 768 and stops here without it.
        ASSERT_TRUE(OpenDisplay("interface test"));
        m_home.reset(new TempDir());
        // HOME and the working directory point into the temporary folder, so the preferences and
        // the log are written there.
        m_homeEnv.reset(new ScopedEnv("HOME", m_home->Path().c_str()));
        m_chdir.reset(new ScopedChdir(m_home->Path()));
        SetLogFile(m_home->File("debug.txt").c_str());

        // Text comes from the built main.dat archive. The screen preferences are then set to the
        // display's size, windowed, for RecreateDisplay to read.
        StartEnglishText(m_home->File("preferences.txt"), KORVEX_BINARY_DIR "/main.dat");
        g_preferences->SetInt("ScreenWidth", SCREEN_W);
        g_preferences->SetInt("ScreenHeight", SCREEN_H);
        g_preferences->SetInt("ScreenWindowed", 1);
        g_resource = new Resource();
        g_renderer = new Renderer();
        g_renderer->SetDefaultFont("zerothre");
        g_renderer->SetFontSpacing("zerothre", 0.1f);
        g_styleTable = new StyleTable();
        ASSERT_TRUE(g_styleTable->Load("default.txt"));
        WyvInitialise(g_windowManager->m_screenW, g_windowManager->m_screenH);
        SetWindowRestarter(&RecreateDisplay);
        // Settle the event queue of the new window before synthetic input.
        g_windowManager->PollForMessages();
    }

    void TearDown() override
    {
        // The restarter is cleared first. The window library is shut down before the style table,
        // the renderer and the resources are deleted.
        SetWindowRestarter(nullptr);
        WyvShutdown();
        g_dropDownWindow = nullptr;
        delete g_styleTable;
        g_styleTable = nullptr;
        g_resource->Flush();
        delete g_renderer;
        g_renderer = nullptr;
        delete g_resource;
        g_resource = nullptr;
        StopEnglishText();
        SetLogFile("");
        // The working directory and HOME are restored before the temporary folder is removed.
        m_chdir.reset();
        m_homeEnv.reset();
        m_home.reset();
    }

    // One frame as the program draws it; the back buffer is left to read.
    void DrawFrame()
    {
        // Input is advanced and the windows updated before drawing, so events polled since the
        // last frame take effect in this frame.
        g_inputManager->Advance();
        WyvUpdate();
        g_renderer->SetupFor2D();
        g_renderer->ResetClip();
        g_renderer->SetNormalBlend();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        g_renderer->ClearScreen(true, true);
        g_renderer->SetNormalBlend();
        WyvRender();
        // glFinish completes the frame before any read of the back buffer. Present flips it
        // separately.
        glFinish();
    }

    void Present()
    {
        g_windowManager->Flip();
    }

    void ClickAt(int x, int y)
    {
        PushMouse(SDL_MOUSEMOTION, x, y);
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
        // One poll passes all three events on to the input manager and the window library.
        g_windowManager->PollForMessages();
    }

    void ClickButton(const char *windowName, const char *buttonName)
    {
        WyvWindow *window = WyvGetWindow(windowName);
        ASSERT_NE(window, nullptr) << windowName;
        WyvButton *button = window->GetButton(buttonName);
        ASSERT_NE(button, nullptr) << buttonName;
        ClickAt(window->m_x + button->m_x + button->m_w / 2, window->m_y + button->m_y + button->m_h / 2);
    }

    void ExpectDrawn(const char *windowName)
    {
        WyvWindow *window = WyvGetWindow(windowName);
        ASSERT_NE(window, nullptr) << windowName;
        const Lit lit = CountLit(window->m_x, window->m_y, window->m_w, window->m_h);
        // A window counts as drawn when more than nine tenths of its pixels are lit and more than
        // 50 of them are nearly white.
        EXPECT_GT(lit.any, lit.area * 9 / 10) << windowName << " is not filled";
        EXPECT_GT(lit.bright, 50) << windowName << " shows no text";
    }

    std::unique_ptr<TempDir> m_home;
    std::unique_ptr<ScopedEnv> m_homeEnv;
    std::unique_ptr<ScopedChdir> m_chdir;
};

TEST_F(InterfaceDisplayTest, WindowsDrawAndAnswerSyntheticClicks)
{
    KorvexScreenOptionsWindow *options = new KorvexScreenOptionsWindow();
    options->SetPosition(10, 10);
    WyvRegisterWindow(options);

    MessageDialog *message = new MessageDialog("Message", "A message from the controls\non two lines",
                                               false, "dialog_style", true);
    WyvRegisterWindow(message);
    WyvSetWindowPosition("Message", 420, 10);

    FileDialog *files = new FileDialog("Files");
    // The file dialog lists the *.txt files of data/language/ and is placed and sized only after
    // Init.
    files->Init(nullptr, "data/language/", "*.txt", false);
    files->SetPosition(700, 10);
    files->SetSize(300, 300);
    WyvRegisterWindow(files);

    StyleEditorWindow *editor = new StyleEditorWindow();
    editor->SetPosition(10, 360);
    WyvRegisterWindow(editor);
    WyvSetWindowSize("StyleEditor", 750, 400);
    WyvSetWindowPosition("StyleEditor", 10, 360);   // clamped at its first, taller size

    // Two full frames are drawn and flipped before any click.
    DrawFrame();
    Present();
    DrawFrame();
    Present();

    // A drop-down option: "Windowed" set to "No" through its popup.
    ASSERT_EQ(options->m_windowed, 1);
    // The click on Windowed is expected to open a popup window named "Windowed" held in
    // g_dropDownWindow. Choosing "Windowed 1" then sets m_windowed to 0 and closes the popup.
    ClickButton("ScreenOptions", "Windowed");
    ASSERT_NE(g_dropDownWindow, nullptr);
    DrawFrame();
    Present();
    ClickButton("Windowed", "Windowed 1");
    EXPECT_EQ(options->m_windowed, 0);
    EXPECT_EQ(g_dropDownWindow, nullptr);

    // A button: the first style's fill direction.
    Style *first = g_styleTable->m_styles.GetData(0);
    const bool horizontal = first->m_horizontal;
    // The click on "horizontal 0" flips the first style's m_horizontal.
    ClickButton("StyleEditor", "horizontal 0");
    EXPECT_NE(first->m_horizontal, horizontal);

    // A file row, whose name then shows in the selection line.
    ClickButton("Files", "File 0");
    // A click on the first file row selects exactly one file.
    EXPECT_EQ(files->m_selection.Size(), 1);

    DrawFrame();
    for (const char *name : {"ScreenOptions", "Message", "Files", "StyleEditor"}) ExpectDrawn(name);

    // The renderer saves a screenshot. When KORVEX_INTERFACE_SCREENSHOT names a path, a copy of
    // that file is written there.
    ASSERT_TRUE(g_renderer->SaveScreenshot());
    if (const char *copy = getenv("KORVEX_INTERFACE_SCREENSHOT")) {
        WriteWholeFile(copy, ReadWholeFile(g_renderer->LastScreenshotPath()));
    }
    Present();
    // An error raised by any GL call during the test would still be pending here.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(InterfaceDisplayTest, ApplyRecreatesTheDisplayAndKeepsDrawing)
{
    KorvexScreenOptionsWindow *options = new KorvexScreenOptionsWindow();
    options->SetPosition(100, 100);
    WyvRegisterWindow(options);
    DrawFrame();
    Present();

    // On Apply, the restarter rebuilds the window from the preferences, which are expected to be
    // saved to preferences.txt with ScreenWindowed = 1.
    ClickButton("ScreenOptions", "Apply");
    EXPECT_EQ(g_windowManager->m_screenW, SCREEN_W);
    EXPECT_TRUE(g_windowManager->Windowed());
    EXPECT_NE(ReadWholeFile(m_home->File("preferences.txt")).find("ScreenWindowed = 1"), std::string::npos);
    ASSERT_NE(options->GetButton("Apply"), nullptr) << "rebuilt after the restart";

    // Fonts and pictures come back on the new graphics context.
    DrawFrame();
    // The options window filled and showing text means its fonts and pictures loaded again after
    // the flush in RecreateDisplay.
    ExpectDrawn("ScreenOptions");
    Present();
}

}  // namespace
