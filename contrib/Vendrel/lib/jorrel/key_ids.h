#ifndef _included_key_ids_h
#define _included_key_ids_h

// Key ids: the platform-neutral numbering that the key tables, the
// preferences and every key binding use. Letters are their capital character
// codes, digits their character codes; the numbers are stored in preference
// files and must never change.
enum
{
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_SHIFT = 16,
    KEY_CONTROL = 17,
    KEY_ALT = 18,
    KEY_PAUSE = 19,
    KEY_CAPSLOCK = 20,
    KEY_ESC = 27,
    KEY_SPACE = 32,
    KEY_PGUP = 33,
    KEY_PGDN = 34,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_INSERT = 45,
    KEY_DEL = 46,
    KEY_0 = 48, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_A = 65, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J,
    KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T,
    KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    KEY_0_PAD = 96, KEY_1_PAD, KEY_2_PAD, KEY_3_PAD, KEY_4_PAD, KEY_5_PAD,
    KEY_6_PAD, KEY_7_PAD, KEY_8_PAD, KEY_9_PAD,
    KEY_ASTERISK = 106,
    KEY_PLUS_PAD = 107,
    KEY_MINUS_PAD = 109,
    KEY_DEL_PAD = 110,
    KEY_SLASH_PAD = 111,
    KEY_F1 = 112, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8,
    KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    KEY_NUMLOCK = 144,
    KEY_SCRLOCK = 145,
    KEY_COLON = 186,
    KEY_EQUALS = 187,
    KEY_COMMA = 188,
    KEY_MINUS = 189,
    KEY_STOP = 190,
    KEY_SLASH = 191,
    KEY_QUOTE = 192,
    KEY_OPENBRACE = 219,
    KEY_BACKSLASH = 220,
    KEY_CLOSEBRACE = 221,
    KEY_TILDE = 223,
    // The command (Super) key: held like any other key, but no binding names it.
    KEY_COMMAND = 224,

    KEY_ID_COUNT = 256
};

#endif
