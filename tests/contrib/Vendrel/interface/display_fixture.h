#ifndef _included_display_fixture_h
#define _included_display_fixture_h

// A real window on the virtual display for the window tests, and reads of
// its back buffer.

#include <GL/gl.h>
#include <cstdlib>
#include <vector>

#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "source/app/program_screen.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

const int SCREEN_W = 1024;
const int SCREEN_H = 768;

// The software GL driver keeps a few bytes of its code generator from the
// first drawing until the process ends. That drawing is done here with the
// leak checker looking away, so that it reports only leaks of our own.
inline void WarmUpDriver()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    glBegin(GL_TRIANGLES);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glFinish();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

// Opens (or re-creates) the window at SCREEN_W x SCREEN_H with the input
// manager; false when the display would not give that size.
inline bool OpenDisplay(const char *title)
{
    if (!g_windowManager) {
        KeepOffDesktopBus();
        g_windowManager = CreateWindowManager();
    }
    if (!g_windowManager->CreateWin(SCREEN_W, SCREEN_H, true, 32, 60, 24, false, title)) return false;
    if (!g_inputManager) g_inputManager = CreateInputManager();
    WarmUpDriver();
    return g_windowManager->m_screenW == SCREEN_W && g_windowManager->m_screenH == SCREEN_H;
}

struct Pixel
{
    int r, g, b;
};

// The RGB bytes of a rectangle of the back buffer given from the top left,
// its rows bottom up as GL returns them.
inline std::vector<unsigned char> ReadBlock(int x, int y, int w, int h)
{
    std::vector<unsigned char> block((size_t)w * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, SCREEN_H - y - h, w, h, GL_RGB, GL_UNSIGNED_BYTE, block.data());
    return block;
}

// A pixel of the back buffer, counted from the top left.
inline Pixel ReadPixel(int x, int y)
{
    const std::vector<unsigned char> rgb = ReadBlock(x, y, 1, 1);
    return Pixel{rgb[0], rgb[1], rgb[2]};
}

#endif
