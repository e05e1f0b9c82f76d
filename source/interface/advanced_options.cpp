/*
 * Shows, in a dialog, each game option the lobby window does not show itself, as controls bound to
 * this window's own copies of the options, plus a masked server password field on the hosting
 * machine. While the window is open, Update closes it once the client disconnects and rebuilds it
 * when the game mode changes. On the host, Update also sends the changed copies every half second
 * and applies the territory cap. Both close buttons send what was typed before closing. Render
 * draws the help text of the highlighted option control beside the list.
 */
#include "interface/advanced_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/game.h"
#include "app/game_option.h"
#include "interface/components/input_field.h"
#include "interface/components/interface_clock.h"
#include "interface/components/inverted_box.h"
#include "interface/components/text_button.h"
#include "interface/components/text_wrapping.h"
#include "interface/lobby_window.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

#define LOBBY_OPTIONS_SEND_INTERVAL 0.5f
// The options the lobby window shows itself.
#define LOBBY_OPTIONS_SHOWN_ELSEWHERE 4

namespace {

int OptionCount()
{
    // With no app or game the count is 0, so the window is sized and built with no option rows.
    return g_app && g_app->m_game ? g_app->m_game->m_options.Size() : 0;
}

bool ShownByTheLobby(const char *name)
{
    return strcmp(name, "MaxTeams") == 0 || strcmp(name, "ServerName") == 0 || strcmp(name, "GameMode") == 0 ||
           strcmp(name, "ScoreMode") == 0;
}

void Wipe(char *text, size_t size)
{
    // Writing through a volatile pointer keeps these stores from being dropped as dead writes just
    // before the buffer goes away.
    volatile char *bytes = text;
    for (size_t i = 0; i < size; ++i) bytes[i] = '\0';
}

}  // namespace

void ServerPasswordSetter::MouseUp()
{
    // This is the password field's callback, so each edit copies the window's buffer into the
    // game.
    LobbyOptionsWindow *window = dynamic_cast<LobbyOptionsWindow *>(m_parent);
    // Only the hosting machine's rules hold a password the server checks;
    // it never travels as an option.
    if (!window || !LobbyHosting() || !g_app->m_game) return;
    g_app->m_game->SetServerPassword(window->m_password);
}

void LobbyOptionsCloseButton::MouseUp()
{
    LobbyOptionsWindow *window = dynamic_cast<LobbyOptionsWindow *>(m_parent);
    if (window) window->SendTypedOptions();
    CloseButton::MouseUp();
}

LobbyOptionsWindow::LobbyOptionsWindow()
    : InterfaceWindow(LOBBY_OPTIONS_WINDOW_NAME, "dialog_lobby_advanced_options", true),
      m_nextSendTime(0.0f), m_gameMode(LobbyOptionValue("GameMode", 0))
{
    m_password[0] = '\0';
    // For example, 20 options give 450 pixels and 10 give -200 + 250 = 200, which is raised to the
    // 350 minimum.
    int height = 25 * OptionCount() - 50;
    if (height < 350) height = 350;
    SetSize(550, height);
    CentreOnScreen();
}

LobbyOptionsWindow::~LobbyOptionsWindow()
{
    Wipe(m_password, sizeof(m_password));
}

