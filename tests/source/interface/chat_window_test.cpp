#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "interface/chat_window.h"
#include "interface/interface.h"
#include "jorrel/key_ids.h"
#include "network/client_to_server.h"
#include "source/interface/game_window_fixture.h"
#include "world/chat_message.h"
#include "world/team.h"
#include "world/world.h"

namespace {

class ChatTest : public GameWindowTest
{
protected:
    // The window of a game as client 0 playing team 0; a spectator instead
    // when asked.
    ChatWindow *Open(bool spectator = false)
    {
        StartGame();
        if (spectator) BecomeSpectator();
        m_app->m_world->AddTeam(2, TypeRemotePlayer, 1);
        ChatWindow *window = OpenChatWindow();
        EXPECT_EQ(window, GetChatWindow());
        m_clientSent.clear();
        return window;
    }

    // The local client watches as client 3 instead of playing team 0.
    void BecomeSpectator()
    {
        m_app->m_world->RemoveTeam(0);
        m_app->m_clientToServer->m_clientId = SPECTATOR_CLIENT;
        m_app->m_world->AddSpectator(SPECTATOR_CLIENT);
        m_app->m_world->m_myTeamId = -1;
    }

    static const int SPECTATOR_CLIENT = 3;

    // Types a line into the field and presses ENTER, as the keys arrive.
    void Send(ChatWindow *window, const char *text)
    {
        ClickButton(window, "Msg");
        WyvUpdate();
        for (const char *c = text; *c; ++c) WyvUpdateKeyboard(0, false, false, false, (unsigned char)*c);
        WyvUpdateKeyboard(KEY_ENTER, false, false, false, 13);
    }

    // The letters the client has sent since the last call.
    std::vector<std::unique_ptr<Directory>> Letters()
    {
        m_app->m_clientToServer->AdvanceSender();
        std::vector<std::unique_ptr<Directory>> letters;
        for (const std::string &bytes : m_clientSent) letters.push_back(Parse(bytes));
        m_clientSent.clear();
        return letters;
    }
};

}  // namespace

// While a game runs, a line made only of the camera keys and longer than 5
// characters was typed for the map: it is emptied and typing ends.
TEST_F(ChatTest, CameraKeyLinesAreDroppedDuringAGame)
{
    struct Case
    {
        const char *text;
        bool gameRunning;
        bool dropped;
    };
    const Case cases[] = {
        { "wasdwasd", true, true },
        { "qweasd", true, true },
        { "wasdw", true, false },     // five letters
        { "wasd", true, false },
        { "wasdWasd", true, false },  // an upper-case letter
        { "wasd wasd", true, false },
        { "wasdwasd", false, false }, // in the lobby
    };
    ChatWindow *window = Open();
    for (const Case &c : cases) {
        m_app->m_gameRunning = c.gameRunning;
        snprintf(window->m_text, sizeof(window->m_text), "%s", c.text);
        window->m_typing = true;
        WyvUpdate();
        EXPECT_EQ(std::string(window->m_text), c.dropped ? "" : c.text) << c.text;
        EXPECT_EQ(window->m_typing, !c.dropped) << c.text;
        EXPECT_EQ(IsChatWindowTyping(), !c.dropped) << c.text;
    }
}

// "/name " and a name asks for the rename, once, for the player's own team
// or for the spectator's client; anything else is a chat line.
TEST_F(ChatTest, SlashNameSendsOneRenameRequest)
{
    struct Case
    {
        bool spectator;
        const char *typed;
        const char *code;
        int id;
        const char *text;
    };
    const Case cases[] = {
        { false, "/name Boris", "cq", 0, "Boris" },
        { false, "/name", "cs", 0, "/name" },
        { false, "hello all", "cs", 0, "hello all" },
        { true, "/name Watcher", "cq", SPECTATOR_CLIENT, "Watcher" },
        { true, "hello all", "cs", SPECTATOR_CLIENT, "hello all" },
    };
    ChatWindow *window = Open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.spectator && m_app->m_world->m_myTeamId == 0) BecomeSpectator();
        Send(window, c.typed);
        std::vector<std::unique_ptr<Directory>> letters = Letters();
        ASSERT_EQ(letters.size(), 1u);
        const Directory *letter = letters[0].get();
        EXPECT_EQ(Command(letter), c.code);
        EXPECT_EQ(letter->GetDataChar("db"), (char)c.id);
        EXPECT_EQ(std::string(letter->GetDataString(Command(letter) == "cq" ? "do" : "dr")), c.text);
        EXPECT_EQ(letter->HasData("du"), c.spectator);
        EXPECT_STREQ(window->m_text, "") << "the field empties";
        EXPECT_TRUE(window->m_typing) << "typing goes on";
    }
}

// The field takes a line of 128 characters, more than the 32 of the other
// string fields.
TEST_F(ChatTest, TheFieldHolds128Characters)
{
    ChatWindow *window = Open();
    ClickButton(window, "Msg");
    WyvUpdate();
    const std::string typed(140, 'x');
    for (char c : typed) WyvUpdateKeyboard(0, false, false, false, (unsigned char)c);
    EXPECT_EQ(std::string(window->m_text), std::string(CHAT_MESSAGE_LENGTH, 'x'));
    WyvUpdateKeyboard(KEY_ENTER, false, false, false, 13);
    std::vector<std::unique_ptr<Directory>> letters = Letters();
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(strlen(letters[0]->GetDataString("dr")), (size_t)CHAT_MESSAGE_LENGTH);
}

