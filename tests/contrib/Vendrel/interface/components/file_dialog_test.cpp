/*
 * Exercises FileDialog through a RecordingDialog subclass that captures whatever FileSelected
 * receives. The fixture switches into a temporary directory holding thirty .txt files and one .bmp
 * under files/. Tests open a dialog at a chosen height and click its numbered row buttons under
 * the fake clock. They check the row count derived from the height, filtering, sorting and the
 * title, selection that follows the file rather than the row, and double-click timing. They also
 * cover multi-select with the command key, empty listings, and the fall back to HOME when no
 * folder is given.
 */
#include "interface/components/file_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filesys/disk_files.h"
#include "filesys/file_system.h"
#include "interface/components/scroll_bar.h"
#include "jorrel/key_ids.h"
#include "test_support.h"
#include "../interface_fixture.h"

namespace {

// Records every file handed to FileSelected.
class RecordingDialog : public FileDialog
{
public:
    RecordingDialog(const char *name, std::vector<std::string> *chosen) : FileDialog(name), m_chosen(chosen) {}
    void FileSelected(const char *fileName) override
    {
        // A null name is recorded as "(null)" so that such a call still shows up in the
        // comparisons.
        m_chosen->push_back(fileName ? fileName : "(null)");
    }
    std::vector<std::string> *m_chosen;
};

class FileDialogTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        // The directory is changed first so the relative "files/" path used by Open resolves
        // inside the temporary directory.
        m_chdir.reset(new ScopedChdir(m_dir.Path()));
        MakeDirs("files");
        // Two-digit names (file00 to file29) make alphabetical order match numeric order.
        for (int i = 0; i < 30; ++i) {
            char name[32];
            snprintf(name, sizeof(name), "files/file%02d.txt", i);
            WriteWholeFile(m_dir.File(name), "x\n");
        }
        WriteWholeFile(m_dir.File("files/picture.bmp"), "BM");
        // A fresh global file system is made for each test, after the files exist, and deleted in
        // TearDown.
        g_fileSystem = new FileSystem();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse order: base fixture, then the global file system, then the
        // working directory.
        InterfaceTest::TearDown();
        delete g_fileSystem;
        g_fileSystem = nullptr;
        m_chdir.reset();
    }

    // Every dialog is registered under the name "Files", so a test must remove one before opening
    // the next. The filter defaults to "*.txt".
    RecordingDialog *Open(int h, bool multiSelect, const char *filter = "*.txt")
    {
        RecordingDialog *dialog = new RecordingDialog("Files", &m_chosen);
        dialog->Init("Opener", "files/", filter, multiSelect);
        dialog->SetPosition(100, 50);
        dialog->SetSize(300, h);
        WyvRegisterWindow(dialog);
        return dialog;
    }

    // Row buttons are named "File N", with N counting from 0 at the top of the visible list.
    void ClickRow(int row) { ClickButton(WyvGetWindow("Files"), ("File " + std::to_string(row)).c_str()); }

    TempDir m_dir;
    std::unique_ptr<ScopedChdir> m_chdir;
    std::vector<std::string> m_chosen;
};

TEST_F(FileDialogTest, RowsFollowTheHeight)
{
    struct Case { int height, rows; };
    // Heights 72 and 73 pin the point where the first row fits, and 300 gives 18 rows.
    const Case cases[] = {{300, 18}, {72, 0}, {73, 1}};
    for (const Case &c : cases) {
        RecordingDialog *dialog = Open(c.height, false);
        int rows = 0;
        while (dialog->GetButton(("File " + std::to_string(rows)).c_str())) ++rows;
        EXPECT_EQ(rows, c.rows) << "height " << c.height;
        for (const char *name : {"Selected", "Cancel", "Ok", "FileScroll bar"}) {
            EXPECT_NE(dialog->GetButton(name), nullptr) << name;
        }
        // The scroll bar's visible window must equal the number of rows built.
        EXPECT_EQ(dialog->m_scrollBar->m_winSize, c.rows);
        WyvRemoveWindow("Files");
    }
}

TEST_F(FileDialogTest, ListsTheFilteredFilesSortedAndTitledByTheDirectory)
{
    RecordingDialog *dialog = Open(300, false);
    // All 30 .txt files are listed and the .bmp is not. GetFile(0) is the first in sorted order,
    // and the title is the folder given to Init.
    ASSERT_NE(dialog->m_files, nullptr);
    EXPECT_EQ(dialog->m_files->Size(), 30);
    EXPECT_STREQ(dialog->GetFile(0), "file00.txt");
    EXPECT_STREQ(dialog->m_title, "files/");
    EXPECT_STREQ(dialog->m_parentWindowName, "Opener");
    EXPECT_EQ(dialog->m_scrollBar->m_numRows, 30);

    // A null filter is accepted before a new one replaces it. The listing changes only on
    // RefreshFileList.
    dialog->SetFilter(nullptr);
    dialog->SetFilter("*.bmp");
    dialog->RefreshFileList();
    EXPECT_EQ(dialog->m_files->Size(), 1);
}

