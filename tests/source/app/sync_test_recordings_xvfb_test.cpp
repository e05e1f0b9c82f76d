#include <gtest/gtest.h>

#include <string>

#include "source/app/recording_program.h"

// The built program replays a folder of recordings given with
// "-test-recording", logs one result line for each and quits by itself.

TEST_F(RecordingProgram, AFolderOfThreeRecordingsGivesThreeResultsAndQuitsWithStatusZero)
{
    const std::string recording = m_dir.File("game.kxrec");
    RecordGame(recording, 40);
    const std::string bytes = ReadWholeFile(recording);
    const size_t updates = RecordedUpdates(bytes).ids.size();
    ASSERT_GE(updates, 5u);

    // Only "*.kxrec" files count, whatever the case of the extension.
    const std::string folder = m_dir.File("recordings");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteWholeFile(folder + "/one.kxrec", bytes);
    WriteWholeFile(folder + "/two.KXREC", bytes);
    WriteWholeFile(folder + "/three.kxrec", bytes);
    WriteWholeFile(folder + "/notes.txt", bytes);

    ASSERT_EQ(Run(folder, 120.0), 0) << ProgramLog();
    const std::string log = ProgramLog();
    EXPECT_EQ(CountResults(log), 3) << log;
    const std::string matched = ". " + std::to_string(updates) + " Sync Bytes matched.\n";
    for (const char *name : { "/one.kxrec", "/two.KXREC", "/three.kxrec" }) {
        EXPECT_NE(log.find(folder + name + matched), std::string::npos) << name << "\n" << log;
    }
    EXPECT_EQ(log.find("notes.txt"), std::string::npos);
}
