/*
 * Implements a menu button that owns a list of options, the popup window that lists them, and the
 * option buttons inside that popup. Clicking the menu opens a DropDownWindow beside it, and
 * building that window's controls asks the menu, found by window and button name, to add one
 * DropDownMenuOption per option. Releasing an option looks the menu up by name again and selects
 * its value, which sets the caption and any bound integer, then closes the popup. The global
 * g_dropDownWindow tracks the open popup; ClosePopup, the popup's destructor and its Update keep
 * it in step when windows go away.
 */
#include "interface/components/drop_down_menu.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "interface/components/button_names.h"
#include "interface/components/style_drawing.h"
#include "jorrel/window_manager.h"
#include "misc/string_utils.h"
#include "render/renderer.h"
#include "wyvarn/wyv_local.h"
#include "wyvarn/wyvarn.h"

// Set by OpenPopup; cleared by ClosePopup and by the destructor of the popup it points at.
DropDownWindow *g_dropDownWindow = nullptr;

namespace {

// Space above the option rows; it is added to the popup height and to each row's y.
const int POPUP_TITLE_HEIGHT = 22;

}  // namespace

// --- DropDownOption ---------------------------------------------------------

DropDownOption::DropDownOption(const char *caption, int value, bool captionIsPhrase,
                               const char *fontLanguage)
    : m_caption(CopyString(caption ? caption : "")),
      m_value(value),
      m_captionIsPhrase(captionIsPhrase),
      m_fontLanguage(CopyString(fontLanguage))
{
}

DropDownOption::~DropDownOption()
{
    delete[] m_caption;
    delete[] m_fontLanguage;
}

// --- DropDownMenu -----------------------------------------------------------

DropDownMenu::DropDownMenu(bool sortItems)
    : m_selected(-1),
      m_boundValue(nullptr),
      m_sortItems(sortItems),
      m_nextValue(0),
      m_defaultCaption(nullptr),
      m_defaultCaptionIsPhrase(false)
{
}

DropDownMenu::~DropDownMenu()
{
    m_options.EmptyAndDelete();
    delete[] m_defaultCaption;
}

void DropDownMenu::SetProperties(const char *name, int x, int y, int w, int h,
                                 const char *caption, const char *tooltip,
                                 bool captionIsPhrase, bool tooltipIsPhrase)
{
    // The copy is made before the old caption is freed, so passing the current default caption
    // back in still works.
    char *copy = CopyString(caption);
    delete[] m_defaultCaption;
    m_defaultCaption = copy;
    // No caption means no default, so its phrase flag is kept false.
    m_defaultCaptionIsPhrase = caption ? captionIsPhrase : false;
    InterfaceButton::SetProperties(name, x, y, w, h, caption, tooltip, captionIsPhrase,
                                   tooltipIsPhrase);
}

void DropDownMenu::AddOption(const char *caption, int value, bool captionIsPhrase,
                             const char *fontLanguage)
{
    // Counted values start at 0 and Empty resets them: three such calls give 0, 1, 2. Explicit
    // values leave the counter alone.
    if (value == DROP_DOWN_NEXT_VALUE) value = m_nextValue++;
    DropDownOption *option = new DropDownOption(caption, value, captionIsPhrase, fontLanguage);

    if (!m_sortItems) {
        m_options.PutDataAtEnd(option);
        return;
    }
    // Adding "bravo" to "Alpha, Charlie" inserts at index 1.
    for (int i = 0; i < m_options.Size(); ++i) {
        if (strcasecmp(m_options.GetData(i)->m_caption, option->m_caption) > 0) {
            m_options.PutDataAtIndex(option, i);
            return;
        }
    }
    m_options.PutDataAtEnd(option);
}

void DropDownMenu::Empty()
{
    m_options.EmptyAndDelete();
    m_nextValue = 0;
    // With no options left, -1 matches nothing, so the caption falls back and the bound integer is
    // untouched.
    SelectOption(-1);
}

void DropDownMenu::SelectOption(int value)
{
    // An index into m_options, or -1 when no option has this value; the first match wins.
    m_selected = FindValue(value);
    if (m_selected >= 0) {
        const DropDownOption *option = m_options.GetData(m_selected);
        SetCaption(option->m_caption, option->m_captionIsPhrase);
    } else if (m_defaultCaption) {
        SetCaption(m_defaultCaption, m_defaultCaptionIsPhrase);
    } else {
        SetCaption(m_name, false);
    }

    // Any value but -1 is written out, even one no option has.
    if (value != -1 && m_boundValue) *m_boundValue = value;
}

int DropDownMenu::FindValue(int value)
{
    for (int i = 0; i < m_options.Size(); ++i) {
        if (m_options.GetData(i)->m_value == value) return i;
    }
    return -1;
}