TEST_F(FileDialogTest, SelectionFollowsTheFileNotTheRow)
{
    RecordingDialog *dialog = Open(300, false);
    ClickRow(2);
    // IsSelected gives a file's place in the selection, 0 for the first, and -1 when the file is
    // absent.
    EXPECT_EQ(dialog->IsSelected(2), 0);

    // Scrolling by 5 makes row 0 show file 5, so clicking row 0 selects file 5 and drops file 2.
    dialog->m_scrollBar->ChangeValue(5);
    FileButton *row = dynamic_cast<FileButton *>(dialog->GetButton("File 0"));
    EXPECT_EQ(row->FileIndex(), 5);
    // A full second between clicks keeps them from counting as a double click.
    FakeNow() += 1.0;
    ClickRow(0);
    EXPECT_EQ(dialog->IsSelected(5), 0);
    EXPECT_EQ(dialog->IsSelected(2), -1);
}

TEST_F(FileDialogTest, DoubleClickOnARowConfirmsWithItsFile)
{
    Open(300, false);
    ClickRow(3);
    // Two clicks on the same row 0.15 s apart count as a double click: the file goes to
    // FileSelected and the dialog closes.
    FakeNow() += 0.15;
    ClickRow(3);
    EXPECT_EQ(m_chosen, std::vector<std::string>{"file03.txt"});
    EXPECT_EQ(WyvGetWindow("Files"), nullptr);
}

TEST_F(FileDialogTest, QuickClicksOnTwoRowsOrSlowClicksOnOneDoNotConfirm)
{
    RecordingDialog *dialog = Open(300, false);
    ClickRow(3);
    // Quick clicks on different rows, then clicks on one row 0.25 s apart, must not confirm; with
    // the 0.15 s case above this bounds the double-click gap.
    FakeNow() += 0.1;
    ClickRow(4);
    FakeNow() += 0.25;
    ClickRow(4);
    EXPECT_TRUE(m_chosen.empty());
    ASSERT_EQ(WyvGetWindow("Files"), dialog);
    EXPECT_EQ(dialog->m_selection.Size(), 1);
    EXPECT_EQ(dialog->IsSelected(4), 0);
}

TEST_F(FileDialogTest, OkHandsOverMultipleFilesInTheOrderChosen)
{
    RecordingDialog *dialog = Open(300, true);
    // With the command key held, each click adds its file to the selection, and Ok reports the
    // files in the order they were added.
    g_keys[KEY_COMMAND] = 1;
    for (int row : {7, 1, 9, 4}) {
        ClickRow(row);
        FakeNow() += 1.0;
    }
    ClickRow(9);   // again with the key: taken out
    FakeNow() += 1.0;
    g_keys[KEY_COMMAND] = 0;
    EXPECT_EQ(dialog->m_selection.Size(), 3);

    ClickButton(dialog, "Ok");
    EXPECT_EQ(m_chosen, (std::vector<std::string>{"file07.txt", "file01.txt", "file04.txt"}));
    EXPECT_EQ(WyvGetWindow("Files"), nullptr);
}

TEST_F(FileDialogTest, ClickWithoutTheCommandKeySelectsOneFileAlone)
{
    RecordingDialog *dialog = Open(300, true);
    g_keys[KEY_COMMAND] = 1;
    ClickRow(1);
    FakeNow() += 1.0;
    ClickRow(2);
    FakeNow() += 1.0;
    g_keys[KEY_COMMAND] = 0;
    // Without the command key, a click replaces the whole selection with that one file.
    ClickRow(2);
    EXPECT_EQ(dialog->m_selection.Size(), 1);
    EXPECT_EQ(dialog->IsSelected(2), 0);
}

TEST_F(FileDialogTest, RowsBeyondTheListAndAnEmptyDirectoryAreSafe)
{
    RecordingDialog *dialog = Open(300, false, "*.none");
    ASSERT_EQ(dialog->m_files->Size(), 0);
    // With no files listed, the rows carry no file. A double click with nothing selected must
    // close without reporting anything.
    ClickRow(0);
    FakeNow() += 0.1;
    ClickRow(0);   // a double click with nothing selected just closes
    EXPECT_TRUE(m_chosen.empty());
    EXPECT_EQ(WyvGetWindow("Files"), nullptr);

    // A null filter still opens a dialog that Cancel closes without calling FileSelected.
    Open(300, false, nullptr);
    ClickButton(WyvGetWindow("Files"), "Cancel");
    EXPECT_EQ(WyvGetWindow("Files"), nullptr);
    EXPECT_TRUE(m_chosen.empty());
}

TEST_F(FileDialogTest, WithoutAFolderItListsTheUsersHome)
{
    TempDir home;
    WriteWholeFile(home.File("notes.txt"), "x\n");
    WriteWholeFile(home.File("saved.txt"), "x\n");
    struct Case { const char *name; std::string value; };
    // HOME with or without a trailing slash must come out with exactly one trailing slash.
    const Case cases[] = {{"plain", home.Path()}, {"trailing slash", home.Path() + "/"}};
    for (const Case &c : cases) {
        ScopedEnv env("HOME", c.value.c_str());
        // The dialog here is local and never registered, so Init alone must fill in the path, the
        // title and the listing.
        RecordingDialog dialog("Home", &m_chosen);
        dialog.Init("Opener", nullptr, "*.txt", false);
        EXPECT_EQ(std::string(dialog.m_path), home.Path() + "/") << c.name;
        EXPECT_STREQ(dialog.m_title, dialog.m_path) << c.name;
        ASSERT_NE(dialog.m_files, nullptr) << c.name;
        ASSERT_EQ(dialog.m_files->Size(), 2) << c.name;
        EXPECT_STREQ(dialog.GetFile(0), "notes.txt") << c.name;
    }
}

}  // namespace
