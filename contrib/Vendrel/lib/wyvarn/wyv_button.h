#ifndef _included_wyv_button_h
#define _included_wyv_button_h

// The base of every control. A button lives in exactly one window, which
// owns it from RegisterButton on; the window finds it by name.

class WyvWindow;

// Longest name, title or button name the library keeps, without the NUL.
#define WYV_MAX_NAME_LENGTH 255

class WyvButton
{
public:
    char m_name[WYV_MAX_NAME_LENGTH + 1];
    int m_x;                 // relative to the window's top-left corner
    int m_y;
    int m_w;
    int m_h;
    char *m_caption;         // owned
    bool m_captionIsPhrase;  // translated through the language table when drawn
    char *m_tooltip;         // owned, may be null
    bool m_tooltipIsPhrase;
    WyvWindow *m_parent;     // not owned

public:
    WyvButton();
    virtual ~WyvButton();

    // A null caption shows the name; a null, empty or single-blank tooltip
    // becomes " ". A name longer than WYV_MAX_NAME_LENGTH is cut, since
    // button names are sometimes built from text we do not control.
    virtual void SetProperties(const char *name, int x, int y, int w, int h,
                               const char *caption = nullptr, const char *tooltip = nullptr,
                               bool captionIsPhrase = false, bool tooltipIsPhrase = false);
    virtual void SetCaption(const char *caption, bool isPhrase);
    virtual void SetTooltip(const char *tooltip, bool isPhrase);
    virtual void SetParent(WyvWindow *parent);

    virtual void Render(int realX, int realY, bool highlighted, bool clicked);
    virtual void MouseUp();
    // Also repeated on every mouse update while the press is held over it.
    virtual void MouseDown();
    virtual void MouseMove();
    // Keys reach only the button named by its window's text edit.
    virtual void Keypress(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii);
    // The window's text edit has just left this button: ENTER, a press on
    // another button of the window, the edit given to another button, or
    // the window going. Called after the window names no edit any more.
    virtual void TextEditEnded();
};

#endif
