/*
 * Tests the window that offers sound files for deletion. In the blueprints, direct is an event's
 * own sample and ingroup is reached through the group an event names. The group orphan is named by
 * no event, so its sample onlyorphan counts as unused. Each test writes files into data/sounds,
 * opens the window through the editor's Purge Sounds button, and reads the offered names from
 * m_files.
 */
#include "interface/sound_purge_window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>

#include "interface/components/scroll_bar.h"
#include "sound_editor_fixture.h"

namespace {

const char *const USES =
    "OBJECT Interface\n"
    "\tEVENT Error\n"
    "\t\tSOUNDNAME direct\n"
    "\tEND\n"
    "\tEVENT Ping\n"
    "\t\tSOUNDNAME grouped\n"
    "\t\tSOURCETYPE 1\n"
    "\tEND\n"
    "END\n"
    "SAMPLEGROUP grouped\n"
    "\tSAMPLE ingroup\n"
    "END\n"
    "SAMPLEGROUP orphan\n"
    "\tSAMPLE onlyorphan\n"
    "END\n";

class PurgeSoundsTest : public SoundEditorTest
{
protected:
    void SetUp() override
    {
        SoundEditorTest::SetUp();
        Start(USES);
    }

    PurgeSoundsWindow *Open()
    {
        OpenEditor();
        Press(m_editor, "Purge Sounds");
        PurgeSoundsWindow *purge = dynamic_cast<PurgeSoundsWindow *>(WyvGetWindow("Purge Sounds"));
        EXPECT_NE(purge, nullptr);
        return purge;
    }

    std::set<std::string> Listed(PurgeSoundsWindow *purge)
    {
        std::set<std::string> names;
        // Collects the offered names into a set, so the listing's order does not matter.
        for (int i = 0; i < purge->m_files.Size(); ++i) names.insert(purge->m_files.GetData(i));
        return names;
    }

    static void Touch(const std::string &name) { WriteWholeFile("data/sounds/" + name, "x"); }
};

TEST_F(PurgeSoundsTest, OffersOnlyRegularFilesThatNoEventUses)
{
    // Of these, only onlyorphan.ogg and spare.ogg must be offered. noextension, the symbolic link
    // and the folder named like a sound are left out, along with the used files.
    for (const char *name : {"direct.ogg", "ingroup.ogg", "onlyorphan.ogg", "spare.ogg", "noextension"}) Touch(name);
    WriteWholeFile("outside.ogg", "keep");
    // The link points outside data/sounds at a file whose content must survive.
    ASSERT_EQ(symlink((m_dir.Path() + "/outside.ogg").c_str(), "data/sounds/link.ogg"), 0);
    MakeDirs("data/sounds/folder.ogg");

    PurgeSoundsWindow *purge = Open();
    EXPECT_EQ(Listed(purge), (std::set<std::string>{"onlyorphan.ogg", "spare.ogg"}));
    EXPECT_EQ(purge->VisibleRows(), 26);
    Press(m_editor, "Purge Sounds");
    EXPECT_EQ(WyvGetWindow("Purge Sounds2"), nullptr) << "one purge window at a time";

    // Deleting everything listed leaves the used files, the link and its
    // target alone.
    Press(purge, "Delete All");
    EXPECT_STREQ(purge->GetButton("Delete All")->m_caption, "!DELETE ALL!");
    EXPECT_TRUE(FileExists(std::string("data/sounds/spare.ogg")));
    Press(purge, "Delete All");
    EXPECT_FALSE(FileExists(std::string("data/sounds/spare.ogg")));
    EXPECT_FALSE(FileExists(std::string("data/sounds/onlyorphan.ogg")));
    EXPECT_TRUE(FileExists(std::string("data/sounds/direct.ogg")));
    EXPECT_TRUE(FileExists(std::string("data/sounds/ingroup.ogg")));
    EXPECT_EQ(ReadWholeFile("data/sounds/link.ogg"), "keep");
    EXPECT_TRUE(Listed(purge).empty());

    // A link slipped into the folder after the listing is not removed either.
    PurgeSoundsWindow::DeleteSoundFile("link.ogg");
    EXPECT_EQ(ReadWholeFile("data/sounds/link.ogg"), "keep");
}

TEST_F(PurgeSoundsTest, ScrollingDisarmsARowSoNothingIsDeleted)
{
    std::set<std::string> all;
    // Thirty files, spare101.ogg to spare130.ogg, four more than the 26 rows shown.
    for (int i = 1; i <= 30; ++i) {
        const std::string name = "spare" + std::to_string(100 + i) + ".ogg";
        Touch(name);
        all.insert(name);
    }
    PurgeSoundsWindow *purge = Open();
    ASSERT_EQ(purge->m_files.Size(), 30);
    // Asking for 100 is held to 30 - 26 = 4, the last start that still fills the rows.
    purge->m_scrollBar->SetCurrentValue(100);
    EXPECT_EQ(purge->m_scrollBar->m_currentValue, 4) << "the end shows files 5 to 30";
    purge->m_scrollBar->SetCurrentValue(0);

    DeleteSoundButton *row = dynamic_cast<DeleteSoundButton *>(purge->GetButton("DeleteSound 0"));
    Press(purge, "DeleteSound 0");
    EXPECT_STREQ(row->m_caption, "!DELETE!");
    // Scrolling one row puts another file under row 0, so the armed name no longer matches and the
    // next press only rearms on the new file.
    purge->m_scrollBar->ChangeValue(1);
    Press(purge, "DeleteSound 0");
    EXPECT_EQ(Listed(purge), all) << "the press after the scroll only arms the row again";
    EXPECT_STREQ(row->m_armedFile, purge->RowFile(0));

    const std::string armed = row->m_armedFile;
    // Pressing once more deletes the armed file and returns the caption to delete.
    Press(purge, "DeleteSound 0");
    all.erase(armed);
    EXPECT_EQ(Listed(purge), all);
    EXPECT_FALSE(FileExists("data/sounds/" + armed));
    EXPECT_STREQ(row->m_caption, "delete");
}

TEST_F(PurgeSoundsTest, LongNamesAreDeletedWholeNeverCutToAnotherFile)
{
    // "data/sounds/" and this name make a path of more than 255 characters;
    // cut there, it would name the second file.
    const std::string longName = std::string(246, 'a') + ".ogg";
    // The path is 12 + 250 = 262 characters. Its first 255 are the prefix and 243 letters a, so
    // cutName is those 243 letters with no extension.
    const std::string cutName = ("data/sounds/" + longName).substr(12, 255 - 12);
    Touch(longName);
    Touch(cutName);
    PurgeSoundsWindow *purge = Open();
    // The listing is replaced by the long name alone on a single row, which is then armed and
    // deleted.
    purge->m_files.EmptyAndDeleteArray();
    purge->m_files.PutData(CopyString(longName.c_str()));
    purge->m_scrollBar->SetNumRows(1);
    Press(purge, "DeleteSound 0");
    Press(purge, "DeleteSound 0");
    EXPECT_FALSE(FileExists("data/sounds/" + longName));
    EXPECT_TRUE(FileExists("data/sounds/" + cutName));
}

} // namespace
