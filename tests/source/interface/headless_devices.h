#ifndef _included_headless_devices_h
#define _included_headless_devices_h

// A window manager that only reports a screen size and opens nothing, and an
// input manager that takes no events of its own, for tests and scripted
// players without a display; the fake clock comes with them. No test
// framework here: the end-to-end peer uses it too.

#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "../fake_clock.h"

class NullWindowManager : public WindowManager
{
public:
    NullWindowManager(int w, int h, bool windowed = true)
    {
        m_screenW = w;
        m_screenH = h;
        m_windowed = windowed;
    }
    bool CreateWin(int, int, bool, int, int, int, bool, const char *) override { return true; }
    void HideWin() override {}
    void DestroyWin() override {}
    void Flip() override {}
    void PollForMessages() override {}
    void SetMousePosition(int, int) override {}
    void CaptureMouse() override {}
    void UncaptureMouse() override {}
    void HideMousePointer() override {}
    void UnhideMousePointer() override {}
    bool OpenURL(const char *) override { return false; }
};

class NullInputManager : public InputManager
{
public:
    void WaitEvent() override {}
    int EventHandler(unsigned int, const SDL_Event *) override { return -1; }
};

#endif
