#ifndef _included_attract_game_h
#define _included_attract_game_h

// The attract mode played for real: the App without a window, its client
// and server over UDP on 127.0.0.1 (see recorded_game.h), with its
// interface, the window library at 1024 by 768 and the main menu's Rolling
// Demo button clicked through the window library.

#include <unistd.h>

#include "interface/attract_mode.h"
#include "interface/interface.h"
#include "interface/main_menu.h"
#include "korvex.h"
#include "network/server.h"
#include "source/app/recorded_game.h"
#include "source/interface/interface_harness.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world_seams/map_seam.h"

// The world asks the map whether a unit may stand at a point; the program's
// map answers from the territory pictures, and so does this one, so that
// the computer teams place their units as they would in the program.
class TerritoryAnsweringMap : public RecordingMap
{
public:
    bool IsValidTerritory(int teamId, Fixed longitude, Fixed latitude, bool seaArea) override
    {
        const TerritoryMap *territories = GetAppSeam().GetTerritoryMap();
        return territories && territories->IsValidTerritory(teamId, longitude, latitude, seaArea);
    }
};

template <class Base>
class AttractGame : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        SetMapSeam(&m_territoryMap);
        m_windowManager = new HeadlessWindowManager(1024, 768);
        g_windowManager = m_windowManager;
        m_input = new HeadlessInputManager();
        g_inputManager = m_input;
        m_interface = new Interface();
        this->m_app->m_interface = m_interface;   // the App deletes it
        m_interface->Init();
        SetInterfaceSeam(m_interface);
        GetAttractMode() = AttractMode();
    }

    void TearDown() override
    {
        this->m_app->ShutdownCurrentGame();
        SetMapSeam(&this->m_map);
        WyvShutdown();
        SetInterfaceSeam(nullptr);
        GetAttractMode() = AttractMode();
        Base::TearDown();
        g_inputManager = nullptr;
        delete m_input;
        g_windowManager = nullptr;
        delete m_windowManager;
    }

    // A click on a button of a window, through the window library.
    void Click(WyvWindow *window, const char *name)
    {
        WyvButton *button = window->GetButton(name);
        ASSERT_NE(button, nullptr) << name;
        const int x = window->m_x + button->m_x + button->m_w / 2;
        const int y = window->m_y + button->m_y + button->m_h / 2;
        WyvUpdateMouse(x, y, false, false);
        WyvUpdateMouse(x, y, true, false);
        WyvUpdateMouse(x, y, false, false);
    }

    // The main menu's Rolling Demo, with the menu closed afterwards when
    // asked.
    void ClickRollingDemo(bool closeMenu)
    {
        WyvWindow *menu = m_interface->OpenMainMenuWindow();
        Click(menu, "Rolling Demo");
        if (closeMenu) WyvRemoveWindow(MAIN_MENU_NAME);
    }

    // Main loop passes with the interface's update at frameTime a frame,
    // until the condition holds or the seconds are up; whether it held.
    template <class Condition>
    bool RunUntil(Condition condition, double seconds, float frameTime = 0.1f)
    {
        MainLoopState state;
        const double end = RecordedGame::Seconds() + seconds;
        while (RecordedGame::Seconds() < end) {
            AppMainLoopPass(state);
            g_advanceTime = frameTime;
            m_interface->Update();
            if (condition()) return true;
            usleep(200);
        }
        return false;
    }

    TerritoryAnsweringMap m_territoryMap;
    HeadlessWindowManager *m_windowManager = nullptr;
    HeadlessInputManager *m_input = nullptr;
    Interface *m_interface = nullptr;
};

#endif
