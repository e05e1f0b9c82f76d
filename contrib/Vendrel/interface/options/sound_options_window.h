#ifndef _included_sound_options_window_h
#define _included_sound_options_window_h

// The window in which the player chooses the mix frequency, the number of
// mixer channels, left/right swapping and the master volume. The choice is
// kept in the window's own ints until Apply, which writes the preferences,
// rebuilds the audio output and the mixer at once and saves.

#include "interface/components/drop_down_menu.h"
#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"

class SoundOptionsWindow : public InterfaceWindow
{
public:
    SoundOptionsWindow();

    void Create() override;
    void Render(bool hasFocus) override;

    // Writes the eight values, restarts the sound library and saves the
    // preferences; the window stays open.
    void Apply();

    int m_library;        // 1 for "dsound", which no option offers; else 0
    int m_mixFrequency;
    int m_numChannels;
    int m_hw3d;
    int m_swapStereo;
    int m_dspEffects;     // no control: written back as read
    int m_memoryUsage;    // no control: written back as read
    int m_masterVolume;
};

// A drop-down that is only usable while the mixer offers hardware 3-D
// sound; otherwise it shows that the choice is unavailable and ignores
// clicks.
class HW3DDropDownMenu : public DropDownMenu
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

class RestartSoundButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

#endif