// A spectator has only the spectators' button and writes on channel 102.
TEST_F(ChatTest, ASpectatorWritesOnTheSpectatorChannel)
{
    ChatWindow *window = Open(true);
    EXPECT_EQ(window->m_channel, (int)ChatChannelSpectators);
    WyvUpdate();
    EXPECT_EQ(window->GetButton("Channel 100"), nullptr);
    EXPECT_EQ(window->GetButton("Channel 101"), nullptr);
    ASSERT_NE(window->GetButton("Channel 102"), nullptr);

    Send(window, "gg");
    std::vector<std::unique_ptr<Directory>> letters = Letters();
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(Command(letters[0].get()), "cs");
    EXPECT_EQ(letters[0]->GetDataChar("dq"), (char)ChatChannelSpectators);
    EXPECT_EQ(letters[0]->GetDataInt("du"), 1);
}

// A channel the player chose stays chosen from frame to frame; the buttons
// made again for a spectator who became a player start on public.
TEST_F(ChatTest, AChosenChannelStaysChosen)
{
    ChatWindow *window = Open();
    WyvUpdate();
    ClickButton(window, "Channel 101");
    EXPECT_EQ(window->m_channel, (int)ChatChannelAlliance);
    WyvUpdate();
    WyvUpdate();
    EXPECT_EQ(window->m_channel, (int)ChatChannelAlliance) << "a frame later";

    window->m_channel = 2;   // a private line to team 2
    WyvUpdate();
    EXPECT_EQ(window->m_channel, 2);

    m_app->m_world->AddSpectator(0);
    WyvUpdate();
    EXPECT_EQ(window->m_channel, (int)ChatChannelSpectators);
    m_app->m_world->AddTeam(0, TypeLocalPlayer, 0);
    WyvUpdate();
    EXPECT_EQ(window->m_channel, (int)ChatChannelPublic);
    EXPECT_NE(window->GetButton("Channel 100"), nullptr);
    EXPECT_NE(window->GetButton("Channel 101"), nullptr);
    EXPECT_EQ(window->GetButton("Channel 102"), nullptr);
}

// A press outside the field ends typing; until then the field keeps the
// keys.
TEST_F(ChatTest, APressOutsideTheFieldEndsTyping)
{
    ChatWindow *window = Open();
    ClickButton(window, "Msg");
    WyvUpdate();
    EXPECT_TRUE(IsChatWindowTyping());
    EXPECT_STREQ(window->m_currentTextEdit, "Msg");
    Mouse(900, 100, true);
    WyvUpdate();
    Mouse(900, 100, false);
    EXPECT_FALSE(IsChatWindowTyping());
    EXPECT_STREQ(window->m_currentTextEdit, "None");
}

// Text from peers: control characters become blanks, the length is held,
// and the member panel shortens names past 8 characters.
TEST(ChatText, ControlCharactersBecomeBlanksAndLengthsAreHeld)
{
    struct Case
    {
        const char *text;
        size_t maxChars;
        const char *clean;
    };
    const Case cases[] = {
        { "a\tb\nc\x1b" "d\x7f", 100, "a b c d " },
        { "%s%n%n", 100, "%s%n%n" },
        { "abcdef", 3, "abc" },
        { "caf\xe9", 4, "caf\xe9" },
        { "", 10, "" },
    };
    for (const Case &c : cases) {
        char out[16];
        CleanChatText(out, sizeof(out), c.text, c.maxChars);
        EXPECT_STREQ(out, c.clean) << c.text;
    }
    char small[4];
    CleanChatText(small, sizeof(small), "abcdef", 100);
    EXPECT_STREQ(small, "abc") << "never past the buffer";

    struct NameCase
    {
        const char *name;
        const char *shown;
    };
    const NameCase names[] = {
        { "Boris", "Boris" },
        { "Commande", "Commande" },
        { "Commander", "Commande..." },
        { "%s%n%n%s%n", "%s%n%n%s..." },
    };
    for (const NameCase &n : names) {
        char out[80];
        ShortChatName(out, sizeof(out), n.name);
        EXPECT_STREQ(out, n.shown) << n.name;
    }
}

// A game with remote players opens the chat window with its other windows,
// and the interface's typing answer is the window's.
TEST_F(ChatTest, GameWindowsHaveTheChatOnlyWithRemotePlayers)
{
    StartGame();
    Interface ui;
    ui.OpenGameWindows();
    EXPECT_EQ(GetChatWindow(), nullptr) << "a game against the computer";
    EXPECT_FALSE(ui.UsingChatWindow());

    m_app->m_world->AddTeam(2, TypeRemotePlayer, 1);
    ui.OpenGameWindows();
    ChatWindow *window = GetChatWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_y, SCREEN_H - CHAT_WINDOW_HEIGHT);
    EXPECT_FALSE(ui.UsingChatWindow());
    ClickButton(window, "Msg");
    EXPECT_TRUE(ui.UsingChatWindow());
}
