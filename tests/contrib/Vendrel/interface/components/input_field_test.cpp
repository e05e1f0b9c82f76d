/*
 * Drives InputField and its InputScroller arrows inside an InterfaceWindow that each test
 * registers, using the shared fixture's keystrokes, mouse clicks and fake clock. A CountingButton
 * is passed as each field's callback and counts the refreshes the field triggers. That lets tests
 * check when the bound value is written back: on every keystroke for strings, but for numbers only
 * when the edit ends, clamped to the limits. Other tests cover refused characters, UTF-8 text
 * events through the SDL input manager, held-arrow stepping timed by the clock, and masked fields.
 */
#include "interface/components/input_field.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <SDL.h>

#include "interface/components/interface_window.h"
#include "jorrel/input_manager_sdl.h"
#include "jorrel/key_ids.h"
#include "../interface_fixture.h"

namespace {

// Counts the refreshes of the field it is the callback of.
class CountingButton : public WyvButton
{
public:
    void MouseUp() override { ++m_calls; }
    int m_calls = 0;
};

class InputFieldTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        m_window = new InterfaceWindow("Fields");
        m_window->SetPosition(100, 100);
        m_window->SetSize(400, 300);
        WyvRegisterWindow(m_window);
    }

    InputField *AddField(int type, void *value, float minValue, float maxValue)
    {
        // Each field gets a step of 1.0 and m_callback as its callback.
        m_window->CreateValueControl("Field", 10, 40, 200, 20, type, value, 1.0f, minValue,
                                     maxValue, &m_callback);
        InputField *field = dynamic_cast<InputField *>(m_window->GetButton("Field"));
        // Refresh fills the text from the bound value. The count is zeroed afterwards so only
        // refreshes caused by the test itself are counted.
        field->Refresh();
        m_callback.m_calls = 0;
        return field;
    }

    InputScroller *Scroller(const char *name)
    {
        return dynamic_cast<InputScroller *>(m_window->GetButton(name));
    }

    // One frame of a press held on the scroller, dt seconds after the last.
    void HoldFrame(InputScroller *scroller, double dt)
    {
        FakeNow() += dt;
        // The left button is held down again on every frame, so the arrow keeps seeing the press.
        m_input->m_lmb = true;
        // The arrow gets its top-left corner in screen coordinates: the window's position plus the
        // arrow's offset inside it.
        scroller->StepWhileHeld(m_window->m_x + scroller->m_x, m_window->m_y + scroller->m_y);
    }

    void PressScroller(InputScroller *scroller)
    {
        // Five pixels in from the arrow's corner puts the pointer inside it.
        const int x = m_window->m_x + scroller->m_x + 5;
        const int y = m_window->m_y + scroller->m_y + 5;
        // The pointer moves over the arrow with the button up, then presses, so the press begins
        // on the arrow.
        Mouse(x, y, false);
        Mouse(x, y, true);
    }

    InterfaceWindow *m_window = nullptr;
    CountingButton m_callback;
};

TEST_F(InputFieldTest, IntegerIsWrittenBackClampedOnEnter)
{
    int value = 5;
    InputField *field = AddField(INPUT_FIELD_TYPE_INT, &value, 0.0f, 10.0f);
    ClickButton(m_window, "Field");
    // Typing appends to the shown text, so "5" plus "73" is "573".
    Type("73");
    EXPECT_STREQ(field->m_text, "573");
    EXPECT_EQ(value, 5) << "numbers are written back only on ENTER";

    // ENTER clamps 573 to the maximum 10, writes it back, redraws the text, ends the edit (the
    // current edit becomes "None") and refreshes once.
    PressKey(KEY_ENTER);
    EXPECT_EQ(value, 10);
    EXPECT_STREQ(field->m_text, "10");
    EXPECT_STREQ(m_window->m_currentTextEdit, "None");
    EXPECT_EQ(m_callback.m_calls, 1);
}

TEST_F(InputFieldTest, FloatIsWrittenBackWithItsTypedDigits)
{
    float value = 0.5f;
    InputField *field = AddField(INPUT_FIELD_TYPE_FLOAT, &value, 0.0f, 10.0f);
    // Floats are shown with two decimals.
    EXPECT_STREQ(field->m_text, "0.50");
    ClickButton(m_window, "Field");
    Type("1");
    EXPECT_STREQ(field->m_text, "0.501");
    // The stored value takes the typed 0.501 exactly, while the redrawn text rounds it back to
    // "0.50".
    PressKey(KEY_ENTER);
    EXPECT_FLOAT_EQ(value, 0.501f);
    EXPECT_STREQ(field->m_text, "0.50");
}

