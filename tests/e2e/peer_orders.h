#ifndef _included_peer_orders_h
#define _included_peer_orders_h

// The order game of the test peers. The player (the host with a team of its
// own) places an air base by request, and once fighters may fly, its map
// renderer gets scripted clicks: a click on the base selects it, a click on
// an empty point orders a fighter there. Without a window the clicks go
// through a stand-in input manager straight into the map's update; with the
// program's window (the peer's window mode) they are mouse events that the
// window manager collects and the App's frame hands to the map. Either way
// the order leaves only as the client's letter, like any player's.
//
// Every peer with an orders file watches its own world and writes
// "fighter <update id> <object id> <team id>" for the first fighter of a
// player's team, the update id being the one whose tick made it; the
// player also notes "selected <update id> <object id>" and
// "ordered <update id>". Peers that applied the same order in the same
// update write the same fighter line.

#include <cstdio>
#include <memory>

class App;
class InputManager;
class MapRenderer;
class WindowManager;

class PeerOrders
{
public:
    // windowed: the App has its window and map renderer and draws frames of
    // its own; the clicks become that window's mouse events.
    PeerOrders(App *app, FILE *out, bool play, bool windowed);
    ~PeerOrders();

    PeerOrders(const PeerOrders &) = delete;
    PeerOrders &operator=(const PeerOrders &) = delete;

    // After every pass of the main loop; framesDrawn counts the frames the
    // window mode has drawn so far.
    void Step(double now, int framesDrawn);
    // The window's clicks are under way: each pushed event needs frames
    // drawn after it to reach the map.
    bool Clicking() const { return m_windowed && m_stage >= 2 && m_stage <= 8; }   // 9: done

private:
    void Watch();
    void Play(double now, int framesDrawn);
    bool PlaceBase(double now);
    // One frame of the map with the mouse over a point and the left button
    // as given (0 none, 1 went down, 2 went up).
    void Frame(float longitude, float latitude, int button);
    // The same as a window's mouse event, for the App's next frames.
    void PushEvent(float longitude, float latitude, int button);
    MapRenderer *Map();

    App *m_app;
    FILE *m_out;
    bool m_play;
    bool m_windowed;
    double m_lastEvent = 0.0;
    int m_lastEventFrames = 0;   // frames drawn when the last window event was pushed
    bool m_reported = false;
    int m_stage = 0;
    int m_baseId = -1;
    float m_baseLongitude = 0.0f;
    float m_baseLatitude = 0.0f;
    double m_placementSent = 0.0;
    std::unique_ptr<MapRenderer> m_map;
    std::unique_ptr<WindowManager> m_windowManager;
    std::unique_ptr<InputManager> m_input;
};

#endif
