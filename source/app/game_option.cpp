/*
 * Builds, deep-copies and clamps one game option. The option owns its value names in m_subOptions,
 * so the destructor and Copy free them with EmptyAndDeleteArray, and Copy then fills the list
 * again with fresh copies of the source's names.
 */
#include "app/game_option.h"

#include <cmath>
#include <cstring>

#include "misc/string_utils.h"

int TruncateOptionFloat(float value)
{
    // NaN is the only float unequal to itself, and it becomes 0.
    if (value != value) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

GameOption::GameOption()
    : m_min(0.0f), m_max(0.0f), m_default(0.0f), m_change(0), m_currentValue(0)
{
    m_name[0] = '\0';
    m_currentString[0] = '\0';
}

GameOption::~GameOption()
{
    m_subOptions.EmptyAndDeleteArray();
}

void GameOption::Copy(const GameOption *source)
{
    if (!source || source == this) return;
    memcpy(m_name, source->m_name, sizeof(m_name));
    m_min = source->m_min;
    m_max = source->m_max;
    m_default = source->m_default;
    m_change = source->m_change;
    m_currentValue = source->m_currentValue;
    memcpy(m_currentString, source->m_currentString, sizeof(m_currentString));

    m_subOptions.EmptyAndDeleteArray();
    for (int i = 0; i < source->m_subOptions.Size(); ++i) {
        m_subOptions.PutDataAtEnd(CopyString(source->m_subOptions.GetData(i)));
    }
}

int GameOption::ClampValue(int value) const
{
    // The float bounds round inward to whole values: min 1.5 and max 4.7 clamp to 2..4.
    int low = TruncateOptionFloat(ceilf(m_min));
    int high = TruncateOptionFloat(floorf(m_max));
    if (value < low) return low;
    if (value > high) return high;
    return value;
}
