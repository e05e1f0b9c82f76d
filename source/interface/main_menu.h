#ifndef _included_main_menu_h
#define _included_main_menu_h

// The main menu, from which every game starts and the program ends, with
// its two confirmations: leaving the program and leaving the current game.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"

#define MAIN_MENU_NAME "Main Menu"
#define MAIN_MENU_WIDTH 190
#define MAIN_MENU_HEIGHT 325
// During a game the buttons that start one are gone and the menu shorter.
#define MAIN_MENU_GAME_HEIGHT 268
// The manual, beside the program's data.
#define USER_MANUAL_NAME "KORVEX User Manual"
// The message that the manual is there but no program could show it.
#define USER_MANUAL_NO_VIEWER "No Manual Viewer"

// The button set is that of the moment the menu is made: whether a game runs
// and whether the client is connected to a server.
class MainMenu : public InterfaceWindow
{
public:
    MainMenu();
    void Create() override;
};

class MainMenuNewGameButton : public InterfaceButton { public: void MouseUp() override; };
class MainMenuJoinGameButton : public InterfaceButton { public: void MouseUp() override; };
class UserManualButton : public InterfaceButton { public: void MouseUp() override; };
class ShowTutorialMenuButton : public InterfaceButton { public: void MouseUp() override; };
class DemoModeButton : public InterfaceButton { public: void MouseUp() override; };
class MainMenuOptionsButton : public InterfaceButton { public: void MouseUp() override; };
class DebugButton : public InterfaceButton { public: void MouseUp() override; };
class ModWindowButton : public InterfaceButton { public: void MouseUp() override; };
class MainMenuLeaveGameButton : public InterfaceButton { public: void MouseUp() override; };
class MainMenuExitButton : public InterfaceButton { public: void MouseUp() override; };

class ConfirmExitWindow : public InterfaceWindow
{
public:
    ConfirmExitWindow();
    void Create() override;
    void Render(bool hasFocus) override;
};

class ConfirmLeaveGameWindow : public InterfaceWindow
{
public:
    ConfirmLeaveGameWindow();
    void Create() override;
    void Render(bool hasFocus) override;
};

class ConfirmExitButton : public InterfaceButton { public: void MouseUp() override; };
class ConfirmLeaveGameButton : public InterfaceButton { public: void MouseUp() override; };

// Asks before quitting; a confirmation already open only comes to the
// front. windowToClose (a window name, or null) goes when one is opened.
void ConfirmExit(const char *windowToClose);
// Quits without asking.
void ExitGameNow();

// Opens the user manual with the desktop's document viewer; false, with a
// message saying so, when it cannot be opened: that the file is missing, or
// that no program to open it was found, with its path.
bool OpenUserManual();
// The opener OpenUserManual uses (the desktop's by default); tests put their
// own in place.
typedef bool (*DocumentOpener)(const char *name, const char *extension);
void SetDocumentOpener(DocumentOpener opener);

#endif
