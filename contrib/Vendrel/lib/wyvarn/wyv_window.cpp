/*
 * Keeps a window's buttons, finds them by name or by point, draws them and tracks which button
 * receives typed keys. Buttons are put at the front of the list, so index 0 is the newest: the
 * point lookup scans from index 0 and the newest wins, while Render walks from the end so the
 * newest is drawn last. The text edit is held as a button name, with "None" meaning no edit in
 * progress. Buttons leave through WyvDiscardButton, which may hold their deletion until the
 * library's pass ends.
 */
#include "wyvarn/wyv_window.h"

#include <cstring>

#include "wyvarn/wyv_local.h"
#include "wyvarn/wyvarn.h"

WyvWindow::WyvWindow(const char *name, const char *title, bool titleIsPhrase)
    : m_x(0),
      m_y(0),
      m_w(0),
      m_h(0),
      m_titleIsPhrase(false),
      m_movable(true),
      m_minW(60),
      m_minH(40)
{
    SetName(name);
    if (title) SetTitle(title, titleIsPhrase);
    else       SetTitle(m_name, false);
    strcpy(m_currentTextEdit, "None");
}

WyvWindow::~WyvWindow()
{
    // Buttons still in the list are deleted at once here, not passed to WyvDiscardButton.
    m_buttons.EmptyAndDelete();
}

WyvButton *WyvWindow::GetButton(const char *name)
{
    // A null name matches no button.
    if (!name) return nullptr;
    for (int i = 0; i < m_buttons.Size(); ++i) {
        WyvButton *button = m_buttons.GetData(i);
        if (strcmp(button->m_name, name) == 0) return button;
    }
    return nullptr;
}

WyvButton *WyvWindow::GetButton(int x, int y)
{
    for (int i = 0; i < m_buttons.Size(); ++i) {
        WyvButton *button = m_buttons.GetData(i);
        // Edges are inclusive: a button at m_x 10 with m_w 20 takes x from 10 to 30.
        if (x >= button->m_x && x <= button->m_x + button->m_w &&
            y >= button->m_y && y <= button->m_y + button->m_h) {
            return button;
        }
    }
    return nullptr;
}

void WyvWindow::Create() {}

// Each button leaves the list before it is discarded, so the list never holds a pointer whose
// deletion is pending.
void WyvWindow::Remove()
{
    while (m_buttons.Size() > 0) {
        WyvButton *button = m_buttons.GetData(0);
        m_buttons.RemoveData(0);
        WyvDiscardButton(button);
    }
}

void WyvWindow::Update() {}

void WyvWindow::Render(bool hasFocus)
{
    const bool underPointer = WyvGetWindowAtMouse() == this;
    const char *clicked = WyvGetClickedButton();

    // Back to front, so the newest button is drawn on top, matching the
    // newest-wins rule of GetButton(x, y).
    for (int i = m_buttons.Size() - 1; i >= 0; --i) {
        WyvButton *button = m_buttons.GetData(i);
        // The edited button stays highlighted wherever the pointer is on the window, not only over
        // the button itself.
        const bool highlighted =
            underPointer &&
            (WyvMouseInButton(this, button) || strcmp(button->m_name, m_currentTextEdit) == 0);
        // With no press in progress the clicked name is "None", so this is false unless a button
        // bears that name.
        const bool isClicked = hasFocus && strcmp(clicked, button->m_name) == 0;
        button->Render(m_x + button->m_x, m_y + button->m_y, highlighted, isClicked);
    }
}

void WyvWindow::Keypress(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii)
{
    // Keys are dropped when no button bears the edit's name.
    WyvButton *button = GetButton(m_currentTextEdit);
    if (button) button->Keypress(keyCode, shift, ctrl, alt, ascii);
}

void WyvWindow::MouseEvent(bool, bool, bool, bool) {}

void WyvWindow::SetName(const char *name)
{
    WyvCopyName(m_name, name, "Window name");
}

void WyvWindow::SetTitle(const char *title, bool isPhrase)
{
    WyvCopyName(m_title, title, "Window title");
    m_titleIsPhrase = isPhrase;
}

void WyvWindow::SetMovable(bool movable)
{
    m_movable = movable;
}

void WyvWindow::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
}

void WyvWindow::SetSize(int w, int h)
{
    m_w = w;
    m_h = h;
    m_minW = w;
    m_minH = h;
}

void WyvWindow::BeginTextEdit(const char *buttonName)
{
    // The name may belong to a button that ending the current edit takes out.
    char next[WYV_MAX_NAME_LENGTH + 1];
    WyvCopyName(next, buttonName, "Text edit button name");
    // Naming the button that already holds the edit keeps it without telling that button anything.
    if (strcmp(m_currentTextEdit, next) != 0) EndTextEdit();
    memcpy(m_currentTextEdit, next, sizeof(next));
}

void WyvWindow::EndTextEdit()
{
    if (strcmp(m_currentTextEdit, "None") == 0) return;
    char ended[WYV_MAX_NAME_LENGTH + 1];
    memcpy(ended, m_currentTextEdit, sizeof(ended));
    // Cleared before the button hears of it, so that whatever its ending
    // runs finds no edit in progress.
    strcpy(m_currentTextEdit, "None");
    // Looked up by name after the reset; if no button of that name is left, nobody is told.
    WyvButton *button = GetButton(ended);
    if (button) button->TextEditEnded();
}

void WyvWindow::RegisterButton(WyvButton *button)
{
    // Put at the front, the new button is the newest and so wins the point lookup and is drawn on
    // top.
    button->SetParent(this);
    m_buttons.PutDataAtStart(button);
}

void WyvWindow::RemoveButton(const char *name)
{
    if (!name) return;
    // The name may be one of the doomed buttons' own m_name.
    char target[WYV_MAX_NAME_LENGTH + 1];
    WyvCopyName(target, name, "Button name");
    // Walked from the end so that removing entry i does not shift entries still to be visited;
    // every button with the name goes, not only the first.
    for (int i = m_buttons.Size() - 1; i >= 0; --i) {
        WyvButton *button = m_buttons.GetData(i);
        if (button && strcmp(button->m_name, target) == 0) {
            m_buttons.RemoveData(i);
            WyvDiscardButton(button);
        }
    }
}