TEST_F(InputFieldTest, TextThatIsNoDecimalNumberCommitsAsZeroOrItsLimit)
{
    struct Case { int type; const char *typed; float expected; };
    // "nan" and "inf" are not decimal numbers and commit as 0, as does a lone "-". Leading spaces
    // and trailing letters leave the number in front ("  2.5x" gives 2.5, "42abc" gives 42).
    // Values too large for their type commit as the nearer limit, here plus or minus 100.
    const Case cases[] = {
        {INPUT_FIELD_TYPE_FLOAT, "nan", 0.0f},
        {INPUT_FIELD_TYPE_FLOAT, "inf", 0.0f},
        {INPUT_FIELD_TYPE_FLOAT, "-", 0.0f},
        {INPUT_FIELD_TYPE_FLOAT, "  2.5x", 2.5f},
        {INPUT_FIELD_TYPE_FLOAT, "1e999", 100.0f},
        {INPUT_FIELD_TYPE_INT, "99999999999999", 100.0f},
        {INPUT_FIELD_TYPE_INT, "-99999999999999", -100.0f},
        {INPUT_FIELD_TYPE_INT, "42abc", 42.0f},
        {INPUT_FIELD_TYPE_INT, "abc", 0.0f},
    };
    for (const Case &c : cases) {
        float floatValue = 7.0f;
        int intValue = 7;
        void *value = c.type == INPUT_FIELD_TYPE_FLOAT ? (void *)&floatValue : (void *)&intValue;
        InputField *field = AddField(c.type, value, -100.0f, 100.0f);
        ClickButton(m_window, "Field");
        // Four backspaces clear the start value: the float 7 shows as "7.00", four characters, and
        // the int shows as "7".
        for (int i = 0; i < 4; ++i) PressKey(KEY_BACKSPACE);
        Type(c.typed);
        PressKey(KEY_ENTER);
        const float stored = c.type == INPUT_FIELD_TYPE_FLOAT ? floatValue : (float)intValue;
        EXPECT_EQ(stored, c.expected) << c.typed << " gave text " << field->m_text;
        // Removing the control lets the next case create "Field" again.
        m_window->RemoveValueControl("Field");
    }
}

TEST_F(InputFieldTest, NumericTextIsLimitedToTheMaximumAsALength)
{
    int value = 2;
    // With a maximum of 3 the text holds at most three characters, so "2" plus "999" stops at
    // "299".
    InputField *field = AddField(INPUT_FIELD_TYPE_INT, &value, 0.0f, 3.0f);
    ClickButton(m_window, "Field");
    Type("999");
    EXPECT_STREQ(field->m_text, "299");
}

TEST_F(InputFieldTest, StringIsWrittenAtEveryKeystrokeUpToItsLimit)
{
    char name[64] = "";
    // The text stops at 32 characters even though 100 is passed as the maximum.
    m_window->CreateValueControl("Field", 10, 40, 200, 20, INPUT_FIELD_TYPE_STRING, name, 0.0f,
                                 0.0f, 100.0f, &m_callback);
    InputField *field = dynamic_cast<InputField *>(m_window->GetButton("Field"));
    ASSERT_NE(field, nullptr);
    ClickButton(m_window, "Field");
    Type("ab");
    EXPECT_STREQ(name, "ab");
    // Each of the two keystrokes writes the string through and refreshes once.
    EXPECT_EQ(m_callback.m_calls, 2);

    Type(std::string(40, 'x').c_str());
    // Only 30 of the 40 x's fit after "ab", which makes 32.
    EXPECT_EQ(std::string(name), "ab" + std::string(30, 'x'));
    EXPECT_EQ(strlen(field->m_text), 32u);

    PressKey(KEY_BACKSPACE);
    // Backspace is also written straight through, leaving 31 characters.
    EXPECT_EQ(strlen(name), 31u);
}

