#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/app/app_fixture.h"

namespace {

using AppStartup = AppFixture;

TEST_F(AppStartup, OnlyArgumentsAfterTheProgramNameAreOptions)
{
    struct Case { std::vector<std::string> arguments; bool printLetters; };
    const Case cases[] = {
        { { "korvex" }, false },
        { { "korvex", "-print-client-letters" }, true },
        { { "korvex", "-v2", "-print-client-letters", "x" }, true },
        { { "-print-client-letters" }, false },     // the program's own name
        { { "korvex", "-print-client-letters-now" }, false },
    };
    for (const Case &c : cases) {
        std::vector<std::string> copies = c.arguments;
        std::vector<char *> argv;
        for (std::string &argument : copies) argv.push_back(&argument[0]);
        App app;
        app.ScanCommandLine((int)argv.size(), argv.data());
        EXPECT_EQ(app.m_printClientLetters, c.printLetters) << c.arguments.back();
    }
}

TEST_F(AppStartup, TheScreenErrorNamesTheRefusedModeAndTheFallBack)
{
    struct Case { int width, height, depth; bool windowed; const char *expected; };
    const Case cases[] = {
        { 1600, 1200, 15, false,
          "The screen mode 1600 x 1200, 15 bit, Full screen could not be set. \n"
          "The game runs in 800 x 600, 16 bit, Windowed instead." },
        { 1024, 768, 32, true,
          "The screen mode 1024 x 768, 32 bit, Windowed could not be set. \n"
          "The game runs in 800 x 600, 16 bit, Windowed instead." },
    };
    for (const Case &c : cases) {
        char message[1024];
        App::BuildScreenErrorMessage(message, sizeof(message), c.width, c.height, c.depth, c.windowed);
        EXPECT_STREQ(message, c.expected);
    }
}

using AppStartupDeathTest = AppFixture;

TEST_F(AppStartupDeathTest, AskingForAMissingClientEndsTheProgramNamingIt)
{
    delete m_app->m_clientToServer;
    m_app->m_clientToServer = nullptr;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(m_app->GetClientToServer(), "Assertion failed : 'm_clientToServer'");
}

} // namespace
