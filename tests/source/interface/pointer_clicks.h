#ifndef _included_pointer_clicks_h
#define _included_pointer_clicks_h

// The pointer of a test's input manager, moved as one input event the
// window library sees, and clicks on a window's buttons made of such events.

#include <gtest/gtest.h>

#include "jorrel/input_manager.h"
#include "wyvarn/wyvarn.h"

inline void MovePointer(InputManager *input, int x, int y, bool lmb)
{
    input->m_mouseX = x;
    input->m_mouseY = y;
    input->m_lmb = lmb;
    WyvUpdateMouse(x, y, lmb, false);
}

// Hover, press and release on the centre of a window's button.
inline void ClickWindowButton(InputManager *input, WyvWindow *window, const char *name)
{
    WyvButton *button = window->GetButton(name);
    ASSERT_NE(button, nullptr) << name;
    const int x = window->m_x + button->m_x + button->m_w / 2;
    const int y = window->m_y + button->m_y + button->m_h / 2;
    MovePointer(input, x, y, false);
    MovePointer(input, x, y, true);
    MovePointer(input, x, y, false);
}

#endif
