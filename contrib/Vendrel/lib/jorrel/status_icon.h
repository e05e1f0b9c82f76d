#ifndef _included_status_icon_h
#define _included_status_icon_h

// The status icon: while the player has hidden the game, important game
// events flash an overlay picture on the application's icon and name
// themselves in a caption. Here the window's icon and title carry them,
// and the window asks the desktop for attention.

#include <string>
#include <vector>

// The application's own icon, as RemoveIcon restores it.
#define STATUS_ICON_APPLICATION "Korvex"
// The window's title without a caption.
#define STATUS_ICON_WINDOW_TITLE "KORVEX"

class StatusIcon
{
public:
    virtual ~StatusIcon() {}

    // The base picture of that name (null: none); shown by the next Update.
    virtual void SetIcon(const char *name) = 0;
    // Starts or renews the flashing overlay of that name; null stops it.
    virtual void SetSubIcon(const char *name) = 0;
    // Sets the caption; an empty text removes it.
    virtual void SetCaption(const char *text) = 0;
    // Back to the application's own icon, without an overlay.
    virtual void RemoveIcon() = 0;
    // Draws this frame's icon.
    virtual void Update() = 0;
};

// A picture of the status icon: width * height RGBA pixels, the top row
// first.
struct StatusIconImage
{
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_rgba;

    bool Empty() const { return m_width <= 0 || m_height <= 0; }
};

// The status icon of a desktop without a dock: the window's icon and title
// through the window manager, with the window's request for attention.
class WindowStatusIcon : public StatusIcon
{
public:
    // clock: the seconds of real time that the overlay's timers run on
    // (HighResTime when null).
    explicit WindowStatusIcon(double (*clock)() = nullptr);

    void SetIcon(const char *name) override;
    void SetSubIcon(const char *name) override;
    void SetCaption(const char *text) override;
    void RemoveIcon() override;
    void Update() override;

    const std::string &GetCaption() const { return m_caption; }

    // An overlay shows this long after it was last asked for.
    static constexpr double SUB_ICON_SECONDS = 8.0;

protected:
    // The picture of that name, "data/graphics/<name>.bmp"; false when
    // there is none.
    virtual bool LoadImage(const char *name, StatusIconImage *image);

private:
    // The base picture at 1 - e over the overlay at e, added and clamped.
    void Compose(float e, StatusIconImage *out) const;

    double (*m_clock)();
    StatusIconImage m_iconImage;
    std::string m_subIconName;     // empty for none
    StatusIconImage m_subIconImage;
    double m_subIconStart;         // when the current overlay was first set
    double m_subIconLastSet;       // when it was last asked for
    bool m_iconShown;              // the window shows the base picture now
    std::string m_caption;
    StatusIconImage m_composed;    // kept between frames to spare allocations
};

// The platform's status icon.
StatusIcon *CreateStatusIcon();

#endif
