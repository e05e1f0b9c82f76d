/*
 * Builds a file-picking window. Init stores owned copies of the filter, the folder and the parent
 * window's name, then lists the folder into m_files through ListDirectory. Create lays out one
 * FileButton row per 13-pixel slot, the selection line, the Cancel and Ok buttons, and the scroll
 * bar. Each row shows the file at the scroll position plus its row number. Clicks edit
 * m_selection, which holds indices into m_files. Ok copies the chosen names, calls FileSelected
 * for each and then removes the window.
 */
#include "interface/components/file_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filesys/file_system.h"
#include "interface/components/interface_clock.h"
#include "interface/components/scroll_bar.h"
#include "jorrel/input_manager.h"
#include "misc/string_utils.h"
#include "misc/user_paths.h"
#include "render/renderer.h"
#include "wyvarn/wyvarn.h"

namespace {

const int ROW_HEIGHT = 13;
const double DOUBLE_CLICK_SECONDS = 0.2;

FileDialog *DialogOf(WyvButton *button)
{
    // The cast yields null when the button sits in any other window; every caller returns early
    // then.
    return dynamic_cast<FileDialog *>(button->m_parent);
}

void ReplaceString(char *&field, const char *value)
{
    // Copying before freeing lets value point into the old field, as SetDirectory(m_path) would,
    // without reading freed memory.
    char *copy = CopyString(value);
    delete[] field;
    field = copy;
}

}  // namespace

// --- FileDialog -----------------------------------------------------------------

FileDialog::FileDialog(const char *name)
    : InterfaceWindow(name, name, false),
      m_path(nullptr),
      m_filter(nullptr),
      m_parentWindowName(nullptr),
      m_multiSelect(false),
      m_files(nullptr),
      m_scrollBar(nullptr)
{
    m_scrollBar = new ScrollBar(this);
}

FileDialog::~FileDialog()
{
    delete[] m_path;
    delete[] m_filter;
    delete[] m_parentWindowName;
    if (m_files) {
        // The list owns its new[] names: each one is freed before the list itself.
        m_files->EmptyAndDeleteArray();
        delete m_files;
    }
    delete m_scrollBar;
}

void FileDialog::FileSelected(const char *) {}

void FileDialog::Init(const char *parentWindowName, const char *directory, const char *filter,
                      bool multiSelect)
{
    ReplaceString(m_filter, filter ? filter : "*");
    if (directory) {
        ReplaceString(m_path, directory);
    } else {
        // With no folder asked for, the user's own files are the useful
        // place to start; the listing wants the folder's trailing '/'.
        std::string home = UserHomeDirectory();
        if (home.empty() || home.back() != '/') home += '/';
        ReplaceString(m_path, home.c_str());
    }
    SetTitle(m_path, false);
    // The listing reads m_path and m_filter, so both must be set before this call.
    RefreshFileList();
    ReplaceString(m_parentWindowName, parentWindowName);
    m_multiSelect = multiSelect;
}

void FileDialog::SetDirectory(const char *path)
{
    ReplaceString(m_path, path);
    SetTitle(m_path ? m_path : "", false);
    RefreshFileList();
}

void FileDialog::SetFilter(const char *filter)
{
    ReplaceString(m_filter, filter);
}

void FileDialog::SetParentWindowName(const char *name)
{
    ReplaceString(m_parentWindowName, name);
}

void FileDialog::RefreshFileList()
{
    if (m_files) {
        m_files->EmptyAndDeleteArray();
        delete m_files;
        m_files = nullptr;
    }
    // The selection holds indices into the old list, which mean nothing in the new one.
    m_selection.Empty();
    m_files = ListDirectory();
    // The rows shown must stay within the new list.
    m_scrollBar->SetNumRows(m_files ? m_files->Size() : 0);
}

LList<char *> *FileDialog::ListDirectory()
{
    // With no file system or path the list is null, and RefreshFileList then shows zero rows.
    if (!g_fileSystem || !m_path) return nullptr;
    return g_fileSystem->ListFiles(m_path, m_filter ? m_filter : "*", false);
}

void FileDialog::SelectFile(int index)
{
    if (m_multiSelect && g_keys[KEY_COMMAND]) {
        // IsSelected gives the position within the selection, not the file index, and that is what
        // RemoveData takes.
        const int position = IsSelected(index);
        if (position >= 0) m_selection.RemoveData(position);
        else               m_selection.PutDataAtEnd(index);
        return;
    }
    m_selection.Empty();
    m_selection.PutDataAtEnd(index);
}

int FileDialog::IsSelected(int index)
{
    return m_selection.FindData(index);
}

const char *FileDialog::GetFile(int index)
{
    // A row past the end of the list gets an index beyond it; that index yields null here, and the
    // row draws nothing.
    if (!m_files || !m_files->ValidIndex(index)) return nullptr;
    return m_files->GetData(index);
}

