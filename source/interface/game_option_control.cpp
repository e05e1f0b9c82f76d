/*
 * Builds the control for one game option in a settings window and sends the host's edits to the
 * server. An editing control is bound to a copy of the option held in GameOptionCopies, never to
 * the live rules: Store makes a fresh copy, and the text field, number field or drop-down is given
 * addresses inside it. SendChangedGameOptions later compares each copy with the live option and
 * asks the server for every difference. The copies must therefore outlive the controls bound to
 * them, and Store or Reset must not replace a slot while its control is still registered. Where
 * editing is not allowed, ClientOptionButton keeps only the option index and reads the live option
 * on every frame.
 */
#include "interface/game_option_control.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/game.h"
#include "app/game_option.h"
#include "interface/components/drop_down_menu.h"
#include "interface/components/input_field.h"
#include "interface/components/interface_clock.h"
#include "interface/components/interface_window.h"
#include "interface/components/text_button.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "wyvarn/wyv_window.h"

namespace {

// The game that holds the live options, or null when no app exists yet.
Game *RulesOfTheGame()
{
    return g_app ? g_app->m_game : nullptr;
}

GameOption *RulesOption(int index)
{
    Game *game = RulesOfTheGame();
    // Index -1, which ClientOptionButton holds before it is set up, and any index past the list
    // both give null.
    if (!game || index < 0 || index >= game->m_options.Size()) return nullptr;
    return game->m_options.GetData(index);
}

bool Hosting()
{
    // This is true only on the machine that runs a server, and only there are editing controls
    // built.
    return g_app && g_app->GetServer();
}

}  // namespace

// --- the copies ---------------------------------------------------------------------

GameOptionCopies::GameOptionCopies() : m_copies(nullptr), m_size(0)
{
}

GameOptionCopies::~GameOptionCopies()
{
    // Clear frees every copy, so pointers given out by Get or Store are invalid afterwards.
    Clear();
}

void GameOptionCopies::Clear()
{
    // Empty slots are null, and deleting null does nothing, so slots never filled need no check.
    for (int i = 0; i < m_size; ++i) delete m_copies[i];
    delete[] m_copies;
    m_copies = nullptr;
    m_size = 0;
}

void GameOptionCopies::Reset(int count)
{
    Clear();
    // A zero or negative count leaves Size at 0, and every Get and Store then returns null.
    if (count <= 0) return;
    m_copies = new GameOption *[count];
    // Slots start null so that Clear and Store can delete them without checking whether a copy was
    // ever made.
    for (int i = 0; i < count; ++i) m_copies[i] = nullptr;
    m_size = count;
}

GameOption *GameOptionCopies::Get(int index) const
{
    return index >= 0 && index < m_size ? m_copies[index] : nullptr;
}

GameOption *GameOptionCopies::Store(int index, const GameOption *source)
{
    if (index < 0 || index >= m_size || !source) return nullptr;
    // The old copy is freed first, so a control still bound to it would point at freed memory.
    delete m_copies[index];
    m_copies[index] = new GameOption();
    m_copies[index]->Copy(source);
    return m_copies[index];
}

const char *GameOptionValueName(const GameOption *option, int value)
{
    // The rules file should name every value, but a value from the network
    // or a short list of names must not read past the list.
    if (!option || value < 0 || value >= option->m_subOptions.Size()) return GAME_OPTION_UNNAMED_VALUE;
    // A null entry in the list of names also falls back to the placeholder.
    const char *name = option->m_subOptions.GetData(value);
    return name ? name : GAME_OPTION_UNNAMED_VALUE;
}

// --- making a control ------------------------------------------------------------------

