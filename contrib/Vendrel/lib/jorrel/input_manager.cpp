/*
 * Holds the key-state arrays shared by the whole program and the per-frame logic common to every
 * input manager. As events arrive, subclass event handlers write held keys into g_keys and fresh
 * presses into m_keyNewDeltas. Advance, called once per frame, publishes those presses to
 * g_keyDeltas. It also derives button edges and mouse velocities by comparing against the values
 * saved at the previous Advance. Key names come from a table built on the first lookup and kept
 * for the rest of the run.
 */
#include "jorrel/input_manager.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "jorrel/window_manager.h"
#include "misc/debug_utils.h"

unsigned char g_keys[KEY_ID_COUNT];
unsigned char g_keyDeltas[KEY_ID_COUNT];
double g_keyDownTime[KEY_ID_COUNT];

InputManager *g_inputManager = nullptr;

namespace {

struct NamedKey
{
    int id;
    const char *name;
};

const NamedKey NAMED_KEYS[] = {
    {KEY_BACKSPACE, "BACKSPACE"}, {KEY_TAB, "TAB"}, {KEY_ENTER, "ENTER"},
    {KEY_SHIFT, "SHIFT"}, {KEY_CONTROL, "CONTROL"}, {KEY_ALT, "ALT"},
    {KEY_PAUSE, "PAUSE"}, {KEY_CAPSLOCK, "CAPSLOCK"},
    {KEY_ESC, "ESC"}, {KEY_SPACE, "SPACE"},
    {KEY_PGUP, "PGUP"}, {KEY_PGDN, "PGDN"}, {KEY_END, "END"}, {KEY_HOME, "HOME"},
    {KEY_LEFT, "LEFT"}, {KEY_UP, "UP"}, {KEY_RIGHT, "RIGHT"}, {KEY_DOWN, "DOWN"},
    {KEY_INSERT, "INSERT"}, {KEY_DEL, "DEL"},
    {KEY_ASTERISK, "ASTERISK"}, {KEY_PLUS_PAD, "PLUS_PAD"}, {KEY_MINUS_PAD, "MINUS_PAD"},
    {KEY_DEL_PAD, "DEL_PAD"}, {KEY_SLASH_PAD, "SLASH_PAD"},
    {KEY_NUMLOCK, "NUMLOCK"}, {KEY_SCRLOCK, "SCRLOCK"},
    {KEY_COLON, "COLON"}, {KEY_EQUALS, "EQUALS"}, {KEY_COMMA, "COMMA"},
    {KEY_MINUS, "MINUS"}, {KEY_STOP, "STOP"}, {KEY_SLASH, "SLASH"}, {KEY_QUOTE, "QUOTE"},
    {KEY_OPENBRACE, "OPENBRACE"}, {KEY_BACKSLASH, "BACKSLASH"},
    {KEY_CLOSEBRACE, "CLOSEBRACE"}, {KEY_TILDE, "TILDE"},
};

// Built once, before any caller can see it, so every name stays valid for
// the whole run and a lookup allocates nothing.
class KeyNameTable
{
public:
    // Every id first gets its own "unknown N" text. The shared range names, named keys, digits,
    // keypad digits, letters and function keys then overwrite entries in turn, and a later step
    // wins where two write the same id. Ids 146 to 185 share one name, so KeyId of that name
    // returns 146.
    KeyNameTable()
    {
        for (int id = 0; id < KEY_ID_COUNT; ++id) {
            snprintf(m_storage[id], sizeof(m_storage[id]), "unknown %d", id);
            m_names[id] = m_storage[id];
        }
        for (int id = 146; id <= 185; ++id) m_names[id] = "unknown 146-185";
        for (int id = 193; id <= 218; ++id) m_names[id] = "unknown 193-218";
        for (const NamedKey &key : NAMED_KEYS) m_names[key.id] = key.name;
        for (int i = 0; i <= 9; ++i) {
            snprintf(m_storage[KEY_0 + i], sizeof(m_storage[0]), "%d", i);
            m_names[KEY_0 + i] = m_storage[KEY_0 + i];
            snprintf(m_storage[KEY_0_PAD + i], sizeof(m_storage[0]), "%d_PAD", i);
            m_names[KEY_0_PAD + i] = m_storage[KEY_0_PAD + i];
        }
        for (int i = 0; i < 26; ++i) {
            snprintf(m_storage[KEY_A + i], sizeof(m_storage[0]), "%c", 'A' + i);
            m_names[KEY_A + i] = m_storage[KEY_A + i];
        }
        for (int i = 0; i < 12; ++i) {
            snprintf(m_storage[KEY_F1 + i], sizeof(m_storage[0]), "F%d", i + 1);
            m_names[KEY_F1 + i] = m_storage[KEY_F1 + i];
        }
    }

