#ifndef _included_game_option_control_h
#define _included_game_option_control_h

// The control of one game option in a window: a label, and on the hosting
// machine, when the rules allow the change, an editing control bound to the
// window's private copy of the option; everywhere else a read-only display
// that marks edited and locked options and flashes when the value changes.
// The host's edits reach the rules only as option-change requests.

#include "wyvarn/wyv_button.h"

class GameOption;
class Game;
class WyvWindow;

// What a read-only display shows for a value the option has no name for.
#define GAME_OPTION_UNNAMED_VALUE "?"

// One owned copy slot per game option, empty until a control is made for
// that option; the window that holds the controls owns the set.
class GameOptionCopies
{
public:
    GameOptionCopies();
    ~GameOptionCopies();

    GameOptionCopies(const GameOptionCopies &) = delete;
    GameOptionCopies &operator=(const GameOptionCopies &) = delete;

    // Frees what was held and makes count empty slots.
    void Reset(int count);
    void Clear();
    int Size() const { return m_size; }
    GameOption *Get(int index) const;
    // Replaces the slot's copy with a copy of the source.
    GameOption *Store(int index, const GameOption *source);

private:
    GameOption **m_copies;
    int m_size;
};

// The name of value number `value` among the option's value names, or the
// placeholder when the option names no such value.
const char *GameOptionValueName(const GameOption *option, int value);

// Label and control named "Param<optionIndex>"; the control is registered
// after the label so that a lookup by name finds the control.
void CreateGameOptionControl(WyvWindow *window, int optionIndex, GameOptionCopies *copies, bool showEdited,
                             bool asciiOnly, bool stacked, float x, float y, float width, float height,
                             float labelWidth, float stackOffset);

// Sends an option-change request for every copy that differs from the
// rules; a copy is sent again at every call until the server's answer has
// changed the rules.
void SendChangedGameOptions(const GameOptionCopies *copies);

class ClientOptionButton : public WyvButton
{
public:
    ClientOptionButton();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;

    int m_optionIndex;
    int m_lastValue;
    float m_flashTimer;
    bool m_showEdited;
    double m_lastRenderTime;   // -1 before the first frame
};

#endif
