/*
 * Checks, through WorldHarness, how World adds, removes and hands over teams, tracks spectators,
 * filters and stores chat, and queues on-screen messages. Each test builds a fresh harness, calls
 * World methods directly and reads back fields of World, Team, ChatMessage and WorldMessage, plus
 * what the harness's interface and sound doubles recorded. Table-driven tests use one fresh
 * harness per row so no state leaks between rows, and they stream the row's fields into failure
 * output. Whether h.m_app.m_gameRunning is set decides whether a leaving client's team is deleted
 * or handed to the computer.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/game_option.h"
#include "math/random_number.h"
#include "world/chat_message.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world_message.h"
#include "world/world_object.h"
#include "world_harness.h"

namespace {

TEST(WorldTeams, NewTeamGetsItsDefaultsAndTwoDraws)
{
    WorldHarness h;
    // Reseeding to 11 and replaying two draws shows that AddTeam consumes exactly two synced
    // random numbers: the third draw after the reseed equals the first draw after AddTeam only if
    // the team took draws one and two. Any change in that count shifts every later draw.
    SyncRandomSeed(11);
    h.m_world->AddTeam(3, TypeAI, 2);
    uint32_t afterTeam = SyncRandom();
    SyncRandomSeed(11);
    SyncRandom();
    SyncRandom();
    EXPECT_EQ(SyncRandom(), afterTeam);

    // Under the default options an AI team with id 3 is named "Player 3", keeps the given client
    // id, wants speed 20, gets an assault timer of 5400 and an action timer in 0..5, and does not
    // set m_myTeamId.
    Team *team = h.m_world->GetTeam(3);
    ASSERT_NE(team, nullptr);
    EXPECT_STREQ(team->m_name, "Player 3");
    EXPECT_EQ(team->m_clientId, 2);
    EXPECT_EQ(team->m_desiredGameSpeed, 20);
    EXPECT_EQ(team->m_aiAssaultTimer, Fixed(5400));
    EXPECT_TRUE(team->m_aiActionTimer >= Fixed(0) && team->m_aiActionTimer <= Fixed(5));
    EXPECT_EQ(h.m_world->m_myTeamId, -1);

    // Setting GameMode to 2 before the next AddTeam changes the defaults to speed 5 and half the
    // assault timer, 2700. Only the TypeLocalPlayer team claims m_myTeamId, here 4.
    h.m_game->ApplyOptionValue(h.m_game->GetOptionIndex("GameMode"), 2);
    h.m_world->AddTeam(4, TypeLocalPlayer, 0);
    Team *player = h.m_world->GetTeam(4);
    EXPECT_EQ(player->m_desiredGameSpeed, 5);
    EXPECT_EQ(player->m_aiAssaultTimer, Fixed(2700));
    EXPECT_EQ(h.m_world->m_myTeamId, 4);
}

TEST(WorldTeams, TeamIdOutsideTheSlotsIsNotAdded)
{
    WorldHarness h;
    // Ids 7 and -1 both fall outside the team slots, so neither call adds a team and the list
    // stays empty.
    h.m_world->AddTeam(7, TypeRemotePlayer, 1);
    h.m_world->AddTeam(-1, TypeRemotePlayer, 1);
    EXPECT_EQ(h.m_world->m_teams.Size(), 0);
}

TEST(WorldTeams, SeventhTeamHasNoAlliance)
{
    WorldHarness h;
    // Added in order, teams 0..5 each take the alliance id equal to their own. That uses up every
    // free alliance, so the seventh team gets -1 and each alliance keeps one member.
    for (int id = 0; id < 6; ++id) {
        Team *team = h.AddTeam(id, id);
        EXPECT_EQ(team->m_allianceId, id);
    }
    EXPECT_EQ(h.m_world->FindFreeAllianceId(), -1);
    Team *seventh = h.AddTeam(6, 6);
    EXPECT_EQ(seventh->m_allianceId, -1);
    for (int alliance = 0; alliance < 6; ++alliance) {
        EXPECT_EQ(h.m_world->CountAllianceMembers(alliance), 1);
    }
    // Alliance -1 is named "Unknown", and the out-of-range id 9 gives the same colour as alliance
    // 0.
    EXPECT_STREQ(World::GetAllianceName(-1), "Unknown");
    EXPECT_STREQ(World::GetAllianceName(2), "Blue");
    EXPECT_EQ(World::GetAllianceColour(9), World::GetAllianceColour(0));
}

TEST(WorldTeams, LeavingTheLobbyRemovesTheTeamAndUnreadiesTheOthers)
{
    // The chat tells a kick from a leave of the player's own.
    struct Case { int reason; const char *chat; };
    const Case cases[] = {
        { LeaveReasonLeft, "Player 1 left the game" },
        { LeaveReasonDropped, "Player 1 left the game" },
        { LeaveReasonKicked, "Player 1 was kicked from the game" },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        // Every team starts ready so the test can see RemoveClientTeams clear the flag on the
        // teams that stay.
        for (int id = 0; id < 3; ++id) h.AddTeam(id, id)->m_readyToStart = true;

        // With the game not running, the client's team is deleted outright and the others must
        // ready up again. No interface message is shown, and a single public chat line from team
        // -1 records the leave.
        h.m_world->RemoveClientTeams(1, c.reason);

        EXPECT_EQ(h.m_world->GetTeam(1), nullptr);
        EXPECT_FALSE(h.m_world->GetTeam(0)->m_readyToStart);
        EXPECT_FALSE(h.m_world->GetTeam(2)->m_readyToStart);
        EXPECT_TRUE(h.m_interface.m_messages.empty());
        ASSERT_EQ(h.m_world->m_chat.Size(), 1);
        ChatMessage *line = h.m_world->m_chat.GetData(0);
        EXPECT_STREQ(line->m_text, c.chat) << "reason " << c.reason;
        EXPECT_EQ(line->m_fromTeamId, -1);
        EXPECT_EQ(line->m_channel, ChatChannelPublic);
    }
}

TEST(WorldTeams, LeavingAGameHandsTheTeamToTheComputer)
{
    struct Case { int reason; const char *message; const char *chat; };
    // While a game runs, the large interface message's wording follows the reason. The chat says
    // "left" for every reason except LeaveReasonKicked. The unnamed reason 3 still converts the
    // team but gives an empty message text.
    const Case cases[] = {
        { LeaveReasonLeft, "PLAYER 1 HAS LEFT", "Player 1 left the game" },
        { LeaveReasonDropped, "PLAYER 1 WAS DROPPED", "Player 1 left the game" },
        { LeaveReasonWrongPassword, "PLAYER 1 WAS KICKED", "Player 1 left the game" },
        { LeaveReasonKicked, "PLAYER 1 WAS KICKED", "Player 1 was kicked from the game" },
        { 3, "", "Player 1 left the game" },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_app.m_gameRunning = true;
        for (int id = 0; id < 3; ++id) h.AddTeam(id, id)->m_readyToStart = true;

        // The team survives as TypeAI with its client id and name kept, and the other teams' ready
        // flags are left alone.
        h.m_world->RemoveClientTeams(1, c.reason);

        Team *team = h.m_world->GetTeam(1);
        ASSERT_NE(team, nullptr);
        EXPECT_EQ(team->m_type, TypeAI);
        EXPECT_EQ(team->m_clientId, 1);
        EXPECT_STREQ(team->m_name, "Player 1");
        EXPECT_TRUE(h.m_world->GetTeam(0)->m_readyToStart);
        EXPECT_TRUE(h.m_world->GetTeam(2)->m_readyToStart);
        ASSERT_EQ(h.m_interface.m_messages.size(), 1u);
        EXPECT_EQ(h.m_interface.m_messages[0].text, c.message) << "reason " << c.reason;
        EXPECT_TRUE(h.m_interface.m_messages[0].large);
        EXPECT_STREQ(h.m_world->m_chat.GetData(0)->m_text, c.chat) << "reason " << c.reason;
    }
}

TEST(WorldTeams, ReconnectingPlayerGetsItsTeamBackAsLocalOrRemote)
{
    struct Case { int localClientId; int expectedType; };
    const Case cases[] = { { 1, TypeLocalPlayer }, { 0, TypeRemotePlayer } };
    for (const Case &c : cases) {
        WorldHarness h;
        // The local client id decides the restored type: when it equals the rejoining client 1 the
        // team comes back as TypeLocalPlayer, otherwise as TypeRemotePlayer.
        h.m_client.m_clientId = c.localClientId;
        h.m_app.m_gameRunning = true;
        h.AddTeam(0, 0);
        h.AddTeam(1, 1);
        h.m_world->RemoveClientTeams(1, LeaveReasonDropped);
        // Clearing the leave's interface message leaves only the rejoin message to count.
        h.m_interface.m_messages.clear();

        h.m_world->ReassignTeams(1);

        EXPECT_EQ(h.m_world->GetTeam(1)->m_type, c.expectedType);
        ASSERT_EQ(h.m_interface.m_messages.size(), 1u);
        EXPECT_EQ(h.m_interface.m_messages[0].text, "PLAYER 1 REJOINED");
        // The chat, which still says that the player left, says (newest
        // first) that it came back.
        ASSERT_EQ(h.m_world->m_chat.Size(), 2);
        EXPECT_STREQ(h.m_world->m_chat.GetData(1)->m_text, "Player 1 left the game");
        ChatMessage *line = h.m_world->m_chat.GetData(0);
        EXPECT_STREQ(line->m_text, "Player 1 is back in the game");
        EXPECT_EQ(line->m_fromTeamId, -1);
        EXPECT_EQ(line->m_channel, ChatChannelPublic);
    }
}

TEST(WorldTeams, ComputerTeamAddedByAClientIsNotTakenOverOnRejoin)
{
    WorldHarness h;
    h.AddTeam(0, 1);                          // client 1 plays team 0 ...
    h.m_world->AddTeam(1, TypeAI, 1);         // ... and added a computer team in the lobby
    h.m_app.m_gameRunning = true;

    // The leave turns only the player team into a computer team; team 1 was TypeAI from the start.
    h.m_world->RemoveClientTeams(1, LeaveReasonDropped);
    EXPECT_EQ(h.m_world->GetTeam(0)->m_type, TypeAI);
    // ReassignTeams gives back only the team the leave converted, so team 1, which the same client
    // created as AI, stays with the computer.
    h.m_world->ReassignTeams(1);

    EXPECT_EQ(h.m_world->GetTeam(0)->m_type, TypeRemotePlayer);
    EXPECT_EQ(h.m_world->GetTeam(1)->m_type, TypeAI);

    // A rejoin without a previous leave changes nothing either.
    h.m_world->ReassignTeams(1);
    EXPECT_EQ(h.m_world->GetTeam(1)->m_type, TypeAI);
}

TEST(WorldTeams, ClientOwnsOnlyItsOwnTeams)
{
    WorldHarness h;
    h.AddTeam(0, 0);
    h.AddTeam(1, 1);
    h.AddTeam(2, 1, TypeAI);               // a computer team the client added
    // Client 3 is only a spectator, so no team carries its client id.
    h.m_world->AddSpectator(3);
    struct Case { int clientId; int teamId; bool owns; };
    const Case cases[] = {
        { 0, 0, true }, { 0, 1, false }, { 1, 1, true }, { 1, 2, true },
        { 3, 0, false },                   // a spectator owns no team
        { 0, 5, false }, { 0, -1, false }, { 0, 255, false },
        { -1, 0, false },                  // a command without a sender
    };
    // A client owns a team only when that team exists and carries its client id, whatever the
    // team's type: client 1 owns both player team 1 and computer team 2. Absent or out-of-range
    // team ids 5, -1 and 255, and a sender of -1, all give false.
    for (const Case &c : cases) {
        EXPECT_EQ(h.m_world->ClientOwnsTeam(c.clientId, c.teamId), c.owns)
            << "client " << c.clientId << " team " << c.teamId;
    }
    // A team pushed straight into m_teams, bypassing AddTeam, keeps Team's default client id, and
    // a sender of -1 still does not own it.
    Team *teamless = new Team();           // a team with no client
    teamless->SetTeamId(4);
    h.m_world->m_teams.PutDataAtEnd(teamless);
    EXPECT_FALSE(h.m_world->ClientOwnsTeam(-1, 4));
}

TEST(WorldSpectators, SpectatorWhoTakesATeamStopsSpectatingFirst)
{
    WorldHarness h;
    // A new spectator is named "Spectator" and announced in chat. IsSpectating returns 0 for it
    // here and -1 once the client no longer spectates.
    h.m_world->AddSpectator(5);
    EXPECT_EQ(h.m_world->IsSpectating(5), 0);
    ASSERT_NE(h.m_world->GetSpectator(5), nullptr);
    EXPECT_STREQ(h.m_world->GetSpectator(5)->m_name, "Spectator");
    EXPECT_STREQ(h.m_world->m_chat.GetData(0)->m_text, "A spectator is connecting");

    // Only a player team taken by the same client ends the spectating; a computer team added for
    // that client leaves it watching.
    h.m_world->AddTeam(3, TypeAI, 5);          // a computer team leaves the spectator alone
    EXPECT_EQ(h.m_world->IsSpectating(5), 0);

    h.m_world->AddTeam(4, TypeRemotePlayer, 5);
    EXPECT_EQ(h.m_world->IsSpectating(5), -1);
    EXPECT_EQ(h.m_world->GetSpectator(5), nullptr);
    EXPECT_STREQ(h.m_world->m_chat.GetData(0)->m_text, "Spectator stopped watching");

    // Removing a spectator that is already gone adds no line, so the chat still holds only the
    // arrival and the stop.
    h.m_world->RemoveSpectator(5);             // none left: nothing
    EXPECT_EQ(h.m_world->m_chat.Size(), 2);
}

TEST(WorldSpectators, BecomingASpectatorGivesUpTheTeams)
{
    WorldHarness h;
    h.m_client.m_clientId = 2;
    h.AddTeam(1, 2, TypeLocalPlayer);
    ASSERT_EQ(h.m_world->m_myTeamId, 1);

    // Becoming a spectator deletes the client's team, resets m_myTeamId to -1 and makes
    // AmISpectating true.
    h.m_world->AddSpectator(2);

    EXPECT_EQ(h.m_world->GetTeam(1), nullptr);
    EXPECT_EQ(h.m_world->m_myTeamId, -1);
    EXPECT_TRUE(h.m_world->AmISpectating());
}

TEST(WorldChat, VisibilityByChannelSenderAndViewer)
{
    // Teams 0 and 1 are allies, team 2 stands alone; client 9 spectates.
    const int SPECTATOR = -1;
    // Each row gives the viewer's team (-1 for a spectator), the sender, the channel, the
    // SpectatorChatChannel option, whether the game has a winner, and the expected visibility.
    // Channels 3 and 5 name the team a private line goes to, so the row with channel 3 reaches
    // team 3.
    struct Case { int viewer; int from; int channel; int spectatorChat; bool over; bool visible; };
    const Case cases[] = {
        { 2, 0, 100, 0, false, true },
        { SPECTATOR, 0, 100, 0, false, true },
        // private: the two teams concerned only
        { 1, 1, 3, 0, false, true },
        { 3, 1, 3, 0, false, true },
        { 0, 1, 3, 0, false, false },
        { SPECTATOR, 1, 3, 0, false, false },
        // spectators' channel: hidden from players while the game runs
        { 0, 9, 102, 0, false, false },
        { SPECTATOR, 9, 102, 0, false, true },
        { 0, 9, 102, 1, false, true },
        { 0, 9, 102, 0, true, true },
        // alliance channel: friends and spectators
        { 0, 1, 101, 0, false, true },
        { 1, 1, 101, 0, false, true },
        { 2, 1, 101, 0, false, false },
        { SPECTATOR, 1, 101, 0, false, true },
        // the world's own lines reach everybody
        { 2, -1, 5, 0, false, true },
        { SPECTATOR, -1, 5, 0, false, true },
        { 0, -1, 102, 0, false, true },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.AddTeam(0, 0);
        // Team 1 is moved into team 0's alliance after it is added, so teams 0 and 1 are the only
        // allies.
        h.AddTeam(1, 1)->m_allianceId = h.m_world->GetTeam(0)->m_allianceId;
        h.AddTeam(2, 2);
        h.AddTeam(3, 3);
        // The viewer is given by m_myTeamId; whether the viewer spectates goes in as the third
        // argument.
        h.m_world->m_myTeamId = c.viewer;
        h.m_game->SetOptionValue("SpectatorChatChannel", c.spectatorChat);
        // A winner of 0 marks the game over. Like option value 1, that opens the spectators'
        // channel 102 to players.
        if (c.over) h.m_game->m_winner = 0;

        EXPECT_EQ(h.m_world->IsChatMessageVisible(c.from, c.channel, c.viewer == SPECTATOR), c.visible)
            << "viewer " << c.viewer << " from " << c.from << " channel " << c.channel
            << " option " << c.spectatorChat << " over " << c.over;
    }
}

TEST(WorldChat, LinesGoFirstWithTheirSenderNameAndSound)
{
    WorldHarness h;
    h.m_client.m_clientId = 0;
    // Client 0 is the local client, so Alpha's lines count as sent and all others as received.
    h.AddTeam(0, 0, TypeLocalPlayer)->SetTeamName("Alpha");
    h.AddTeam(1, 1)->SetTeamName("Bravo");
    h.m_world->AddSpectator(9);
    h.m_game->SetOptionValue("SpectatorChatChannel", 0);
    // Clearing the recorded sounds here keeps only the sounds made by the chat lines below.
    h.m_sound.m_events.clear();

    h.m_world->AddChatMessage(0, 100, "mine", 1, false);
    h.m_world->AddChatMessage(1, 100, "theirs", 4, false);
    h.m_world->AddChatMessage(1, 2, "private to team 2", 5, false);
    h.m_world->AddChatMessage(-1, 4, "system", -1, false);
    // Team 6 does not exist, so its line gets the sender name "Unknown"; the sender -1 gets " ".
    h.m_world->AddChatMessage(6, 100, "nobody", 2, false);
    h.m_world->AddChatMessage(9, 102, "watching", 1, true);
    // Both lines on channel 102 carry the spectator flag and are named "Spectator", even client
    // 8's, which was never added. With option 0 and a player viewing, they are stored but hidden.
    h.m_world->AddChatMessage(8, 102, "gone", 1, true);

    struct Expected { const char *text; const char *sender; bool visible; };
    const Expected expected[] = {
        { "gone", "Spectator", false },
        { "watching", "Spectator", false },
        { "nobody", "Unknown", true },
        { "system", " ", true },
        { "private to team 2", "Bravo", false },
        { "theirs", "Bravo", true },
        { "mine", "Alpha", true },
    };
    // The spectator's arrival line is the oldest, at index 7, after the seven lines added here.
    ASSERT_EQ(h.m_world->m_chat.Size(), 7 + 1);   // and the spectator's arrival
    for (int i = 0; i < 7; ++i) {
        ChatMessage *line = h.m_world->m_chat.GetData(i);
        EXPECT_STREQ(line->m_text, expected[i].text);
        EXPECT_STREQ(line->m_senderName, expected[i].sender) << expected[i].text;
        EXPECT_EQ(line->m_visible, expected[i].visible) << expected[i].text;
    }
    // A sound plays only for the four visible lines: a send sound for the local team's own line
    // and a receive sound for each of the other three. Hidden lines make no sound.
    const std::vector<std::string> sounds = {
        "Interface SendChatMessage", "Interface ReceiveChatMessage",
        "Interface ReceiveChatMessage", "Interface ReceiveChatMessage"
    };
    EXPECT_EQ(h.m_sound.m_events, sounds);
}

// However many lines a game brings, every peer keeps the same newest ones
// and counts every line it took; a long line keeps what the chat window
// shows of it.
TEST(WorldChat, TheHistoryKeepsTheNewestLinesAndCountsThemAll)
{
    WorldHarness h;
    h.AddTeam(0, 0, TypeLocalPlayer);
    const int total = CHAT_HISTORY_LINES + 25;
    for (int i = 0; i < total; ++i) {
        h.m_world->AddChatMessage(0, 100, ("line " + std::to_string(i)).c_str(), i, false);
    }
    EXPECT_EQ(h.m_world->m_chatLinesAdded, total);
    ASSERT_EQ(h.m_world->m_chat.Size(), CHAT_HISTORY_LINES);
    EXPECT_STREQ(h.m_world->m_chat.GetData(0)->m_text, ("line " + std::to_string(total - 1)).c_str());
    EXPECT_STREQ(h.m_world->m_chat.GetData(CHAT_HISTORY_LINES - 1)->m_text, "line 25");

    const std::string longLine(CHAT_TEXT_LIMIT + 500, 'x');
    h.m_world->AddChatMessage(0, 100, longLine.c_str(), total, false);
    EXPECT_EQ(std::string(h.m_world->m_chat.GetData(0)->m_text), longLine.substr(0, CHAT_TEXT_LIMIT));
    EXPECT_EQ(h.m_world->m_chat.Size(), CHAT_HISTORY_LINES);
}

TEST(WorldMessages, MapMessagesAreUpperCaseAndFollowTheirObject)
{
    WorldHarness h;
    // AddWorldMessage stores an upper-case copy with a timer of 3, object id -1 and the given
    // type. The one interface message it shows is not large.
    h.m_world->AddWorldMessage(Fixed(10), Fixed(20), 1, "Launch detected", 2, true);
    ASSERT_EQ(h.m_world->m_messages.Size(), 1);
    WorldMessage *message = h.m_world->m_messages.GetData(0);
    EXPECT_STREQ(message->m_message, "LAUNCH DETECTED");
    EXPECT_EQ(message->m_timer, Fixed(3));
    EXPECT_EQ(message->m_objectId, -1);
    EXPECT_EQ(message->m_messageType, 2);
    ASSERT_EQ(h.m_interface.m_messages.size(), 1u);
    EXPECT_FALSE(h.m_interface.m_messages[0].large);

    // An object message for an id with no object, here 42, is dropped without adding anything.
    h.m_world->AddObjectMessage(42, 1, "never", 3, false);
    EXPECT_EQ(h.m_world->m_messages.Size(), 1);

    WorldObject *object = new WorldObject();
    object->SetPosition(Fixed(-30), Fixed(15));
    int id = h.m_world->AddWorldObject(object);
    // For an existing object, the message takes the object's id and copies its longitude and
    // latitude.
    h.m_world->AddObjectMessage(id, 1, "Destroyed", 3, false);
    ASSERT_EQ(h.m_world->m_messages.Size(), 2);
    message = h.m_world->m_messages.GetData(1);
    EXPECT_EQ(message->m_objectId, id);
    EXPECT_EQ(message->m_longitude, Fixed(-30));
    EXPECT_EQ(message->m_latitude, Fixed(15));

    std::string longText(600, 'a');
    // SetMessage keeps only the first 511 characters of a 600-character text and upper-cases them.
    message->SetMessage(longText.c_str());
    EXPECT_EQ(std::string(message->m_message), std::string(511, 'A'));
}

}  // namespace