void CreateGameOptionControl(WyvWindow *window, int optionIndex, GameOptionCopies *copies, bool showEdited,
                             bool asciiOnly, bool stacked, float x, float y, float width, float height,
                             float labelWidth, float stackOffset)
{
    GameOption *rules = RulesOption(optionIndex);
    // If the slots were Reset to fewer than optionIndex + 1, Store returns null and no control is
    // made.
    if (!window || !copies || !rules) return;
    GameOption *copy = copies->Store(optionIndex, rules);
    if (!copy) return;

    char name[32];
    // 32 bytes hold "Param" and any int, sign included. The label and the control share this name.
    snprintf(name, sizeof(name), "Param%d", optionIndex);

    TextButton *label = new TextButton();
    label->SetProperties(name, (int)x, (int)y, (int)labelWidth, (int)height,
                         Game::TranslateOption(rules->m_name), " ", false, false);
    label->m_fontSize = 11.0f;
    label->m_colour = Colour(255, 255, 255, 180);
    window->RegisterButton(label);

    // Stacked puts the control under the label at stackOffset, using the full width less 10.
    // Otherwise it goes right of the label, for example x 10, width 300, labelWidth 120 gives a
    // control at x 130 with width 170.
    const int controlX = stacked ? (int)x : (int)(x + labelWidth);
    const int controlY = stacked ? (int)(y + stackOffset) : (int)y;
    const int controlW = stacked ? (int)(width - 10.0f) : (int)(width - labelWidth - 10.0f);
    const int controlH = (int)height;

    Game *game = RulesOfTheGame();
    InterfaceWindow *styled = dynamic_cast<InterfaceWindow *>(window);
    // Editing needs all three conditions: this machine hosts, the rules allow the change, and the
    // window is an InterfaceWindow, which is the class that provides CreateValueControl. Any other
    // case falls through to the read-only display.
    if (Hosting() && game && game->CanChangeOption(optionIndex) && styled) {
        if (copy->m_change == GameOptionText) {
            float maxLength = copy->m_max;
            // Written as a negated <= so that a NaN maximum is also replaced by the field's length
            // limit.
            if (!(maxLength <= (float)INPUT_FIELD_STRING_LENGTH)) maxLength = (float)INPUT_FIELD_STRING_LENGTH;
            styled->CreateValueControl(name, controlX, controlY, controlW, controlH, INPUT_FIELD_TYPE_STRING,
                                       copy->m_currentString, 0.0f, 0.0f, maxLength, nullptr, " ", false,
                                       asciiOnly);
            return;
        }
        // A positive m_change is the step of a number field that runs from m_min to m_max.
        if (copy->m_change > 0) {
            styled->CreateValueControl(name, controlX, controlY, controlW, controlH, INPUT_FIELD_TYPE_INT,
                                       &copy->m_currentValue, (float)copy->m_change, copy->m_min, copy->m_max);
            return;
        }
        DropDownMenu *menu = new DropDownMenu(false);
        menu->SetProperties(name, controlX, controlY, controlW, controlH, Game::TranslateOption(rules->m_name),
                            " ", false, false);
        // One entry per whole value from min to max, each named by GameOptionValueName; for
        // example, min 0 and max 2 give three entries.
        const int last = TruncateOptionFloat(copy->m_max);
        for (int v = TruncateOptionFloat(copy->m_min); v <= last; ++v) {
            menu->AddOption(Game::TranslateOption(GameOptionValueName(copy, v)), v);
            // This stops ++v from overflowing when the maximum is the largest int.
            if (v == 2147483647) break;
        }
        window->RegisterButton(menu);
        // The menu writes the chosen value into the copy, where SendChangedGameOptions finds it.
        menu->RegisterInt(&copy->m_currentValue);
        return;
    }

    // The display ignores the copy stored above and reads the live option by index on every frame.
    ClientOptionButton *display = new ClientOptionButton();
    display->SetProperties(name, controlX, controlY, controlW, controlH, " ", " ", false, false);
    display->m_optionIndex = optionIndex;
    display->m_showEdited = showEdited;
    window->RegisterButton(display);
}

