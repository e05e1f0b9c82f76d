#ifndef _included_sound_stats_window_h
#define _included_sound_stats_window_h

// A diagnostic view of the mixer: a summary of channel use, then one row
// per mixer channel with a status box, the channel number and the sound
// that holds the channel, with a separator before the music channels. It
// keeps nothing but its scroll bar and reads the live state every frame.

#include <cstddef>
#include <vector>

#include "interface/components/interface_window.h"
#include "render/colour.h"

class ScrollBar;

// One row of the channel list: the channel it shows (it may lie past the
// last channel), its top relative to the window and whether the music
// channels' separator follows it.
struct SoundStatsRow
{
    int channel;
    int y;
    bool separator;
};

class SoundStatsWindow : public InterfaceWindow
{
public:
    SoundStatsWindow();
    ~SoundStatsWindow() override;

    SoundStatsWindow(const SoundStatsWindow &) = delete;
    SoundStatsWindow &operator=(const SoundStatsWindow &) = delete;

    void Create() override;
    void Remove() override;
    // Follows a change of the channel count (the sound options restart the
    // mixer while this window may be open).
    void Update() override;
    void Render(bool hasFocus) override;

    // The rows a window of height h draws from channel first on.
    static std::vector<SoundStatsRow> LayoutRows(int h, int first, int numChannels, int numMusicChannels);
    // Red at status 0 to green at 1.
    static Colour StatusColour(float status);
    // "Enabled", "Disabled" or "Unavailable" for the mixer's hardware 3-D sound.
    static const char *Hardware3dText();
    // The line and the brightness of the sound on a channel; false when none
    // plays there. The audio thread moves the sound's cursor (and changes its
    // track) while it mixes: the line is made under the output's lock and
    // copied out, so that the drawing does not hold up the mix.
    static bool DescribeChannel(int channel, char *text, size_t size, float *brightness);

    ScrollBar *m_scrollBar;   // owned
};

#endif
