/*
 * Implements the window manager on SDL through a DisplayBackend, which it owns and which makes
 * every platform call. Construction lists the sizes of the display under the mouse and reads the
 * desktop mode. CreateWin opens the window and GL context, retrying with weaker settings when that
 * fails. Flip and PollForMessages pump events, reread scale factors and sizes when the window
 * moves, and finish a mouse capture that had to wait for focus. Events go to the input manager
 * first, and to the fallback handler only when it returns -1.
 */
#include "jorrel/window_manager_sdl.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

#include "jorrel/display_backend.h"
#include "jorrel/input_manager.h"
#include "jorrel/desktop_opener.h"

namespace {

// Runs at process exit; clearing the global afterwards makes any later call return at once.
void DestroyWindowManagerAtExit()
{
    if (!g_windowManager) return;
    g_windowManager->DestroyWin();
    delete g_windowManager;
    g_windowManager = nullptr;
}

bool Contains(const DisplayRect &rect, int x, int y)
{
    // Half-open test: a display at x 0 with w 1920 holds x 0 to 1919, so a point on the edge
    // shared by two side-by-side displays belongs to the right one.
    return x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
}

} // namespace

WindowManager *CreateWindowManager()
{
    // The static flag registers the exit handler once, however many managers are created.
    static bool s_exitHandlerRegistered = false;
    if (!s_exitHandlerRegistered) {
        atexit(DestroyWindowManagerAtExit);
        s_exitHandlerRegistered = true;
    }
    return new WindowManagerSDL(CreateSDLDisplayBackend());
}

WindowManagerSDL::WindowManagerSDL(DisplayBackend *backend)
    : m_captureMousePending(false), m_displayIndex(0), m_backend(backend)
{
    int display = DisplayUnderMouse();
    ListResolutions(display);

    DisplayMode desktop = {0, 0, 0};
    // Colour depth comes from the display under the mouse, but the desktop size below is always
    // that of display 0, and refresh is fixed at 60 whatever the mode reports.
    if (m_backend->DesktopDisplayMode(display, &desktop)) m_desktopColourDepth = desktop.bitsPerPixel;
    m_desktopRefresh = 60;
    DisplayRect mainBounds = {0, 0, 0, 0};
    if (m_backend->DisplayBounds(0, &mainBounds)) {
        m_desktopScreenW = mainBounds.w;
        m_desktopScreenH = mainBounds.h;
    }
}

WindowManagerSDL::~WindowManagerSDL()
{
    ClearResolutions();
    delete m_backend;
}

int WindowManagerSDL::DisplayUnderMouse()
{
    int x = 0, y = 0;
    m_backend->GlobalMousePosition(&x, &y);
    int count = m_backend->NumDisplays();
    for (int i = 0; i < count; ++i) {
        DisplayRect bounds;
        // The first display whose bounds hold the point wins; a display whose bounds cannot be
        // read is skipped.
        if (m_backend->DisplayBounds(i, &bounds) && Contains(bounds, x, y)) return i;
    }
    char notice[160];
    snprintf(notice, sizeof(notice),
             "GetDisplayIndexForPoint() could not determine which display is under (%d, %d), "
             "so returning the first display.\n", x, y);
    m_backend->Print(notice);
    return 0;
}

void WindowManagerSDL::ListResolutions(int display)
{
    DisplayRect bounds = {0, 0, 0, 0};
    m_backend->DisplayBounds(display, &bounds);
    ClearResolutions();

    int count = m_backend->NumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        DisplayMode mode;
        if (!m_backend->GetDisplayMode(display, i, &mode)) continue;
        // Drops modes under 15 bits per pixel or 640 x 480, modes larger than the display, and
        // sizes already listed, so each width and height appears once. If the bounds could not be
        // read they stay 0 by 0 and every mode is dropped.
        if (mode.bitsPerPixel < 15 || mode.w < 640 || mode.h < 480) continue;
        if (mode.w > bounds.w || mode.h > bounds.h) continue;
        if (GetResolutionIndex(mode.w, mode.h) != -1) continue;
        m_resolutions.PutDataAtEnd(new Resolution(mode.w, mode.h));
    }
}

