#ifndef _included_display_backend_h
#define _included_display_backend_h

union SDL_Event;

struct DisplayRect
{
    int x, y, w, h;
};

struct DisplayMode
{
    int w, h;
    int bitsPerPixel;
};

struct GLAttributes
{
    int colourBits;          // per channel: 8 or 5
    int depthBits;
    int multisampleBuffers;
    int multisampleSamples;
};

// Everything the window manager asks of the video system. The window
// manager's decisions (which modes to list, how big a window may be, which
// fall-back to try next) live above this line, so they can be checked with a
// made-up display; the SDL implementation below it only relays calls.
class DisplayBackend
{
public:
    virtual ~DisplayBackend() = default;

    virtual int NumDisplays() = 0;
    virtual bool DisplayBounds(int display, DisplayRect *out) = 0;
    virtual bool DisplayUsableBounds(int display, DisplayRect *out) = 0;
    virtual int NumDisplayModes(int display) = 0;
    virtual bool GetDisplayMode(int display, int index, DisplayMode *out) = 0;
    virtual bool CurrentDisplayMode(int display, DisplayMode *out) = 0;
    virtual bool DesktopDisplayMode(int display, DisplayMode *out) = 0;
    virtual void GlobalMousePosition(int *x, int *y) = 0;

    // At most one window with one context exists at a time.
    virtual void SetGLAttributes(const GLAttributes &attributes) = 0;
    virtual bool CreateWindow(const char *title, int x, int y, int w, int h, bool fullscreen) = 0;
    virtual bool CreateContext() = 0;
    virtual bool MakeContextCurrent() = 0;
    virtual void DestroyContext() = 0;
    virtual void DestroyWindow() = 0;
    virtual const char *LastError() = 0;
    virtual void WindowSize(int *w, int *h) = 0;
    virtual void DrawableSize(int *w, int *h) = 0;
    virtual int WindowDisplayIndex() = 0;
    virtual bool WindowHasMouseFocus() = 0;
    virtual void MinimiseWindow() = 0;
    virtual void SwapWindow() = 0;
    // The window's title, its icon (width * height RGBA pixels, the top row
    // first) and a request for the user's attention; nothing without a window.
    virtual void SetWindowTitle(const char *title) { (void)title; }
    virtual void SetWindowIcon(int width, int height, const unsigned char *rgba)
    {
        (void)width;
        (void)height;
        (void)rgba;
    }
    virtual void FlashWindow() {}

    virtual void SetRelativeMouseMode(bool on) = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual bool PollEvent(SDL_Event *event) = 0;

    // Notices for the person starting the program (standard output).
    virtual void Print(const char *text) = 0;
};

// The SDL video system; starts SDL's video part, a fatal error when it cannot.
DisplayBackend *CreateSDLDisplayBackend();

#endif
