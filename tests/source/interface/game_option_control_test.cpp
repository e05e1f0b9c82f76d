/*
 * Checks the controls built for game options in the lobby and the sending of changed option
 * copies. A joiner gets a read-only ClientOptionButton for each option; once the App runs a
 * server, the same calls build an input field or a drop-down according to the option's change
 * type, bound to a GameOptionCopies entry rather than to the rules. SendChangedGameOptions
 * compares each copy with the rules and sends a "co" letter for each difference, on every call,
 * until the rules hold the value.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "interface/components/drop_down_menu.h"
#include "interface/components/input_field.h"
#include "interface/game_option_control.h"
#include "source/interface/lobby_fixture.h"

namespace {

class GameOptionControlTest : public LobbyFixture
{
protected:
    // Each call registers another window with the window library, which then owns it.
    InterfaceWindow *Window()
    {
        InterfaceWindow *window = new InterfaceWindow("Options");
        window->SetSize(400, 300);
        WyvRegisterWindow(window);
        return window;
    }

    WyvButton *Control(WyvWindow *window, const char *option)
    {
        // Controls are looked up by the name "Param" plus the option's index in the rules.
        const std::string name = "Param" + std::to_string(OptionIndex(option));
        return window->GetButton(name.c_str());
    }

    void Make(WyvWindow *window, GameOptionCopies *copies, const char *option)
    {
        CreateGameOptionControl(window, OptionIndex(option), copies, true, false, false, 10, 40, 320, 17, 170, 0);
    }
};

// The read-only display names a choice by its position in the value names,
// so the shipped rules must name every value from 0 up.
TEST_F(GameOptionControlTest, ShippedNamedOptionsStartAtZeroAndNameEveryValue)
{
    Game *game = m_app->m_game;
    int named = 0;
    for (int i = 0; i < game->m_options.Size(); ++i) {
        const GameOption *option = game->m_options.GetData(i);
        if (option->m_change != GameOptionNamedValues) continue;
        ++named;
        EXPECT_EQ(option->m_min, 0.0f) << option->m_name;
        // A named option with maximum 3 must have four names, for values 0 to 3.
        EXPECT_EQ(option->m_subOptions.Size(), TruncateOptionFloat(option->m_max) + 1) << option->m_name;
    }
    EXPECT_GT(named, 0);
}

TEST_F(GameOptionControlTest, ValueWithoutANameShowsThePlaceholder)
{
    GameOption *mode = m_app->m_game->GetOption("GameMode");
    struct Case { int value; const char *name; };
    // 7 is past the last name and -1 is below the first, so both fall back to the placeholder.
    const Case cases[] = { { 0, "Standard" }, { 6, "Custom" }, { 7, GAME_OPTION_UNNAMED_VALUE },
                           { -1, GAME_OPTION_UNNAMED_VALUE } };
    for (const Case &c : cases) EXPECT_STREQ(GameOptionValueName(mode, c.value), c.name) << c.value;
    EXPECT_STREQ(GameOptionValueName(nullptr, 0), GAME_OPTION_UNNAMED_VALUE);
}

TEST_F(GameOptionControlTest, HostEditsByChangeTypeAndEveryoneElseSeesADisplay)
{
    // Sets GameMode to 6, the value whose name is Custom.
    m_app->m_game->SetOptionValue("GameMode", 6);
    GameOptionCopies copies;
    copies.Reset(m_app->m_game->m_options.Size());

    InterfaceWindow *joiner = Window();
    for (const char *option : { "ServerName", "MaxSpectators", "CityPopulations" }) Make(joiner, &copies, option);
    // Without a server running, every option gets a display button, whatever its change type.
    for (const char *option : { "ServerName", "MaxSpectators", "CityPopulations" }) {
        EXPECT_NE(dynamic_cast<ClientOptionButton *>(Control(joiner, option)), nullptr) << option;
    }

    // From here the App hosts, so the same option names now get editable controls.
    ASSERT_TRUE(m_app->StartServer());
    InterfaceWindow *host = new InterfaceWindow("Host Options");
    host->SetSize(400, 300);
    WyvRegisterWindow(host);
    for (const char *option : { "ServerName", "MaxSpectators", "CityPopulations" }) Make(host, &copies, option);

    InputField *text = dynamic_cast<InputField *>(Control(host, "ServerName"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_type, INPUT_FIELD_TYPE_STRING);
    EXPECT_EQ(text->m_maxValue, (float)INPUT_FIELD_STRING_LENGTH);

    InputField *number = dynamic_cast<InputField *>(Control(host, "MaxSpectators"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->m_type, INPUT_FIELD_TYPE_INT);
    EXPECT_EQ(number->m_minValue, 0.0f);
    EXPECT_EQ(number->m_maxValue, 10.0f);

    DropDownMenu *menu = dynamic_cast<DropDownMenu *>(Control(host, "CityPopulations"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->m_options.Size(), 4);
    // The menu edits the copy's value, not the rules' option, so a choice is only sent later.
    EXPECT_EQ(menu->m_boundValue, &copies.Get(OptionIndex("CityPopulations"))->m_currentValue);
}

TEST_F(GameOptionControlTest, ChangedCopiesAreSentUntilTheRulesHoldThem)
{
    m_app->m_game->SetOptionValue("GameMode", 6);
    GameOptionCopies copies;
    copies.Reset(m_app->m_game->m_options.Size());
    const int nameIndex = OptionIndex("ServerName");
    const int teamsIndex = OptionIndex("MaxSpectators");
    // Seeding both copies from the rules makes them equal, so the first send finds nothing.
    copies.Store(nameIndex, m_app->m_game->m_options.GetData(nameIndex));
    copies.Store(teamsIndex, m_app->m_game->m_options.GetData(teamsIndex));
    m_app->m_clientToServer->ClientJoin("10.0.0.1", 5010);
    m_app->m_clientToServer->m_connectionState = 3;
    // Drains what the join has already sent, so the checks below see only option changes.
    Sent();

    SendChangedGameOptions(&copies);
    EXPECT_TRUE(Sent().empty()) << "nothing differs";

    copies.Get(teamsIndex)->m_currentValue = 7;
    // Rewriting the name with the rules' own string leaves it unchanged, so only the spectator
    // count differs.
    snprintf(copies.Get(nameIndex)->m_currentString, GAME_OPTION_TEXT_SIZE, "%s",
             m_app->m_game->m_options.GetData(nameIndex)->m_currentString);
    // Both calls send the change again: nothing records that it was sent, only the rules stop it.
    for (int call = 0; call < 2; ++call) {
        SendChangedGameOptions(&copies);
        const std::vector<SentLetter> changes = SentOf("co");
        ASSERT_EQ(changes.size(), 1u) << "call " << call;
        EXPECT_EQ(CharOf(changes[0], "dn"), teamsIndex);
        EXPECT_EQ(IntOf(changes[0].m_letter.get(), "do"), 7);
    }
    // Once the rules hold 7, the copy matches and nothing more is sent.
    m_app->m_game->ApplyOptionValue(teamsIndex, 7);
    SendChangedGameOptions(&copies);
    EXPECT_TRUE(Sent().empty()) << "the rules hold the value now";
}

}  // namespace
