/*
 * Exercises the lobby window and its helper windows through LobbyFixture by hosting or joining a
 * lobby, then driving buttons, slot clicks and keyboard input. The checks look at the windows that
 * result and at the letters sent to the server, picked out by command with Sent and SentOf and
 * read with IntOf and CharOf. Most tests follow the same order: open a lobby with HostLobby or
 * JoinerLobby, clear earlier letters with Sent, act, then run WindowFrame before checking.
 * LobbyTest adds only a teardown that resets the chat window factory. ComputeTeamOrder and
 * TerritoryAtPoint are tested directly on a bare World and on hand-built masks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "interface/advanced_options.h"
#include "interface/components/input_field.h"
#include "interface/game_option_control.h"
#include "interface/team_slot.h"
#include "jorrel/key_ids.h"
#include "korvex.h"
#include "network/letters.h"
#include "resource/bitmap.h"
#include "resource/image.h"
#include "source/interface/lobby_fixture.h"

namespace {

class LobbyTest : public LobbyFixture
{
protected:
    void TearDown() override
    {
        // The factory is set through a free function and outlives the test, so it is put back to
        // nullptr before the fixture's own teardown; otherwise a test that installs
        // MakeChatStandIn would pass it on to the next.
        SetChatWindowFactory(nullptr);
        LobbyFixture::TearDown();
    }
};

// A 500 x 200 window standing in for the chat window the lobby opens with.
InterfaceWindow *MakeChatStandIn()
{
    // The first test finds the chat by the name "Comms Window", and the 500 x 200 size feeds the
    // positions it checks.
    InterfaceWindow *window = new InterfaceWindow("Comms Window");
    window->SetSize(500, 200);
    return window;
}

TEST_F(LobbyTest, NewGameStartsTheServerAsksForAHumanTeamAndPlacesTheLobbyAboveTheChat)
{
    SetChatWindowFactory(&MakeChatStandIn);
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    // Hosting replaces the main menu, which is gone once the lobby is up.
    EXPECT_EQ(WyvGetWindow(MAIN_MENU_NAME), nullptr);

    WyvWindow *chat = WyvGetWindow("Comms Window");
    ASSERT_NE(chat, nullptr);
    // Both windows share a horizontal centre at 512 (262 + 500 / 2 and 247 + 530 / 2). The chat's
    // top at 538 sits 30 below the lobby's bottom at 38 + 470 = 508.
    EXPECT_EQ(chat->m_x, 262);
    EXPECT_EQ(chat->m_y, 538);
    EXPECT_EQ(lobby->m_x, 247);
    EXPECT_EQ(lobby->m_y, 38);
    EXPECT_EQ(lobby->m_w, 530);
    EXPECT_EQ(lobby->m_h, 470);

    // New Game sends exactly one "cd" letter, and its "dg" value is 1; Request AI below sends the
    // same command with 3.
    const std::vector<SentLetter> asks = SentOf("cd");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(IntOf(asks[0].m_letter.get(), "dg"), 1);

    // A second New Game while hosting changes nothing.
    Server *server = m_app->GetServer();
    // The menu is reopened and New Game clicked while a server exists; the server pointer and the
    // lobby must stay the same objects.
    m_interface->OpenMainMenuWindow()->GetButton("New Game")->MouseUp();
    EXPECT_EQ(m_app->GetServer(), server);
    EXPECT_EQ(Lobby(), lobby);
}

// The game's own paths remove windows that may not be open: New Game from a
// menu with no lobby, the lobby's Exit without the chat window, the end of
// placement with neither the side panel nor an icon open, and a server's
// disconnection with none of the lobby, the chat and the preparing dialog.
TEST_F(LobbyTest, WindowsThatAreNotOpenAreNotRemoved)
{
    // Each step carries a label so that a failing log check names the path that produced it.
    struct Step { const char *what; std::function<void()> run; };
    const Step steps[] = {
        { "New Game", [this] { ASSERT_NE(HostLobby(), nullptr); } },
        { "the lobby's Exit",
          [this] {
              // The chat is taken away first so that Exit runs without it; the presence check
              // keeps this removal itself from logging a failure.
              if (WyvGetWindow("Comms Window")) WyvRemoveWindow("Comms Window");
              ClickButton(Lobby(), "Exit");
              EXPECT_EQ(Lobby(), nullptr);
          } },
        { "the end of placement",
          [this] {
              m_app->InitWorld();
              // Alert level 4 with the date at 12 minutes (720 seconds) is what Update treats here
              // as the end of placement, as the level dropping to 3 shows.
              m_app->m_game->m_lastAlertLevel = 4;
              m_app->m_world->m_theDate.m_seconds = Fixed(12 * 60);
              m_app->m_game->Update();
              EXPECT_EQ(m_app->m_game->m_lastAlertLevel, 3);
          } },
        { "a disconnection",
          [this] {
              // A running game on a connection in state 3 gets a disconnect letter;
              // ProcessServerLetters must report it handled, and the game must stop.
              m_app->m_gameRunning = true;
              m_app->m_clientToServer->m_connectionState = 3;
              Directory *letter = Letter(NET_KORVEX_DISCONNECT);
              letter->CreateData(NET_KORVEX_SEQID, -1);
              letter->CreateData("sa", 2);
              EXPECT_TRUE(ProcessServerLetters(letter));
              delete letter;
              EXPECT_FALSE(m_app->m_gameRunning);
          } },
    };
    for (const Step &step : steps) {
        // A fresh capture for each step charges a removal failure to the step that logged it, and
        // prints that step's whole log with its label.
        LogCapture log;
        step.run();
        const std::string text = log.Text();
        EXPECT_EQ(text.find("WyvRemoveWindow failed"), std::string::npos) << step.what << ":\n" << text;
    }
}

TEST_F(LobbyTest, RequestAIAsksForAComputerTeamOnlyWhileASlotIsFree)
{
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    // Clears the letters HostLobby sent, so that SentOf below sees only the click's.
    Sent();
    // With MaxTeams 2 and only the host's team present, one slot is free, so the click sends one
    // request whose "dg" value is 3.
    m_app->m_game->SetOptionValue("MaxTeams", 2);
    lobby->GetButton("Request AI")->MouseUp();
    std::vector<SentLetter> asks = SentOf("cd");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(IntOf(asks[0].m_letter.get(), "dg"), 3);

    // Filling the second slot leaves none free, and the same click must now send no "cd" letter.
    AddTeam(TypeAI, MY_CLIENT_ID);
    lobby->GetButton("Request AI")->MouseUp();
    EXPECT_TRUE(SentOf("cd").empty()) << "the slots are full";
}

TEST_F(LobbyTest, ReadySendsOneToggleForEveryTeamOfThePlayerAndEveryHostedComputerTeam)
{
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    // Teams 0 to 2 run on this machine: the host's own and two computer teams under MY_CLIENT_ID.
    // Team 3 belongs to client 5 and must get no toggle.
    AddTeam(TypeAI, MY_CLIENT_ID);
    AddTeam(TypeAI, MY_CLIENT_ID);
    AddTeam(TypeRemotePlayer, 5);
    Sent();

    lobby->GetButton("Ready")->MouseUp();
    std::vector<SentLetter> toggles = SentOf("cc");
    ASSERT_EQ(toggles.size(), 3u);
    std::vector<int> teams;
    // CharOf reads each toggle's "db" value, and the values must follow the team ids in order.
    for (const SentLetter &toggle : toggles) teams.push_back(CharOf(toggle, "db"));
    EXPECT_EQ(teams, (std::vector<int>{ 0, 1, 2 }));

    // Ready again once the answers came back: the same teams un-ready, and
    // a team already un-ready is left alone.
    m_app->m_world->GetTeam(0)->m_readyToStart = true;
    // Only teams 0 and 1 are marked ready while team 2 stays false, so the next click must send
    // exactly two toggles, for 0 and then 1.
    m_app->m_world->GetTeam(1)->m_readyToStart = true;
    lobby->GetButton("Ready")->MouseUp();
    toggles = SentOf("cc");
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(CharOf(toggles[0], "db"), 0);
    EXPECT_EQ(CharOf(toggles[1], "db"), 1);
}

TEST_F(LobbyTest, HostWithABlankServerNameCannotDeclareReady)
{
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    // A name of spaces only counts as blank: the click sends no toggle, and the button's tooltip
    // switches to the disabled text.
    snprintf(m_app->m_game->GetOption("ServerName")->m_currentString, GAME_OPTION_TEXT_SIZE, "   ");
    Sent();
    TeamReadyButton *ready = dynamic_cast<TeamReadyButton *>(lobby->GetButton("Ready"));
    ready->MouseUp();
    EXPECT_TRUE(SentOf("cc").empty());
    EXPECT_STREQ(ready->m_tooltip, "tooltip_lobby_ready_disable");

    // Once the name has a visible character, the same button sends one toggle, for the host's
    // single team.
    snprintf(m_app->m_game->GetOption("ServerName")->m_currentString, GAME_OPTION_TEXT_SIZE, "War Room");
    ready->MouseUp();
    EXPECT_EQ(SentOf("cc").size(), 1u);
}

TEST_F(LobbyTest, CountdownStartsTheGameAndTheGameStartRemovesTheLobby)
{
    LoadEarth();
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    // The host's only team is marked ready directly, so the countdown runs without any ready
    // letters.
    m_app->m_world->GetTeam(0)->m_readyToStart = true;
    // One countdown step for every update the server sends in the lobby.
    int updates = 0;
    // The bound of 20 stops the loop if the game never starts. The countdown must stay above zero
    // on every update before the start, and the start must come on the ninth.
    while (!m_app->m_gameRunning && updates < 20) {
        UpdateLobbyCountdown();
        ++updates;
        if (!m_app->m_gameRunning) {
            EXPECT_GT(m_app->m_gameStartCountdown, 0.0f);
        }
    }
    EXPECT_TRUE(m_app->m_gameRunning);
    EXPECT_EQ(updates, 9);
    // The lobby's absence is checked only after a window frame has run, not right after the update
    // that started the game.
    WindowFrame();
    EXPECT_EQ(Lobby(), nullptr);
}

TEST_F(LobbyTest, JoinerHasNoEditingControlAndSendsNoOptionChange)
{
    LobbyWindow *lobby = JoinerLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->GetButton("Request AI"), nullptr);
    // Each option appears as a ClientOptionButton rather than an editing control, under "Param"
    // followed by its option index.
    for (const char *option : { "ServerName", "GameMode", "ScoreMode" }) {
        const std::string name = "Param" + std::to_string(OptionIndex(option));
        EXPECT_NE(dynamic_cast<ClientOptionButton *>(lobby->GetButton(name.c_str())), nullptr) << option;
    }
    // A copy that differs, as an edit would leave it: still nothing is sent.
    snprintf(lobby->m_optionCopies.Get(OptionIndex("ServerName"))->m_currentString, GAME_OPTION_TEXT_SIZE, "Mine");
    // Twelve frames of 0.1 s give any periodic send 1.2 s to happen, and none may.
    for (int i = 0; i < 12; ++i) WindowFrame(0.1);
    // Clicks on slots, open or closed, are the host's.
    lobby->GetButton("Team4")->MouseUp();
    // Team4 is clicked first, then Team5 after MaxTeams drops to 3; neither click may send a "co"
    // letter.
    m_app->m_game->SetOptionValue("MaxTeams", 3);
    lobby->GetButton("Team5")->MouseUp();
    EXPECT_TRUE(SentOf("co").empty());
}

TEST_F(LobbyTest, HostSlotClicksCloseFromAnEmptySlotAndOpenUpToAClosedOne)
{
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    WindowFrame();
    Sent();
    // Slot names count from Team0. Closing at TeamN asks for N teams and opening at TeamN asks for
    // N + 1, so Team3 gives 3 and Team4 gives 5.
    struct Case { int maxTeams; const char *slot; int requested; };
    const Case cases[] = {
        { 6, "Team3", 3 },   // empty open slot: it and every later one close
        { 2, "Team4", 5 },   // closed slot: open up to and including it
        { 2, "Team2", 3 },
    };
    // MaxTeams is set before each click so every case starts from its own slot count. Each click
    // must send one "co" letter whose "dn" is the MaxTeams index and whose "do" is the requested
    // count.
    for (const Case &c : cases) {
        m_app->m_game->SetOptionValue("MaxTeams", c.maxTeams);
        lobby->GetButton(c.slot)->MouseUp();
        const std::vector<SentLetter> changes = SentOf("co");
        ASSERT_EQ(changes.size(), 1u) << c.slot;
        EXPECT_EQ(CharOf(changes[0], "dn"), OptionIndex("MaxTeams"));
        EXPECT_EQ(IntOf(changes[0].m_letter.get(), "do"), c.requested) << c.slot;
    }
}

TEST_F(LobbyTest, SlotArrowTogglesTheTeamOptionsOnlyForTeamsThisMachineMayRun)
{
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    AddTeam(TypeRemotePlayer, 5);
    WindowFrame();
    // The arrow sits at the right end of the slot, around its middle.
    const int arrowX = lobby->m_x + 20 + 240 - 10;
    const int slotY = lobby->m_y + 40 + 12;

    ClickAt(arrowX, slotY);
    WindowFrame();
    TeamOptionsWindow *options = dynamic_cast<TeamOptionsWindow *>(WyvGetWindow(TEAM_OPTIONS_WINDOW_NAME));
    ASSERT_NE(options, nullptr);
    // The host's own slot opens the options for team 0, with renaming, spectating, the first and
    // sixth alliance buttons and Cancel.
    EXPECT_EQ(options->m_teamId, 0);
    for (const char *button : { "Rename", "Spectate", "alliance 1", "alliance 6", "Cancel" }) {
        EXPECT_NE(options->GetButton(button), nullptr) << button;
    }
    EXPECT_EQ(options->GetButton("Kick"), nullptr) << "not for the host's own team";

    ClickAt(arrowX, slotY);
    WindowFrame();
    EXPECT_EQ(WyvGetWindow(TEAM_OPTIONS_WINDOW_NAME), nullptr) << "the arrow closes what it opened";

    // Another player's team: the host may kick it, nothing more.
    ClickAt(arrowX, slotY + 30);
    WindowFrame();
    options = dynamic_cast<TeamOptionsWindow *>(WyvGetWindow(TEAM_OPTIONS_WINDOW_NAME));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->m_teamId, 1);
    EXPECT_NE(options->GetButton("Kick"), nullptr);
    EXPECT_EQ(options->GetButton("Rename"), nullptr);
    EXPECT_EQ(options->GetButton("alliance 1"), nullptr);
}

TEST_F(LobbyTest, JoinerClickingAnotherPlayersSlotSelectsAndOpensNothing)
{
    LobbyWindow *lobby = JoinerLobby();
    ASSERT_NE(lobby, nullptr);
    AddTeam(TypeRemotePlayer, 5);
    WindowFrame();
    // The click lands in the second row, on client 5's team. The selection stays on the joiner's
    // team 0, and no options window opens.
    ClickAt(lobby->m_x + 250, lobby->m_y + 40 + 30 + 12);
    WindowFrame();
    EXPECT_EQ(lobby->m_selectedTeamId, 0);
    EXPECT_EQ(WyvGetWindow(TEAM_OPTIONS_WINDOW_NAME), nullptr);
}

TEST_F(LobbyTest, TeamOrderKeepsEachAllianceTogetherInTheOrderOfItsFirstTeam)
{
    // A bare World with five computer teams makes the order depend on nothing but the alliance ids
    // set here.
    World world;
    world.Init();
    const int alliances[] = { 2, 0, 2, 1, 0 };
    for (int i = 0; i < 5; ++i) {
        world.AddTeam(i, TypeAI, -1);
        world.GetTeam(i)->m_allianceId = alliances[i];
    }
    int order[LOBBY_TEAM_ORDER_SIZE];
    ComputeTeamOrder(&world, order);
    // Trace: team 0 starts alliance 2 and pulls in team 2; team 1 starts alliance 0 and pulls in
    // team 4; team 3 is alone in alliance 1; the two unused places hold -1.
    const std::vector<int> expected{ 0, 2, 1, 4, 3, -1, -1 };
    EXPECT_EQ(std::vector<int>(order, order + LOBBY_TEAM_ORDER_SIZE), expected);
}

TEST_F(LobbyTest, FourTeamsCapTerritoriesPerTeamAtOneBySendingOnlyTheCap)
{
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    m_app->m_game->SetOptionValue("GameMode", 6);   // custom: every option may change
    m_app->m_game->SetOptionValue("TerritoriesPerTeam", 2);
    Team *mine = m_app->m_world->GetTeam(0);
    // The host's team holds two territories and one AI team holds one, under a limit of 2 per team
    // that four teams bring down to 1.
    mine->AddTerritory(2);
    mine->AddTerritory(4);
    Team *ai = AddTeam(TypeAI, MY_CLIENT_ID);
    ai->AddTerritory(1);
    AddTeam(TypeAI, MY_CLIENT_ID);
    AddTeam(TypeAI, MY_CLIENT_ID);

    // The options window is registered directly rather than opened through the lobby's button.
    WyvRegisterWindow(new LobbyOptionsWindow());
    LobbyOptionsWindow *options = dynamic_cast<LobbyOptionsWindow *>(WyvGetWindow(LOBBY_OPTIONS_WINDOW_NAME));
    ASSERT_NE(options, nullptr);
    Sent();
    // The first 0.6 s frame lets the window build and take in the cap: its copy shows 1, and the
    // field's maximum is 1.
    WindowFrame(0.6);

    const int index = OptionIndex("TerritoriesPerTeam");
    EXPECT_EQ(options->m_optionCopies.Get(index)->m_currentValue, 1);
    const std::string name = "Param" + std::to_string(index);
    InputField *field = dynamic_cast<InputField *>(options->GetButton(name.c_str()));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_maxValue, 1.0f);

    // The world gives the extra back when it applies the cap, for every
    // team: a toggle of the host's own could put a territory back in.
    EXPECT_TRUE(SentOf("cf").empty());

    // A second 0.6 s frame passes another half-second send, after which a "co" letter must carry 1
    // for TerritoriesPerTeam.
    WindowFrame(0.6);
    bool capSent = false;
    for (const SentLetter &change : SentOf("co")) {
        if (CharOf(change, "dn") == index && IntOf(change.m_letter.get(), "do") == 1) capSent = true;
    }
    EXPECT_TRUE(capSent);
}

TEST_F(LobbyTest, AdvancedOptionsWithFewOptionsBuildWithoutDividingByZero)
{
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    // Options from index 4 on are deleted and removed one at a time until four remain, so the
    // window is built from very few.
    while (m_app->m_game->m_options.Size() > 4) {
        delete m_app->m_game->m_options.GetData(4);
        m_app->m_game->m_options.RemoveData(4);
    }
    LobbyOptionsWindow *options = new LobbyOptionsWindow();
    WyvRegisterWindow(options);
    EXPECT_EQ(options->m_h, 350);
    EXPECT_NE(options->GetButton("Close"), nullptr);
}

TEST_F(LobbyTest, ThePasswordIsSetOnTheHostsServerMaskedAndNeverSent)
{
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    lobby->GetButton("Advanced Options")->MouseUp();
    LobbyOptionsWindow *options = dynamic_cast<LobbyOptionsWindow *>(WyvGetWindow(LOBBY_OPTIONS_WINDOW_NAME));
    ASSERT_NE(options, nullptr);
    InputField *field = dynamic_cast<InputField *>(options->GetButton(LOBBY_OPTIONS_PASSWORD_FIELD));
    ASSERT_NE(field, nullptr);

    // The window gets the focus and the field a click before typing, so the keys reach the field.
    WyvSetCurrentFocus(options->m_name);
    field->MouseUp();
    for (const char *c = "letmein"; *c; ++c) WyvUpdateKeyboard(0, false, false, false, (unsigned char)*c);
    // Each typed character goes straight to the game's server password, while the field shows one
    // asterisk per character, seven here.
    EXPECT_STREQ(m_app->m_game->GetServerPassword(), "letmein");
    char shown[64];
    field->GetShownText(shown, sizeof(shown));
    EXPECT_STREQ(shown, "*******");

    // Six frames of 0.3 s make 1.8 s, enough for several half-second sends; none of the letters
    // sent may hold the password's text.
    for (int i = 0; i < 6; ++i) WindowFrame(0.3);
    for (const SentLetter &letter : Sent()) {
        EXPECT_EQ(letter.m_bytes.find("letmein"), std::string::npos) << "in a '" << letter.m_command << "'";
    }

    WyvRemoveWindow(LOBBY_OPTIONS_WINDOW_NAME);
    WindowFrame();
    EXPECT_EQ(WyvGetWindow(LOBBY_OPTIONS_WINDOW_NAME), nullptr);
    EXPECT_STREQ(m_app->m_game->GetServerPassword(), "letmein") << "closing the window keeps the server's password";
}

TEST_F(LobbyTest, ANumberTypedInAdvancedOptionsIsSentWhenEitherCloseButtonIsClickedWithoutEnter)
{
    // The window sends its options only every half second; the press on
    // Close writes the typed number back and the release removes the window,
    // usually before that.
    struct Case { const char *what; bool titleBar; };
    const Case cases[] = { { "the Close button at the bottom", false }, { "the title bar's close button", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own lobby and is torn down at the end, so both close buttons are
        // tried from the same start.
        LobbyWindow *lobby = HostLobby();
        ASSERT_NE(lobby, nullptr);
        m_app->m_game->SetOptionValue("GameMode", 6);   // custom: every option may change
        lobby->GetButton("Advanced Options")->MouseUp();
        LobbyOptionsWindow *options = dynamic_cast<LobbyOptionsWindow *>(WyvGetWindow(LOBBY_OPTIONS_WINDOW_NAME));
        ASSERT_NE(options, nullptr);
        WindowFrame(0.6);
        Sent();

        const int index = OptionIndex("CitiesPerTerritory");
        const std::string name = "Param" + std::to_string(index);
        InputField *field = dynamic_cast<InputField *>(options->GetButton(name.c_str()));
        ASSERT_NE(field, nullptr);
        WyvSetCurrentFocus(options->m_name);
        // The field is clicked 5 pixels in from its corner to take the keys, and four backspaces
        // come before 17 is typed.
        ClickAt(options->m_x + field->m_x + 5, options->m_y + field->m_y + 5);
        for (int i = 0; i < 4; ++i) WyvUpdateKeyboard(KEY_BACKSPACE, false, false, false, 0);
        for (const char *ch = "17"; *ch; ++ch) WyvUpdateKeyboard(0, false, false, false, (unsigned char)*ch);

        // The two close buttons share a name: the title bar's is the one
        // near the top.
        WyvButton *close = nullptr;
        for (int i = 0; i < options->m_buttons.Size(); ++i) {
            WyvButton *button = options->m_buttons.GetData(i);
            // Which button is kept depends on its y: below 20 for the title bar's, otherwise the
            // one at the bottom.
            if (strcmp(button->m_name, "Close") == 0 && (button->m_y < 20) == c.titleBar) close = button;
        }
        ASSERT_NE(close, nullptr);
        // ClickAt gives both the press and the release, so the window is gone at once, before any
        // half-second send; the typed value must still have gone out.
        ClickAt(options->m_x + close->m_x + 3, options->m_y + close->m_y + 3);
        EXPECT_EQ(WyvGetWindow(LOBBY_OPTIONS_WINDOW_NAME), nullptr);

        bool typedSent = false;
        for (const SentLetter &change : SentOf("co")) {
            if (CharOf(change, "dn") == index && IntOf(change.m_letter.get(), "do") == 17) typedSent = true;
        }
        EXPECT_TRUE(typedSent) << "the typed 17 never left the host";
        // The game is shut down and every window removed so that the next case starts from a new
        // lobby.
        m_app->ShutdownCurrentGame();
        WyvRemoveAllWindows();
    }
}

TEST_F(LobbyTest, JoinersAdvancedOptionsHaveNoPasswordField)
{
    JoinerLobby();
    // Built on a joiner and registered directly, this window must have no password field.
    LobbyOptionsWindow *options = new LobbyOptionsWindow();
    WyvRegisterWindow(options);
    EXPECT_EQ(options->GetButton(LOBBY_OPTIONS_PASSWORD_FIELD), nullptr);
}

TEST(TerritoryAtPointTest, ReadsTheMasksWithRowsFromTheBottom)
{
    // Two 8 x 8 masks: territory 0 lights the bottom-left quarter, territory
    // 1 the top row and, overlapping, the bottom-left corner pixel.
    Bitmap first(8, 8);
    Bitmap second(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            first.PutPixel(x, y, x < 4 && y < 4 ? Colour(255, 0, 0) : Colour(0, 0, 0));
            second.PutPixel(x, y, y == 7 || (x == 0 && y == 0) ? Colour(200, 0, 0) : Colour(0, 0, 0));
        }
    }
    second.PutPixel(5, 5, Colour(128, 0, 0));   // exactly 128 is not bright
    Image firstImage(&first);
    Image secondImage(&second);
    // The third entry is null and the count of 3 includes it, so the function must pass over a
    // missing mask.
    Image *const masks[] = { &firstImage, &secondImage, nullptr };

    struct Case { float u; float v; int expected; };
    const Case cases[] = {
        { 0.2f, 0.2f, 0 },      // near the bottom edge: row 1 from the bottom
        { 0.2f, 0.8f, -1 },     // the same column near the top
        { 0.5f, 0.99f, 1 },     // top row
        { 0.5f, 1.0f, 1 },      // the very top edge stays in the picture
        { 0.01f, 0.01f, 1 },    // both light it: the last match wins
        { 0.7f, 0.7f, -1 },     // 128
        { -0.1f, 0.5f, -1 },
    };
    // u and v scale to eight pixels, v counted from the bottom row. (0.2, 0.2) gives column 1, row
    // 1, lit only in the first mask. (0.7, 0.7) gives pixel 5, 5, whose red of 128 is not enough.
    // A u below 0 falls outside.
    for (const Case &c : cases) {
        EXPECT_EQ(TerritoryAtPoint(masks, 3, c.u, c.v), c.expected) << c.u << ", " << c.v;
    }
}

TEST_F(LobbyTest, RenameTakesSixteenASCIICharactersAndAsksTheServer)
{
    LobbyWindow *lobby = HostLobby();
    ASSERT_NE(lobby, nullptr);
    Sent();
    // A target of -1 is kept as given; 40 backspaces then clear the preset name.
    RenameTeamWindow *window = new RenameTeamWindow(-1);
    WyvRegisterWindow(window);
    EXPECT_EQ(window->m_targetTeamId, -1);
    for (int i = 0; i < 40; ++i) WyvUpdateKeyboard(KEY_BACKSPACE, false, false, false, 0);
    // The byte above 127 is dropped and input stops at 16 characters, which leaves "Zed of the
    // north".
    for (const char *c = "Zed\xe9 of the northern wastes"; *c; ++c) {
        WyvUpdateKeyboard(0, false, false, false, (unsigned char)*c);
    }
    EXPECT_STREQ(window->m_name, "Zed of the north");
    // Apply sends one "cq" letter carrying the name, and the window is gone after the next frame.
    window->GetButton("Apply")->MouseUp();
    const std::vector<SentLetter> names = SentOf("cq");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(names[0].m_bytes.find("Zed of the north"), std::string::npos);
    WindowFrame();
    EXPECT_EQ(WyvGetWindow(RENAME_TEAM_WINDOW_NAME), nullptr);
}

TEST_F(LobbyTest, RenameOfflineStoresThePlayerNameAndABlankNameNothing)
{
    struct Case { const char *typed; const char *stored; };
    // A name of spaces only counts as blank and leaves the stored "Before" in place.
    const Case cases[] = { { "Ada", "Ada" }, { "   ", "Before" } };
    for (const Case &c : cases) {
        g_preferences->SetString("PlayerName", "Before");
        // Without a lobby, the window starts from the PlayerName preference, and Apply writes
        // there instead of sending.
        RenameTeamWindow *window = new RenameTeamWindow(-1);
        WyvRegisterWindow(window);
        EXPECT_STREQ(window->m_name, "Before");
        snprintf(window->m_name, sizeof(window->m_name), "%s", c.typed);
        window->GetButton("Apply")->MouseUp();
        EXPECT_STREQ(g_preferences->GetString("PlayerName", ""), c.stored) << c.typed;
        WindowFrame();
        EXPECT_EQ(WyvGetWindow(RENAME_TEAM_WINDOW_NAME), nullptr) << c.typed;
    }
    // Neither case sends a letter.
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