bool DropDownMenu::SelectOptionByCaption(const char *text)
{
    if (!text) return false;
    for (int i = 0; i < m_options.Size(); ++i) {
        const DropDownOption *option = m_options.GetData(i);
        // The first option whose caption matches ignoring case is chosen, but its value is
        // selected, so an earlier option sharing that value becomes the selection.
        if (strcasecmp(option->m_caption, text) == 0) {
            SelectOption(option->m_value);
            return true;
        }
    }
    return false;
}

int DropDownMenu::GetSelectionValue()
{
    // ValidIndex turns the -1 of no selection into the -1 result.
    if (!m_options.ValidIndex(m_selected)) return -1;
    return m_options.GetData(m_selected)->m_value;
}

const char *DropDownMenu::GetSelectionName()
{
    if (!m_options.ValidIndex(m_selected)) return nullptr;
    return m_options.GetData(m_selected)->m_caption;
}

void DropDownMenu::RegisterInt(int *value)
{
    m_boundValue = value;
    // A null pointer unbinds and leaves the selection as it is.
    if (value) SelectOption(*value);
}

bool DropDownMenu::IsPopupOpen()
{
    // The popup is registered under the menu's own name, so a window of that name counts as this
    // menu's popup.
    return WyvGetWindow(m_name) != nullptr;
}

void DropDownMenu::ClosePopup()
{
    DropDownWindow *popup = g_dropDownWindow;
    // Cleared before the removal, so the global never names a window being taken down.
    g_dropDownWindow = nullptr;
    // Only a popup still on the stack is removed: one that went another way
    // (its close button, a removal of every window) is already on its way
    // out.
    if (popup && WyvGetWindow(popup->m_name) == popup) WyvRemoveWindow(popup->m_name);
}

void DropDownMenu::MouseUp()
{
    // A second click on the menu closes its own popup.
    if (IsPopupOpen()) ClosePopup();
    else               OpenPopup();
}

void DropDownMenu::PopupLayout(int *columns, int *rows)
{
    const int count = m_options.Size();
    const float screenH = g_windowManager ? (float)g_windowManager->m_screenH : 0.0f;
    // Without a screen height all options go in one column; with no options the rows come out 0.
    int wanted = 1;
    if (screenH > 0.0f) {
        // With m_h 20 on a 1000-pixel screen, 30 options give 1.75, so one column of 30 rows; 60
        // options give 2.5, so two columns of 30.
        const float fraction = (float)m_h * (float)count / (screenH * 0.8f) + 1.0f;
        // A menu taller than any screen still gets a sane number of columns.
        wanted = fraction < (float)count + 1.0f ? (int)fraction : count + 1;
        if (wanted < 1) wanted = 1;
    }
    *columns = wanted;
    *rows = (count + wanted - 1) / wanted;
}

void DropDownMenu::AddPopupOptions(WyvWindow *popup)
{
    // Each option button records the menu's window by name, so a menu outside any window adds
    // none.
    if (!m_parent) return;
    int columns = 1;
    int rows = 0;
    PopupLayout(&columns, &rows);

    const int count = m_options.Size();
    for (int i = 0; i < count; ++i) {
        const DropDownOption *option = m_options.GetData(i);
        char suffix[16];
        // The index keeps the names of one popup's buttons distinct; MakeButtonName shortens the
        // menu name, never the index.
        snprintf(suffix, sizeof(suffix), " %d", i);
        char name[WYV_MAX_NAME_LENGTH + 1];
        MakeButtonName(name, sizeof(name), m_name, suffix);

        DropDownMenuOption *button = new DropDownMenuOption();
        // Columns fill top to bottom: with 30 rows, option 31 is at x = m_w + 2 and y = m_h +
        // POPUP_TITLE_HEIGHT; width m_w - 4 leaves 2 pixels on each side.
        button->SetProperties(name, m_w * (i / rows) + 2, m_h * (i % rows) + POPUP_TITLE_HEIGHT,
                              m_w - 4, m_h, option->m_caption, " ", option->m_captionIsPhrase,
                              false);
        // The button keeps names, not pointers, and finds the menu again on every use.
        button->SetParentMenu(m_parent, this, option->m_value);
        button->SetFontLanguage(option->m_fontLanguage);
        popup->RegisterButton(button);
    }
}

void DropDownMenu::OpenPopup()
{
    // Any open popup, this menu's or another's, is closed first.
    ClosePopup();
    if (!m_parent) return;
    WyvWindow *parent = m_parent;

    const char *title = m_defaultCaption ? m_defaultCaption : m_name;
    const bool titleIsPhrase = m_defaultCaption ? m_defaultCaptionIsPhrase : false;
    // The popup takes the menu's name as its window name, which IsPopupOpen looks for.
    DropDownWindow *popup =
        new DropDownWindow(m_name, title, titleIsPhrase, parent->m_name, m_name);
    g_dropDownWindow = popup;
    // Just right of the menu and level with its top, offset by the parent window's position.
    popup->SetPosition(m_x + parent->m_x + m_w, m_y + parent->m_y);

    int columns = 1;
    int rows = 0;
    PopupLayout(&columns, &rows);
    // Two columns of 30 rows with m_w 100 and m_h 20 give 200 by 622.
    popup->SetSize(columns * m_w, m_h * rows + POPUP_TITLE_HEIGHT);
    // Registering builds the popup's controls, the options among them.
    WyvRegisterWindow(popup);
}

