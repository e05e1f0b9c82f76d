#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "source/app/program_screen.h"
#include "source/app/recording_program.h"

// A joiner of the end-to-end game recorded what its client applied; the
// built program replays that recording to the same sync values, and finds
// the one value changed in a copy. The game is the end-to-end test's own:
// its recording's path comes in KORVEX_E2E_RECORDING.

TEST_F(RecordingProgram, AJoinersRecordingOfTheEndToEndGameReplaysToItsOwnSyncValues)
{
    const char *path = getenv("KORVEX_E2E_RECORDING");
    if (!path || !*path) GTEST_SKIP() << "run with the end-to-end game's recording in KORVEX_E2E_RECORDING";
    const std::string bytes = ReadWholeFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    const RecordedUpdates recorded(bytes);
    ASSERT_GE(recorded.ids.size(), 5u);

    const std::string copy = m_dir.File("game.kxrec");
    WriteWholeFile(copy, bytes);
    ASSERT_EQ(Run(copy, PROGRAM_SIGNAL_SECONDS), 0) << ProgramLog();
    const std::string matched = copy + ". " + std::to_string(recorded.ids.size()) + " Sync Bytes matched.\n";
    EXPECT_NE(ProgramLog().find(matched), std::string::npos) << ProgramLog();

    // The tester waits for the last recorded id; the changed value is the
    // one before it, and the values before that one still match.
    const int changed = recorded.ids[recorded.ids.size() - 2];
    const std::string damaged = m_dir.File("changed.kxrec");
    WriteWholeFile(damaged, recorded.WithChangedValue(changed));
    ASSERT_EQ(Run(damaged, PROGRAM_SIGNAL_SECONDS), 0) << ProgramLog();
    const std::string mismatch = damaged + ". " + std::to_string(recorded.ids.size() - 2) +
                                 " Sync Bytes compared, MISMATCH at " + std::to_string(changed) + ".\n";
    EXPECT_NE(ProgramLog().find(mismatch), std::string::npos) << ProgramLog();
}