void FileDialog::Create()
{
    InterfaceWindow::Create();

    // Sixty pixels are kept for the title and the button strip. With m_h = 300, (300 − 60) / 13
    // gives 18 rows, from y = 25 to y = 259.
    const int rows = (m_h - 60) / ROW_HEIGHT;
    if (m_h - 60 > 12) {
        for (int i = 0; i < rows; ++i) {
            char name[32];
            snprintf(name, sizeof(name), "File %d", i);
            FileButton *row = new FileButton();
            row->SetProperties(name, 5, 25 + ROW_HEIGHT * i, m_w - 25, 12, " ", " ", false, false);
            // m_index is an offset from the top of the scroll, not a fixed file.
            row->m_index = i;
            RegisterButton(row);
        }
    }

    SelectedButton *selected = new SelectedButton();
    selected->SetProperties("Selected", 10, m_h - 30, m_w - 140, 20, "", " ", false, false);
    RegisterButton(selected);

    FileCancelButton *cancel = new FileCancelButton();
    cancel->SetProperties("Cancel", m_w - 60, m_h - 30, 55, 20, "dialog_cancel", " ", true, false);
    RegisterButton(cancel);

    FileOKButton *ok = new FileOKButton();
    ok->SetProperties("Ok", m_w - 120, m_h - 30, 55, 20, "dialog_ok", " ", true, false);
    RegisterButton(ok);

    // The bar covers the height of the rows. It scrolls through the whole file count, with the
    // visible row count as its page and a step of one.
    m_scrollBar->Create("FileScroll", m_w - 20, 25, 15, ROW_HEIGHT * rows,
                        m_files ? m_files->Size() : 0, rows, 1);
}

void FileDialog::Remove()
{
    WyvWindow::Remove();
    m_scrollBar->Remove();
}

// --- FileButton -----------------------------------------------------------------

FileButton::FileButton() : m_index(0), m_lastClickTime(-1.0)
{
}

int FileButton::FileIndex() const
{
    const FileDialog *dialog = dynamic_cast<const FileDialog *>(m_parent);
    if (!dialog) return -1;
    // With the scroll at 40, row 3 shows file 43.
    return dialog->m_scrollBar->m_currentValue + m_index;
}

void FileButton::MouseUp()
{
    FileDialog *dialog = DialogOf(this);
    if (!dialog) return;

    const int index = FileIndex();
    // A click on an empty row selects nothing, but it still starts the double-click timer.
    if (dialog->GetFile(index)) dialog->SelectFile(index);

    const double now = InterfaceTime();
    // With the first-click value of −1, the difference is never under 0.2 s, so a first click only
    // selects.
    if (now - m_lastClickTime < DOUBLE_CLICK_SECONDS) {
        // Confirming removes the dialog and this row with it: nothing of the
        // row may be touched afterwards.
        WyvButton *ok = dialog->GetButton("Ok");
        if (ok) ok->MouseUp();
        return;
    }
    m_lastClickTime = now;
}

void FileButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    FileDialog *dialog = DialogOf(this);
    if (!dialog) return;
    const int index = FileIndex();
    const char *file = dialog->GetFile(index);
    if (!file) return;

    const float x = (float)realX;
    const float y = (float)realY;
    if (dialog->IsSelected(index) >= 0) {
        // Selected rows get a translucent blue fill under the name.
        g_renderer->RectFill(x, y, (float)m_w, (float)m_h, Colour(76, 76, 255, 127));
    }
    if (highlighted || clicked) {
        g_renderer->Rect(x, y, (float)m_w, (float)m_h, Colour(255, 255, 255, 255), 1.0f);
    }
    g_renderer->TextSimple(x + 30.0f, y, Colour(255, 255, 255, 255), 11.0f, file);
}

// --- SelectedButton, FileCancelButton, FileOKButton -----------------------------

void SelectedButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    FileDialog *dialog = DialogOf(this);
    if (dialog) {
        const int count = dialog->m_selection.Size();
        if (count == 0) {
            // A single space keeps the caption from being empty when nothing is chosen.
            SetCaption(" ", false);
        } else if (count == 1) {
            const char *file = dialog->GetFile(dialog->m_selection.GetData(0));
            SetCaption(file ? file : " ", false);
        } else {
            SetCaption("dialog_multiplefiles", true);
        }
    }
    InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void FileCancelButton::MouseUp()
{
    // Cancel closes the dialog without calling FileSelected.
    if (m_parent) WyvRemoveWindow(m_parent->m_name);
}

void FileOKButton::MouseUp()
{
    FileDialog *dialog = DialogOf(this);
    if (!dialog) return;

    // Taken before any call out: a subclass's FileSelected may refresh the
    // list, or close windows, this one included.
    const std::string dialogName = dialog->m_name;
    std::vector<std::string> names;
    std::vector<bool> present;
    // Each name is copied into a std::string, so it outlives a list that FileSelected refreshes or
    // frees.
    for (int i = 0; i < dialog->m_selection.Size(); ++i) {
        const char *file = dialog->GetFile(dialog->m_selection.GetData(i));
        names.push_back(file ? file : "");
        present.push_back(file != nullptr);
    }

    for (size_t i = 0; i < names.size(); ++i) {
        dialog->FileSelected(present[i] ? names[i].c_str() : nullptr);
    }
    // The window is removed only while the same dialog still holds its name, so one already closed
    // by FileSelected is not removed twice.
    if (WyvGetWindow(dialogName.c_str()) == dialog) WyvRemoveWindow(dialogName.c_str());
}