void DropDownMenu::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // The menu stays drawn highlighted while its popup is open.
    InterfaceButton::Render(realX, realY, highlighted || IsPopupOpen(), clicked);
    const float cy = (float)realY + (float)m_h * 0.5f;
    const float right = (float)(realX + m_w);
    // A downward triangle 8 pixels wide and high near the right edge, its y values cut to whole
    // pixels.
    FillTriangle(right - 14.0f, (float)(int)(cy - 4.0f), right - 6.0f, (float)(int)(cy - 4.0f),
                 right - 10.0f, (float)(int)(cy + 4.0f), ButtonArrowColour());
}

// --- DropDownWindow ---------------------------------------------------------

DropDownWindow::DropDownWindow(const char *name, const char *title, bool titleIsPhrase,
                               const char *parentWindowName, const char *menuName)
    : InterfaceWindow(name, title, titleIsPhrase)
{
    WyvCopyName(m_parentWindowName, parentWindowName, "Popup parent window name");
    WyvCopyName(m_menuName, menuName, "Popup menu name");
}

DropDownWindow::~DropDownWindow()
{
    // A popup replaced within one pass is deleted after its successor has
    // become the open popup, which must stay known.
    if (g_dropDownWindow == this) g_dropDownWindow = nullptr;
}

DropDownMenu *DropDownWindow::FindMenu()
{
    WyvWindow *window = WyvGetWindow(m_parentWindowName);
    if (!window) return nullptr;
    // A missing menu or a button of that name that is not a DropDownMenu gives null.
    return dynamic_cast<DropDownMenu *>(window->GetButton(m_menuName));
}

void DropDownWindow::Create()
{
    // The window library rebuilds a window's controls after every resize:
    // the options must come back with the close button.
    if (DropDownMenu *menu = FindMenu()) menu->AddPopupOptions(this);
    InterfaceWindow::Create();
}

void DropDownWindow::Update()
{
    // Nothing to do while the menu's window still exists.
    if (WyvGetWindow(m_parentWindowName)) return;
    // The tracked popup closes through ClosePopup so the global is cleared too; any other popup
    // just removes itself.
    if (g_dropDownWindow == this) DropDownMenu::ClosePopup();
    else                          WyvRemoveWindow(m_name);
}

// --- DropDownMenuOption -----------------------------------------------------

DropDownMenuOption::DropDownMenuOption()
    : m_parentWindowName(nullptr), m_menuName(nullptr), m_optionValue(-1)
{
}

DropDownMenuOption::~DropDownMenuOption()
{
    delete[] m_parentWindowName;
    delete[] m_menuName;
}

void DropDownMenuOption::SetParentMenu(WyvWindow *window, WyvButton *menu, int value)
{
    // Both copies are made before the old names are freed; FindMenu treats a null name as no menu.
    char *windowName = CopyString(window ? window->m_name : nullptr);
    char *menuName = CopyString(menu ? menu->m_name : nullptr);
    delete[] m_parentWindowName;
    delete[] m_menuName;
    m_parentWindowName = windowName;
    m_menuName = menuName;
    m_optionValue = value;
}

DropDownMenu *DropDownMenuOption::FindMenu()
{
    if (!m_parentWindowName || !m_menuName) return nullptr;
    WyvWindow *window = WyvGetWindow(m_parentWindowName);
    if (!window) return nullptr;
    return dynamic_cast<DropDownMenu *>(window->GetButton(m_menuName));
}

void DropDownMenuOption::MouseUp()
{
    // The selection is made first; the popup closes even when the menu is gone.
    DropDownMenu *menu = FindMenu();
    if (menu) menu->SelectOption(m_optionValue);
    DropDownMenu::ClosePopup();
}

void DropDownMenuOption::Render(int realX, int realY, bool highlighted, bool clicked)
{
    DropDownMenu *menu = FindMenu();
    // An option whose menu is gone draws nothing.
    if (!menu) return;

    const float x = (float)realX;
    const float y = (float)realY;
    // Hover gets a light tint; the selected option's stronger fill goes over it.
    if (highlighted) g_renderer->RectFill(x, y, (float)m_w, (float)m_h, Colour(100, 100, 200, 100));

    // Compared by value, so every option sharing the selected value is marked and drawn as
    // clicked.
    if (m_optionValue == menu->GetSelectionValue()) {
        g_renderer->RectFill(x, y, (float)m_w, (float)m_h, Colour(100, 100, 200, 200));
        TextButton::Render(realX, realY, highlighted, true);
    } else {
        TextButton::Render(realX, realY, highlighted, clicked);
    }
}