TEST_F(InputFieldTest, RefusedCharactersLeaveTextAndValueAlone)
{
    struct Case
    {
        const char *name;
        int type;
        bool asciiOnly;
        bool commandHeld;
        unsigned char typed;
    };
    // '%' is refused in strings and in numbers. Byte 0xe9 is refused when the field is ASCII only.
    // A byte field takes no typing at all. Any key is refused while the command key is held.
    const Case cases[] = {
        {"percent in a string", INPUT_FIELD_TYPE_STRING, false, false, '%'},
        {"percent in a number", INPUT_FIELD_TYPE_INT, false, false, '%'},
        {"extended byte with ASCII only", INPUT_FIELD_TYPE_STRING, true, false, 0xe9},
        {"any typing in a byte field", INPUT_FIELD_TYPE_CHAR, false, false, '7'},
        {"command key held", INPUT_FIELD_TYPE_STRING, false, true, 'q'},
    };
    for (const Case &c : cases) {
        char text[64] = "1";
        int intValue = 1;
        unsigned char charValue = 1;
        void *value = c.type == INPUT_FIELD_TYPE_STRING ? (void *)text
                    : c.type == INPUT_FIELD_TYPE_INT   ? (void *)&intValue
                                                       : (void *)&charValue;
        // The last argument makes the field ASCII only.
        m_window->CreateValueControl("Field", 10, 40, 200, 20, c.type, value, 1.0f, 0.0f, 100.0f,
                                     nullptr, nullptr, false, c.asciiOnly);
        InputField *field = dynamic_cast<InputField *>(m_window->GetButton("Field"));
        field->Refresh();
        ClickButton(m_window, "Field");
        // The command key is set only around the single key and cleared straight after, so it
        // cannot reach the next case.
        g_keys[KEY_COMMAND] = c.commandHeld;
        WyvUpdateKeyboard(0, false, false, false, c.typed);
        g_keys[KEY_COMMAND] = 0;
        EXPECT_STREQ(field->m_text, "1") << c.name;
        EXPECT_STREQ(text, "1") << c.name;
        EXPECT_EQ(intValue, 1) << c.name;
        m_window->RemoveValueControl("Field");
    }
}

TEST_F(InputFieldTest, ExtendedBytesAreTakenWithoutASCIIOnlyAndStrippedWhenItIsSwitchedOn)
{
    char text[64] = "";
    m_window->CreateValueControl("Field", 10, 40, 200, 20, INPUT_FIELD_TYPE_STRING, text, 0.0f,
                                 0.0f, 32.0f);
    InputField *field = dynamic_cast<InputField *>(m_window->GetButton("Field"));
    ClickButton(m_window, "Field");
    // The literal is split so that "b" is not read as part of the \xe9 hex escape.
    Type("a\xe9" "b");
    EXPECT_STREQ(text, "a\xe9" "b");
    // Switching ASCII only on strips bytes already typed from both the text and the bound string.
    field->SetAsciiOnly(true);
    EXPECT_STREQ(text, "ab");
}