void LobbyOptionsWindow::Create()
{
    // The title bar's close button, as every window has it, but one that
    // sends what was typed.
    LobbyOptionsCloseButton *titleClose = new LobbyOptionsCloseButton();
    titleClose->SetProperties("Close", m_w - 17, 4, 13, 13, " ", "tooltip_close_window", false, true);
    RegisterButton(titleClose);
    InvertedBox *box = new InvertedBox();
    box->SetProperties("invert", 10, 30, 320, m_h - 40, " ", " ", false, false);
    RegisterButton(box);

    const int count = OptionCount();
    m_optionCopies.Reset(count);
    // With no more options than the lobby shows itself the list is empty;
    // the row height must not divide by that.
    float row = 25.0f;
    if (count > LOBBY_OPTIONS_SHOWN_ELSEWHERE) {
        // This is integer division before the cast. With m_h 450 and 30 options, 400 / 26 gives
        // 15, so rows shrink to 15. With 20 options, 400 / 16 gives 25 and the default stays.
        const float fit = (float)((m_h - 50) / (count - LOBBY_OPTIONS_SHOWN_ELSEWHERE));
        if (fit < row) row = fit;
    }
    const float controlHeight = 0.75f * row;
    float y = 40.0f;
    for (int i = 0; i < count; ++i) {
        GameOption *option = g_app->m_game->m_options.GetData(i);
        // The index i still counts skipped options, but y moves only for rows actually made, so
        // there are no gaps.
        if (!option || ShownByTheLobby(option->m_name)) continue;
        CreateGameOptionControl(this, i, &m_optionCopies, true, false, false, 10.0f, y, 320.0f, controlHeight,
                                170.0f, 0.0f);
        y += row;
    }

    if (LobbyHosting() && g_app->m_game) {
        // A longer password set elsewhere shows cut, and is kept until the
        // field is typed in.
        const char *current = g_app->m_game->GetServerPassword();
        // The length is bounded by the buffer less one, so the copy plus its terminator always
        // fits.
        const size_t length = strnlen(current, sizeof(m_password) - 1);
        memcpy(m_password, current, length);
        m_password[length] = '\0';
        TextButton *label = new TextButton();
        label->SetProperties("ServerPasswordLabel", 340, m_h - 80, 200, 17, "dialog_server_password", " ", true,
                             false);
        label->m_fontSize = 11.0f;
        label->m_colour = Colour(255, 255, 255, 180);
        RegisterButton(label);
        CreateValueControl(LOBBY_OPTIONS_PASSWORD_FIELD, 340, m_h - 60, 200, 17, INPUT_FIELD_TYPE_STRING, m_password,
                           0.0f, 0.0f, (float)(LOBBY_OPTIONS_PASSWORD_SIZE - 1), nullptr, " ", false, false);
        InputField *field = dynamic_cast<InputField *>(GetButton(LOBBY_OPTIONS_PASSWORD_FIELD));
        if (field) {
            field->SetMasked(true);
            ServerPasswordSetter *setter = new ServerPasswordSetter();
            setter->SetProperties("ServerPasswordSetter", 0, 0, 0, 0, " ", " ", false, false);
            RegisterButton(setter);
            field->SetCallback(setter);
            field->Refresh();
        }
    }

    LobbyOptionsCloseButton *close = new LobbyOptionsCloseButton();
    close->SetProperties("Close", m_w - 170, m_h - 30, 160, 20, "dialog_close", " ", true, false);
    RegisterButton(close);
}

void LobbyOptionsWindow::Update()
{
    InterfaceWindow::Update();
    // The method returns at once after removal, so nothing further runs against the removed
    // window.
    if (!LobbyClientConnected()) {
        WyvRemoveWindow(m_name);
        return;
    }
    if (!LobbyHosting()) return;

    const int mode = LobbyOptionValue("GameMode", 0);
    // The mode is stored before rebuilding, so the copies Create resets match it again and
    // SendTypedOptions stops refusing them.
    if (mode != m_gameMode) {
        m_gameMode = mode;
        Remove();
        Create();
        return;
    }

    const float now = (float)InterfaceTime();
    // m_nextSendTime starts at 0, so the first host Update after opening sends at once, and later
    // Updates send at most every 0.5 s.
    if (now <= m_nextSendTime) return;
    m_nextSendTime = now + LOBBY_OPTIONS_SEND_INTERVAL;
    SendChangedGameOptions(&m_optionCopies);
    LimitTerritories();
}

