/*
 * Tests the SDL input manager by feeding it hand-built SDL events through EventHandler, then
 * reading its members and the global key arrays after Advance closes a frame.
 * RecordingInputManager overrides both forwarding hooks, so every mouse and keyboard call meant
 * for the window library is kept in a list. Most tests need no window; the capture test builds a
 * WindowManagerSDL over a FakeDisplay and installs it as g_windowManager, which the fixture clears
 * before each test and deletes after it. The key-name tests check InputManager's name table both
 * from id to name and from name to id.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <string>
#include <vector>

#include "fake_display.h"
#include "jorrel/input_manager_sdl.h"
#include "jorrel/window_manager_sdl.h"
#include "misc/hi_res_time.h"
#include "test_support.h"

namespace {

// A keyCode of 0 marks typed text, with the character in ascii.
struct KeyboardCall
{
    int keyCode;
    unsigned char ascii;
};

struct MouseCall
{
    int x, y;
    bool lmb, rmb;
};

// Records what would reach the window library.
class RecordingInputManager : public InputManagerSDL
{
public:
    explicit RecordingInputManager(bool oneButton = false) : InputManagerSDL(oneButton) {}

    std::vector<KeyboardCall> m_keyboard;
    std::vector<MouseCall> m_mouse;

    // Only the text calls, in the order they were forwarded.
    std::vector<int> TypedCodes() const
    {
        std::vector<int> codes;
        for (const KeyboardCall &call : m_keyboard) {
            if (call.keyCode == 0) codes.push_back(call.ascii);
        }
        return codes;
    }

protected:
    void ForwardMouse(int x, int y, bool lmb, bool rmb) override { m_mouse.push_back({x, y, lmb, rmb}); }
    void ForwardKeyboard(int keyCode, bool, bool, bool, unsigned char ascii) override
    {
        m_keyboard.push_back({keyCode, ascii});
    }
};

// Each event builder zeroes the whole event first, so every field it does not set (modifiers,
// window id) reads as 0.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, bool repeat = false)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

SDL_Event TextEvent(const char *text)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_TEXTINPUT;
    // Copying at most one byte less than the buffer keeps its last byte zero from the memset, so
    // the text always ends.
    strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

SDL_Event ButtonEvent(Uint32 type, Uint8 button)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = type;
    event.button.button = button;
    return event;
}

SDL_Event MotionEvent(int x, int y, int xrel, int yrel)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    return event;
}

SDL_Event WheelEvent(int y)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    return event;
}

SDL_Event WindowEvent(Uint8 kind)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    return event;
}

class InputManagerTest : public ::testing::Test
{
protected:
    // Cleared first so a test that installs no window manager never sees one left from an earlier
    // test.
    void SetUp() override { g_windowManager = nullptr; }
    void TearDown() override
    {
        // Deletes whatever window manager the test installed.
        delete g_windowManager;
        g_windowManager = nullptr;
    }

    int Send(InputManager &input, const SDL_Event &event)
    {
        // Returns the handler's answer: 0 when the event was taken as input, -1 when it is left
        // for others.
        return input.EventHandler(event.type, &event);
    }
};

} // namespace

TEST_F(InputManagerTest, HeldKeyIsNewOnlyInItsFirstFrameAndEveryRepeatReachesTheWindows)
{
    RecordingInputManager input;
    Send(input, KeyEvent(SDL_KEYDOWN, SDLK_a));
    // The first frame shows the key both held and newly pressed.
    input.Advance();
    EXPECT_EQ(g_keyDeltas[KEY_A], 1);
    EXPECT_EQ(g_keys[KEY_A], 1);

    for (int frame = 0; frame < 2; ++frame) {
        // Two repeats per frame: the key stays held but is no longer new.
        Send(input, KeyEvent(SDL_KEYDOWN, SDLK_a, true));
        Send(input, KeyEvent(SDL_KEYDOWN, SDLK_a, true));
        input.Advance();
        EXPECT_EQ(g_keyDeltas[KEY_A], 0) << "frame " << frame + 2;
        EXPECT_EQ(g_keys[KEY_A], 1) << "frame " << frame + 2;
    }
    // Repeats do not add to the count of keys down.
    EXPECT_EQ(input.m_numKeysDown, 1);

    // 5 calls: the first press plus four repeats, each forwarded to the windows.
    ASSERT_EQ(input.m_keyboard.size(), 5u);
    for (const KeyboardCall &call : input.m_keyboard) EXPECT_EQ(call.keyCode, KEY_A);

    Send(input, KeyEvent(SDL_KEYUP, SDLK_a));
    EXPECT_EQ(g_keys[KEY_A], 0);
    EXPECT_EQ(input.m_numKeysDown, 0);
    // A second release of a key already up must not push the count below 0.
    Send(input, KeyEvent(SDL_KEYUP, SDLK_a));
    EXPECT_EQ(input.m_numKeysDown, 0);
}

TEST_F(InputManagerTest, KeyPressedAndReleasedWithinOneFrameCountsForThatFrameOnly)
{
    RecordingInputManager input;
    // Pressed and released before the frame closes, the key ends up, yet the frame still records
    // the press. The next frame clears it.
    Send(input, KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    Send(input, KeyEvent(SDL_KEYUP, SDLK_SPACE));
    input.Advance();
    EXPECT_EQ(g_keys[KEY_SPACE], 0);
    EXPECT_EQ(g_keyDeltas[KEY_SPACE], 1);
    input.Advance();
    EXPECT_EQ(g_keyDeltas[KEY_SPACE], 0);
}

TEST_F(InputManagerTest, RepeatKeepsTheTimeOfTheFirstPress)
{
    RecordingInputManager input;
    double before = HighResTime();
    Send(input, KeyEvent(SDL_KEYDOWN, SDLK_b));
    EXPECT_GE(g_keyDownTime[KEY_B], before);

    // A value no real time can have, so a repeat that rewrote the press time would show.
    g_keyDownTime[KEY_B] = -1.0;
    Send(input, KeyEvent(SDL_KEYDOWN, SDLK_b, true));
    EXPECT_EQ(g_keyDownTime[KEY_B], -1.0);
}

TEST_F(InputManagerTest, TypedTextPassesEachCodePointUpTo255)
{
    struct Case
    {
        const char *utf8;
        std::vector<int> codes;
    };
    // Text is decoded from UTF-8 and each code point up to 255 is forwarded. Larger ones are
    // dropped, and a malformed byte ends the decoding while keeping what came before.
    const Case cases[] = {
        {"\xc3\xa9", {233}},                  // e with acute accent
        {"a\xc3\xa9Z", {97, 233, 90}},
        {"\xc3\xbf", {255}},                  // the last code that passes
        {"\xc4\x80", {}},                     // 256 is dropped
        {"\xf0\x9f\x98\x80", {}},             // an emoji
        {"x\xf0\x9f\x98\x80y", {120, 121}},
        {"ok\xff", {111, 107}},               // malformed tail: what came before counts
    };
    for (const Case &c : cases) {
        RecordingInputManager input;
        // Text events are taken as input.
        EXPECT_EQ(Send(input, TextEvent(c.utf8)), 0);
        EXPECT_EQ(input.TypedCodes(), c.codes) << c.utf8;
    }
}

TEST_F(InputManagerTest, ControlClickIsTheRightButtonOnlyInOneButtonMode)
{
    struct Case
    {
        bool oneButton;
        bool expectRmb;
    };
    // In both modes the left button is not reported held while control is down; only one-button
    // mode turns the click into the right button.
    const Case cases[] = {{true, true}, {false, false}};
    for (const Case &c : cases) {
        RecordingInputManager input(c.oneButton);
        Send(input, KeyEvent(SDL_KEYDOWN, SDLK_LCTRL));
        Send(input, ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
        EXPECT_FALSE(input.m_lmb) << "one-button " << c.oneButton;
        EXPECT_EQ(input.m_rmb, c.expectRmb) << "one-button " << c.oneButton;
        ASSERT_FALSE(input.m_mouse.empty());
        EXPECT_EQ(input.m_mouse.back().rmb, c.expectRmb);

        Send(input, ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
        EXPECT_FALSE(input.m_lmb);
        EXPECT_FALSE(input.m_rmb);
    }
}

TEST_F(InputManagerTest, PhysicalRightButtonHeldSurvivesControlClickRelease)
{
    RecordingInputManager input(true);
    Send(input, ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    Send(input, KeyEvent(SDL_KEYDOWN, SDLK_RCTRL));
    Send(input, ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    // Releasing the control-click does not clear a right button that is physically held; only its
    // own release does.
    Send(input, ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    EXPECT_TRUE(input.m_rmb);
    Send(input, ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
    EXPECT_FALSE(input.m_rmb);
}

TEST_F(InputManagerTest, ButtonEdgesLastOneFrame)
{
    RecordingInputManager input;
    // Clicked and UnClicked each hold for just the frame closed after the event.
    Send(input, ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE));
    input.Advance();
    EXPECT_TRUE(input.m_mmbClicked);
    EXPECT_FALSE(input.m_mmbUnClicked);
    input.Advance();
    EXPECT_FALSE(input.m_mmbClicked);

    Send(input, ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    input.Advance();
    EXPECT_TRUE(input.m_lmbClicked);
    // m_lmbPrivate is set while the left button is down and cleared after its release.
    EXPECT_TRUE(input.m_lmbPrivate);

    Send(input, ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    Send(input, ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE));
    input.Advance();
    EXPECT_TRUE(input.m_lmbUnClicked);
    EXPECT_TRUE(input.m_mmbUnClicked);
    EXPECT_FALSE(input.m_lmbClicked);
    EXPECT_FALSE(input.m_lmbPrivate);
}

TEST_F(InputManagerTest, WheelMovesThreePerNotchWhateverTheAmount)
{
    RecordingInputManager input;
    // Each wheel event moves z by 3 in its own direction whatever its size, and 0 moves nothing: 1
    // and 7 give 6. The velocity is the change over the frame, so -4 then gives z 3 and velocity
    // -3.
    Send(input, WheelEvent(1));
    Send(input, WheelEvent(7));
    Send(input, WheelEvent(0));
    EXPECT_EQ(input.m_mouseZ, 6);
    input.Advance();
    EXPECT_EQ(input.m_mouseVelZ, 6);

    Send(input, WheelEvent(-4));
    input.Advance();
    EXPECT_EQ(input.m_mouseZ, 3);
    EXPECT_EQ(input.m_mouseVelZ, -3);
}

TEST_F(InputManagerTest, MotionGivesPositionAndPerFrameVelocity)
{
    RecordingInputManager input;
    Send(input, MotionEvent(100, 50, 0, 0));
    input.Advance();
    // After the frame closes the velocity is (30, -10), the change since the previous frame, and
    // the forwarded position is the event's absolute one.
    Send(input, MotionEvent(130, 40, 30, -10));
    input.Advance();
    EXPECT_EQ(input.m_mouseX, 130);
    EXPECT_EQ(input.m_mouseVelX, 30);
    EXPECT_EQ(input.m_mouseVelY, -10);
    ASSERT_FALSE(input.m_mouse.empty());
    EXPECT_EQ(input.m_mouse.back().x, 130);
    EXPECT_EQ(input.m_mouse.back().y, 40);
}

TEST_F(InputManagerTest, CapturedMotionIsRelativeAndStaysInsideTheWindow)
{
    WindowManagerSDL *windows = new WindowManagerSDL(FakeDisplay::Single(1280, 1024));
    g_windowManager = windows;
    ASSERT_TRUE(windows->CreateWin(800, 600, true, 32, 60, 24, false, "test"));
    windows->CaptureMouse();
    ASSERT_TRUE(windows->IsMouseCaptured());

    // The window is 800 by 600, so captured motion adds xrel and yrel to the current position and
    // clamps to 0..799 and 0..599. From (3, 590): -5 gives -2, clamped to 0, and +4 gives 594.
    // Then +805 clamps to 799 and +20 to 599; the absolute (500, 500) is ignored.
    RecordingInputManager input;
    input.SetMousePos(3, 590);
    Send(input, MotionEvent(500, 500, -5, 4));
    EXPECT_EQ(input.m_mouseX, 0);
    EXPECT_EQ(input.m_mouseY, 594);
    Send(input, MotionEvent(500, 500, 805, 20));
    EXPECT_EQ(input.m_mouseX, 799);
    EXPECT_EQ(input.m_mouseY, 599);
}

TEST_F(InputManagerTest, WindowEventsTrackFocusPointerAndClose)
{
    RecordingInputManager input;
    // Both start true before any window event.
    EXPECT_TRUE(input.m_windowHasFocus);
    EXPECT_TRUE(input.m_mouseInWindow);

    EXPECT_EQ(Send(input, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), 0);
    EXPECT_FALSE(input.m_windowHasFocus);
    EXPECT_EQ(Send(input, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)), 0);
    EXPECT_TRUE(input.m_windowHasFocus);

    EXPECT_EQ(Send(input, WindowEvent(SDL_WINDOWEVENT_LEAVE)), 0);
    EXPECT_FALSE(input.m_mouseInWindow);
    EXPECT_EQ(Send(input, WindowEvent(SDL_WINDOWEVENT_ENTER)), 0);
    EXPECT_TRUE(input.m_mouseInWindow);

    EXPECT_FALSE(input.m_quitRequested);
    // Closing the window and SDL_QUIT both request quitting and are taken as input.
    EXPECT_EQ(Send(input, WindowEvent(SDL_WINDOWEVENT_CLOSE)), 0);
    EXPECT_TRUE(input.m_quitRequested);

    RecordingInputManager other;
    SDL_Event quit;
    memset(&quit, 0, sizeof(quit));
    quit.type = SDL_QUIT;
    EXPECT_EQ(Send(other, quit), 0);
    EXPECT_TRUE(other.m_quitRequested);
}

TEST_F(InputManagerTest, EventsThatAreNotInputAreLeftForOthers)
{
    RecordingInputManager input;
    SDL_Event joystick;
    memset(&joystick, 0, sizeof(joystick));
    joystick.type = SDL_JOYAXISMOTION;
    // Joystick and resize events come back as -1, and nothing is forwarded for them.
    EXPECT_EQ(Send(input, joystick), -1);
    EXPECT_EQ(Send(input, WindowEvent(SDL_WINDOWEVENT_RESIZED)), -1);
    EXPECT_TRUE(input.m_mouse.empty());
    EXPECT_TRUE(input.m_keyboard.empty());
}

TEST_F(InputManagerTest, MapKeyGivesTheGameKeyIds)
{
    struct Case
    {
        int sdlKey;
        int keyId;
    };
    // Letters, digits and punctuation map to their game ids, and left and right modifiers share
    // one id. The keypad equals and tab map to the main keys, and keys with no game id give 0.
    const Case cases[] = {
        {SDLK_a, KEY_A}, {SDLK_z, KEY_Z}, {SDLK_0, KEY_0}, {SDLK_9, KEY_9},
        {SDLK_BACKSPACE, KEY_BACKSPACE}, {SDLK_TAB, KEY_TAB}, {SDLK_RETURN, KEY_ENTER},
        {SDLK_ESCAPE, KEY_ESC}, {SDLK_SPACE, KEY_SPACE}, {SDLK_EXCLAIM, 33}, {SDLK_PLUS, 43},
        {SDLK_QUOTE, KEY_QUOTE}, {SDLK_COMMA, KEY_COMMA}, {SDLK_MINUS, KEY_MINUS},
        {SDLK_PERIOD, KEY_STOP}, {SDLK_SLASH, KEY_SLASH}, {SDLK_SEMICOLON, KEY_COLON},
        {SDLK_EQUALS, KEY_EQUALS}, {SDLK_LEFTBRACKET, KEY_OPENBRACE},
        {SDLK_BACKSLASH, KEY_BACKSLASH}, {SDLK_RIGHTBRACKET, KEY_CLOSEBRACE},
        {SDLK_BACKQUOTE, KEY_TILDE}, {SDLK_DELETE, KEY_DEL}, {SDLK_CAPSLOCK, KEY_CAPSLOCK},
        {SDLK_F1, KEY_F1}, {SDLK_F12, KEY_F12}, {282, KEY_F1}, {293, KEY_F12},
        {SDLK_RIGHT, KEY_RIGHT}, {SDLK_LEFT, KEY_LEFT}, {SDLK_DOWN, KEY_DOWN}, {SDLK_UP, KEY_UP},
        {SDLK_KP_DIVIDE, KEY_SLASH_PAD}, {SDLK_KP_MULTIPLY, KEY_ASTERISK},
        {SDLK_KP_MINUS, KEY_MINUS_PAD}, {SDLK_KP_PLUS, KEY_PLUS_PAD}, {SDLK_KP_ENTER, KEY_ENTER},
        {SDLK_KP_1, KEY_1_PAD}, {SDLK_KP_9, KEY_9_PAD}, {SDLK_KP_0, KEY_0_PAD},
        {SDLK_KP_PERIOD, KEY_DEL_PAD}, {SDLK_KP_EQUALS, KEY_EQUALS}, {SDLK_KP_TAB, KEY_TAB},
        {SDLK_LCTRL, KEY_CONTROL}, {SDLK_RCTRL, KEY_CONTROL},
        {SDLK_LSHIFT, KEY_SHIFT}, {SDLK_RSHIFT, KEY_SHIFT},
        {SDLK_LALT, KEY_ALT}, {SDLK_RALT, KEY_ALT},
        {SDLK_LGUI, KEY_COMMAND}, {SDLK_RGUI, KEY_COMMAND},
        {SDLK_INSERT, 0}, {SDLK_HOME, 0}, {SDLK_PAGEUP, 0}, {SDLK_F13, 0}, {SDLK_NUMLOCKCLEAR, 0},
        {SDLK_UNKNOWN, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(InputManagerSDL::MapKey(c.sdlKey), c.keyId) << "SDL key " << c.sdlKey;
    }
}

TEST_F(InputManagerTest, SuperKeyIsHeldAndNamedLikeAnyOtherKey)
{
    RecordingInputManager input;
    Send(input, KeyEvent(SDL_KEYDOWN, SDLK_LGUI));
    input.Advance();
    EXPECT_EQ(g_keys[KEY_COMMAND], 1);
    // KEY_COMMAND has no table name, so its name takes the "unknown 224" form.
    EXPECT_STREQ(InputManager::KeyName(KEY_COMMAND), "unknown 224");
}

TEST(KeyNames, EveryStoredKeyIdHasANameThatLeadsBackToIt)
{
    for (int id = 0; id < KEY_ID_COUNT; ++id) {
        const char *name = InputManager::KeyName(id);
        ASSERT_NE(name, nullptr) << id;
        ASSERT_NE(name[0], '\0') << id;
        int expected = id;
        // The ids in 146..185 and in 193..218 share one ranged name each, which leads back to the
        // start of the range: KeyName(150) is "unknown 146-185", and KeyId of that is 146.
        if (id >= 146 && id <= 185) expected = 146;
        if (id >= 193 && id <= 218) expected = 193;
        EXPECT_EQ(InputManager::KeyId(name), expected) << name;
    }
}

TEST(KeyNames, NamesFollowTheTable)
{
    struct Case
    {
        int id;
        const char *name;
    };
    // Ids without a name come back as "unknown N"; the two unnamed ranges give one ranged name
    // each.
    const Case cases[] = {
        {0, "unknown 0"}, {7, "unknown 7"}, {8, "BACKSPACE"}, {13, "ENTER"}, {16, "SHIFT"},
        {20, "CAPSLOCK"}, {27, "ESC"}, {33, "PGUP"}, {40, "DOWN"}, {41, "unknown 41"},
        {45, "INSERT"}, {46, "DEL"}, {48, "0"}, {57, "9"}, {65, "A"}, {90, "Z"},
        {96, "0_PAD"}, {105, "9_PAD"}, {106, "ASTERISK"}, {108, "unknown 108"},
        {111, "SLASH_PAD"}, {112, "F1"}, {123, "F12"}, {124, "unknown 124"},
        {144, "NUMLOCK"}, {145, "SCRLOCK"}, {146, "unknown 146-185"}, {185, "unknown 146-185"},
        {186, "COLON"}, {192, "QUOTE"}, {193, "unknown 193-218"}, {218, "unknown 193-218"},
        {219, "OPENBRACE"}, {221, "CLOSEBRACE"}, {222, "unknown 222"}, {223, "TILDE"},
        {224, "unknown 224"}, {255, "unknown 255"},
    };
    for (const Case &c : cases) EXPECT_STREQ(InputManager::KeyName(c.id), c.name) << c.id;
}

TEST(KeyNames, KeyIdIgnoresCaseAndAnswersMinusOneForStrangers)
{
    EXPECT_EQ(InputManager::KeyId("esc"), 27);
    EXPECT_EQ(InputManager::KeyId("f12"), 123);
    // Case is ignored even in ranged names. "unknown 147" is not a table name because 147 lies
    // inside a range, so it gives -1, as do an empty string and null.
    EXPECT_EQ(InputManager::KeyId("Unknown 146-185"), 146);
    EXPECT_EQ(InputManager::KeyId("unknown 147"), -1);
    EXPECT_EQ(InputManager::KeyId("COMMAND"), -1);
    EXPECT_EQ(InputManager::KeyId(""), -1);
    EXPECT_EQ(InputManager::KeyId(nullptr), -1);
}

TEST(KeyNamesDeathTest, IdOutsideTheTablesEndsTheProgram)
{
    TempDir dir;
    // Ids just below 0 and just at KEY_ID_COUNT must both stop the program with an assertion
    // message.
    EXPECT_DEATH({ ScopedChdir c(dir.Path()); InputManager::KeyName(-1); }, "Assertion failed");
    EXPECT_DEATH({ ScopedChdir c(dir.Path()); InputManager::KeyName(KEY_ID_COUNT); }, "Assertion failed");
}
