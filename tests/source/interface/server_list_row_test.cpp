/*
 * Tests for the server browser. Each test builds a server record through the fixture, adds data
 * under short keys, and checks what BuildServerRow writes into a ServerRowTexts: the name tag, the
 * RGBA colour, the tooltip, the mods column and the time. Other tests cover SlotBarCell and
 * ServerSortKey. The last test sends oversized strings through row building, the Join button and
 * the details window, and checks every result stays within its length limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "interface/server_details.h"
#include "source/interface/server_browser_fixture.h"

namespace {

TEST_F(BrowserFixture, RowNamesAndColoursSayWhetherAServerCanBeJoined)
{
    // The client's own address. Only the last case uses the same address, and that case is
    // expected to be coloured green and shown as LAN even though it is incompatible.
    strcpy(s_clientIdentity, "5.6.7.8");
    // With alpha 1.0 installed, a server that lists "alpha;1.0;" keeps its plain name and white
    // colour. One that lists beta 2.0 gets the "(MODs required)" tag instead.
    InstallMod("alpha", "1.0");
    // Fields are a label, the server's fields, one optional extra key with its value, an optional
    // mod list stored under "eb", a substring the name must contain, and the expected colour.
    struct Case { const char *label; ServerFields fields; const char *extraKey; int extraValue; const char *mods;
                  const char *nameHas; int r, g, b, a; };
    const Case cases[] = {
        { "open lobby", { "1.0.0.1", 5010, "Open", 2, 6, 0, 2, 0 }, nullptr, 0, nullptr, "Open", 255, 255, 255, 255 },
        { "incompatible", { "1.0.0.2", 5010, "Old", 2, 6, 0, 2, 0 }, "dp", 0, nullptr, "(incompatible)", 255, 30, 30, 155 },
        { "mods missing", { "1.0.0.3", 5010, "Modded", 2, 6, 0, 2, 0 }, nullptr, 0, "beta;2.0;", "(MODs required)", 255, 255, 50, 155 },
        { "mods installed", { "1.0.0.4", 5010, "Alpha", 2, 6, 0, 2, 0 }, nullptr, 0, "alpha;1.0;", "Alpha", 255, 255, 255, 255 },
        { "running, room to watch", { "1.0.0.5", 5010, "Watch", 4, 6, 0, 2, 1 }, nullptr, 0, nullptr, "Watch", 100, 100, 255, 255 },
        { "running, full", { "1.0.0.6", 5010, "Busy", 4, 6, 2, 2, 1 }, nullptr, 0, nullptr, "(full)", 100, 100, 100, 150 },
        { "LAN, even when incompatible", { "5.6.7.8", 5010, "Near", 2, 6, 0, 2, 0 }, "dp", 0, nullptr, "(incompatible)", 0, 255, 0, 155 },
    };
    for (const Case &c : cases) {
        std::unique_ptr<Directory> record(MakeServer(c.fields));
        if (c.extraKey) record->CreateData(c.extraKey, c.extraValue);
        if (c.mods) record->CreateData("eb", c.mods);
        ServerRowTexts texts;
        BuildServerRow(record.get(), SERVER_LIST_ALL, &texts);
        EXPECT_NE(strstr(texts.m_name, c.nameHas), nullptr) << c.label << ": " << texts.m_name;
        EXPECT_EQ(texts.m_colour[0], c.r) << c.label;
        EXPECT_EQ(texts.m_colour[1], c.g) << c.label;
        EXPECT_EQ(texts.m_colour[2], c.b) << c.label;
        EXPECT_EQ(texts.m_colour[3], c.a) << c.label;
    }
    // This rebuilds the LAN case without its extra key. Its tooltip must begin with "LAN",
    // followed by the address and port.
    std::unique_ptr<Directory> near(MakeServer(cases[6].fields));
    ServerRowTexts texts;
    BuildServerRow(near.get(), SERVER_LIST_ALL, &texts);
    EXPECT_EQ(std::string(texts.m_tooltip).rfind("LAN 5.6.7.8:5010", 0), 0u) << texts.m_tooltip;
}

TEST_F(BrowserFixture, SlotBarShowsHumansComputersAndFreeLobbySlots)
{
    struct Case { bool started; int cells[6]; };
    const Case cases[] = { { true, { 2, 1, 1, 1, 0, 0 } }, { false, { 2, 1, 1, 1, 3, 3 } } };
    for (const Case &c : cases) {
        // For k from 0 to 5 with arguments 4, 1 and 6, cell 0 gives 2 and cells 1 to 3 give 1.
        // Cells 4 and 5 give 0 once the game has started and 3 while it is still in the lobby.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(SlotBarCell(k, 4, 1, 6, c.started), c.cells[k]) << c.started << k;
    }
}

TEST_F(BrowserFixture, ModsColumnNamesTheFirstModAndCountsTheRest)
{
    struct Case { const char *path; const char *shown; };
    const Case cases[] = {
        { "alpha;1.0;", "alpha" },
        { "alpha;1.0;beta;2.0;gamma;3.0;", "alpha (+2 more)" },
        { "", "" },
    };
    for (const Case &c : cases) {
        std::unique_ptr<Directory> record(Lobby("1.0.0.1", "m"));
        record->CreateData("eb", c.path);
        ServerRowTexts texts;
        BuildServerRow(record.get(), SERVER_LIST_ALL, &texts);
        EXPECT_STREQ(texts.m_mods, c.shown) << c.path;
    }
}

TEST_F(BrowserFixture, HugeFieldsFromAServerAreCutNotOverrun)
{
    const std::string huge(5000, 'x');
    std::string mods;
    // Builds 400 "modN;1.0;" entries, one for each i, so the mod list far exceeds any row buffer.
    for (int i = 0; i < 400; ++i) mods += "mod" + std::to_string(i) + ";1.0;";
    std::unique_ptr<Directory> record(Lobby(huge.c_str(), huge.c_str()));
    for (const char *key : { "dh", "di", "dt" }) record->CreateData(key, huge.c_str());
    record->CreateData("eb", mods.c_str());
    record->CreateData("dv", (unsigned char)1);
    record->CreateData("dy", 7384);
    ServerRowTexts texts;
    BuildServerRow(record.get(), SERVER_LIST_ALL, &texts);
    EXPECT_LE(strlen(texts.m_name), (size_t)SERVER_NAME_LENGTH);
    EXPECT_LT(strlen(texts.m_tooltip), sizeof(texts.m_tooltip));
    EXPECT_STREQ(texts.m_time, "02:03.04");
    // Column 1's sort key must be 'x', the character every huge field is filled with.
    EXPECT_EQ(ServerSortKey(record.get(), 1), 'x');

    // A join refuses it for its mods without overrunning
    // the message.
    ServerBrowserWindow *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    browser->SetServerList(new LList<Directory *>);
    // The copied record, with mods that are not installed, is the only row. Selecting "Server0"
    // and then pressing Join should open the cannot-join window.
    Show(browser, { new Directory(*record) });
    browser->GetButton("Server0")->MouseUp();
    browser->GetButton("Join")->MouseUp();
    EXPECT_NE(WyvGetWindow(CANNOT_JOIN_WINDOW_NAME), nullptr);

    // A details window for a 300-character address gets a name and title
    // the window library can hold.
    const std::string address(300, '7');
    ServerDetailsWindow *details = new ServerDetailsWindow(address.c_str(), 5010);
    WyvRegisterWindow(details, browser);
    EXPECT_LE(strlen(details->m_name), (size_t)WYV_MAX_NAME_LENGTH);
    EXPECT_EQ(strlen(details->m_ip), (size_t)SERVER_TEXT_LENGTH);
    // A second window for the same 300-character address must still get a name that differs from
    // the first, even after truncation.
    ServerDetailsWindow *second = new ServerDetailsWindow(address.c_str(), 5010);
    WyvRegisterWindow(second, browser);
    EXPECT_STRNE(second->m_name, details->m_name);
}

}  // namespace
