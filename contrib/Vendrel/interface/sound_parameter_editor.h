#ifndef _included_sound_parameter_editor_h
#define _included_sound_parameter_editor_h

// Every sound parameter of a blueprint is edited here: a button that
// describes the parameter's setting and opens an editor window, in which the
// author picks the kind of parameter, its linked game property, smoothing
// and update kind, and sets the values with the mouse in a plot (left button
// for the first value or point, right button for the second).
//
// The windows hold the parameter without owning it; an editor closes itself
// once its parameter is no longer part of a listed blueprint.

#include <cstddef>

#include "interface/components/drop_down_menu.h"
#include "interface/components/interface_window.h"
#include "interface/components/inverted_box.h"
#include "interface/components/text_button.h"

class SoundParameter;

class SoundParameterButton : public TextButton
{
public:
    SoundParameterButton();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    // Opens an editor named after the caption; every press opens another.
    void MouseUp() override;

    // The setting as the button shows it ("Fixed at 7.00", ...).
    void Describe(char *buffer, size_t size) const;

    SoundParameter *m_parameter;   // not owned
    float m_low;
    float m_high;
};

class SoundParameterEditor : public InterfaceWindow
{
public:
    SoundParameterEditor(const char *name, SoundParameter *parameter, float low, float high);

    void Create() override;
    // Closes the window once its parameter has left the blueprints.
    void Update() override;

    SoundParameter *m_parameter;   // not owned
    float m_low;
    float m_high;
};

class SoundParameterGraph : public InvertedBox
{
public:
    SoundParameterGraph();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;

    void SetParameter(SoundParameter *parameter, float low, float high);
    // Positions relative to the graph's top left.
    void ValueToScreen(float output, float input, float *x, float *y) const;
    void ScreenToValue(float x, float y, float *output, float *input) const;

    // The input range of the parameter's kind, and both points pulled into
    // the ranges; each frame, first.
    void UpdateRanges();
    // The mouse's edit of one frame, the graph's top left at (realX, realY).
    void HandleMouse(int realX, int realY);
    // Evaluates the parameter for the sound the editor last started, as that
    // sound would: the live state that the plot shows.
    void EvaluateForEditorSound();

    SoundParameter *m_parameter;   // not owned
    float m_outputLow;
    float m_outputHigh;
    float m_inputLow;
    float m_inputHigh;
    bool m_linear;

private:
    void DrawSetting(int realX, int realY);
    void DrawLiveState(int realX, int realY);
};

// Shown, and opened, only for a linked parameter.
class LinkTypeMenu : public DropDownMenu
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    bool IsActive() const;
};

class UpdateTypeMenu : public DropDownMenu
{
};

#endif
