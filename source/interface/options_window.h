#ifndef _included_options_window_h
#define _included_options_window_h

// The options menu and the graphics, interface and network option windows.
// Each window works on its own copy of the preferences it shows; only its
// Apply button writes them back (and saves the file), so closing a window
// throws its edits away.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "interface/components/text_button.h"

#define OPTIONS_MENU_NAME "OptionsMenu"
#define OPTIONS_PORT_TEXT_SIZE 32

class OptionsMenuWindow : public InterfaceWindow
{
public:
    OptionsMenuWindow();
    void Create() override;
};

class ScreenOptionsButton : public InterfaceButton { public: void MouseUp() override; };
class GraphicsOptionsButton : public InterfaceButton { public: void MouseUp() override; };
class SoundOptionsButton : public InterfaceButton { public: void MouseUp() override; };
class NetworkOptionsButton : public InterfaceButton { public: void MouseUp() override; };
class ControlOptionsButton : public InterfaceButton { public: void MouseUp() override; };
class ApplyGraphicsButton : public InterfaceButton { public: void MouseUp() override; };
class ApplyControlsButton : public InterfaceButton { public: void MouseUp() override; };
class ApplyNetworkButton : public InterfaceButton { public: void MouseUp() override; };

class PlayerNameOptionsButton : public InterfaceButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

class ShowNetworkingHelpButton : public TextButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

class GraphicsOptionsWindow : public InterfaceWindow
{
public:
    GraphicsOptionsWindow();
    void Create() override;
    void Render(bool hasFocus) override;

    int m_smoothLines;
    int m_borders;
    int m_cityNames;
    int m_countryNames;
    int m_water;
    int m_radiation;
    int m_lowDetailWorld;
    int m_objectTrails;
    int m_lobbyEffects;
};

class ControlOptionsWindow : public InterfaceWindow
{
public:
    ControlOptionsWindow();
    void Create() override;
    void Render(bool hasFocus) override;

    int m_sideScrolling;
    int m_zoomSlow;
    int m_cameraDragging;
    int m_tooltips;
    float m_popupScale;
    int m_panicKey;
    int m_keyboardLayout;
    int m_ambxEnabled;
    int m_language;
};

class NetworkOptionsWindow : public InterfaceWindow
{
public:
    NetworkOptionsWindow();
    void Create() override;
    void Render(bool hasFocus) override;

    // The three port texts as they stood in the preferences.
    void ResetPortTexts();

    char m_clientPort[OPTIONS_PORT_TEXT_SIZE];
    char m_serverPort[OPTIONS_PORT_TEXT_SIZE];
    char m_metaServerPort[OPTIONS_PORT_TEXT_SIZE];
    int m_portForwarding;
    int m_trackSynchronisation;
};

// A port typed by the player: 0 (any free port) or 1025 to 65534. False for
// anything else, including a text that is not a whole number.
bool ParsePortText(const char *text, int *port);

// Web addresses leave through the window manager's opener, and only when
// they are http or https: phrase files and mods may name any scheme.
bool OpenCheckedWebAddress(const char *address);

// Switches a full-screen game to a 1024 x 768 window so that a page opened
// outside can be seen beside it.
void LeaveFullScreenForBrowser();

#endif
