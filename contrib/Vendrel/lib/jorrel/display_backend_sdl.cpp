/*
 * Relays every DisplayBackend call to SDL's video and OpenGL functions. The constructor starts SDL
 * video, and the destructor tears things down in reverse order: context, then window, then SDL
 * itself. The object holds at most one window and one GL context, created in the order
 * SetGLAttributes, CreateWindow, CreateContext, MakeContextCurrent. While no window exists, the
 * window methods do nothing or report zero or false. The display queries copy SDL's structures
 * into the backend's own through ToMode and ToRect, so callers need no SDL types for them.
 */
#include "jorrel/display_backend.h"

#include <SDL.h>
#include <cstdio>
#include <dlfcn.h>

#include "misc/debug_utils.h"

namespace {

// Always returns true, so a query can chain it after SDL's success test. When SDL fails, the &&
// skips the copy and *out is left untouched. The bit depth is taken out of SDL's packed pixel
// format.
bool ToMode(const SDL_DisplayMode &sdl, DisplayMode *out)
{
    out->w = sdl.w;
    out->h = sdl.h;
    out->bitsPerPixel = (int)SDL_BITSPERPIXEL(sdl.format);
    return true;
}

// Same contract as ToMode: it always returns true and copies only when the SDL call before it
// succeeded.
bool ToRect(const SDL_Rect &sdl, DisplayRect *out)
{
    out->x = sdl.x;
    out->y = sdl.y;
    out->w = sdl.w;
    out->h = sdl.h;
    return true;
}

// The leak checker of the sanitizer build runs after SDL_Quit has unloaded
// the GL libraries: what the driver still held is then reported as leaked,
// with no module to name. Keeping the libraries mapped until the process
// ends leaves those blocks reachable from the driver's own globals, so the
// checker still sees every leak of ours.
static void KeepGraphicsLibrariesLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    static const char *const libraries[] = {
        "libGL.so.1", "libGLX_mesa.so.0", "libglapi.so.0", "swrast_dri.so",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
    };
    for (const char *library : libraries) dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}

