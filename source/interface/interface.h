#ifndef _included_interface_h
#define _included_interface_h

// The game's interface manager, owned by the App: the global keys (the menu,
// the panic key, screenshots, quitting, full screen), the texts drawn over
// the map, the mouse cursor and the tooltips of the window library, and the
// windows a game opens. The simulation reaches it through the interface
// seam; it never changes the world itself, only sends the client's requests.

#include <vector>

#include "render/colour.h"
#include "world_seams/interface_seam.h"

class WyvButton;
class WyvWindow;

// Every overlay text is composed in a buffer of this size and cut to fit.
#define INTERFACE_OVERLAY_TEXT_SIZE 512
#define INTERFACE_MAX_OVERLAY_ITEMS 16

// One thing the overlay draws this frame.
struct OverlayItem
{
    enum Kind { TEXT_LEFT, TEXT_CENTRE, SQUARE };
    Kind m_kind;
    bool m_defaultFont;   // else the overlay's own font
    float m_x;
    float m_y;
    float m_size;         // glyph height, or the square's side
    Colour m_colour;
    char m_text[INTERFACE_OVERLAY_TEXT_SIZE];
};

// What the overlay needs of the network, read once a frame.
struct OverlayNetState
{
    bool m_watched;        // connected to a server and past joining
    float m_latency;       // seconds behind the server; 0 for a host replaying a recording
    int m_sequenceGaps;
    bool m_hosting;
    bool m_outOfSync;      // the server named this client out of sync
};

class Interface : public InterfaceSeam
{
public:
    Interface();
    ~Interface() override;

    Interface(const Interface &) = delete;
    Interface &operator=(const Interface &) = delete;

    // Hands the window library the screen size and the tooltip renderer.
    void Init();
    // The global keys and every window's update.
    void Update();
    // The overlay texts, between the map (or lobby) and the windows.
    void Render();
    // The pointer, after the windows.
    void RenderMouse();
    // Deletes every window without their Remove.
    void Shutdown();

    // The windows of a running game.
    void OpenGameWindows();
    // A bitmap under "data/", or null for the arrow.
    void SetMouseCursor(const char *bitmapName);
    const char *GetMouseCursor() const { return m_mouseCursor; }
    // The bitmap RenderMouse draws for a cursor type of the window library.
    const char *MouseCursorBitmap(int cursorType) const;

    // --- the seam -------------------------------------------------------------------
    // Only the large, centred message is kept here: map messages are the
    // world's.
    void ShowMessage(float longitude, float latitude, int teamId, const char *text, bool large) override;
    void RemoveWindow(const char *name) override;
    void OpenStatsWindow() override;
    void OpenVoteWindows(int voteId) override;
    bool UsingChatWindow() override;
    void OpenMainMenu() override;
    void ShowMessageDialog(const char *name, const char *titlePhrase, const char *text,
                           bool textIsPhrase) override;
    void RemoveAllWindows() override;
    void OpenConnectionStatus() override;

    // Whether the client applies updates far behind the server's: joining a
    // running game again, joining late, replaying a recording, or after a
    // long stall. Votes it meets then wait for the end of the catch-up.
    static bool IsCatchingUp();

    // The main menu when open, else a new one; never null.
    WyvWindow *OpenMainMenuWindow();

    // --- the overlay, composed without drawing ------------------------------------
    OverlayNetState ReadNetState();
    // Fills m_overlay for this frame; also runs the connection watch, which
    // may open the "Connection Status" window.
    void ComposeOverlay(const OverlayNetState &net, double now);

    char *m_largeMessage;            // owned; null when none
    double m_largeMessageStartTime;
    char *m_mouseCursor;             // owned; null for the default
    float m_escTimer;                // a second ESC while above 0 is a double press

    OverlayItem m_overlay[INTERFACE_MAX_OVERLAY_ITEMS];
    int m_numOverlay;

private:
    OverlayItem *AddOverlay(OverlayItem::Kind kind, float x, float y, float size, const Colour &colour,
                            const char *text);
    void WatchConnection(const OverlayNetState &net, double now, float screenW, float screenH);
    void ComposeLargeMessage(double now, float screenW, float screenH);
    void ComposeGameTexts(float screenW, float screenH);
    void TakeScreenshot();
    void ToggleMainMenu();
    void OpenHeldVoteWindows();

    // A vote registered while catching up, as it was then: a new world may
    // give its id to another vote.
    struct HeldVote
    {
        int m_voteId;
        int m_createTeamId;
        int m_voteType;
        int m_voteData;
    };
    std::vector<HeldVote> m_heldVotes;
};

// --- process-wide ---------------------------------------------------------------------
// Asks the next Update to switch between full screen and a window.
void RequestFullscreenToggle();
bool IsFullscreenToggleRequested();

// The connection watch's state survives from game to game; tests start it
// afresh.
void ResetConnectionWatch();
int GetConnectionWatchState();

// Makes the window "Connection Status" (its Part is the connection status
// window's); until one is set, the watch can only note the problem.
typedef WyvWindow *(*ConnectionStatusFactory)();
void SetConnectionStatusFactory(ConnectionStatusFactory factory);

// Writes the screenshot for the P key (the renderer's by default); tests
// put their own in place.
typedef bool (*ScreenshotSaver)();
void SetScreenshotSaver(ScreenshotSaver saver);

// The width of a text in the overlay's font; tests measure without fonts.
typedef float (*OverlayTextMeasure)(const char *text, float size);
void SetOverlayTextMeasure(OverlayTextMeasure measure);

// The first count bytes of text, never splitting a multi-byte character:
// the cut moves back to the start of the character it would split.
int CutAtCharacter(const char *text, int count);

// Where a tooltip box of the given size goes for a pointer at (mouseX,
// mouseY): beside and below the pointer, flipped to the other side where
// the screen ends.
void PlaceTooltip(int mouseX, int mouseY, float width, float height, float screenW, float screenH,
                  float *x, float *y);

void InterfaceTooltipCallback(WyvWindow *window, WyvButton *button, float secondsHovered);

#endif
