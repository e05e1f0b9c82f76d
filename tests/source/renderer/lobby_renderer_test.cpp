#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interface/components/text_wrapping.h"
#include "misc/app_version.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "renderer/lobby_data_source.h"
#include "renderer/lobby_renderer.h"
#include "source/app/app_fixture.h"
#include "source/interface/headless_devices.h"
#include "source/world/world_harness.h"
#include "test_support.h"
#include "world_seams/sound_seam.h"
#include "wyvarn/wyvarn.h"
#include "zorbin/directory.h"

// The lobby's decisions without drawing: what the version line says, where
// the message of the day's lines go, how the typed overlay cycles on a
// clock of the test's own, and what the download box does.

namespace {

// The metaserver's items as the lobby asks for them: a fresh copy each time,
// and a record of every item dropped.
class FakeLobbyData : public LobbyDataSource
{
public:
    ~FakeLobbyData() override
    {
        for (auto &item : m_items) delete item.second;
    }

    void SetString(const char *dataType, const char *key, const char *value)
    {
        Directory *&item = m_items[dataType];
        if (!item) {
            item = new Directory();
            item->CreateData("DataType", dataType);
        }
        item->CreateData(key, value);
    }

    Directory *RequestData(const char *dataType) override
    {
        auto found = m_items.find(dataType);
        return found == m_items.end() ? nullptr : new Directory(*found->second);
    }

    void ClearData(const char *dataType) override { m_cleared.push_back(dataType); }

