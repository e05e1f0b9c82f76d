#ifndef _included_mods_window_h
#define _included_mods_window_h

// The "Mods" window: which installed mods are active and in which order, a
// mod's screenshot and details, Apply, and the links to a mod's page and to
// the page where more mods are found.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "interface/components/scroll_bar.h"

class Image;
class InstalledMod;

#define MODS_WINDOW_NAME "Mods"
// The screenshot file is read whole; a bigger one is refused.
#define MOD_SCREENSHOT_MAX_BYTES (16 * 1024 * 1024)

class ModWindow : public InterfaceWindow
{
public:
    ModWindow();
    ~ModWindow() override;

    void Create() override;
    void Render(bool hasFocus) override;

    void SelectMod(const char *name, const char *version);
    InstalledMod *SelectedMod();

    char m_selectedName[256];
    char m_selectedVersion[256];
    Image *m_screenshot;   // owned, with its bitmap
    ScrollBar m_scrollBar;
};

class InstalledModButton : public WyvButton
{
public:
    InstalledModButton() : m_row(0) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    int m_row;
};

class FindMoreModsButton : public WyvButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

class VisitModWebsiteButton : public WyvButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

class ActivateDeactivateButton : public InterfaceButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

class MoveModButton : public InterfaceButton
{
public:
    MoveModButton() : m_offset(0) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    int m_offset;
};

class ApplyModsButton : public InterfaceButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

#endif
