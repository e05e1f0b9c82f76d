/*
 * Tests SampleCache with the global file system searching the sound fixture directory. Acquire
 * returns a new cursor on each call, and the caller deletes it. Cursors for the same name in any
 * case share one decoded sample. MemoryUsage grows by each sample's size and shrinks again after
 * Delete or Clear. A file that fails to decode is logged once and plays as empty. A name that
 * cannot be found at all ends the program.
 */
#include "sound/sample_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "filesys/file_system.h"
#include "misc/debug_utils.h"
#include "sound/sound_stream_decoder.h"
#include "sound_test_support.h"
#include "test_support.h"

namespace {

class SampleCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_fileSystem = &m_fileSystem;
        m_fileSystem.AddSearchPrefix(SoundFixtureRoot().c_str());
    }

    void TearDown() override { g_fileSystem = nullptr; }

    FileSystem m_fileSystem;
};

} // namespace

TEST_F(SampleCacheTest, SharesOneDecoderPerNameInAnyCase)
{
    SampleCache cache;
    EXPECT_EQ(cache.MemoryUsage(), 0);
    SampleCursor *first = cache.Acquire("tone440_mono");
    SampleCursor *second = cache.Acquire("TONE440_Mono");
    ASSERT_NE(first->m_sample, nullptr);
    EXPECT_EQ(first->m_sample, second->m_sample);
    EXPECT_EQ(second->m_position, 0);
    // 44100 times 2 bytes: the one cached sample, counted once even though two cursors use it.
    EXPECT_EQ(cache.MemoryUsage(), 44100 * 2);

    SampleCursor *stereo = cache.Acquire("chord_stereo");
    EXPECT_EQ(cache.MemoryUsage(), 44100 * 2 + 22050 * 2);
    delete stereo;

    // Delete matches the name in any case; a name that is not cached is passed over.
    cache.Delete("CHORD_STEREO");
    EXPECT_EQ(cache.MemoryUsage(), 44100 * 2);
    cache.Delete("not cached");
    delete first;
    delete second;
    cache.Clear();
    EXPECT_EQ(cache.MemoryUsage(), 0);
}

// A broken file from a mod must not end the game: it is reported once and
// plays as silence.
TEST_F(SampleCacheTest, ABrokenSampleIsLoggedOnceAndSilent)
{
    TempDir dir;
    MakeDirs((dir.Path() + "/data/sounds").c_str());
    WriteWholeFile(dir.File("data/sounds/broken.ogg"), "this is no Ogg Vorbis stream");
    // The trailing slash makes "broken" resolve to data/sounds/broken.ogg under the temporary
    // directory.
    m_fileSystem.AddSearchPrefix((dir.Path() + "/").c_str());

    SampleCache cache;
    LogCapture log;
    SampleCursor *first = cache.Acquire("broken");
    SampleCursor *second = cache.Acquire("broken");
    const std::string text = log.Text();
    const std::string line = "Sound broken rejected : ";
    ASSERT_NE(text.find(line), std::string::npos);
    // Searching again from just past the first match must fail, which shows the second Acquire did
    // not log again.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
    EXPECT_EQ(first->m_sample, second->m_sample);
    signed short out[16];
    // The shared sample holds no audio, so Read returns 0 samples and nothing remains.
    EXPECT_EQ(first->Read(out, 16, false), 0);
    EXPECT_EQ(first->Remaining(), 0);
    delete first;
    delete second;
}

typedef FastDeathTest SampleCacheDeathTest;

TEST_F(SampleCacheDeathTest, AMissingSampleEndsTheProgramWithItsName)
{
    // A FileSystem with no search prefix, so "nothing_here" cannot be found.
    FileSystem fileSystem;
    g_fileSystem = &fileSystem;
    SampleCache cache;
    EXPECT_DEATH(
        {
            ScopedChdir chdir(m_dir.Path());
            cache.Acquire("nothing_here");
        },
        "Failed to open sound stream decoder : nothing_here");
    g_fileSystem = nullptr;
}