    std::map<std::string, Directory *> m_items;
    std::vector<std::string> m_cleared;
};

class LobbyVersion : public ::testing::Test
{
protected:
    void SetUp() override { SetLobbyDataSource(&m_data); }
    void TearDown() override { SetLobbyDataSource(nullptr); }
    FakeLobbyData m_data;
};

TEST_F(LobbyVersion, TheMetaserversItemsDecideTheVersionLine)
{
    const std::string longUrl = "https://example.org/" + std::string(600, 'a');
    struct Case
    {
        const char *latest;     // null: no "LatestVersion" item
        const char *url;        // null: no "UpdateURL" item
        LobbyVersionInfo::State state;
        const char *offeredUrl;
    } cases[] = {
        {nullptr, "https://example.org/get", LobbyVersionInfo::UNKNOWN, ""},
        {APP_VERSION, "https://example.org/get", LobbyVersionInfo::LATEST, ""},
        {"1.63 MAC", nullptr, LobbyVersionInfo::LATEST, ""},     // the same number on another platform
        {"1.5", nullptr, LobbyVersionInfo::LATEST, ""},
        {"beta", nullptr, LobbyVersionInfo::LATEST, ""},        // no number at all
        {"1.64", "https://example.org/get", LobbyVersionInfo::NEWER, "https://example.org/get"},
        {"2.0 LINUX", "HTTP://example.org/get", LobbyVersionInfo::NEWER, "HTTP://example.org/get"},
        {"1.64", nullptr, LobbyVersionInfo::NEWER, ""},
        // Addresses the desktop's opener would turn into a local program
        // or file are never offered.
        {"1.64", "file:///etc/passwd", LobbyVersionInfo::NEWER, ""},
        {"1.64", "javascript:alert(1)", LobbyVersionInfo::NEWER, ""},
        {"1.64", "https://", LobbyVersionInfo::NEWER, ""},
        // A cut address would lead somewhere else.
        {"1.64", longUrl.c_str(), LobbyVersionInfo::NEWER, ""},
    };
    for (const Case &c : cases) {
        FakeLobbyData data;
        SetLobbyDataSource(&data);
        if (c.latest) data.SetString("LatestVersion", "LatestVersion", c.latest);
        if (c.url) data.SetString("UpdateURL", "UpdateURL", c.url);

        LobbyVersionInfo info;
        ReadLobbyVersionInfo(&info);
        const std::string name = std::string(c.latest ? c.latest : "(none)") + " / " + (c.url ? c.url : "(none)");
        EXPECT_EQ(info.m_state, c.state) << name;
        EXPECT_STREQ(info.m_url, c.offeredUrl) << name;
        if (c.latest) {
            EXPECT_STREQ(info.m_latest, c.latest) << name;
        }
    }
}

TEST_F(LobbyVersion, AnOverlongLatestVersionIsCutToItsBuffer)
{
    const std::string latest = "9.0 " + std::string(500, 'X');
    m_data.SetString("LatestVersion", "LatestVersion", latest.c_str());
    LobbyVersionInfo info;
    ReadLobbyVersionInfo(&info);
    EXPECT_EQ(info.m_state, LobbyVersionInfo::NEWER);
    EXPECT_EQ(std::string(info.m_latest), latest.substr(0, LOBBY_VERSION_SIZE - 1));
}

TEST_F(LobbyVersion, AnItemWithoutItsStringIsNoVersion)
{
    // The item has arrived but its key is missing or of another type.
    m_data.m_items["LatestVersion"] = new Directory();
    m_data.m_items["LatestVersion"]->CreateData("LatestVersion", 2);
    LobbyVersionInfo info;
    ReadLobbyVersionInfo(&info);
    EXPECT_EQ(info.m_state, LobbyVersionInfo::UNKNOWN);
}

// --- the message of the day ----------------------------------------------------------

TEST(LobbyMotd, LinesStackUpwardsAndDashLinesAreLargerWithoutTheDash)
{
    // Ten points a character: "-Headline" fits, the long line wraps once.
    const TextMeasure measure = [](const char *, unsigned int count) { return 10.0f * (float)count; };
    WrappedText text("-Headline\nfirst words of a line that wraps here\nlast", true, 340.0f, measure);
    ASSERT_EQ(text.m_lines.Size(), 4);

    std::vector<LobbyMotdLine> lines;
    float top = 99999.0f;
    LayoutLobbyMotd(text, 768, &lines, &top);

    struct Expected
    {
        const char *text;
        float y, size;
        int alpha;
    } expected[] = {
        {"last", 678.0f, 15.0f, 200},
        {"here", 660.0f, 15.0f, 200},
        {"first words of a line that wraps", 642.0f, 15.0f, 200},
        {"Headline", 624.0f, 20.0f, 255},
    };
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_STREQ(lines[i].m_text, expected[i].text) << i;
        EXPECT_FLOAT_EQ(lines[i].m_y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(lines[i].m_size, expected[i].size) << i;
        EXPECT_EQ(lines[i].m_alpha, expected[i].alpha) << i;
    }
    // The panel reaches ten points above the first line.
    EXPECT_FLOAT_EQ(top, 614.0f);
}

TEST(LobbyMotd, AnEmptyMessageHasNoLinesAndLeavesThePanelTop)
{
    const TextMeasure measure = [](const char *, unsigned int count) { return 10.0f * (float)count; };
    WrappedText text(nullptr, true, 340.0f, measure);
    std::vector<LobbyMotdLine> lines;
    float top = 99999.0f;
    LayoutLobbyMotd(text, 768, &lines, &top);
    EXPECT_TRUE(lines.empty());
    EXPECT_FLOAT_EQ(top, 99999.0f);
}

// --- the overlay ----------------------------------------------------------------------

double &LobbyNow()
{
    static double s_now = 100.0;
    return s_now;
}

double LobbyClock()
{
    return LobbyNow();
}

// Phrase tables of the test's own: two English overlays, and a second
// language that adds a third.
class LobbyOverlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_chdir.reset(new ScopedChdir(m_dir.Path()));
        CreateDirectoryPath(m_dir.File("data/language"));
        WriteWholeFile(m_dir.File("data/language/english.txt"),
                       "lang English\n"
                       "overlay_0_1 -HEAD\n"
                       "overlay_0_2 one\\ntwo\n"
                       "overlay_1_1 X\n");
        WriteWholeFile(m_dir.File("data/language/other.txt"),
                       "lang Other\n"
                       "overlay_2_1 Z\n");
        g_fileSystem = new FileSystem();
        g_preferences = new PreferenceStore();
        g_languageTable = new LanguageTable();
        g_languageTable->ListLanguages();
        g_languageTable->LoadLanguage("english");
        SetLobbyDataSource(&m_data);
        SetSoundSeam(&m_sound);
        LobbyNow() = 100.0;
        m_lobby.reset(new LobbyRenderer());
        m_lobby->SetClock(&LobbyClock);
    }

    void TearDown() override
    {
        m_lobby.reset();
        SetSoundSeam(nullptr);
        SetLobbyDataSource(nullptr);
        delete g_languageTable;
        g_languageTable = nullptr;
        delete g_preferences;
        g_preferences = nullptr;
        delete g_fileSystem;
        g_fileSystem = nullptr;
        m_chdir.reset();
    }

    LobbyOverlayFrame At(double now)
    {
        LobbyNow() = now;
        LobbyOverlayFrame frame;
        m_lobby->UpdateOverlay((float)now, &frame);
        return frame;
    }

    // The drawn lines, bottom first, bright ones marked with a "+".
    static std::vector<std::string> Lines(const LobbyOverlayFrame &frame)
    {
        std::vector<std::string> lines;
        for (const LobbyOverlayLine &line : frame.m_lines) lines.push_back((line.m_bright ? "+" : "") + line.m_text);
        return lines;
    }

    int TypingSounds() const
    {
        int count = 0;
        for (const std::string &event : m_sound.m_events) count += event == "Interface Text";
        return count;
    }

    TempDir m_dir;
    std::unique_ptr<ScopedChdir> m_chdir;
    FakeLobbyData m_data;
    RecordingSound m_sound;
    std::unique_ptr<LobbyRenderer> m_lobby;
};

