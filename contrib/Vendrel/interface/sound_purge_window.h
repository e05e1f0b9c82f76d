#ifndef _included_sound_purge_window_h
#define _included_sound_purge_window_h

// The sample files of "data/sounds/" that no blueprint uses, each deleted
// from the disk by two presses of its row's button. Only regular files are
// listed and deleted: a link is never followed nor removed. Plain English.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "zorbin/llist.h"

class ScrollBar;

class PurgeSoundsWindow : public InterfaceWindow
{
public:
    explicit PurgeSoundsWindow(const char *name);
    ~PurgeSoundsWindow() override;

    PurgeSoundsWindow(const PurgeSoundsWindow &) = delete;
    PurgeSoundsWindow &operator=(const PurgeSoundsWindow &) = delete;

    void Create() override;
    void Remove() override;
    void Render(bool hasFocus) override;

    void RefreshList();
    int VisibleRows() const;
    // The listed file shown on a row, or null.
    const char *RowFile(int row);
    // Deletes one listed file from "data/sounds/" when it is still a regular
    // file there.
    static void DeleteSoundFile(const char *fileName);

    LList<char *> m_files;   // owned copies, with their extensions
    ScrollBar *m_scrollBar;  // owned
};

// The first press arms the row (its caption names the file then); a scroll
// disarms it, so that the second press deletes the file it was armed on.
class DeleteSoundButton : public InterfaceButton
{
public:
    DeleteSoundButton();
    ~DeleteSoundButton() override;

    DeleteSoundButton(const DeleteSoundButton &) = delete;
    DeleteSoundButton &operator=(const DeleteSoundButton &) = delete;

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // Disarms the row when it no longer shows the file it was armed on.
    void CheckArmed();
    bool IsArmed() const { return m_armedFile != nullptr; }

    int m_index;
    char *m_armedFile;   // owned; null while not armed
};

class RefreshFileListButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class DeleteAllButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

#endif
