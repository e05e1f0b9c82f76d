#ifndef _included_world_status_window_h
#define _included_world_status_window_h

// The thin bar at the top of the screen during a game: the alert level on a
// row of five level buttons, the game clock, the time left of a
// time-limited game, and the buttons through which a player asks the server
// for a game speed. Every change of the alert level is announced with a
// large message and a sound.

#include "interface/components/interface_button.h"
#include "interface/fading_window.h"
#include "math/fixed.h"

class WorldStatusWindow : public FadingWindow
{
public:
    explicit WorldStatusWindow(const char *name);
    ~WorldStatusWindow() override;

    void Create() override;
    void Render(bool hasFocus) override;

    // Announces a level different from the one seen at the last draw.
    void CheckAlertLevel(int level);

    int m_lastAlertLevel;
};

// One of the five level lamps; a click does nothing.
class KorvexButton : public InterfaceButton
{
public:
    KorvexButton() : m_level(5) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;

    int m_level;
};

class TimeScaleButton : public InterfaceButton
{
public:
    TimeScaleButton() : m_speed(1) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    // Asks the server for this speed when the local team may; also while the
    // game is paused, since a pause has no other way out.
    void MouseUp() override;

    // The tooltip for the speed: why it cannot be asked for, or who asked
    // for it. Sets the number of human teams that asked for it.
    void BuildTooltip(bool allowed, int *teamsAsking);

    Fixed m_speed;
};

// The "time left" text of a time-limited game: minutes and seconds below an
// hour (red), hours, minutes and seconds from an hour on (white). False when
// the game has no time limit running.
bool FormatTimeLimit(int seconds, char *out, size_t size, bool *red);

#endif