typedef std::vector<std::string> Strings;

TEST_F(LobbyOverlay, OverlaysTypeOutPauseAndAlternate)
{
    m_lobby->Initialise();
    EXPECT_EQ(m_lobby->m_numOverlays, 2);
    EXPECT_EQ(m_data.m_cleared, Strings{"MOTD"});

    // Nothing for the first six seconds.
    EXPECT_FALSE(At(105.9).m_draw);
    EXPECT_EQ(m_lobby->m_currentOverlay, -1);

    // The choice is made and shown from the next frame on; of two overlays
    // it is never the one shown last (0 at first).
    EXPECT_FALSE(At(106.5).m_draw);
    ASSERT_EQ(m_lobby->m_currentOverlay, 1);

    // One character: shown from the start, typed after 12 ms.
    LobbyOverlayFrame frame = At(106.505);
    EXPECT_TRUE(frame.m_draw);
    EXPECT_EQ(Lines(frame), Strings{"X"});
    EXPECT_TRUE(frame.m_cursor);
    EXPECT_EQ(m_lobby->m_overlayEndTime, -1.0f);
    frame = At(106.52);
    EXPECT_EQ(m_lobby->m_overlayLinesDone, 1);
    EXPECT_FLOAT_EQ(m_lobby->m_overlayEndTime, 111.52f);

    // Shown in full for five seconds with a cursor that blinks by the second.
    EXPECT_TRUE(At(110.2).m_cursor);
    frame = At(110.7);
    EXPECT_TRUE(frame.m_draw);
    EXPECT_FALSE(frame.m_cursor);

    // Then gone, and the next starts five seconds later with the other one.
    EXPECT_FALSE(At(111.6).m_draw);
    EXPECT_EQ(m_lobby->m_currentOverlay, -1);
    EXPECT_FALSE(At(116.5).m_draw);
    EXPECT_EQ(m_lobby->m_currentOverlay, -1);
    EXPECT_FALSE(At(116.7).m_draw);
    ASSERT_EQ(m_lobby->m_currentOverlay, 0);

    // "-HEAD" is five characters; the phrase table turns "one\ntwo" into
    // the eight characters "one \ntwo". 12 ms each.
    struct Step
    {
        int characters;
        Strings lines;
        int linesDone;
    } steps[] = {
        {0, {"+"}, 0},                   // at least one character shows: the "-"
        {3, {"+HE"}, 0},
        {5, {"o", "+HEAD"}, 1},
        {7, {"on", "+HEAD"}, 1},
        {10, {"", "one ", "+HEAD"}, 1},  // the newline has been typed
        {12, {"tw", "one ", "+HEAD"}, 1},
        {13, {"two", "one ", "+HEAD"}, 2},
        {40, {"two", "one ", "+HEAD"}, 2},
    };
    for (const Step &step : steps) {
        frame = At(116.7 + 0.012 * step.characters + 0.006);
        EXPECT_EQ(Lines(frame), step.lines) << step.characters;
        EXPECT_EQ(m_lobby->m_overlayLinesDone, step.linesDone) << step.characters;
    }
}

