#ifndef _included_input_manager_h
#define _included_input_manager_h

#include "jorrel/key_ids.h"

union SDL_Event;

// Held keys, keys pressed during the frame the last Advance closed, and the
// time of each key's latest press, indexed by key id.
extern unsigned char g_keys[KEY_ID_COUNT];
extern unsigned char g_keyDeltas[KEY_ID_COUNT];
extern double g_keyDownTime[KEY_ID_COUNT];

// Turns system events into the key and mouse state that the rest of the
// program reads once per frame. Key state changes event by event; edges and
// velocities change only in Advance, so everything that runs after it in a
// frame sees the same picture.
class InputManager
{
public:
    InputManager();
    virtual ~InputManager();

    // Blocks until an event arrives and leaves it queued for the next poll.
    virtual void WaitEvent() = 0;

    // 0 when the event was applied, -1 when it is not an input event.
    virtual int EventHandler(unsigned int type, const SDL_Event *event) = 0;

    // Closes the frame: key and button edges, mouse velocities.
    void Advance();

    void SetMousePos(int x, int y);

    // Every stored key id (0 to 255) has a name; ids outside the tables are
    // a programming error and end the program.
    static const char *KeyName(int keyId);

    // The first id whose name matches, ignoring case; -1 when none does.
    static int KeyId(const char *name);

protected:
    bool m_prevLmb;
    bool m_prevMmb;
    bool m_prevRmb;

public:
    bool m_lmbPrivate;

protected:
    int m_prevMouseX;
    int m_prevMouseY;
    int m_prevMouseZ;

public:
    int m_numKeysDown;
    unsigned char m_keyNewDeltas[KEY_ID_COUNT];

    // Both start true: the window is opened under the pointer and raised,
    // and the system only reports changes.
    bool m_windowHasFocus;
    bool m_mouseInWindow;
    // Set by the system's quit and by the window's close event; the
    // interface clears it when it starts the exit.
    bool m_quitRequested;

    bool m_lmb;
    bool m_mmb;
    bool m_rmb;
    bool m_lmbClicked;
    bool m_mmbClicked;
    bool m_rmbClicked;
    bool m_lmbUnClicked;
    bool m_mmbUnClicked;
    bool m_rmbUnClicked;

    int m_mouseX;
    int m_mouseY;
    int m_mouseZ;
    int m_mouseVelX;
    int m_mouseVelY;
    int m_mouseVelZ;
};

extern InputManager *g_inputManager;

// The SDL input manager; reads the preference UseOneButtonMouseModifiers.
InputManager *CreateInputManager();

#endif
