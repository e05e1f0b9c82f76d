#ifndef _included_lobby_renderer_h
#define _included_lobby_renderer_h

// The screen behind the menus while no game runs: a wire-frame globe that
// the camera circles, the green frame, the title, the version line (with a
// notice and a download box when the metaserver names a newer version),
// the metaserver's message of the day and a typewriter overlay of short
// texts from the phrase tables. Presentation only: it reads real time and
// FreeRandom, never anything a peer shares.
//
// The metaserver's items come through the lobby data source
// (renderer/lobby_data_source.h).

#include <string>
#include <vector>

class WrappedText;

// "LatestVersion" and "UpdateURL" are copied into buffers of these sizes;
// an address that does not fit is not offered, as a cut one would lead
// somewhere else.
#define LOBBY_VERSION_SIZE 64
#define LOBBY_URL_SIZE 512

// What the version line says, from the metaserver's items.
struct LobbyVersionInfo
{
    enum State
    {
        UNKNOWN,    // no "LatestVersion" item yet: only the own version shows
        LATEST,     // this program is up to date
        NEWER       // the metaserver names a newer version
    };

    State m_state = UNKNOWN;
    char m_latest[LOBBY_VERSION_SIZE] = {};
    // Empty when there is no "UpdateURL" item or it is not a web address.
    char m_url[LOBBY_URL_SIZE] = {};
};

// True when own is at least as new as latest, by version number, or the
// two texts are the same.
bool IsLatestVersion(const char *own, const char *latest);

// Asks the lobby data source for "LatestVersion" and, when that is newer,
// "UpdateURL"; deletes the copies it gets.
void ReadLobbyVersionInfo(LobbyVersionInfo *info);

// One line of the message of the day, where it is drawn.
struct LobbyMotdLine
{
    const char *m_text;   // into the WrappedText, without a leading "-"
    float m_y;
    float m_size;
    int m_alpha;
};

// The message's lines from the last up to the first, stacked upwards from
// just above the bottom strip of a screen of that height; *top is the top
// edge of the panel behind them (unchanged when there are no lines).
void LayoutLobbyMotd(const WrappedText &text, int screenH, std::vector<LobbyMotdLine> *lines, float *top);

// One text line of the overlay as it is drawn this frame.
struct LobbyOverlayLine
{
    std::string m_text;   // without a leading "-"
    bool m_bright;        // the line began with "-"
};

// What the overlay draws in one frame.
struct LobbyOverlayFrame
{
    bool m_draw = false;
    // Bottom (newest) first; the bottom line carries the cursor.
    std::vector<LobbyOverlayLine> m_lines;
    bool m_cursor = false;
};

class LobbyRenderer
{
public:
    LobbyRenderer();
    ~LobbyRenderer();

    LobbyRenderer(const LobbyRenderer &) = delete;
    LobbyRenderer &operator=(const LobbyRenderer &) = delete;

    // Counts the overlays, asks for the message of the day again and lets
    // the first overlay start six seconds from now.
    void Initialise();
    // Counts the overlays from count upwards and drops the cached message
    // of the day.
    void CountOverlays(int &count);

    // One frame: needs the window, the renderer and the fonts.
    void Render();
    // Neither is part of the lobby's frame; kept for the authors.
    void RenderMetaServerTime();
    void RenderCityMarker();

    // --- the frame's steps without drawing --------------------------------------
    // When the language has changed since the last frame (and in the first
    // frame), the overlays are counted again and the message of the day
    // is asked for in the new language.
    void CheckLanguage();
    // Advances the overlay cycle to now and says what to draw.
    void UpdateOverlay(float now, LobbyOverlayFrame *frame);
    // The download box's click: a full-screen program first switches to a
    // 1024 by 768 window (and keeps that choice), so the browser is not
    // hidden behind it; then the address goes to the desktop's opener.
    void OpenDownload(const char *url);

    // The clock of the overlay and the blinking (HighResTime unless a test
    // sets its own); null restores HighResTime.
    void SetClock(double (*clock)());

    int m_numOverlays;
    float m_overlayTime;       // start of the current overlay, or earliest start of the next
    float m_overlayEndTime;    // when the finished overlay goes; -1 while not set
    int m_currentOverlay;      // -1 none
    int m_previousOverlay;
    int m_overlayLinesDone;
    int m_markedCityIndex;     // -1 until the city marker picks one
    char *m_languageName;      // owned; the language the overlays were counted for
    float m_cameraUp[3];
    float m_cameraFront[3];

private:
    void RenderGlobe(int screenW, int screenH);
    void CompileGlobe();
    void RenderBorder(int screenW, int screenH);
    void RenderTitle(int screenW);
    void RenderVersionInfo(int screenH);
    void RenderMotd(int screenW, int screenH);
    void RenderOverlay(int screenW, int screenH);

    double (*m_clock)();
    // The camera's own clock and its smoothed viewing direction.
    float m_globeClock;
    float m_globeDirection[3];
    // The typed count at which the typing sound last played.
    int m_lastSoundCount;
};

#endif