    const char *Name(int id) const { return m_names[id]; }

private:
    // Twenty bytes per id hold the longest generated text, such as "unknown 255" or "9_PAD", with
    // room to spare.
    char m_storage[KEY_ID_COUNT][20];
    const char *m_names[KEY_ID_COUNT];
};

const KeyNameTable &Names()
{
    // A function-local static is built on the first call, so no lookup can see a half-filled
    // table.
    static const KeyNameTable s_table;
    return s_table;
}

} // namespace

InputManager::InputManager()
    : m_prevLmb(false), m_prevMmb(false), m_prevRmb(false),
      m_lmbPrivate(false),
      m_prevMouseX(0), m_prevMouseY(0), m_prevMouseZ(0),
      m_numKeysDown(0),
      m_windowHasFocus(true), m_mouseInWindow(true), m_quitRequested(false),
      m_lmb(false), m_mmb(false), m_rmb(false),
      m_lmbClicked(false), m_mmbClicked(false), m_rmbClicked(false),
      m_lmbUnClicked(false), m_mmbUnClicked(false), m_rmbUnClicked(false),
      m_mouseX(0), m_mouseY(0), m_mouseZ(0),
      m_mouseVelX(0), m_mouseVelY(0), m_mouseVelZ(0)
{
    memset(m_keyNewDeltas, 0, sizeof(m_keyNewDeltas));
    memset(g_keys, 0, sizeof(g_keys));
    memset(g_keyDeltas, 0, sizeof(g_keyDeltas));
}

InputManager::~InputManager() = default;

void InputManager::Advance()
{
    // Presses collected since the previous Advance become this frame's deltas, and the collector
    // starts empty again, so each press is visible for exactly one frame.
    memcpy(g_keyDeltas, m_keyNewDeltas, sizeof(g_keyDeltas));
    memset(m_keyNewDeltas, 0, sizeof(m_keyNewDeltas));

    // Pressing the left button makes m_lmbClicked true for one frame. While the button stays held,
    // the next Advance finds m_prevLmb true and clears the flag.
    m_lmbClicked = m_lmb && !m_prevLmb;
    m_mmbClicked = m_mmb && !m_prevMmb;
    m_rmbClicked = m_rmb && !m_prevRmb;
    m_lmbUnClicked = !m_lmb && m_prevLmb;
    m_mmbUnClicked = !m_mmb && m_prevMmb;
    m_rmbUnClicked = !m_rmb && m_prevRmb;
    m_lmbPrivate = m_lmbClicked;

    m_prevLmb = m_lmb;
    m_prevMmb = m_mmb;
    m_prevRmb = m_rmb;

    // For example, x moving from 100 to 130 between two Advance calls gives a velocity of 30.
    m_mouseVelX = m_mouseX - m_prevMouseX;
    m_mouseVelY = m_mouseY - m_prevMouseY;
    m_mouseVelZ = m_mouseZ - m_prevMouseZ;
    m_prevMouseX = m_mouseX;
    m_prevMouseY = m_mouseY;
    m_prevMouseZ = m_mouseZ;
}

void InputManager::SetMousePos(int x, int y)
{
    // The previous position is left alone, so the next Advance counts this jump as velocity.
    m_mouseX = x;
    m_mouseY = y;
    if (g_windowManager) g_windowManager->SetMousePosition(x, y);
}

const char *InputManager::KeyName(int keyId)
{
    EngineAssert(keyId >= 0 && keyId < KEY_ID_COUNT);
    return Names().Name(keyId);
}

int InputManager::KeyId(const char *name)
{
    if (!name) return -1;
    for (int id = 0; id < KEY_ID_COUNT; ++id) {
        // A linear search that ignores case: "esc" finds 27 and "a" finds 65.
        if (strcasecmp(Names().Name(id), name) == 0) return id;
    }
    return -1;
}
