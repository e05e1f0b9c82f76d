/*
 * Lists the files in "data/sounds/" that are regular files directly in that folder and whose name,
 * without its extension, no blueprint uses as a sample. Each row has a delete button that stays
 * bound to a row slot, so the scroll bar's top value plus the slot gives the file. Deleting takes
 * two presses, one to arm and one to delete, and so does Delete All. Every deletion checks the
 * file again before removing it, and the list is rebuilt afterwards. The window owns both its
 * file-name copies and its scroll bar.
 */
#include "interface/sound_purge_window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "filesys/disk_files.h"
#include "interface/components/scroll_bar.h"
#include "misc/string_utils.h"
#include "render/renderer.h"
#include "sound/sound_blueprint_manager.h"
#include "sound/sound_system.h"
#include "wyvarn/wyvarn.h"

namespace {

const char SOUNDS_FOLDER[] = "data/sounds/";
const Colour WHITE(255, 255, 255, 255);

// The whole path, however long: a path cut short would name another file.
std::string SoundPath(const char *fileName)
{
    return std::string(SOUNDS_FOLDER) + fileName;
}

// A plain file of the folder itself: no link (whose target may lie
// anywhere), no folder, nothing outside it.
bool IsPurgeable(const char *fileName)
{
    // A '/' would reach outside the folder. lstat does not follow links, so a link is never
    // counted as a regular file, and neither is "..".
    if (!fileName || !fileName[0] || strchr(fileName, '/')) return false;
    struct stat status;
    return lstat(SoundPath(fileName).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

PurgeSoundsWindow *WindowOf(const WyvButton *button)
{
    // Null when the button sits in any other window.
    return dynamic_cast<PurgeSoundsWindow *>(button->m_parent);
}

void AddButton(WyvWindow *window, WyvButton *button, const char *name, int x, int y, int w, int h,
               const char *caption = nullptr)
{
    // The caption defaults to the button's name.
    button->SetProperties(name, x, y, w, h, caption ? caption : name, " ", false, false);
    window->RegisterButton(button);
}

} // namespace

// --- PurgeSoundsWindow ------------------------------------------------------------------

PurgeSoundsWindow::PurgeSoundsWindow(const char *name)
    : InterfaceWindow(name, nullptr, false), m_scrollBar(new ScrollBar(this))
{
}

PurgeSoundsWindow::~PurgeSoundsWindow()
{
    m_files.EmptyAndDeleteArray();
    delete m_scrollBar;
}

int PurgeSoundsWindow::VisibleRows() const
{
    // Rows are 16 pixels high in a list area of m_h - 75: m_h 400 gives 325 / 16 = 20 rows. Less
    // than 16 pixels gives none.
    return m_h - 75 > 15 ? (m_h - 75) / 16 : 0;
}

void PurgeSoundsWindow::Create()
{
    InterfaceWindow::Create();
    const int rows = VisibleRows();
    // Buttons are made only for the rows shown at creation. m_index is a row slot, not a file
    // index.
    for (int i = 0; i < rows; ++i) {
        char name[32];
        snprintf(name, sizeof(name), "DeleteSound %d", i);
        DeleteSoundButton *button = new DeleteSoundButton();
        button->m_index = i;
        AddButton(this, button, name, 10, 42 + 16 * i, 60, 15, "delete");
    }
    const int width = (m_w - 40) / 2;
    AddButton(this, new RefreshFileListButton(), "Refresh", 10, m_h - 30, width, 18);
    AddButton(this, new DeleteAllButton(), "Delete All", 10 + width + 10, m_h - 30, width, 18);
    // The bar scrolls by one row with rows visible at once; RefreshList then sets the total.
    m_scrollBar->Create("Scrollbar", m_w - 20, 42, 15, m_h - 75, 0, rows, 1);
    RefreshList();
}

void PurgeSoundsWindow::Remove()
{
    m_files.EmptyAndDeleteArray();
    m_scrollBar->Remove();
    InterfaceWindow::Remove();
}

void PurgeSoundsWindow::RefreshList()
{
    m_files.EmptyAndDeleteArray();
    // The listing belongs to the caller and is freed below once the names have been copied.
    LList<char *> *listing = ListFilesInDir(SOUNDS_FOLDER, "*.*", false);
    for (int i = 0; i < listing->Size(); ++i) {
        const char *fileName = listing->GetData(i);
        if (!IsPurgeable(fileName)) continue;
        char sample[SOUND_NAME_SIZE];
        snprintf(sample, sizeof(sample), "%s", fileName);
        // Cuts at the last dot, so "boom.wav" is looked up as "boom" and "a.b.wav" as "a.b".
        if (char *dot = strrchr(sample, '.')) *dot = '\0';
        if (g_soundSystem && g_soundSystem->m_blueprints.IsSampleUsed(sample)) continue;
        m_files.PutData(CopyString(fileName));
    }
    listing->EmptyAndDeleteArray();
    delete listing;
    m_scrollBar->SetNumRows(m_files.Size());
}

const char *PurgeSoundsWindow::RowFile(int row)
{
    // With the bar's top value at 5, row 2 shows file 7. Past the end of the list the row shows
    // nothing.
    const int index = m_scrollBar->m_currentValue + row;
    return m_files.ValidIndex(index) ? m_files.GetData(index) : nullptr;
}

void PurgeSoundsWindow::DeleteSoundFile(const char *fileName)
{
    // Checked again: the folder may have changed since it was listed.
    if (IsPurgeable(fileName)) RemoveFile(SoundPath(fileName).c_str());
}

void PurgeSoundsWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    if (!g_renderer) return;
    // The window's position is added here, as this Render draws in screen coordinates.
    g_renderer->TextCentreSimple(m_x + m_w / 2, m_y + 25, WHITE, 16, "Unused Sounds : ");
    for (int i = 0; i < VisibleRows(); ++i) {
        const char *fileName = RowFile(i);
        if (fileName) g_renderer->TextSimple(m_x + 80, m_y + 50 + 16 * i, WHITE, 13, fileName);
    }
}

// --- buttons ----------------------------------------------------------------------------

DeleteSoundButton::DeleteSoundButton()
    : m_index(0), m_armedFile(nullptr)
{
}

DeleteSoundButton::~DeleteSoundButton()
{
    delete[] m_armedFile;
}

void DeleteSoundButton::CheckArmed()
{
    if (!m_armedFile) return;
    PurgeSoundsWindow *window = WindowOf(this);
    const char *shown = window ? window->RowFile(m_index) : nullptr;
    // Compared by text: RefreshList makes fresh copies, so a pointer would never match after a
    // refresh.
    if (shown && strcmp(shown, m_armedFile) == 0) return;
    delete[] m_armedFile;
    m_armedFile = nullptr;
    SetCaption("delete", false);
}

void DeleteSoundButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // Checked every frame, so scrolling puts the caption back to "delete" at once.
    CheckArmed();
    PurgeSoundsWindow *window = WindowOf(this);
    // Rows with no file hide their button.
    if (window && window->RowFile(m_index)) InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void DeleteSoundButton::MouseUp()
{
    PurgeSoundsWindow *window = WindowOf(this);
    const char *shown = window ? window->RowFile(m_index) : nullptr;
    if (!shown) return;
    // An arming made for another file (the list scrolled) counts for nothing.
    CheckArmed();
    if (!m_armedFile) {
        m_armedFile = CopyString(shown);
        // The file name was copied when armed, so the next press acts on this same file.
        SetCaption("!DELETE!", false);
        return;
    }
    // Deletes the name copied when armed; CheckArmed above has just confirmed that the row still
    // shows it.
    PurgeSoundsWindow::DeleteSoundFile(m_armedFile);
    delete[] m_armedFile;
    m_armedFile = nullptr;
    window->RefreshList();
    SetCaption("delete", false);
}

void RefreshFileListButton::MouseUp()
{
    if (PurgeSoundsWindow *window = WindowOf(this)) window->RefreshList();
}

void DeleteAllButton::MouseUp()
{
    PurgeSoundsWindow *window = WindowOf(this);
    if (!window) return;
    // The caption itself holds the state: the first press only arms.
    if (strcmp(m_caption, "Delete All") == 0) {
        SetCaption("!DELETE ALL!", false);
        return;
    }
    // Only files from the last refresh are deleted, each after its own check; new files in the
    // folder are left alone.
    for (int i = 0; i < window->m_files.Size(); ++i) PurgeSoundsWindow::DeleteSoundFile(window->m_files.GetData(i));
    window->RefreshList();
    SetCaption("Delete All", false);
}
