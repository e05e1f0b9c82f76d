/*
 * Checks the world code's phrase lookups with the shipped English language file and with no
 * language table at all. The first test loads the real file through WorldHarness and requires
 * every phrase id the world rules use to exist. It also checks that phrases the rules fill in hold
 * the flag letters that get substituted. The second test runs with no table, where a phrase id
 * serves as its own text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "misc/language_table.h"
#include "world/world_phrases.h"
#include "world_harness.h"

namespace {

TEST(WorldPhrases, ShippedEnglishHoldsEveryPhraseTheRulesShow)
{
    WorldHarness h(ShippedGameOptions(),
                   ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/data/language/english.txt"));
    const char *const ids[] = {
        "unknown", "team_name_not_set", "team_unassigned", "team_local", "team_remote", "team_ai",
        "dialog_c2s_default_name_player", "dialog_c2s_default_name_spectator",
        "dialog_world_disconnected", "dialog_world_dropped", "dialog_world_kicked",
        "dialog_world_team_left_game", "dialog_world_team_kicked", "dialog_world_team_rejoined",
        "dialog_world_rejoined", "dialog_world_new_spec_connecting",
        "dialog_world_spec_left_game", "dialog_alliance_0", "dialog_alliance_1", "dialog_alliance_2",
        "dialog_alliance_3", "dialog_alliance_4", "dialog_alliance_5", "message_alliance_join",
        "message_alliance_kicked", "message_alliance_leave", "message_ten_minute_warning",
        "message_victory_timer", "message_victory", "message_stalemate",
        "message_spectators_chat_players", "tray_icon_ten_minute_warning", "tray_icon_victory_timer",
        "unit_city", "unit_silo", "unit_radar", "unit_nuke", "unit_explosion", "unit_sub",
        "unit_battleship", "unit_airbase", "unit_fighter", "unit_bomber", "unit_carrier",
        "unit_tornado", "unit_saucer", "state_radar", "message_fleet_move",
        "state_silonuke", "state_airdefense", "state_ontarget",
        "state_disarm", "message_directhit", "message_fallout", "message_disarmed",
        "message_nukelaunch", "message_multilaunch", "message_firstlaunch", "message_destroyed",
        "tray_icon_nuke_launches_detected",
    };
    for (const char *id : ids) EXPECT_TRUE(g_languageTable->DoesPhraseExist(id)) << id;

    // The flags the rules fill in are there to be filled.
    char name[64] = "";
    // The copy stops one byte short of the buffer, so the zero from the initialiser always ends
    // the string even when the phrase is longer.
    strncpy(name, WORLD_PHRASE("dialog_c2s_default_name_player"), sizeof(name) - 1);
    // The call must report one replacement of the T flag by the number 3, so the default player
    // name has to hold exactly one such flag.
    EXPECT_EQ(ReplaceWorldFlagNumber(__FILE__, __LINE__, 'T', 3, name, sizeof(name)), 1);

    struct Flags { const char *id; const char *flags; };
    const Flags flagged[] = {
        { "message_directhit", "DC" }, { "message_fallout", "DC" }, { "message_firstlaunch", "T" },
        { "message_destroyed", "VTUA" }, { "dialog_world_team_kicked", "T" },
        { "dialog_world_team_rejoined", "T" },
    };
    for (const Flags &f : flagged) {
        // Each letter of the flags string is checked on its own, so "VTUA" makes four checks
        // against the same phrase.
        for (const char *flag = f.flags; *flag; ++flag) {
            EXPECT_TRUE(g_languageTable->DoesFlagExist(*flag, WORLD_PHRASE(f.id))) << f.id << " *" << *flag;
        }
    }
}

TEST(WorldPhrases, WithoutALanguageTableTheIdStandsForItsText)
{
    ASSERT_EQ(g_languageTable, nullptr);
    EXPECT_STREQ(WORLD_PHRASE("message_stalemate"), "message_stalemate");
    char text[32] = "*T wins";
    // A flag is written as an asterisk and its letter, so "*T" becomes "Alpha" and the call must
    // return 1.
    EXPECT_EQ(ReplaceWorldFlagString(__FILE__, __LINE__, 'T', "Alpha", text, sizeof(text)), 1);
    EXPECT_STREQ(text, "Alpha wins");
    MakeUpperCase(text);
    EXPECT_STREQ(text, "ALPHA WINS");
}

}  // namespace