void WindowManagerSDL::ReadScaleFactors()
{
    int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
    m_backend->WindowSize(&windowW, &windowH);
    m_backend->DrawableSize(&drawableW, &drawableH);
    // The scale is drawable pixels per window point: a 1280 x 720 window with a 2560 x 1440
    // drawable gives 2.0. Without a window size the old factors stay.
    if (windowW > 0 && windowH > 0) {
        m_highDPIScaleX = (float)drawableW / (float)windowW;
        m_highDPIScaleY = (float)drawableH / (float)windowH;
    }
}

bool WindowManagerSDL::CreateWin(int width, int height, bool windowed, int /*colourDepth*/,
                                 int /*refreshRate*/, int zDepth, bool antiAlias, const char *title)
{
    int display = DisplayUnderMouse();
    DisplayMode current = {0, 0, 0};
    m_backend->CurrentDisplayMode(display, &current);
    m_windowed = windowed;
    DisplayRect bounds = {0, 0, 0, 0};
    m_backend->DisplayBounds(display, &bounds);

    if (windowed) {
        DisplayRect usable = bounds;
        m_backend->DisplayUsableBounds(display, &usable);
        // The space above the usable area (a top panel) is taken off once
        // more so that the window's title bar stays on the screen.
        int maxH = usable.h - (usable.y - bounds.y);
        // Example: a usable area at y 32 with h 1048 on a display at y 0 with h 1080 gives maxH
        // 1016, so a 1920 x 1080 request becomes 1920 x 1016.
        m_screenW = width < usable.w ? width : usable.w;
        m_screenH = height < maxH ? height : maxH;
        // The requested size, not the clamped one, is added when missing, so GetResolutionIndex
        // finds it later.
        if (GetResolutionIndex(width, height) == -1) {
            m_resolutions.PutDataAtEnd(new Resolution(width, height));
        }
    } else {
        // Fullscreen ignores the requested size and takes the display's current mode.
        m_screenW = current.w;
        m_screenH = current.h;
    }

    GLAttributes attributes;
    // A 24- or 32-bit mode gets 8 bits per channel; anything else, including a mode left at 0
    // because it could not be read, gets 5.
    attributes.colourBits = (current.bitsPerPixel == 24 || current.bitsPerPixel == 32) ? 8 : 5;
    attributes.depthBits = zDepth;
    // One multisample buffer is what the GL drivers here accept; asking for
    // more makes every request fail and anti-aliasing could never be had.
    attributes.multisampleBuffers = antiAlias ? 1 : 0;
    attributes.multisampleSamples = antiAlias ? 4 : 0;
    m_backend->SetGLAttributes(attributes);

    // Each attempt starts with no window and no context. A failure first drops anti-aliasing, then
    // falls back to a 16-bit depth buffer. Each step runs at most once because its condition is
    // false afterwards. When both are spent, the error is printed and false returned.
    for (;;) {
        m_backend->DestroyContext();
        m_backend->DestroyWindow();

        bool haveWindow = m_backend->CreateWindow(title, bounds.x, bounds.y, m_screenW, m_screenH, !windowed);
        bool haveContext = haveWindow && m_backend->CreateContext();
        if (haveWindow && haveContext) break;

        if (attributes.multisampleBuffers != 0 || attributes.multisampleSamples != 0) {
            m_backend->Print("Falling back to not anti-aliased.\n");
            attributes.multisampleBuffers = 0;
            attributes.multisampleSamples = 0;
            m_backend->SetGLAttributes(attributes);
            continue;
        }
        if (attributes.depthBits != 16) {
            m_backend->Print("Falling back to z-depth of 16.\n");
            attributes.depthBits = 16;
            m_backend->SetGLAttributes(attributes);
            continue;
        }

        char message[320];
        if (!haveWindow) {
            snprintf(message, sizeof(message), "SDL failed to open %d x %d window", m_screenW, m_screenH);
        } else {
            snprintf(message, sizeof(message), "Could not create SDL OpenGL context: %s\n", m_backend->LastError());
            // A window that got no context is destroyed before returning.
            m_backend->DestroyWindow();
        }
        m_backend->Print(message);
        return false;
    }

    if (!m_backend->MakeContextCurrent()) {
        char message[320];
        snprintf(message, sizeof(message), "Could not make SDL OpenGL context current: %s\n", m_backend->LastError());
        m_backend->Print(message);
        m_backend->DestroyContext();
        m_backend->DestroyWindow();
        return false;
    }

    // The display index is recorded only once the window and context are ready.
    m_displayIndex = display;
    ReadScaleFactors();

    // Both states belong to the program, not to one window: carry them over.
    if (!m_mousePointerVisible) HideMousePointer();
    if (m_mouseCaptured) CaptureMouse();
    return true;
}