// Typing as the system delivers it, UTF-8 text events, through the input
// manager and the window library into the field being edited.
TEST_F(InputFieldTest, TypedTextReachesTheEditedFieldAsItsLatin1Codes)
{
    struct Case
    {
        const char *name;
        const char *utf8;
        bool asciiOnly;
        const char *expected;
    };
    // Code points from 128 to 255 arrive as one Latin-1 byte each. Anything above 255 is dropped,
    // '%' is never taken, and an ASCII-only field drops accented letters.
    const Case cases[] = {
        {"ASCII", "Bob 7", false, "Bob 7"},
        {"a per cent sign is never taken", "50%", false, "50"},
        {"e acute, e diaeresis, A ring", "\xc3\xa9\xc3\xab\xc3\x85", false, "\xe9\xeb\xc5"},
        {"the euro sign, above 255, is dropped", "a\xe2\x82\xac" "b", false, "ab"},
        {"an ASCII-only field takes no accents", "J\xc3\xa9r\xc3\xb4me", true, "Jrme"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char text[64] = "";
        m_window->CreateValueControl("Field", 10, 40, 200, 20, INPUT_FIELD_TYPE_STRING, text, 0.0f, 0.0f,
                                     32.0f, nullptr, nullptr, false, c.asciiOnly);
        InputField *field = dynamic_cast<InputField *>(m_window->GetButton("Field"));
        ClickButton(m_window, "Field");

        InputManagerSDL input(false);
        SDL_Event event;
        // The event is zeroed first so only its type and text are set. Its UTF-8 text is copied in
        // with snprintf, which cuts it to the event's buffer.
        memset(&event, 0, sizeof(event));
        event.type = SDL_TEXTINPUT;
        snprintf(event.text.text, sizeof(event.text.text), "%s", c.utf8);
        // EventHandler must return 0 and pass the text on to the field being edited.
        EXPECT_EQ(input.EventHandler(event.type, &event), 0);

        EXPECT_STREQ(field->m_text, c.expected);
        EXPECT_STREQ(text, c.expected);
        m_window->RemoveValueControl("Field");
    }
}

TEST_F(InputFieldTest, KeysAreIgnoredOnceTheEditHasEnded)
{
    int value = 5;
    InputField *field = AddField(INPUT_FIELD_TYPE_INT, &value, 0.0f, 100.0f);
    ClickButton(m_window, "Field");
    Type("1");
    PressKey(KEY_ENTER);
    EXPECT_EQ(value, 51);
    field->Keypress(0, false, false, false, '2');
    EXPECT_STREQ(field->m_text, "51");
    EXPECT_EQ(value, 51);
}

// Notes the bound value it finds when the press on it begins, before it
// would act on it.
class PressProbe : public InterfaceButton
{
public:
    void MouseDown() override
    {
        // Only the first press is recorded, so later MouseDown calls cannot overwrite the value
        // seen at the start.
        if (!m_pressed) m_atPress = m_read();
        m_pressed = true;
    }
    std::function<double()> m_read;
    bool m_pressed = false;
    double m_atPress = 0.0;
};

// Typed digits reach the bound number whichever way the edit ends, clamped
// as on ENTER, once, and before the button whose press ended it acts.
TEST_F(InputFieldTest, TypedNumberIsWrittenBackWheneverTheEditEnds)
{
    enum Ending { PRESS_ANOTHER_BUTTON, CLICK_ANOTHER_FIELD, CLICK_CLOSE, REMOVE_WINDOW };
    struct Case
    {
        const char *name;
        int type;
        float max;
        const char *typed;
        int setMeanwhile;   // -1: the value is left alone while the field is edited
        Ending ending;
        double expected;
        int refreshes;
    };
    // Each case types digits after the shown "5" (or "0.50") and then ends the edit one way. "7"
    // gives 57. "73" gives 573, clamped to 100. A float given "1" gives 0.501.
    const Case cases[] = {
        {"another button pressed", INPUT_FIELD_TYPE_INT, 1000.0f, "7", -1, PRESS_ANOTHER_BUTTON, 57.0, 1},
        {"clamped as on ENTER", INPUT_FIELD_TYPE_INT, 100.0f, "73", -1, PRESS_ANOTHER_BUTTON, 100.0, 1},
        {"a float keeps its typed digits", INPUT_FIELD_TYPE_FLOAT, 10.0f, "1", -1, PRESS_ANOTHER_BUTTON,
         (double)0.501f, 1},
        {"another field clicked", INPUT_FIELD_TYPE_INT, 1000.0f, "7", -1, CLICK_ANOTHER_FIELD, 57.0, 1},
        {"the close button clicked", INPUT_FIELD_TYPE_INT, 1000.0f, "7", -1, CLICK_CLOSE, 57.0, 1},
        {"the window removed", INPUT_FIELD_TYPE_INT, 1000.0f, "7", -1, REMOVE_WINDOW, 57.0, 1},
        // Nothing typed: the text is the value as it was shown, and must not
        // undo a change made to the value since.
        {"nothing typed", INPUT_FIELD_TYPE_INT, 1000.0f, "", 9, PRESS_ANOTHER_BUTTON, 9.0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int intValue = 5;
        float floatValue = 0.5f;
        char other[64] = "";
        const bool isFloat = c.type == INPUT_FIELD_TYPE_FLOAT;
        auto read = [&]() { return isFloat ? (double)floatValue : (double)intValue; };

        InterfaceWindow *window = new InterfaceWindow("Edited");
        window->SetPosition(500, 100);
        window->SetSize(400, 300);
        WyvRegisterWindow(window);
        window->CreateValueControl("Number", 10, 40, 200, 20, c.type,
                                   isFloat ? (void *)&floatValue : (void *)&intValue, 1.0f, 0.0f, c.max,
                                   &m_callback);
        window->CreateValueControl("Other", 10, 80, 200, 20, INPUT_FIELD_TYPE_STRING, other, 0.0f, 0.0f, 32.0f);
        PressProbe *probe = new PressProbe();
        probe->SetProperties("Probe", 10, 120, 100, 20);
        probe->m_read = read;
        window->RegisterButton(probe);
        dynamic_cast<InputField *>(window->GetButton("Number"))->Refresh();
        m_callback.m_calls = 0;

        ClickButton(window, "Number");
        Type(c.typed);
        // Changing the value during the edit checks that an edit with nothing typed does not write
        // back the stale "5", and does not refresh.
        if (c.setMeanwhile >= 0) intValue = c.setMeanwhile;
        switch (c.ending) {
        case PRESS_ANOTHER_BUTTON:
            ClickButton(window, "Probe");
            // The probe's own press must already see the committed value, so the write-back
            // happens before the pressed button acts.
            EXPECT_EQ(probe->m_atPress, c.expected) << "the pressed button saw the value before it was written";
            EXPECT_STREQ(window->m_currentTextEdit, "None");
            break;
        case CLICK_ANOTHER_FIELD:
            ClickButton(window, "Other");
            EXPECT_STREQ(window->m_currentTextEdit, "Other");
            break;
        case CLICK_CLOSE:
            ClickButton(window, "Close");
            EXPECT_EQ(WyvGetWindow("Edited"), nullptr);
            break;
        case REMOVE_WINDOW:
            WyvRemoveWindow("Edited");
            break;
        }
        // Whatever the ending, the bound value holds the typed number, written exactly once.
        EXPECT_EQ(read(), c.expected);
        EXPECT_EQ(m_callback.m_calls, c.refreshes);
        // Close and WyvRemoveWindow have already taken the window away; any other ending leaves it
        // for removal here.
        if (WyvGetWindow("Edited")) WyvRemoveWindow("Edited");
    }
}

TEST_F(InputFieldTest, HeldIntegerArrowStepsEveryTenthOfASecond)
{
    struct Case { bool shift; int expected; };
    // Each step is 1 without SHIFT and 5 with it, so ten steps in one second give 10 or 50. The
    // check allows a tenth either way.
    const Case cases[] = {{false, 10}, {true, 50}};
    for (const Case &c : cases) {
        int value = 0;
        AddField(INPUT_FIELD_TYPE_INT, &value, 0.0f, 1000.0f);
        InputScroller *right = Scroller("Field right");
        g_keys[KEY_SHIFT] = c.shift;
        PressScroller(right);
        // One second at sixty frames: once on the first frame, then every
        // tenth of a second.
        for (int frame = 0; frame < 60; ++frame) HoldFrame(right, 1.0 / 60.0);
        g_keys[KEY_SHIFT] = 0;
        EXPECT_NEAR(value, c.expected, c.expected / 10) << (c.shift ? "with SHIFT" : "without SHIFT");
        Mouse(m_input->m_mouseX, m_input->m_mouseY, false);
        // Releasing the button resets the arrow's press time to -1.
        EXPECT_EQ(right->m_pressTime, -1.0f);
        m_window->RemoveValueControl("Field");
    }
}

TEST_F(InputFieldTest, HeldFloatArrowSpeedsUpTheLongerItIsHeld)
{
    float value = 0.0f;
    AddField(INPUT_FIELD_TYPE_FLOAT, &value, 0.0f, 1000.0f);
    InputScroller *right = Scroller("Field right");
    PressScroller(right);
    float previous = 0.0f;
    float firstStep = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        HoldFrame(right, 0.1);
        if (frame == 0) firstStep = value - previous;
        previous = value;
    }
    // Each frame adds 0.2 x the time held: 0.2 x (0.2 + 0.3 + ... + 3.1).
    EXPECT_NEAR(value, 0.2f * (0.2f + 3.1f) * 30.0f / 2.0f, 0.01f);
    // The first frame is the press held 0.2 s, giving 0.2 × 0.2 = 0.04. Over 30 frames the held
    // time averages 1.65 s, so the total is 0.2 × 1.65 × 30 = 9.9.
    EXPECT_NEAR(firstStep, 0.04f, 0.001f);
}

TEST_F(InputFieldTest, ArrowStepsOnlyWhileThePointerIsOverIt)
{
    int value = 0;
    AddField(INPUT_FIELD_TYPE_INT, &value, 0.0f, 100.0f);
    InputScroller *right = Scroller("Field right");
    PressScroller(right);
    HoldFrame(right, 0.05);
    // The first frame after the press steps once, even though only 0.05 s has passed.
    EXPECT_EQ(value, 1);

    m_input->m_mouseX = m_window->m_x + right->m_x + right->m_w;   // one past its right edge
    // With the pointer off the arrow, a whole second of held frames adds nothing.
    for (int frame = 0; frame < 10; ++frame) HoldFrame(right, 0.1);
    EXPECT_EQ(value, 1);
}

TEST_F(InputFieldTest, PressReleasedAwayFromTheArrowDoesNotCarryIntoTheNextPress)
{
    int value = 0;
    AddField(INPUT_FIELD_TYPE_INT, &value, 0.0f, 1000.0f);
    InputScroller *right = Scroller("Field right");
    PressScroller(right);
    HoldFrame(right, 0.05);
    ASSERT_EQ(value, 1);

    // Slide off the arrow and let go there: the arrow never sees a MouseUp.
    Mouse(50, 250, true);
    Mouse(50, 250, false);
    // A frame with the button up and the pointer away gives the arrow its one chance to drop the
    // old press.
    right->StepWhileHeld(m_window->m_x + right->m_x, m_window->m_y + right->m_y);

    FakeNow() += 60.0;   // a minute later, a fresh press for a tenth of a second
    PressScroller(right);
    for (int frame = 0; frame < 5; ++frame) HoldFrame(right, 0.02);
    EXPECT_EQ(value, 2) << "one step for the new press, not one every frame to catch up a minute";
}

TEST_F(InputFieldTest, ByteFieldStopsAtZeroInsteadOfWrapping)
{
    // Ten steps down from 1 would wrap an unsigned char; the value must stop at 0.
    unsigned char value = 1;
    m_window->CreateValueControl("Field", 10, 40, 200, 20, INPUT_FIELD_TYPE_CHAR, &value, 1.0f,
                                 0.0f, 255.0f);
    InputScroller *left = Scroller("Field left");
    PressScroller(left);
    for (int frame = 0; frame < 10; ++frame) HoldFrame(left, 0.1);
    EXPECT_EQ(value, 0);
}

TEST_F(InputFieldTest, ArrowWhoseFieldWasTakenOutDoesNothing)
{
    int value = 3;
    AddField(INPUT_FIELD_TYPE_INT, &value, 0.0f, 100.0f);
    InputScroller *right = Scroller("Field right");
    // Removing the field leaves its arrow behind, which must then change nothing.
    m_window->RemoveButton("Field");
    PressScroller(right);
    for (int frame = 0; frame < 5; ++frame) HoldFrame(right, 0.1);
    EXPECT_EQ(value, 3);
}

}  // namespace

