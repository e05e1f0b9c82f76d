#ifndef _included_window_manager_sdl_h
#define _included_window_manager_sdl_h

#include "jorrel/window_manager.h"

class DisplayBackend;

class WindowManagerSDL : public WindowManager
{
public:
    // Takes ownership of the backend; lists the screen sizes of the display
    // under the mouse and reads the desktop mode.
    explicit WindowManagerSDL(DisplayBackend *backend);
    ~WindowManagerSDL() override;

    bool CreateWin(int width, int height, bool windowed, int colourDepth,
                   int refreshRate, int zDepth, bool antiAlias, const char *title) override;
    void HideWin() override;
    void DestroyWin() override;
    void Flip() override;
    void PollForMessages() override;
    void SetMousePosition(int x, int y) override;
    void CaptureMouse() override;
    void UncaptureMouse() override;
    void HideMousePointer() override;
    void UnhideMousePointer() override;
    bool OpenURL(const char *address) override;
    void SetTitle(const char *title) override;
    void SetIcon(int width, int height, const unsigned char *rgba) override;
    void Flash() override;

    // The display whose bounds hold the global mouse position; 0, with a
    // notice, when none does.
    int DisplayUnderMouse();

    // Rebuilds m_resolutions from the display's modes.
    void ListResolutions(int display);

    bool m_captureMousePending;
    int m_displayIndex;

private:
    void ReadScaleFactors();

    DisplayBackend *m_backend;
};

#endif