void SendChangedGameOptions(const GameOptionCopies *copies)
{
    Game *game = RulesOfTheGame();
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    if (!copies || !game || !client) return;
    // Taking the smaller size keeps the loop inside both lists if the rules changed after the
    // copies were Reset.
    const int count = game->m_options.Size() < copies->Size() ? game->m_options.Size() : copies->Size();
    for (int i = 0; i < count; ++i) {
        const GameOption *copy = copies->Get(i);
        const GameOption *rules = game->m_options.GetData(i);
        // Slots for which no control was ever made are null and are skipped.
        if (!copy || !rules) continue;
        if (copy->m_currentValue != rules->m_currentValue) client->RequestOptionChange(i, copy->m_currentValue);
        // Only text options compare strings. An option whose number and string both differ sends
        // two requests.
        if (copy->m_change == GameOptionText && strcmp(copy->m_currentString, rules->m_currentString) != 0) {
            client->RequestOptionChange(i, copy->m_currentString);
        }
    }
}

// --- the read-only display -----------------------------------------------------------------

ClientOptionButton::ClientOptionButton()
    : m_optionIndex(-1), m_lastValue(0), m_flashTimer(0.0f), m_showEdited(false), m_lastRenderTime(-1.0)
{
}

void ClientOptionButton::Render(int realX, int realY, bool, bool)
{
    // An index that is out of range draws nothing.
    const GameOption *option = RulesOption(m_optionIndex);
    if (!option) return;
    Game *game = RulesOfTheGame();

    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;

    char text[GAME_OPTION_TEXT_SIZE];
    if (option->m_change == GameOptionText) {
        // snprintf cuts a longer string to GAME_OPTION_TEXT_SIZE - 1 bytes.
        snprintf(text, sizeof(text), "%s", option->m_currentString);
    } else if (option->m_change > 0) {
        snprintf(text, sizeof(text), "%d", option->m_currentValue);
    } else {
        snprintf(text, sizeof(text), "%s", Game::TranslateOption(GameOptionValueName(option, option->m_currentValue)));
    }

    const bool editable = game->CanChangeOption(m_optionIndex);
    const Colour textColour = editable ? Colour(255, 255, 255, 255) : Colour(128, 128, 128, 255);
    const Colour markColour(255, 0, 0, 200);
    // "Edited" compares the integer value with the float default, so an option at its default
    // shows no mark.
    if (m_showEdited && editable && (float)option->m_currentValue != option->m_default) {
        g_renderer->RectFill(x, y, w, h, Colour(255, 255, 255, 20));
        g_renderer->TextRightSimple(x + w, y + h - 8.0f, markColour, 8.0f, LOOKUP_PHRASE("dialog_edited"));
    }
    if (!editable) g_renderer->TextRightSimple(x + w, y + h - 8.0f, markColour, 8.0f, LOOKUP_PHRASE("dialog_locked"));

    g_renderer->TextCentreSimple(x + w / 2.0f, y + 4.0f, textColour, 12.0f, text);

    const double now = InterfaceTime();
    // The first frame counts as zero elapsed time, because m_lastRenderTime starts at -1.
    const float frameTime = m_lastRenderTime < 0.0 ? 0.0f : (float)(now - m_lastRenderTime);
    m_lastRenderTime = now;
    // m_lastValue starts at 0, so an option whose value is not 0 also flashes on its first frame.
    if (option->m_currentValue != m_lastValue) {
        m_lastValue = option->m_currentValue;
        m_flashTimer = 2.0f;
    }
    if (m_flashTimer > 0.0f) {
        m_flashTimer -= frameTime;
        // The flash fades over 2 seconds. For example, 0.5 s after a change the timer is 1.5, the
        // fraction 0.75 and the alpha 116.
        float fraction = m_flashTimer / 2.0f;
        fraction = fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
        g_renderer->RectFill(x, y, w, h, Colour(255, 255, 255, (unsigned char)(155.0f * fraction)));
    }
}
