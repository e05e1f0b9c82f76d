#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

#include "jorrel/status_icon.h"
#include "jorrel/window_manager.h"

// A real window on the virtual display carries the status icon's caption in
// its title, and takes its icon.

namespace {

// See the renderer's window tests: the graphics driver stays mapped so the
// leak checker can see its globals after SDL unloads it.
int PinGraphicsDriver(struct dl_phdr_info *info, size_t, void *)
{
    if (info->dlpi_name && strstr(info->dlpi_name, "_dri.so")) {
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

// The window of this program, opened here unless another test of the
// program already opened it.
SDL_Window *Window()
{
    if (!g_windowManager) {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
        g_windowManager = CreateWindowManager();
        if (!g_windowManager->CreateWin(800, 600, true, 32, 60, 24, false, "KORVEX")) return nullptr;
        dl_iterate_phdr(PinGraphicsDriver, nullptr);
    }
    return SDL_GL_GetCurrentWindow();
}

class PlainIcon : public WindowStatusIcon
{
protected:
    bool LoadImage(const char *, StatusIconImage *image) override
    {
        image->m_width = 16;
        image->m_height = 16;
        image->m_rgba.assign(16 * 16 * 4, 200);
        return true;
    }
};

} // namespace

TEST(StatusIconWindow, TheCaptionShowsInTheWindowTitle)
{
    SDL_Window *window = Window();
    ASSERT_NE(window, nullptr);

    PlainIcon icon;
    icon.SetCaption("Nuke launches detected");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "KORVEX - Nuke launches detected");
    icon.SetIcon("Korvex");
    icon.SetSubIcon("StatusIconNuke");
    icon.Update();
    icon.SetCaption("");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "KORVEX");
}
