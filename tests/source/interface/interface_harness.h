#ifndef _included_interface_harness_h
#define _included_interface_harness_h

// The App without a window (see app_fixture.h) with its interface, a
// window manager that only reports a screen size, an input manager whose
// keys and pointer the test sets, the window library at that size and the
// one fake clock of the App's fixture driving the interface's timing.
// Overlay texts are measured without fonts: half the size per byte.

#include <cstring>

#include "interface/components/interface_clock.h"
#include "interface/interface.h"
#include "korvex.h"
#include "source/app/app_fixture.h"
#include "source/interface/headless_devices.h"
#include "source/interface/pointer_clicks.h"
#include "wyvarn/wyvarn.h"

class HeadlessWindowManager : public NullWindowManager
{
public:
    HeadlessWindowManager(int w, int h) : NullWindowManager(w, h) {}
    bool CreateWin(int w, int h, bool windowed, int, int, int, bool, const char *) override
    {
        m_screenW = w > 0 ? w : m_screenW;
        m_screenH = h > 0 ? h : m_screenH;
        m_windowed = windowed;
        ++m_windowsCreated;
        return true;
    }

    int m_windowsCreated = 0;
};

using HeadlessInputManager = NullInputManager;

inline float HalfSizePerByte(const char *text, float size)
{
    return text ? 0.5f * size * (float)strlen(text) : 0.0f;
}

class InterfaceHarness : public AppFixture
{
protected:
    static const int SCREEN_W = 1024;
    static const int SCREEN_H = 768;

    void SetUp() override
    {
        AppFixture::SetUp();
        FakeNow() = 100.0;
        m_windowManager = new HeadlessWindowManager(SCREEN_W, SCREEN_H);
        g_windowManager = m_windowManager;
        m_input = new HeadlessInputManager();
        g_inputManager = m_input;
        ClearKeys();
        // As shipped: the tracking notice only when asked for.
        g_preferences->SetInt("NetworkTrackSynchronisation", 0);
        SetInterfaceClock(&FakeClock);
        SetOverlayTextMeasure(&HalfSizePerByte);
        ResetConnectionWatch();
        m_interface = new Interface();
        m_app->m_interface = m_interface;   // the App deletes it
        m_interface->Init();
        SetInterfaceSeam(m_interface);
        g_advanceTime = 0.1f;
    }

    void TearDown() override
    {
        WyvShutdown();
        SetInterfaceSeam(nullptr);
        SetInterfaceClock(nullptr);
        SetOverlayTextMeasure(nullptr);
        SetConnectionStatusFactory(nullptr);
        SetScreenshotSaver(nullptr);
        ResetConnectionWatch();
        ClearKeys();
        AppFixture::TearDown();
        g_inputManager = nullptr;
        delete m_input;
        g_windowManager = nullptr;
        delete m_windowManager;
    }

    static void ClearKeys()
    {
        memset(g_keys, 0, sizeof(g_keys));
        memset(g_keyDeltas, 0, sizeof(g_keyDeltas));
    }

    // One frame of the interface: the held keys stay down, pressed ones go
    // down this frame.
    void Frame(std::initializer_list<int> held = {}, std::initializer_list<int> pressed = {})
    {
        memset(g_keyDeltas, 0, sizeof(g_keyDeltas));
        for (int key : held) g_keys[key] = 1;
        for (int key : pressed) {
            g_keys[key] = 1;
            g_keyDeltas[key] = 1;
        }
        m_interface->Update();
        FakeNow() += g_advanceTime;
    }

    void ReleaseAll() { ClearKeys(); }

    void Mouse(int x, int y, bool lmb) { MovePointer(m_input, x, y, lmb); }
    void ClickButton(WyvWindow *window, const char *name) { ClickWindowButton(m_input, window, name); }

    int CountWindows(const char *prefix)
    {
        int count = 0;
        LList<WyvWindow *> *windows = WyvGetWindows();
        for (int i = 0; i < windows->Size(); ++i) {
            if (strncmp(windows->GetData(i)->m_name, prefix, strlen(prefix)) == 0) ++count;
        }
        return count;
    }

    // The overlay's texts of one pass at the current fake time.
    void Compose(const OverlayNetState &net = OverlayNetState())
    {
        m_interface->ComposeOverlay(net, FakeNow());
    }

    const OverlayItem *FindText(const char *needle)
    {
        for (int i = 0; i < m_interface->m_numOverlay; ++i) {
            const OverlayItem &item = m_interface->m_overlay[i];
            if (item.m_kind != OverlayItem::SQUARE && strstr(item.m_text, needle)) return &item;
        }
        return nullptr;
    }

    HeadlessWindowManager *m_windowManager = nullptr;
    HeadlessInputManager *m_input = nullptr;
    Interface *m_interface = nullptr;
};

#endif
