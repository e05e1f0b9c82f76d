#ifndef _included_wyv_window_h
#define _included_wyv_window_h

// The base of every window. A window handed to WyvRegisterWindow belongs to
// the library until it is removed; its buttons exist only between Create()
// and Remove().

#include "wyvarn/wyv_button.h"
#include "zorbin/llist.h"

class WyvWindow
{
public:
    int m_x;
    int m_y;
    int m_w;
    int m_h;
    char m_name[WYV_MAX_NAME_LENGTH + 1];   // identity in the window stack
    char m_title[WYV_MAX_NAME_LENGTH + 1];
    bool m_titleIsPhrase;
    bool m_movable;
    int m_minW;
    int m_minH;
    LList<WyvButton *> m_buttons;           // owned; index 0 is the newest
    char m_currentTextEdit[WYV_MAX_NAME_LENGTH + 1];

public:
    // A null title uses the name. Names and titles longer than
    // WYV_MAX_NAME_LENGTH are cut: they may be translated text or a server's
    // name, and a long one must not end the program.
    WyvWindow(const char *name, const char *title = nullptr, bool titleIsPhrase = false);
    virtual ~WyvWindow();

    virtual WyvButton *GetButton(const char *name);
    // x, y relative to the window; edges count as inside, and the newest
    // button wins where buttons overlap.
    virtual WyvButton *GetButton(int x, int y);

    virtual void Create();
    virtual void Remove();
    virtual void Update();
    virtual void Render(bool hasFocus);
    virtual void Keypress(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii);
    // A press or release on the window outside every button.
    virtual void MouseEvent(bool lmb, bool rmb, bool up, bool down);

    void SetName(const char *name);
    void SetTitle(const char *title, bool isPhrase);
    void SetMovable(bool movable);
    void SetPosition(int x, int y);
    // Also the minimum size, so a window sized this way cannot be shrunk by
    // dragging an edge.
    void SetSize(int w, int h);
    // Keys go to the named button from now on; a different button that held
    // the edit hears that it ended.
    void BeginTextEdit(const char *buttonName);
    // The button that held the edit, if any, hears that it ended.
    void EndTextEdit();
    void RegisterButton(WyvButton *button);
    void RemoveButton(const char *name);
};

#endif
