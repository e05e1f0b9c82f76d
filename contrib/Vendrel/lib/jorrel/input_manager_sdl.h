#ifndef _included_input_manager_sdl_h
#define _included_input_manager_sdl_h

#include "jorrel/input_manager.h"

class InputManagerSDL : public InputManager
{
public:
    // With one-button modifiers, a left press while CONTROL is held is the
    // right button.
    explicit InputManagerSDL(bool useOneButtonMouseModifiers);
    ~InputManagerSDL() override;

    void WaitEvent() override;
    int EventHandler(unsigned int type, const SDL_Event *event) override;

    // SDL key code to key id; 0 for keys the game has no id for.
    static int MapKey(int sdlKeyCode);

protected:
    // Where handled input goes: the window library. Kept apart so the
    // handler can be exercised without any window.
    virtual void ForwardMouse(int x, int y, bool lmb, bool rmb);
    virtual void ForwardKeyboard(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii);

private:
    void KeyDown(int keyId);
    void KeyUp(int keyId);
    void TextInput(const char *utf8);
    void ApplyRightButtonRule();

public:
    bool m_rawRmb;
    bool m_ctrlLmb;
    bool m_useOneButtonMouseModifiers;
};

#endif
