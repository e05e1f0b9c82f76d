#ifndef _included_game_option_h
#define _included_game_option_h

// One game option read from "data/gameoptions.txt". The players agree on
// its value in the lobby; every peer holds the same values.

#include "zorbin/llist.h"

#define GAME_OPTION_TEXT_SIZE 256

enum GameOptionChange
{
    GameOptionText = -1,
    GameOptionNamedValues = 0
    // any other value: the step of a number
};

class GameOption
{
public:
    GameOption();
    ~GameOption();

    GameOption(const GameOption &) = delete;
    GameOption &operator=(const GameOption &) = delete;

    // Everything of the source, with copies of its value names.
    void Copy(const GameOption *source);

    // Clamps a value to the option's range.
    int ClampValue(int value) const;

    char m_name[GAME_OPTION_TEXT_SIZE];
    float m_min;
    float m_max;
    float m_default;
    int m_change;
    int m_currentValue;
    char m_currentString[GAME_OPTION_TEXT_SIZE];
    LList<char *> m_subOptions;   // owned value names; value v is named at position v
};

// A float truncated toward zero into the int range (saturating), so that
// no value from a file can make the conversion undefined.
int TruncateOptionFloat(float value);

#endif
