#ifndef _included_window_manager_h
#define _included_window_manager_h

#include "zorbin/llist.h"

union SDL_Event;

// A selectable screen size, in window points.
class Resolution
{
public:
    Resolution(int width, int height) : m_width(width), m_height(height) {}

    int m_width;
    int m_height;
    LList<int> m_refreshRates;     // stays empty on this platform
};

// Receives (type, event, 0) for every system event the input manager does
// not take.
typedef void (*FallbackEventHandler)(unsigned int type, const SDL_Event *event, int extra);

// Owns the program's one window and its OpenGL context.
class WindowManager
{
public:
    WindowManager();
    virtual ~WindowManager();

    // colourDepth and refreshRate are accepted for the preferences' sake and
    // not used on this platform.
    virtual bool CreateWin(int width, int height, bool windowed, int colourDepth,
                           int refreshRate, int zDepth, bool antiAlias, const char *title) = 0;
    virtual void HideWin() = 0;
    virtual void DestroyWin() = 0;
    virtual void Flip() = 0;
    virtual void PollForMessages() = 0;
    virtual void SetMousePosition(int x, int y) = 0;
    virtual void CaptureMouse() = 0;
    virtual void UncaptureMouse() = 0;
    virtual void HideMousePointer() = 0;
    virtual void UnhideMousePointer() = 0;
    // True when the address was handed to the desktop's opener.
    virtual bool OpenURL(const char *address) = 0;
    // What the desktop shows of the window while the game is hidden: its
    // title, its icon (width * height RGBA pixels, the top row first) and a
    // request for attention. Without a window they change nothing.
    virtual void SetTitle(const char *title) { (void)title; }
    virtual void SetIcon(int width, int height, const unsigned char *rgba)
    {
        (void)width;
        (void)height;
        (void)rgba;
    }
    virtual void Flash() {}

    void GetDesktopMode(int *width, int *height, int *refresh, int *colourDepth) const;
    int GetResolutionIndex(int width, int height);
    Resolution *GetResolution(int index);
    float GetHighDPIScaleX() const { return m_highDPIScaleX; }
    float GetHighDPIScaleY() const { return m_highDPIScaleY; }
    bool Windowed() const { return m_windowed; }
    bool IsMouseCaptured() const { return m_mouseCaptured; }
    void SetFallbackEventHandler(FallbackEventHandler handler);
    FallbackEventHandler GetFallbackEventHandler() const { return m_fallbackEventHandler; }

    LList<Resolution *> m_resolutions;
    int m_screenW;
    int m_screenH;
    bool m_windowed;
    bool m_mouseCaptured;
    bool m_mousePointerVisible;
    int m_desktopScreenW;
    int m_desktopScreenH;
    int m_desktopColourDepth;
    int m_desktopRefresh;
    float m_highDPIScaleX;
    float m_highDPIScaleY;

protected:
    void ClearResolutions();

    FallbackEventHandler m_fallbackEventHandler;
};

extern WindowManager *g_windowManager;

// The SDL window manager with no window open yet. Its teardown (window,
// context, SDL) is registered to run at process exit.
WindowManager *CreateWindowManager();

#endif