TEST_F(LobbyOverlay, TheTypingSoundPlaysEveryFewCharactersWhileTyping)
{
    m_lobby->Initialise();
    At(106.5);
    At(116.0);    // overlay 1 typed at once; its end is set
    At(121.5);    // gone
    At(126.6);    // overlay 0 chosen
    ASSERT_EQ(m_lobby->m_currentOverlay, 0);

    // Every fifth character or so while typing, counted from the last
    // count that sounded (none yet).
    const double start = 126.6;
    struct Step
    {
        int characters;
        int sounds;
    } steps[] = {{0, 0}, {4, 0}, {5, 1}, {9, 1}, {10, 2}, {11, 2}, {30, 2}, {60, 2}};
    for (const Step &step : steps) {
        At(start + 0.012 * step.characters + 0.006);
        EXPECT_EQ(TypingSounds(), step.sounds) << step.characters;
    }

    // The next overlay starts far from the last sounded count: it sounds
    // with its first character.
    At(start + 0.012 * 60 + 6.0);      // gone
    At(start + 0.012 * 60 + 11.5);     // chosen
    ASSERT_EQ(m_lobby->m_currentOverlay, 1);
    At(start + 0.012 * 60 + 11.503);
    EXPECT_EQ(TypingSounds(), 3);
}

TEST_F(LobbyOverlay, ASingleOverlayIsShownAgainAfterEachPause)
{
    WriteWholeFile(m_dir.File("data/language/english.txt"), "lang English\noverlay_0_1 A\n");
    g_languageTable->LoadLanguage("english");
    m_lobby->Initialise();
    ASSERT_EQ(m_lobby->m_numOverlays, 1);

    double now = 106.5;
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(At(now).m_draw) << round;
        EXPECT_EQ(m_lobby->m_currentOverlay, 0) << round;
        EXPECT_TRUE(At(now + 0.1).m_draw) << round;       // typed; five seconds from here
        EXPECT_FALSE(At(now + 5.2).m_draw) << round;      // gone
        now += 5.2 + 5.1;                                 // the pause, then the next round
    }
}

TEST_F(LobbyOverlay, NoOverlaysShowsNothing)
{
    WriteWholeFile(m_dir.File("data/language/english.txt"), "lang English\n");
    g_languageTable->LoadLanguage("english");
    m_lobby->Initialise();
    EXPECT_EQ(m_lobby->m_numOverlays, 0);
    for (double now = 100.0; now < 140.0; now += 0.5) EXPECT_FALSE(At(now).m_draw) << now;
}

