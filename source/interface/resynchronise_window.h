#ifndef _included_resynchronise_window_h
#define _included_resynchronise_window_h

// The window opened when the server names this client as out of
// synchronisation: it explains the problem and offers one button that throws
// the local world away and fetches the game from the server again, from its
// first update. It closes itself once the server no longer names the client.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"

#define RESYNCHRONISE_WINDOW_NAME "Resynchronise"

class ResynchroniseWindow : public InterfaceWindow
{
public:
    ResynchroniseWindow();

    void Create() override;
    void Update() override;
    void Render(bool hasFocus) override;

    // While false the window has no close button and goes by itself once
    // the client is synchronised again.
    bool m_keepOpen;
};

class ResynchronisedButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

// Throws the local world away and asks the server for the game from update
// 0; the "Connection Status" window shows the progress. Pressed again while
// that runs, it starts over with the same connection window.
void ResynchroniseWithServer();

#endif
