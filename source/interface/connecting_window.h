#ifndef _included_connecting_window_h
#define _included_connecting_window_h

// The "Connection Status" window: a client's progress while it connects to
// a server and catches up with the game, first the connection itself, then
// the updates still to be received, then those still to be applied, each
// with a bar and an estimate of the time left. While any such window is
// registered the client's catch-up flag is set, so the main loop runs extra
// passes; the window closes itself once the client has caught up or has been
// disconnected.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"

#define CONNECTING_WINDOW_NAME "Connection Status"

// What one frame of the window shows, worked out from the client before
// anything is drawn.
struct ConnectingFrame
{
    int m_state;                  // the client's connection state
    float m_stateProgress;        // 1 connected, 0.5 connecting, 0 otherwise
    int m_attempts;               // join requests sent so far
    bool m_connected;             // states 2 and 3
    int m_unreceived;
    float m_receiveProgress;
    bool m_synchronising;         // the second bar is shown
    int m_unprocessed;            // 0 while the second bar is not shown
    float m_synchroniseProgress;
    bool m_hasEstimate;           // a time remaining is shown
    int m_estimateMinutes;
    int m_estimateSeconds;
    bool m_caughtUp;              // connected, at most 4 missing and 4 waiting
    bool m_disconnected;          // state 0: the attempt failed or was refused
    int m_keptOutSeconds;         // connecting: the server keeps this address out so long yet
};

class ConnectingWindow : public InterfaceWindow
{
public:
    ConnectingWindow();
    ~ConnectingWindow() override;

    ConnectingWindow(const ConnectingWindow &) = delete;
    ConnectingWindow &operator=(const ConnectingWindow &) = delete;

    void Create() override;
    // Follows the client and closes the window once it has caught up or has
    // been dropped.
    void Update() override;
    void Render(bool hasFocus) override;

    // Moves the stages on from the client's state at time now (seconds) and
    // gives what the frame shows.
    ConnectingFrame Measure(float now);
    // The frame drawn last (measured by the latest update).
    const ConnectingFrame &LastFrame() const { return m_frame; }

    // The shared estimate of a stage's remaining time: a linear
    // extrapolation of the stage so far, worked out again at most twice a
    // second. False, with nothing changed, while the progress is not above 0.
    static bool EstimateTimeRemaining(float progress, float stageStartTime, float now, float *seconds);
    // Forgets the shared estimate (a new run starts without one).
    static void ResetEstimate();

    int m_maxUnreceived;
    int m_maxUnprocessed;
    bool m_openLobby;           // open the lobby and chat windows once connected
    int m_stage;                // 0 not connected yet, 1 receiving, 2 synchronising
    float m_stageStartTime;

private:
    ConnectingFrame m_frame;
    bool m_measured;            // m_frame holds this window's latest frame
};

class AbortButton : public InterfaceButton
{
public:
    // Ends the attempt: the lobby window and this window go, and the game
    // being joined ends with them.
    void MouseUp() override;
};

// The one way to open the window: the open one, or a new one registered
// without a parent. openLobby asks the window, new or open, to open the
// lobby once connected; false leaves an earlier request standing.
ConnectingWindow *OpenConnectingWindow(bool openLobby);

// A new window, not yet registered, as the interface's connection watch
// makes them.
WyvWindow *NewConnectingWindow();

#endif
