/*
 * Turns SDL events into the shared input state and passes them on to the window library.
 * EventHandler dispatches on the event type. Key events go through MapKey into KeyDown or KeyUp,
 * and text events are converted to code points. Mouse events update position and buttons, and
 * window events update the focus, hover and quit flags. After any handled event the current
 * pointer position and buttons are forwarded; events of other types return -1 and forward nothing.
 */
#include "jorrel/input_manager_sdl.h"

#include <SDL.h>
#include <iconv.h>

#include "jorrel/window_manager.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"
#include "wyvarn/wyvarn.h"

InputManager *CreateInputManager()
{
    bool oneButton = g_preferences && g_preferences->GetInt("UseOneButtonMouseModifiers", 0) != 0;
    // CONTROL-click must reach the game as a left click so that the
    // one-button rule below, not the system, decides what it means.
    SDL_SetHint("SDL_MAC_CTRL_CLICK_EMULATE_RIGHT_CLICK", "0");
    return new InputManagerSDL(oneButton);
}

InputManagerSDL::InputManagerSDL(bool useOneButtonMouseModifiers)
    : m_rawRmb(false), m_ctrlLmb(false),
      m_useOneButtonMouseModifiers(useOneButtonMouseModifiers)
{
}

InputManagerSDL::~InputManagerSDL() = default;

void InputManagerSDL::WaitEvent()
{
    SDL_Event event;
    // SDL_WaitEvent removes the event from the queue, so it is pushed back, at the queue's end,
    // for the caller's next poll.
    if (SDL_WaitEvent(&event)) SDL_PushEvent(&event);
}

int InputManagerSDL::MapKey(int code)
{
    // SDL's codes for letter keys are their lower-case characters, so 'q' (113) becomes 113 - 97 +
    // 65 = 81, KEY_Q.
    if (code >= SDLK_a && code <= SDLK_z) return code - SDLK_a + KEY_A;

    // The switch must come before the 8-to-57 range test below. Without it, period (46), minus
    // (45) and quote (39) would fall in that range and land on KEY_DEL, KEY_INSERT and KEY_RIGHT.
    switch (code) {
    case SDLK_QUOTE: return KEY_QUOTE;
    case SDLK_COMMA: return KEY_COMMA;
    case SDLK_MINUS: return KEY_MINUS;
    case SDLK_PERIOD: return KEY_STOP;
    case SDLK_SLASH: return KEY_SLASH;
    case SDLK_SEMICOLON: return KEY_COLON;
    case SDLK_EQUALS: return KEY_EQUALS;
    case SDLK_LEFTBRACKET: return KEY_OPENBRACE;
    case SDLK_BACKSLASH: return KEY_BACKSLASH;
    case SDLK_RIGHTBRACKET: return KEY_CLOSEBRACE;
    case SDLK_BACKQUOTE: return KEY_TILDE;
    case SDLK_DELETE: return KEY_DEL;
    case SDLK_CAPSLOCK: return KEY_CAPSLOCK;
    case SDLK_RIGHT: return KEY_RIGHT;
    case SDLK_LEFT: return KEY_LEFT;
    case SDLK_DOWN: return KEY_DOWN;
    case SDLK_UP: return KEY_UP;
    case SDLK_KP_DIVIDE: return KEY_SLASH_PAD;
    case SDLK_KP_MULTIPLY: return KEY_ASTERISK;
    case SDLK_KP_MINUS: return KEY_MINUS_PAD;
    case SDLK_KP_PLUS: return KEY_PLUS_PAD;
    case SDLK_KP_ENTER: return KEY_ENTER;
    case SDLK_KP_0: return KEY_0_PAD;
    case SDLK_KP_PERIOD: return KEY_DEL_PAD;
    case SDLK_KP_EQUALS: return KEY_EQUALS;
    case SDLK_KP_TAB: return KEY_TAB;
    case SDLK_LCTRL: case SDLK_RCTRL: return KEY_CONTROL;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return KEY_SHIFT;
    case SDLK_LALT: case SDLK_RALT: return KEY_ALT;
    case SDLK_LGUI: case SDLK_RGUI: return KEY_COMMAND;
    default: break;
    }

    // The codes below 58 that are not remapped above already are the key ids
    // (backspace, tab, return, escape, space, digits, shifted symbols).
    if (code >= 8 && code <= 57) return code;
    // For example, F5 maps to KEY_F1 + 4 = 116.
    if (code >= SDLK_F1 && code <= SDLK_F12) return code - SDLK_F1 + KEY_F1;
    // Function key codes of the older SDL numbering.
    if (code >= 282 && code <= 293) return code - 282 + KEY_F1;
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return code - SDLK_KP_1 + KEY_1_PAD;
    return 0;
}

void InputManagerSDL::ForwardMouse(int x, int y, bool lmb, bool rmb)
{
    WyvUpdateMouse(x, y, lmb, rmb);
}

void InputManagerSDL::ForwardKeyboard(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii)
{
    WyvUpdateKeyboard(keyCode, shift, ctrl, alt, ascii);
}

void InputManagerSDL::KeyDown(int keyId)
{
    // Only the first press changes state. SDL's auto-repeat keeps sending key-downs while a key is
    // held, and these must not add presses, raise the counter or move the press time.
    if (g_keys[keyId] != 1) {
        m_keyNewDeltas[keyId] = 1;
        ++m_numKeysDown;
        g_keys[keyId] = 1;
        g_keyDownTime[keyId] = HighResTime();
    }
    // Auto-repeats reach the window library too: held keys repeat in fields.
    ForwardKeyboard(keyId, false, false, false, 0);
}

