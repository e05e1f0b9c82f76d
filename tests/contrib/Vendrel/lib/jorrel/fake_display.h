/*
 * Implements DisplayBackend entirely in memory so the window manager can be tested without a
 * screen. A test first fills the public fields (displays and their modes, mouse position, the
 * accept callbacks and flags), then hands the object to the window manager, and afterwards reads
 * back what happened: attributes of each window attempt, window geometry, titles, icon, swaps,
 * flashes and printed text. Window and context creation are judged against the attributes last
 * passed to SetGLAttributes, and a context needs an open window. Queued SDL events are handed out
 * by PollEvent one at a time, oldest first.
 */
#ifndef _included_fake_display_h
#define _included_fake_display_h

// A made-up video system for the window manager's logic: displays, modes,
// a window that opens or not as the test decides, and a queue of events.

#include <SDL.h>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "jorrel/display_backend.h"

class FakeDisplay : public DisplayBackend
{
public:
    // One display: bounds is its whole area and usable its area minus any panels. Modes answers
    // NumDisplayModes and GetDisplayMode; current and desktop answer their own queries.
    struct Display
    {
        DisplayRect bounds;
        DisplayRect usable;
        std::vector<DisplayMode> modes;
        DisplayMode current;
        DisplayMode desktop;
    };

    // Indexed by display number. Any index outside it makes the query methods fail.
    std::vector<Display> m_displays;
    int m_mouseX = 0;
    int m_mouseY = 0;

    // Whether a window, a context, and making it current succeed, given the
    // attributes in force. Everything succeeds unless a test says otherwise.
    std::function<bool(const GLAttributes &)> m_acceptWindow = [](const GLAttributes &) { return true; };
    // Checked only after a window is open.
    std::function<bool(const GLAttributes &)> m_acceptContext = [](const GLAttributes &) { return true; };
    // Decides MakeContextCurrent once a context exists.
    bool m_makeCurrentSucceeds = true;
    // Multiplies the window size for DrawableSize: an 800x600 window with scale 2 gives 1600x1200.
    int m_drawableScale = 1;
    bool m_mouseFocus = true;
    // Returned as is by WindowDisplayIndex, whether or not a window is open.
    int m_windowDisplay = 0;

    // The attributes in force, replaced on each SetGLAttributes. They start at zero.
    GLAttributes m_attributes = {0, 0, 0, 0};
    std::vector<GLAttributes> m_windowAttempts;   // attributes of every window asked for
    // Text of each Print call, in order; PrintedText joins it.
    std::vector<std::string> m_printed;
    // While true, CreateWindow refuses.
    bool m_windowOpen = false;
    bool m_contextOpen = false;
    int m_windowX = 0, m_windowY = 0, m_windowW = 0, m_windowH = 0;
    bool m_fullscreen = false;
    bool m_relativeMouse = false;
    bool m_cursorShown = true;
    bool m_minimised = false;
    int m_swaps = 0;
    // Front is the next event PollEvent gives.
    std::deque<SDL_Event> m_events;
    std::vector<std::string> m_titles;           // every title set, in order
    int m_iconWidth = 0, m_iconHeight = 0;
    std::vector<unsigned char> m_icon;           // the last icon set
    // Counts icons set while a window was open.
    int m_iconsSet = 0;
    int m_flashes = 0;

    // One display of the given size at the origin, with no offset panel.
    static FakeDisplay *Single(int w, int h, int bitsPerPixel = 32)
    {
        // Allocated with new and handed back to the caller.
        FakeDisplay *fake = new FakeDisplay();
        Display display;
        display.bounds = {0, 0, w, h};
        display.usable = {0, 0, w, h};
        // The current mode, the desktop mode and the only listed mode are all the same.
        display.current = {w, h, bitsPerPixel};
        display.desktop = {w, h, bitsPerPixel};
        display.modes.push_back({w, h, bitsPerPixel});
        fake->m_displays.push_back(display);
        return fake;
    }

    std::string PrintedText() const
    {
        std::string all;
        for (const std::string &line : m_printed) all += line;
        return all;
    }

    int NumDisplays() override { return (int)m_displays.size(); }

    bool DisplayBounds(int display, DisplayRect *out) override
    {
        // A bad display index returns false and leaves *out untouched; the other per-display
        // queries do the same.
        if (!Valid(display)) return false;
        *out = m_displays[display].bounds;
        return true;
    }