void LobbyOptionsWindow::SendTypedOptions()
{
    if (!LobbyHosting() || !LobbyClientConnected()) return;
    // After a change of mode the copies hold the old mode's values until
    // the window is rebuilt: sending them would undo the mode's settings.
    if (LobbyOptionValue("GameMode", 0) != m_gameMode) return;
    SendChangedGameOptions(&m_optionCopies);
}

// Teams holding more than a lowered cap give back their last picks when
// the world applies it, every team alike, so the window sends only the cap:
// requests of its own would toggle a territory back in when one repeats
// before its echo.
void LobbyOptionsWindow::LimitTerritories()
{
    World *world = LobbyWorld();
    Game *game = g_app->m_game;
    const int teams = world ? world->m_teams.Size() : 0;
    const int index = game ? game->GetOptionIndex("TerritoriesPerTeam") : -1;
    GameOption *copy = m_optionCopies.Get(index);
    if (teams < 1 || index < 0 || !copy) return;

    // Integer division means any leftover territories that do not divide evenly are never offered
    // to a team.
    const int most = WORLD_NUM_TERRITORIES / teams;
    char name[32];
    // The option's control is looked up by the same "Param" plus index name that Render parses.
    snprintf(name, sizeof(name), "Param%d", index);
    InputField *field = dynamic_cast<InputField *>(GetButton(name));
    if (field) field->m_maxValue = (float)most;
    // The test reads the game's applied value, not the copy. Lowering the copy to the cap lets the
    // next send carry it, and the world then trims every team's picks.
    if (game->GetOptionValue("TerritoriesPerTeam") * teams > WORLD_NUM_TERRITORIES) copy->m_currentValue = most;
}

void LobbyOptionsWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);

    const char *highlighted = WyvGetHighlightedButton();
    // Only controls whose names start with "Param" have option help.
    if (strncmp(highlighted, "Param", 5) != 0) return;
    char digits[3] = {0, 0, 0};
    // At most two digits are read: "Param7" gives 7 and "Param12" gives 12, while "Param" with no
    // digit returns below.
    for (int i = 0; i < 2 && highlighted[5 + i] >= '0' && highlighted[5 + i] <= '9'; ++i) digits[i] = highlighted[5 + i];
    if (!digits[0]) return;
    const int index = atoi(digits);
    Game *game = g_app ? g_app->m_game : nullptr;
    // atoi of digits alone is never negative, so only the upper bound needs checking.
    if (!game || index >= game->m_options.Size()) return;
    GameOption *option = game->m_options.GetData(index);

    char id[300];
    snprintf(id, sizeof(id), "tooltip_gameoption_%s", option->m_name);
    // Options with neither a phrase nor a translation for their help id draw nothing at all.
    if (!g_languageTable->DoesPhraseExist(id) && !g_languageTable->DoesTranslationExist(id)) return;

    float x = (float)(m_x + 340);
    float y = (float)(m_y + 30);
    g_renderer->TextSimple(x, y, Colour(255, 255, 255, 255), 14.0f, Game::TranslateOption(option->m_name));
    y += 20.0f;
    WrappedText wrapped(LOOKUP_PHRASE(id), true, (float)(m_w - 350), 11.0f);
    for (int i = 0; i < wrapped.m_lines.Size(); ++i) {
        g_renderer->TextSimple(x, y, Colour(255, 255, 255, 255), 11.0f, wrapped.m_lines.GetData(i));
        y += 13.0f;
    }
    // Options the current mode locks get a two-line note, placed one blank line plus 30 pixels
    // below the help text.
    if (!game->CanChangeOption(index)) {
        y += 30.0f + 13.0f;
        g_renderer->TextSimple(x, y, Colour(255, 255, 255, 255), 11.0f, LOOKUP_PHRASE("dialog_option_locked_game_mode_1"));
        g_renderer->TextSimple(x, y + 13.0f, Colour(255, 255, 255, 255), 11.0f,
                               LOOKUP_PHRASE("dialog_option_locked_game_mode_2"));
    }
}