void InputManagerSDL::KeyUp(int keyId)
{
    // A key-up for a key not marked as held leaves the counter unchanged, so it cannot go
    // negative. Releases record no delta, because g_keyDeltas marks presses only.
    if (g_keys[keyId]) {
        --m_numKeysDown;
        g_keys[keyId] = 0;
    }
}

void InputManagerSDL::TextInput(const char *utf8)
{
    // A converter is opened on every call; if one cannot be made, the text is dropped.
    iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
    if (converter == (iconv_t)-1) return;

    // A text event holds at most 32 bytes, and no UTF-8 byte yields more than
    // one code point, so the output can never outgrow this buffer.
    char input[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    size_t inLeft = SDL_strlcpy(input, utf8, sizeof(input));
    // SDL_strlcpy returns the source length, which exceeds what was copied when the text was cut
    // short. Clamping keeps iconv to the bytes actually copied.
    if (inLeft >= sizeof(input)) inLeft = sizeof(input) - 1;
    char output[sizeof(input) * 4];
    char *inPtr = input;
    char *outPtr = output;
    size_t outLeft = sizeof(output);
    // A malformed sequence stops the conversion; what came before it counts.
    iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);

    size_t produced = sizeof(output) - outLeft;
    // Each group of four bytes is one little-endian code point, and only points up to 255 fit the
    // one-byte character passed on. For example, "é" arrives as C3 A9, becomes 233 and is
    // forwarded, while a point above 255 is dropped.
    for (size_t i = 0; i + 4 <= produced; i += 4) {
        const unsigned char *b = (const unsigned char *)output + i;
        unsigned int codePoint = b[0] | (b[1] << 8) | (b[2] << 16) | ((unsigned int)b[3] << 24);
        if (codePoint <= 255) ForwardKeyboard(0, false, false, false, (unsigned char)codePoint);
    }
}

void InputManagerSDL::ApplyRightButtonRule()
{
    if (m_useOneButtonMouseModifiers) {
        // A left press with CONTROL held sets m_ctrlLmb, not m_lmb, so with the option on it reads
        // as the right button alone: m_rmb = false || true.
        m_rmb = m_rawRmb || m_ctrlLmb;
    } else {
        m_rmb = m_rawRmb;
    }
}

int InputManagerSDL::EventHandler(unsigned int type, const SDL_Event *event)
{
    switch (type) {
    case SDL_QUIT:
        m_quitRequested = true;
        break;

    case SDL_WINDOWEVENT:
        switch (event->window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: m_windowHasFocus = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m_windowHasFocus = false; break;
        case SDL_WINDOWEVENT_ENTER: m_mouseInWindow = true; break;
        case SDL_WINDOWEVENT_LEAVE: m_mouseInWindow = false; break;
        // Closing the only window is a request to quit: a synthetic close,
        // or one from a desktop that sends no separate quit, must not be lost.
        case SDL_WINDOWEVENT_CLOSE: m_quitRequested = true; break;
        default: return -1;
        }
        break;

    case SDL_KEYDOWN:
        KeyDown(MapKey(event->key.keysym.sym));
        break;

    case SDL_KEYUP:
        KeyUp(MapKey(event->key.keysym.sym));
        break;

    case SDL_TEXTINPUT:
        TextInput(event->text.text);
        break;

    case SDL_MOUSEMOTION:
        // While the mouse is captured, movement is relative: SDL's deltas are summed and clamped
        // to the screen. For example, on an 800-wide screen, x at 795 plus 10 gives 799.
        if (g_windowManager && g_windowManager->IsMouseCaptured()) {
            m_mouseX += event->motion.xrel;
            m_mouseY += event->motion.yrel;
            int maxX = g_windowManager->m_screenW - 1;
            int maxY = g_windowManager->m_screenH - 1;
            if (m_mouseX > maxX) m_mouseX = maxX;
            if (m_mouseY > maxY) m_mouseY = maxY;
            if (m_mouseX < 0) m_mouseX = 0;
            if (m_mouseY < 0) m_mouseY = 0;
        } else {
            m_mouseX = event->motion.x;
            m_mouseY = event->motion.y;
        }
        break;

    case SDL_MOUSEBUTTONDOWN:
        switch (event->button.button) {
        case SDL_BUTTON_RIGHT: m_rawRmb = true; break;
        case SDL_BUTTON_MIDDLE: m_mmb = true; break;
        case SDL_BUTTON_LEFT:
            if (g_keys[KEY_CONTROL]) {
                m_ctrlLmb = true;
            } else {
                m_lmb = true;
            }
            break;
        default: break;
        }
        ApplyRightButtonRule();
        break;

    case SDL_MOUSEBUTTONUP:
        switch (event->button.button) {
        case SDL_BUTTON_RIGHT: m_rawRmb = false; break;
        case SDL_BUTTON_MIDDLE: m_mmb = false; break;
        case SDL_BUTTON_LEFT:
            m_lmb = false;
            // Releasing the left button also ends a CONTROL-click, whether or not CONTROL is still
            // held, so the emulated right button cannot stay down.
            m_ctrlLmb = false;
            break;
        default: break;
        }
        ApplyRightButtonRule();
        break;

    case SDL_MOUSEWHEEL:
        // Each wheel event moves three steps whatever its size, so y of 1 and y of 5 both add 3.
        if (event->wheel.y > 0) m_mouseZ += 3;
        else if (event->wheel.y < 0) m_mouseZ -= 3;
        break;

    default:
        return -1;
    }

    // Every handled event, including key and window events, resends the mouse state.
    ForwardMouse(m_mouseX, m_mouseY, m_lmb, m_rmb);
    return 0;
}
