#ifndef _included_drop_down_menu_h
#define _included_drop_down_menu_h

// A button showing its selected option that, when clicked, lists every
// option in a popup window; choosing one selects it and writes its value
// into a bound integer. At most one popup is open in the whole program.
//
// The popup and its option buttons know the menu only by the names of the
// menu and of its window, looked up on every use: when either is gone they
// do nothing, and the popup closes itself in its next update.

#include <climits>

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "interface/components/text_button.h"
#include "zorbin/llist.h"

// The value that asks AddOption for the next number of the menu's counter.
#define DROP_DOWN_NEXT_VALUE INT_MIN

class DropDownOption
{
public:
    DropDownOption(const char *caption, int value, bool captionIsPhrase, const char *fontLanguage);
    ~DropDownOption();

    DropDownOption(const DropDownOption &) = delete;
    DropDownOption &operator=(const DropDownOption &) = delete;

    char *m_caption;        // owned
    int m_value;
    bool m_captionIsPhrase;
    char *m_fontLanguage;   // owned, may be null
};

class DropDownMenu : public InterfaceButton
{
public:
    explicit DropDownMenu(bool sortItems = false);
    ~DropDownMenu() override;

    DropDownMenu(const DropDownMenu &) = delete;
    DropDownMenu &operator=(const DropDownMenu &) = delete;

    // Subclasses act on a choice here, calling the base first.
    virtual void SelectOption(int value);

    // The caption given here is shown while nothing is selected.
    void SetProperties(const char *name, int x, int y, int w, int h,
                       const char *caption = nullptr, const char *tooltip = nullptr,
                       bool captionIsPhrase = false, bool tooltipIsPhrase = false) override;
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    // In a sorting menu the option goes after every option whose caption is
    // not greater, ignoring case; otherwise at the end. The selected index
    // is left as it is, even when an option is inserted before it.
    void AddOption(const char *caption, int value = DROP_DOWN_NEXT_VALUE,
                   bool captionIsPhrase = false, const char *fontLanguage = nullptr);
    void Empty();

    int FindValue(int value);
    bool SelectOptionByCaption(const char *text);
    int GetSelectionValue();         // -1 when nothing is selected
    const char *GetSelectionName();  // null when nothing is selected

    // The integer must outlive the menu; its value is selected at once.
    void RegisterInt(int *value);

    bool IsPopupOpen();
    static void ClosePopup();

    LList<DropDownOption *> m_options;
    int m_selected;
    int *m_boundValue;
    bool m_sortItems;
    int m_nextValue;
    char *m_defaultCaption;   // owned, may be null
    bool m_defaultCaptionIsPhrase;

    // Registers one option button per option in the popup, laid out as
    // when it opened. The popup calls it whenever it builds its controls,
    // so a resize keeps the options.
    void AddPopupOptions(WyvWindow *popup);

protected:
    void OpenPopup();
    // Columns follow the screen height so a long menu stays on the screen.
    void PopupLayout(int *columns, int *rows);
};

class DropDownWindow : public InterfaceWindow
{
public:
    DropDownWindow(const char *name, const char *title, bool titleIsPhrase,
                   const char *parentWindowName, const char *menuName);
    ~DropDownWindow() override;

    // The option buttons of its menu, then the close button.
    void Create() override;
    // Closes the popup once the window holding its menu is gone.
    void Update() override;

    // The menu that opened it, found by name on every build.
    DropDownMenu *FindMenu();

    char m_parentWindowName[WYV_MAX_NAME_LENGTH + 1];
    char m_menuName[WYV_MAX_NAME_LENGTH + 1];
};

class DropDownMenuOption : public TextButton
{
public:
    DropDownMenuOption();
    ~DropDownMenuOption() override;

    DropDownMenuOption(const DropDownMenuOption &) = delete;
    DropDownMenuOption &operator=(const DropDownMenuOption &) = delete;

    void SetParentMenu(WyvWindow *window, WyvButton *menu, int value);

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    // The menu this option belongs to, or null when its window or the menu
    // itself is gone.
    DropDownMenu *FindMenu();

    char *m_parentWindowName;   // owned
    char *m_menuName;           // owned
    int m_optionValue;
};

// The one open popup, or null.
extern DropDownWindow *g_dropDownWindow;

#endif
