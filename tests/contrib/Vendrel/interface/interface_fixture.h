#ifndef _included_interface_fixture_h
#define _included_interface_fixture_h

// The world the interface controls live in, without a display: a window
// manager that only reports a screen size and its modes, an input manager
// whose pointer the test moves, the window library at that screen size and
// a clock the test sets. The mouse goes through the window library exactly
// as the input manager would pass it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interface/components/drop_down_menu.h"
#include "interface/components/interface_clock.h"
#include "source/interface/headless_devices.h"
#include "wyvarn/wyvarn.h"

class FakeWindowManager : public NullWindowManager
{
public:
    FakeWindowManager(int w, int h, bool windowed = true) : NullWindowManager(w, h, windowed) {}

    Resolution *AddResolution(int w, int h, std::initializer_list<int> rates = {})
    {
        Resolution *resolution = new Resolution(w, h);
        for (int rate : rates) resolution->m_refreshRates.PutDataAtEnd(rate);
        m_resolutions.PutDataAtEnd(resolution);
        return resolution;
    }
};

using FakeInputManager = NullInputManager;

class InterfaceTest : public ::testing::Test
{
protected:
    static const int SCREEN_W = 1024;
    static const int SCREEN_H = 768;

    void SetUp() override
    {
        m_windowManager = new FakeWindowManager(SCREEN_W, SCREEN_H);
        g_windowManager = m_windowManager;
        m_input = new FakeInputManager();
        g_inputManager = m_input;
        WyvInitialise(SCREEN_W, SCREEN_H);
        FakeNow() = 100.0;
        SetInterfaceClock(FakeClock);
    }

    void TearDown() override
    {
        WyvShutdown();
        EXPECT_EQ(g_dropDownWindow, nullptr) << "a popup outlived the window library";
        g_dropDownWindow = nullptr;
        SetInterfaceClock(nullptr);
        g_inputManager = nullptr;
        delete m_input;
        g_windowManager = nullptr;
        delete m_windowManager;
    }

    void Mouse(int x, int y, bool lmb)
    {
        m_input->m_mouseX = x;
        m_input->m_mouseY = y;
        m_input->m_lmb = lmb;
        WyvUpdateMouse(x, y, lmb, false);
    }

    // Hover, press and release at one point, as three input events.
    void Click(int x, int y)
    {
        Mouse(x, y, false);
        Mouse(x, y, true);
        Mouse(x, y, false);
    }

    // A click on the centre of a window's button.
    void ClickButton(WyvWindow *window, const char *name)
    {
        WyvButton *button = window->GetButton(name);
        ASSERT_NE(button, nullptr) << name;
        Click(window->m_x + button->m_x + button->m_w / 2, window->m_y + button->m_y + button->m_h / 2);
    }

    // A typed character, as the input manager passes it.
    void Type(const char *text)
    {
        for (const char *c = text; *c; ++c) WyvUpdateKeyboard(0, false, false, false, (unsigned char)*c);
    }

    void PressKey(int keyId)
    {
        WyvUpdateKeyboard(keyId, false, false, false, 0);
    }

    FakeWindowManager *m_windowManager = nullptr;
    FakeInputManager *m_input = nullptr;
};

#endif
