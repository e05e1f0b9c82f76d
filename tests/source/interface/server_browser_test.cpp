/*
 * Checks the server browser through the fixture: the default rank of a record, the sort order set
 * by the column heads, time ordering at the int extremes, opening on the LAN list without a
 * metaserver, the list filters, placeholders for recent servers that do not answer, the scroll
 * range, and how the selection and joining survive rebuilds and clicks. Records are made by hand
 * and pushed through Show as a rebuild would push them, so each test controls exactly what the
 * browser sees. Clicks go through MouseUp or ClickAt on the fake clock, and the results are read
 * back with NameAt and JoinedServer.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <climits>
#include <vector>

#include "metaserver/metaserver.h"
#include "source/interface/server_browser_fixture.h"

namespace {

// --- ranks, sorting and filters ---------------------------------------------------------

TEST_F(BrowserFixture, DefaultOrderRanksJoinableLobbiesFirst)
{
    strcpy(s_clientIdentity, "5.6.7.8");
    struct Case { ServerFields fields; bool incompatible; int rank; };
    // The expected ranks fall as more slots are free: 5 of 6 taken ranks 2 and 2 of 6 ranks 5. A
    // full server with room to watch ranks 9, a fully full one 10, a running one 14 and an ended
    // one 20. An incompatible record ranks 32 even with a free slot.
    const Case cases[] = {
        { { "1.0.0.1", 5010, "one free", 5, 6, 0, 2, 0 }, false, 2 },
        { { "1.0.0.2", 5010, "four free", 2, 6, 0, 2, 0 }, false, 5 },
        { { "1.0.0.3", 5010, "full, room to watch", 6, 6, 0, 2, 0 }, false, 9 },
        { { "1.0.0.4", 5010, "full", 6, 6, 2, 2, 0 }, false, 10 },
        { { "1.0.0.5", 5010, "running", 3, 6, 0, 2, 1 }, false, 14 },
        { { "1.0.0.6", 5010, "ended", 3, 6, 0, 2, 2 }, false, 20 },
        { { "5.6.7.8", 5010, "next door", 3, 6, 0, 2, 2 }, false, 0 },
        { { "1.0.0.8", 5010, "old version", 5, 6, 0, 2, 0 }, true, 32 },
    };
    for (const Case &c : cases) {
        std::unique_ptr<Directory> record(MakeServer(c.fields));
        // An int "dp" is what marks the record incompatible in this test.
        if (c.incompatible) record->CreateData("dp", 0);
        EXPECT_EQ(ServerDefaultRank(record.get()), c.rank) << c.fields.m_name;
    }

    // A "dp" that is not an int does not mark the server.
    std::unique_ptr<Directory> odd(MakeServer(cases[0].fields));
    odd->CreateData("dp", "0");
    EXPECT_EQ(ServerDefaultRank(odd.get()), 2);

    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    // The records are given out of order. Ascending rank must still put next door (0), one free
    // (2), four free (5) and running (14) in that order.
    Show(browser, { MakeServer(cases[4].fields), MakeServer(cases[1].fields), MakeServer(cases[6].fields), MakeServer(cases[0].fields) });
    EXPECT_EQ(NameAt(browser, 0), "next door");
    EXPECT_EQ(NameAt(browser, 1), "one free");
    EXPECT_EQ(NameAt(browser, 2), "four free");
    EXPECT_EQ(NameAt(browser, 3), "running");
}

TEST_F(BrowserFixture, ColumnHeadsCycleAscendingDescendingDefault)
{
    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    WyvButton *head = browser->GetButton("Server Name");
    ASSERT_NE(head, nullptr);

    struct Step { int column; bool reversed; const char *first; const char *last; };
    const Step steps[] = {
        { 1, false, "alpha", "zulu" },
        { 1, true, "zulu", "alpha" },
        { 0, false, "bravo (one free)", "alpha" },   // equal ranks come out reversed
    };
    // Each click on the same head moves one step: column 1 ascending, then column 1 descending,
    // then back to column 0, the default rank.
    for (const Step &step : steps) {
        // Zeroed before the click so that the -1 checked next can only have come from this click.
        browser->m_numServers = 0;
        head->MouseUp();
        EXPECT_EQ(browser->m_numServers, -1);
        EXPECT_EQ(browser->m_sortColumn, step.column);
        EXPECT_EQ(browser->m_sortReversed, step.reversed);
        Show(browser, { Lobby("1.0.0.1", "alpha", 1, 6), Lobby("1.0.0.2", "zulu", 1, 6),
                        Lobby("1.0.0.3", "bravo (one free)", 5, 6) });
        EXPECT_EQ(NameAt(browser, 0), step.first);
        EXPECT_EQ(NameAt(browser, 2), step.last);
        if (step.reversed) {
            // "zulu" leads the descending name order, and the record it leads with must store
            // 10000 - 'z', that is 9878, as its OrderRank.
            EXPECT_EQ(browser->m_serverList->GetData(0)->GetDataInt("OrderRank"), 10000 - 'z');
        }
    }

    // Equal keys come out in the reverse of the order they went in.
    Show(browser, { Lobby("1.0.0.1", "first"), Lobby("1.0.0.2", "second"), Lobby("1.0.0.3", "third") });
    // After the last step the list is back on the default rank, and three lobbies with identical
    // fields all share one rank.
    EXPECT_EQ(NameAt(browser, 0), "third");
    EXPECT_EQ(NameAt(browser, 1), "second");
    EXPECT_EQ(NameAt(browser, 2), "first");
}

// "dy" comes from the server as any int: the descending time order must hold
// for every value, the extremes too.
TEST_F(BrowserFixture, DescendingTimeOrderHoldsForAnyReceivedTime)
{
    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    // A running record (state 1) whose "dy" holds the given number of seconds.
    auto timed = [](const char *ip, const char *name, int seconds) {
        Directory *record = MakeServer({ ip, 5010, name, 3, 6, 0, 2, 1 });
        record->CreateData("dy", seconds);
        return record;
    };
    // Set directly rather than by clicking, so that the descending order on column 4 is all that
    // is under test.
    browser->m_sortColumn = 4;
    browser->m_sortReversed = true;
    Show(browser, { timed("1.0.0.1", "lowest", INT_MIN), timed("1.0.0.2", "hour", 3600),
                    timed("1.0.0.3", "below zero", -5), timed("1.0.0.4", "highest", INT_MAX),
                    timed("1.0.0.5", "minute", 60), timed("1.0.0.6", "just above the lowest", INT_MIN + 20000) });
    const char *const expected[] = { "highest", "hour", "minute", "below zero", "just above the lowest", "lowest" };
    for (int i = 0; i < 6; ++i) EXPECT_EQ(NameAt(browser, i), expected[i]) << i;
    // 10000 - INT_MAX is -2147473647, which still fits an int. The lowest record would need 10000
    // - INT_MIN, which does not fit, and the expected order still places it last.
    EXPECT_EQ(browser->m_serverList->GetData(0)->GetDataInt("OrderRank"), 10000 - INT_MAX);
    EXPECT_EQ(browser->m_serverList->GetData(1)->GetDataInt("OrderRank"), 10000 - 3600);
}

// The shipped preferences name no metaserver: the browser then opens on the
// LAN games, where an announced game shows at once, and the internet lists
// say there is no list rather than wait for one for ever. With a host set
// the browser is as before.
TEST_F(BrowserFixture, WithoutAMetaServerHostTheBrowserOpensOnTheLanGames)
{
    struct sockaddr_in lanHost = {};
    lanHost.sin_family = AF_INET;
    lanHost.sin_addr.s_addr = htonl(0xc0a80105);   // 192.168.1.5
    lanHost.sin_port = htons(5009);
    // One case per host: which list the browser opens on, what the empty internet lists say, and
    // the Refresh caption.
    struct Case { const char *host; int opensOn; const char *internetRow; const char *refresh; };
    const Case cases[] = {
        { "", SERVER_LIST_LAN, "dialog_no_internet_server_list", "Refresh (0)" },
        { "127.0.0.1", SERVER_LIST_ALL, "dialog_retrieving_server_list", "dialog_requesting" },
    };
    for (const Case &c : cases) {
        // Labels failures with the host string; the first case's label is empty.
        SCOPED_TRACE(c.host);
        MetaServer_Initialise();
        MetaServer_Connect(c.host, 9, 0);
        ASSERT_TRUE(MetaServer_IsConnected());
        ServerBrowserWindow *browser = OpenBrowser();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->m_filter, c.opensOn);
        DropDownMenu *menu = dynamic_cast<DropDownMenu *>(browser->GetButton("List"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetSelectionValue(), c.opensOn);
        RequestServerListButton *refresh = dynamic_cast<RequestServerListButton *>(browser->GetButton("Refresh"));
        ASSERT_NE(refresh, nullptr);
        refresh->UpdateCaption();
        EXPECT_STREQ(refresh->m_caption, c.refresh);
        // Every list other than LAN must show the internet-list phrase for this host.
        for (int list : { SERVER_LIST_ALL, SERVER_LIST_LOBBY, SERVER_LIST_IN_PROGRESS, SERVER_LIST_RECENT }) {
            browser->m_filter = list;
            EXPECT_STREQ(browser->EmptyListPhrase(), c.internetRow) << list;
        }
        browser->m_filter = SERVER_LIST_LAN;
        EXPECT_STREQ(browser->EmptyListPhrase(), "dialog_retrieving_server_list");

        // The address window hands back to the list the browser opened on.
        browser->m_filter = SERVER_LIST_ENTER_IP;
        // Update handles the address choice and sets the filter back to the list the browser
        // opened on. The address window it leaves behind is removed so that it does not sit over
        // the later steps.
        browser->Update();
        EXPECT_EQ(browser->m_filter, c.opensOn);
        WyvRemoveWindow(ENTER_IP_WINDOW_NAME);

        if (c.opensOn == SERVER_LIST_LAN) {
            Directory announcement;
            announcement.SetName(NET_METASERVER_MESSAGE);
            announcement.CreateData(NET_METASERVER_COMMAND, NET_METASERVER_REGISTER);
            announcement.CreateData(NET_METASERVER_LOCALPORT, 5010);
            announcement.CreateData(NET_METASERVER_SERVERNAME, "Next Door");
            int length = 0;
            char *bytes = announcement.WriteToBuffer(&length);
            MetaServer_ReceiveDatagram(bytes, length, lanHost);
            delete[] bytes;
            // Zeroing the poll time makes this Update poll at once rather than wait for the next
            // interval.
            browser->m_nextPollTime = 0.0;
            browser->Update();
            EXPECT_EQ(NameAt(browser, 0), "Next Door");
            EXPECT_EQ(browser->EmptyListPhrase(), nullptr);
            refresh->UpdateCaption();
            EXPECT_STREQ(refresh->m_caption, "Refresh (1)");
        }
        // Each case ends by removing its windows and clearing the metaserver, so that the next
        // case opens a fresh browser against a fresh connection.
        WyvRemoveAllWindows();
        MetaServer_ClearServerList();
        MetaServer_Disconnect();
    }
}

TEST_F(BrowserFixture, ListsAndFiltersHideWhatThePlayerAskedNotToSee)
{
    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    // Builds new records for every case, because each case's list and records are handed over to
    // the browser.
    auto make = [] {
        Directory *solo = MakeServer({ "1.0.0.1", 5010, "solo", 3, 6, 0, 2, 1 });
        solo->CreateData("ea", (unsigned char)1);
        Directory *duo = MakeServer({ "1.0.0.2", 5010, "duo", 3, 6, 0, 2, 2 });
        duo->CreateData("ea", (unsigned char)2);
        Directory *older = MakeServer({ "1.0.0.3", 5010, "older", 3, 6, 0, 2, 1 });
        Directory *lobby = Lobby("1.0.0.4", "lobby");
        lobby->CreateData("ea", (unsigned char)1);
        Directory *plain = Lobby("1.0.0.5", "nEw GaMe SeRvEr");
        return std::vector<Directory *>{ solo, duo, older, lobby, plain };
    };
    struct Case { int filter; bool single; bool named; int count; };
    // With the states of make(), the lobby list keeps lobby and plain (state 0), and the
    // in-progress list keeps solo, duo and older (states 1 and 2).
    const Case cases[] = {
        { SERVER_LIST_ALL, true, true, 5 },
        { SERVER_LIST_LOBBY, true, true, 2 },
        { SERVER_LIST_IN_PROGRESS, true, true, 3 },
        { SERVER_LIST_ALL, false, true, 4 },   // solo goes; older (no "ea") and the lobby stay
        { SERVER_LIST_ALL, true, false, 4 },   // the default name, whatever its case
    };
    for (const Case &c : cases) {
        browser->m_filter = c.filter;
        browser->m_showSinglePlayerGames = c.single;
        browser->m_showDefaultNamedServers = c.named;
        LList<Directory *> *list = new LList<Directory *>;
        for (Directory *record : make()) list->PutDataAtEnd(record);
        browser->FilterList(list);
        EXPECT_EQ(list->Size(), c.count) << c.filter << c.single << c.named;
        // The filtered list goes to the browser, which the test leaves to dispose of it.
        browser->SetServerList(list);
    }
}

TEST_F(BrowserFixture, RecentListAddsPlaceholdersForSilentServers)
{
    // Two history entries, only one of which is on the list.
    GameHistory::AddServer("9.9.9.9", 6000, "Gone Away");
    GameHistory::AddServer("1.0.0.1", 5010, "Still Here");
    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    browser->m_filter = SERVER_LIST_RECENT;
    Show(browser, { Lobby("1.0.0.1", "Still Here"), Lobby("1.0.0.2", "Never Joined") });
    ASSERT_EQ(browser->m_serverList->Size(), 2);
    Directory *placeholder = nullptr;
    for (int i = 0; i < 2; ++i) {
        Directory *record = browser->m_serverList->GetData(i);
        if (strcmp(record->GetDataString("da"), "9.9.9.9") == 0) placeholder = record;
    }
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetDataInt("db"), 6000);
    EXPECT_NE(strstr(placeholder->GetDataString("dg"), "Gone Away"), nullptr);
    // The placeholder keeps the history's port, wraps the history's name, and ranks 10, the same
    // as the fully full server in the first test.
    EXPECT_EQ(ServerDefaultRank(placeholder), 10);
}

// Two recent servers that no longer answer, as after a LAN game: the first
// row is chosen, the list is refreshed and sorted anew with the other one
// back on the list and ranked first, and Join takes the chosen one. Its name goes back into the
// history as the history had it, so the next list wraps it only once.
TEST_F(BrowserFixture, RecentServersJoinTheChosenRowAndKeepTheirNames)
{
    GameHistory::AddServer("127.0.0.2", 5010, "Alpha");
    GameHistory::AddServer("127.0.0.3", 5011, "Bravo");
    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    browser->m_filter = SERVER_LIST_RECENT;
    // An empty list leaves only the two history entries, both as placeholders.
    Show(browser, {});
    ASSERT_EQ(browser->m_serverList->Size(), 2);
    browser->GetButton("Server0")->MouseUp();
    // Whichever placeholder sorted first is the chosen one, so the test works with either order.
    const std::string chosen = browser->m_serverList->GetData(0)->GetDataString("da");

    browser->GetButton("Refresh")->MouseUp();
    // Back on the list with one free slot, the other server ranks first.
    const char *other = chosen == "127.0.0.2" ? "127.0.0.3" : "127.0.0.2";
    // Five of six slots taken gives it rank 2, below the placeholders' 10, so it takes row 0.
    Directory *back = Lobby(other, "Back Again", 5, 6);
    // Uses the history's port for the other server, so that the answering record matches its
    // history entry.
    back->CreateData("db", chosen == "127.0.0.2" ? 5011 : 5010);
    Show(browser, { back });
    ASSERT_EQ(browser->m_serverList->Size(), 2);
    ASSERT_STREQ(browser->m_serverList->GetData(0)->GetDataString("da"), other);
    // The selection follows the chosen address down to row 1 instead of staying on row 0.
    EXPECT_EQ(browser->m_selection, 1);

    browser->GetButton("Join")->MouseUp();
    EXPECT_EQ(JoinedServer(), chosen + (chosen == "127.0.0.2" ? ":5010" : ":5011"));
    ASSERT_GE(GameHistory::NumServers(), 1);
    // The history keeps the name it had, not the placeholder's wrapped name.
    EXPECT_STREQ(GameHistory::GetServer(0)->m_name, chosen == "127.0.0.2" ? "Alpha" : "Bravo");

    m_app->ShutdownCurrentGame();
    browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    browser->m_filter = SERVER_LIST_RECENT;
    Show(browser, {});
    for (int i = 0; i < browser->m_serverList->Size(); ++i) {
        const std::string name = browser->m_serverList->GetData(i)->GetDataString("dg");
        // find and rfind agree only when "(not responding)" appears at most once, so a name that
        // was wrapped twice fails here.
        EXPECT_EQ(name.find("(not responding)"), name.rfind("(not responding)")) << name;
    }
}

TEST_F(BrowserFixture, ScrollRangeCountsTwoRowsBeyondTheList)
{
    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    // With a visible window of 29 rows, 40 records must give a range of 42 rows.
    EXPECT_EQ(browser->m_scrollBar.m_winSize, 29);
    LList<Directory *> *list = new LList<Directory *>;
    for (int i = 0; i < 40; ++i) {
        char ip[32];
        snprintf(ip, sizeof(ip), "1.0.0.%d", i);
        list->PutDataAtEnd(Lobby(ip, ip));
    }
    browser->SetServerList(list);
    EXPECT_EQ(browser->m_scrollBar.m_numRows, 42);
    browser->SetServerList(new LList<Directory *>);
    // An empty list is stored as no list at all, and the scroll range drops to zero.
    EXPECT_EQ(browser->m_serverList, nullptr);
    EXPECT_EQ(browser->m_scrollBar.m_numRows, 0);
}

// --- the selection and joining from the list ---------------------------------------------------

TEST_F(BrowserFixture, RebuildBetweenSelectionAndJoinKeepsTheChosenServer)
{
    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    Show(browser, { Lobby("1.0.0.1", "wanted", 5, 6), Lobby("1.0.0.2", "other", 2, 6) });
    ASSERT_EQ(NameAt(browser, 0), "wanted");
    browser->GetButton("Server0")->MouseUp();
    ASSERT_EQ(browser->m_selection, 0);

    // A newcomer ranks above it: the same row number now holds another server.
    Show(browser, { Lobby("1.0.0.3", "newcomer", 5, 6), Lobby("1.0.0.1", "wanted", 4, 6), Lobby("1.0.0.2", "other", 2, 6) });
    ASSERT_EQ(NameAt(browser, 0), "newcomer");
    EXPECT_EQ(browser->m_selection, 1);

    browser->GetButton("Join")->MouseUp();
    // Join takes the selected server by its address rather than by the row it first had.
    EXPECT_EQ(JoinedServer(), "1.0.0.1:5010");
    EXPECT_EQ(Browser(), nullptr);
}

TEST_F(BrowserFixture, DoubleClickJoinsOnce)
{
    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    Show(browser, { Lobby("1.0.0.1", "target") });
    WyvButton *row = browser->GetButton("Server0");
    // Screen coordinates inside the first row: the window's origin plus the row's origin, moved 20
    // right and 5 down.
    const int x = browser->m_x + row->m_x + 20;
    const int y = browser->m_y + row->m_y + 5;

    ClickAt(x, y);
    EXPECT_EQ(JoinedServer(), "");
    // A second click 0.2 s later counts as a double click and joins.
    FakeNow() += 0.2;
    ClickAt(x, y);
    EXPECT_EQ(JoinedServer(), "1.0.0.1:5010");
    EXPECT_EQ(Browser(), nullptr);
    EXPECT_NE(WyvGetWindow(CONNECTING_WINDOW_NAME), nullptr);
    // The removed browser and its rows are gone once the pass ends; a click
    // right after lands on nothing of theirs.
    FakeNow() += 0.1;
    // This third click comes after the browser was removed in the pass that joined. The single
    // history entry shows that the join was recorded only once.
    ClickAt(x, y);
    WindowFrame();
    EXPECT_EQ(GameHistory::NumServers(), 1);
}

TEST_F(BrowserFixture, SlowSecondClickOnlySelects)
{
    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    Show(browser, { Lobby("1.0.0.1", "target") });
    WyvButton *row = browser->GetButton("Server0");
    row->MouseUp();
    // A 0.5 s gap is too slow for a double click, so the row stays selected and nothing is joined.
    FakeNow() += 0.5;
    row->MouseUp();
    EXPECT_EQ(JoinedServer(), "");
    EXPECT_EQ(browser->m_selection, 0);
}

}  // namespace
