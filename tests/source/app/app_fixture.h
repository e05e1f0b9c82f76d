#ifndef _included_app_fixture_h
#define _included_app_fixture_h

// An App without a window: the game rules, the phrases and the earth of the
// source tree's data folder, a client that sends nothing over the network
// (its datagrams are collected), the App installed as the application seam
// and as g_app, and recording sound and map seams. One at a time: they share
// the globals.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/game.h"
#include "filesys/file_system.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/user_paths.h"
#include "network/client_to_server.h"
#include "source/network/net_harness.h"
#include "source/world/world_harness.h"
#include "test_support.h"
#include "world/earth_data.h"
#include "world/territory_map.h"
#include "world/world.h"

class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_chdir.reset(new ScopedChdir(m_dir.Path()));
        const std::string source = std::string(KORVEX_SOURCE_DIR) + "/data";
        CreateDirectoryPath(m_dir.File("data/language"));
        WriteWholeFile(m_dir.File("data/gameoptions.txt"), ReadWholeFile(source + "/gameoptions.txt"));
        WriteWholeFile(m_dir.File("data/language/english.txt"), ReadWholeFile(source + "/language/english.txt"));
        ASSERT_EQ(symlink((source + "/earth").c_str(), m_dir.File("data/earth").c_str()), 0);

        g_fileSystem = new FileSystem();
        g_languageTable = new LanguageTable();
        g_languageTable->ListLanguages();
        g_languageTable->LoadLanguage("english");
        g_preferences = new PreferenceStore();
        g_preferences->Load(m_dir.File("preferences.txt").c_str());

        m_app.reset(new App());
        g_app = m_app.get();
        SetAppSeam(m_app.get());
        SetSoundSeam(&m_sound);
        SetMapSeam(&m_map);

        m_app->m_game = new Game();
        m_app->m_clientToServer = new ClientToServer();
        m_app->m_clientToServer->SetClock(&FakeClock);
        m_app->m_clientToServer->SetSendHook([this](const char *data, int length) {
            m_clientSent.push_back(std::string(data, (size_t)length));
        });
    }

    void TearDown() override
    {
        m_app.reset();
        g_app = nullptr;
        SetSoundSeam(nullptr);
        SetMapSeam(nullptr);
        delete g_preferences;
        g_preferences = nullptr;
        delete g_languageTable;
        g_languageTable = nullptr;
        delete g_fileSystem;
        g_fileSystem = nullptr;
        m_chdir.reset();
    }

    // The earth a game starts on: the territory pictures and the cities.
    void LoadEarth()
    {
        m_app->m_territoryMap = new TerritoryMap();
        ASSERT_TRUE(m_app->m_territoryMap->Load("data/earth/"));
        m_app->m_earthData = new EarthData();
        m_app->m_earthData->LoadCities();
    }

    // The client's datagrams by their command code.
    std::vector<std::string> ClientCommands() const
    {
        std::vector<std::string> codes;
        for (const std::string &bytes : m_clientSent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            codes.push_back(letter ? Command(letter.get()) : "?");
        }
        return codes;
    }

    TempDir m_dir;
    std::unique_ptr<ScopedChdir> m_chdir;
    RecordingSound m_sound;
    RecordingMap m_map;
    std::unique_ptr<App> m_app;
    std::vector<std::string> m_clientSent;
};

#endif
