#ifndef _included_file_dialog_h
#define _included_file_dialog_h

// A window listing the files of one directory that match a filter, in rows
// of clickable names with a scroll bar, a line showing the selection, and
// "Ok" and "Cancel" buttons. Subclasses act on each chosen file in
// FileSelected. The listing comes from the file system, so it covers the
// disk and the loaded archives alike.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "wyvarn/wyv_button.h"
#include "zorbin/llist.h"

class ScrollBar;

class FileDialog : public InterfaceWindow
{
public:
    explicit FileDialog(const char *name);
    ~FileDialog() override;

    FileDialog(const FileDialog &) = delete;
    FileDialog &operator=(const FileDialog &) = delete;

    // Called once per chosen file, in the order chosen, by the "Ok" button;
    // the name is null for an index that has left the list.
    virtual void FileSelected(const char *fileName);

    void Create() override;
    void Remove() override;

    // Callers construct the dialog, Init it, size it and then register it.
    // A null filter lists every file; a null directory is the user's home
    // folder.
    void Init(const char *parentWindowName, const char *directory, const char *filter,
              bool multiSelect);
    void SetDirectory(const char *path);
    void SetFilter(const char *filter);
    void SetParentWindowName(const char *name);
    void RefreshFileList();
    // The names RefreshFileList shows: those of m_path that match m_filter,
    // through the file system. Subclasses that gather files from more than
    // one folder override it. A new list of new[] names, or null.
    virtual LList<char *> *ListDirectory();

    // With multiple selection and the command key held, toggles the file in
    // the selection; otherwise the file becomes the whole selection.
    void SelectFile(int index);
    // Its position in the selection, or -1.
    int IsSelected(int index);

    // The file at an index of m_files, or null.
    const char *GetFile(int index);

    char *m_path;               // owned; also the title
    char *m_filter;             // owned
    char *m_parentWindowName;   // owned
    bool m_multiSelect;
    LList<char *> *m_files;     // owned with its names; may be null
    LList<int> m_selection;     // indices into m_files, in the order chosen
    ScrollBar *m_scrollBar;     // owned
};

// One row of the list: the file at the scroll position plus m_index.
class FileButton : public WyvButton
{
public:
    FileButton();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    // Selects the row's file; a second click within 0.2 s confirms.
    void MouseUp() override;

    int FileIndex() const;

    int m_index;
    double m_lastClickTime;   // -1 before the first click
};

class SelectedButton : public InterfaceButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
};

class FileCancelButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class FileOKButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

#endif