// Uses a bare InputField with no window or fixture, since only the text shown for m_text is
// checked.
TEST(InputFieldMaskTest, MaskedFieldShowsOneStarPerCharacterWithinTheBound)
{
    struct Case { bool masked; const char *text; size_t size; const char *shown; };
    const Case cases[] = {
        {false, "secret", 64, "secret"},
        {true, "secret", 64, "******"},
        {true, "", 64, ""},
        {true, "secret", 4, "***"},
    };
    for (const Case &c : cases) {
        InputField field;
        field.SetMasked(c.masked);
        snprintf(field.m_text, sizeof(field.m_text), "%s", c.text);
        char shown[64];
        // Filling with 'x' makes a missing terminator show up as a failed comparison.
        memset(shown, 'x', sizeof(shown));
        // A size of 4 leaves room for three stars and the terminator.
        field.GetShownText(shown, c.size);
        EXPECT_STREQ(shown, c.shown) << c.text << " in " << c.size;
    }
}

TEST_F(InputFieldTest, MaskedStringStillEditsItsValueAndWipesBoth)
{
    char secret[64] = "";
    m_window->CreateValueControl("Field", 10, 40, 200, 20, INPUT_FIELD_TYPE_STRING, secret, 0.0f,
                                 0.0f, 32.0f);
    InputField *field = dynamic_cast<InputField *>(m_window->GetButton("Field"));
    ASSERT_NE(field, nullptr);
    field->SetMasked(true);
    ClickButton(m_window, "Field");
    Type("hunter2");
    // Masking changes only what is shown; typing still writes the real characters to the bound
    // string.
    EXPECT_STREQ(secret, "hunter2");
    char shown[64];
    field->GetShownText(shown, sizeof(shown));
    EXPECT_STREQ(shown, "*******");

    field->WipeText();
    EXPECT_EQ(secret[0], '\0');
    // Checking the seventh byte, the last of "hunter2", shows the whole bound string is cleared
    // and not just its first byte.
    EXPECT_EQ(secret[6], '\0');
    EXPECT_EQ(field->m_text[0], '\0');
}