TEST_F(LobbyOverlay, ALanguageChangeCountsOnAndAsksForTheMessageAgain)
{
    m_lobby->Initialise();
    m_data.m_cleared.clear();

    // The first frame counts for the language in use.
    m_lobby->CheckLanguage();
    EXPECT_STREQ(m_lobby->m_languageName, "english");
    EXPECT_EQ(m_lobby->m_numOverlays, 2);
    EXPECT_EQ(m_data.m_cleared, Strings{"MOTD"});
    m_lobby->CheckLanguage();
    EXPECT_EQ(m_data.m_cleared.size(), 1u);

    // The other language adds a third overlay.
    g_languageTable->LoadLanguage("other");
    m_lobby->CheckLanguage();
    EXPECT_STREQ(m_lobby->m_languageName, "other");
    EXPECT_EQ(m_lobby->m_numOverlays, 3);
    EXPECT_EQ(m_data.m_cleared.size(), 2u);

    // Back in English the count stays: the missing overlay shows blank
    // for five seconds.
    g_languageTable->LoadLanguage("english");
    m_lobby->CheckLanguage();
    EXPECT_EQ(m_lobby->m_numOverlays, 3);
    EXPECT_EQ(m_data.m_cleared.size(), 3u);

    m_lobby->m_currentOverlay = 2;
    m_lobby->m_overlayTime = 200.0f;
    LobbyOverlayFrame frame = At(200.5);
    EXPECT_TRUE(frame.m_lines.empty());
    EXPECT_FALSE(frame.m_cursor);
    EXPECT_FLOAT_EQ(m_lobby->m_overlayEndTime, 205.5f);
    EXPECT_FALSE(At(205.6).m_draw);
    EXPECT_EQ(m_lobby->m_currentOverlay, -1);
}

// --- the download box ---------------------------------------------------------------

// A full-screen display that records the windows made and the addresses
// handed to the opener.
class RecordingWindowManager : public NullWindowManager
{
public:
    RecordingWindowManager() : NullWindowManager(1280, 1024, false) {}

    bool CreateWin(int width, int height, bool windowed, int, int, int, bool, const char *) override
    {
        m_created.push_back(std::to_string(width) + "x" + std::to_string(height) + (windowed ? " windowed" : " full"));
        m_screenW = width;
        m_screenH = height;
        m_windowed = windowed;
        return true;
    }
    bool OpenURL(const char *address) override
    {
        m_opened.push_back(address);
        return true;
    }

    std::vector<std::string> m_created;
    std::vector<std::string> m_opened;
};

class LobbyDownload : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        g_windowManager = &m_windowManager;
    }
    void TearDown() override
    {
        WyvShutdown();
        g_windowManager = nullptr;
        AppFixture::TearDown();
    }
    RecordingWindowManager m_windowManager;
};

TEST_F(LobbyDownload, FullScreenSwitchesToAKeptWindowBeforeOpeningTheAddress)
{
    g_preferences->SetInt("ScreenWindowed", 0);
    g_preferences->SetInt("ScreenWidth", 1920);
    g_preferences->SetInt("ScreenHeight", 1080);
    LobbyRenderer lobby;
    lobby.OpenDownload("https://example.org/get");

    EXPECT_EQ(m_windowManager.m_created, Strings{"1024x768 windowed"});
    EXPECT_EQ(m_windowManager.m_opened, Strings{"https://example.org/get"});
    const std::string saved = ReadWholeFile(m_dir.File("preferences.txt"));
    EXPECT_NE(saved.find("ScreenWindowed = 1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ScreenWidth = 1024"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ScreenHeight = 768"), std::string::npos) << saved;
}

TEST_F(LobbyDownload, AWindowStaysAsItIs)
{
    g_preferences->SetInt("ScreenWindowed", 1);
    g_preferences->SetInt("ScreenWidth", 1920);
    LobbyRenderer lobby;
    lobby.OpenDownload("https://example.org/get");

    EXPECT_TRUE(m_windowManager.m_created.empty());
    EXPECT_EQ(m_windowManager.m_opened, Strings{"https://example.org/get"});
    EXPECT_EQ(g_preferences->GetInt("ScreenWidth", -1), 1920);
}

} // namespace