class DisplayBackendSDL : public DisplayBackend
{
public:
    DisplayBackendSDL() : m_window(nullptr), m_context(nullptr)
    {
        KeepGraphicsLibrariesLoaded();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) FatalError("Couldn't initialise SDL");
    }

    ~DisplayBackendSDL() override
    {
        // The context is deleted before the window it draws into. Both calls accept an object that
        // is already gone, so an earlier explicit teardown does no harm.
        DestroyContext();
        DestroyWindow();
        SDL_Quit();
    }

    int NumDisplays() override { return SDL_GetNumVideoDisplays(); }

    bool DisplayBounds(int display, DisplayRect *out) override
    {
        SDL_Rect rect;
        return SDL_GetDisplayBounds(display, &rect) == 0 && ToRect(rect, out);
    }

    bool DisplayUsableBounds(int display, DisplayRect *out) override
    {
        SDL_Rect rect;
        return SDL_GetDisplayUsableBounds(display, &rect) == 0 && ToRect(rect, out);
    }

    int NumDisplayModes(int display) override { return SDL_GetNumDisplayModes(display); }

    bool GetDisplayMode(int display, int index, DisplayMode *out) override
    {
        SDL_DisplayMode mode;
        return SDL_GetDisplayMode(display, index, &mode) == 0 && ToMode(mode, out);
    }

    bool CurrentDisplayMode(int display, DisplayMode *out) override
    {
        SDL_DisplayMode mode;
        return SDL_GetCurrentDisplayMode(display, &mode) == 0 && ToMode(mode, out);
    }

    bool DesktopDisplayMode(int display, DisplayMode *out) override
    {
        SDL_DisplayMode mode;
        return SDL_GetDesktopDisplayMode(display, &mode) == 0 && ToMode(mode, out);
    }

    void GlobalMousePosition(int *x, int *y) override { SDL_GetGlobalMouseState(x, y); }

    // SDL reads these attributes when the next window and context are created, so this call must
    // come before CreateWindow. The single colour depth goes to red, green and blue alike, and
    // alpha keeps SDL's default. Double buffering is always requested because SwapWindow presents
    // each frame.
    void SetGLAttributes(const GLAttributes &a) override
    {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.colourBits);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.colourBits);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.colourBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisampleBuffers);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisampleSamples);
    }

    bool CreateWindow(const char *title, int x, int y, int w, int h, bool fullscreen) override
    {
        // With high DPI allowed, the drawable can have more pixels than the window has units,
        // which is why DrawableSize is reported apart from WindowSize. Desktop fullscreen keeps
        // the desktop's mode instead of switching to w by h.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Expects no window to exist yet, since the header allows one at a time; a null title
        // becomes an empty one.
        m_window = SDL_CreateWindow(title ? title : "", x, y, w, h, flags);
        return m_window != nullptr;
    }

    bool CreateContext() override
    {
        if (!m_window) return false;
        m_context = SDL_GL_CreateContext(m_window);
        return m_context != nullptr;
    }

    bool MakeContextCurrent() override
    {
        if (!m_window || !m_context || SDL_GL_MakeCurrent(m_window, m_context) != 0) return false;
        // The main loop never sleeps: waiting for the vertical blank in the
        // buffer swap is what paces it. A driver without vsync just runs free.
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    void DestroyContext() override
    {
        if (m_context) SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
    }

    void DestroyWindow() override
    {
        if (m_window) SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }

    const char *LastError() override { return SDL_GetError(); }

    void WindowSize(int *w, int *h) override
    {
        *w = *h = 0;
        // The sizes were zeroed first, so a missing window reads as 0 by 0.
        if (m_window) SDL_GetWindowSize(m_window, w, h);
    }

    void DrawableSize(int *w, int *h) override
    {
        *w = *h = 0;
        if (m_window) SDL_GL_GetDrawableSize(m_window, w, h);
    }

    int WindowDisplayIndex() override
    {
        int index = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
        // SDL reports an error as a negative index; that case and the no-window case both fall
        // back to display 0, so callers can always index a display.
        return index < 0 ? 0 : index;
    }

    bool WindowHasMouseFocus() override
    {
        return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MOUSE_FOCUS) != 0;
    }

    void MinimiseWindow() override
    {
        if (m_window) SDL_MinimizeWindow(m_window);
    }

    void SetWindowTitle(const char *title) override
    {
        if (m_window) SDL_SetWindowTitle(m_window, title);
    }

    void SetWindowIcon(int width, int height, const unsigned char *rgba) override
    {
        if (!m_window) return;
        // The surface borrows the pixels, which outlive it.
        SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom((void *)rgba, width, height, 32, width * 4,
                                                                  SDL_PIXELFORMAT_RGBA32);
        if (!surface) return;
        // The surface rows are width * 4 bytes with no padding. The surface is freed as soon as
        // the icon is set, so the caller's pixels need only live through this call.
        SDL_SetWindowIcon(m_window, surface);
        SDL_FreeSurface(surface);
    }

    void FlashWindow() override
    {
        if (m_window) SDL_FlashWindow(m_window, SDL_FLASH_UNTIL_FOCUSED);
    }

    void SwapWindow() override
    {
        if (m_window) SDL_GL_SwapWindow(m_window);
    }

    void SetRelativeMouseMode(bool on) override { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); }

    void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    bool PollEvent(SDL_Event *event) override { return SDL_PollEvent(event) != 0; }

    void Print(const char *text) override
    {
        // Flushing makes each notice appear at once, even when standard output is a pipe or file
        // and therefore fully buffered.
        fputs(text, stdout);
        fflush(stdout);
    }

private:
    SDL_Window *m_window;
    SDL_GLContext m_context;
};

} // namespace

// The caller owns the returned backend; deleting it quits SDL.
DisplayBackend *CreateSDLDisplayBackend()
{
    return new DisplayBackendSDL();
}