void WindowManagerSDL::HideWin()
{
    m_backend->MinimiseWindow();
}

void WindowManagerSDL::DestroyWin()
{
}

void WindowManagerSDL::Flip()
{
    // Events are pumped before each swap, so the frame's input is handled and a deferred capture
    // retried first.
    PollForMessages();
    if (m_captureMousePending) CaptureMouse();
    m_backend->SwapWindow();
}

void WindowManagerSDL::PollForMessages()
{
    SDL_Event event;
    while (m_backend->PollEvent(&event)) {
        // A moved window may now be on another display with other scaling and modes, so the
        // factors, the index and the resolution list are all read again.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MOVED) {
            ReadScaleFactors();
            m_displayIndex = m_backend->WindowDisplayIndex();
            ListResolutions(m_displayIndex);
        }
        // Without an input manager every event counts as unhandled and goes to the fallback
        // handler.
        int handled = g_inputManager ? g_inputManager->EventHandler(event.type, &event) : -1;
        if (handled == -1 && m_fallbackEventHandler) m_fallbackEventHandler(event.type, &event, 0);
    }
    if (m_captureMousePending) CaptureMouse();
}

void WindowManagerSDL::SetMousePosition(int, int)
{
}

void WindowManagerSDL::CaptureMouse()
{
    // Without window focus nothing happens and nothing is marked pending. With window focus but no
    // mouse focus, the capture is deferred and retried by PollForMessages and Flip.
    if (g_inputManager && !g_inputManager->m_windowHasFocus) return;
    if (m_backend->WindowHasMouseFocus()) {
        m_backend->SetRelativeMouseMode(true);
        m_mouseCaptured = true;
        m_captureMousePending = false;
    } else {
        m_captureMousePending = true;
    }
}

void WindowManagerSDL::UncaptureMouse()
{
    m_backend->SetRelativeMouseMode(false);
    m_mouseCaptured = false;
    // Clearing the pending flag stops a deferred capture from taking the mouse later.
    m_captureMousePending = false;
}

void WindowManagerSDL::HideMousePointer()
{
    m_backend->ShowCursor(false);
    m_mousePointerVisible = false;
}

void WindowManagerSDL::UnhideMousePointer()
{
    m_backend->ShowCursor(true);
    m_mousePointerVisible = true;
}

bool WindowManagerSDL::OpenURL(const char *address)
{
    return OpenWebAddress(address);
}

void WindowManagerSDL::SetTitle(const char *title)
{
    // A null title becomes an empty one.
    m_backend->SetWindowTitle(title ? title : "");
}

void WindowManagerSDL::SetIcon(int width, int height, const unsigned char *rgba)
{
    // An empty size or missing pixels leave the current icon in place.
    if (width <= 0 || height <= 0 || !rgba) return;
    m_backend->SetWindowIcon(width, height, rgba);
}

void WindowManagerSDL::Flash()
{
    m_backend->FlashWindow();
}