    bool DisplayUsableBounds(int display, DisplayRect *out) override
    {
        if (!Valid(display)) return false;
        *out = m_displays[display].usable;
        return true;
    }

    int NumDisplayModes(int display) override
    {
        // A bad display reports no modes rather than failing.
        return Valid(display) ? (int)m_displays[display].modes.size() : 0;
    }

    bool GetDisplayMode(int display, int index, DisplayMode *out) override
    {
        // Both the display and the mode index must be in range.
        if (!Valid(display) || index < 0 || index >= (int)m_displays[display].modes.size()) return false;
        *out = m_displays[display].modes[index];
        return true;
    }

    bool CurrentDisplayMode(int display, DisplayMode *out) override
    {
        if (!Valid(display)) return false;
        *out = m_displays[display].current;
        return true;
    }

    bool DesktopDisplayMode(int display, DisplayMode *out) override
    {
        if (!Valid(display)) return false;
        *out = m_displays[display].desktop;
        return true;
    }

    void GlobalMousePosition(int *x, int *y) override
    {
        *x = m_mouseX;
        *y = m_mouseY;
    }

    void SetGLAttributes(const GLAttributes &attributes) override { m_attributes = attributes; }

    bool CreateWindow(const char *, int x, int y, int w, int h, bool fullscreen) override
    {
        // Recorded before any check, so refused attempts are listed too and a test can see each
        // set of attributes the manager tried.
        m_windowAttempts.push_back(m_attributes);
        if (m_windowOpen) return false;   // the manager must destroy the old one first
        if (!m_acceptWindow(m_attributes)) return false;
        m_windowOpen = true;
        m_windowX = x;
        m_windowY = y;
        m_windowW = w;
        m_windowH = h;
        m_fullscreen = fullscreen;
        return true;
    }

    bool CreateContext() override
    {
        // A context needs an open window and the test's approval of the current attributes.
        if (!m_windowOpen || !m_acceptContext(m_attributes)) return false;
        m_contextOpen = true;
        return true;
    }

    // Succeeds only with a context and when the test allows it.
    bool MakeContextCurrent() override { return m_contextOpen && m_makeCurrentSucceeds; }
    void DestroyContext() override { m_contextOpen = false; }
    void DestroyWindow() override { m_windowOpen = false; }
    // The same text whatever failed.
    const char *LastError() override { return "no visual"; }

    // Reports 0 by 0 when no window is open.
    void WindowSize(int *w, int *h) override
    {
        *w = m_windowOpen ? m_windowW : 0;
        *h = m_windowOpen ? m_windowH : 0;
    }

    void DrawableSize(int *w, int *h) override
    {
        *w = m_windowOpen ? m_windowW * m_drawableScale : 0;
        *h = m_windowOpen ? m_windowH * m_drawableScale : 0;
    }

    int WindowDisplayIndex() override { return m_windowDisplay; }
    bool WindowHasMouseFocus() override { return m_windowOpen && m_mouseFocus; }
    void MinimiseWindow() override { m_minimised = true; }
    void SwapWindow() override { ++m_swaps; }
    void SetWindowTitle(const char *title) override
    {
        // Titles set while no window is open are not recorded.
        if (m_windowOpen) m_titles.push_back(title);
    }
    void SetWindowIcon(int width, int height, const unsigned char *rgba) override
    {
        // Icons set while no window is open are ignored.
        if (!m_windowOpen) return;
        m_iconWidth = width;
        m_iconHeight = height;
        // Copies width * height * 4 bytes of RGBA, computed in size_t: a 32 by 32 icon copies 4096
        // bytes.
        m_icon.assign(rgba, rgba + (size_t)width * height * 4);
        ++m_iconsSet;
    }
    void FlashWindow() override
    {
        // Flashes count only while a window is open.
        if (m_windowOpen) ++m_flashes;
    }
    void SetRelativeMouseMode(bool on) override { m_relativeMouse = on; }
    void ShowCursor(bool show) override { m_cursorShown = show; }

    // Returns false once the queue is empty, leaving *event unchanged.
    bool PollEvent(SDL_Event *event) override
    {
        if (m_events.empty()) return false;
        *event = m_events.front();
        m_events.pop_front();
        return true;
    }

    void Print(const char *text) override { m_printed.push_back(text); }

private:
    // True for indices 0 to m_displays.size() - 1.
    bool Valid(int display) const { return display >= 0 && display < (int)m_displays.size(); }
};

#endif
