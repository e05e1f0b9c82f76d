/*
 * Shows live mixer diagnostics: six summary lines, column headings, then one row per channel from
 * the scroll bar's value down. Each row has a status box coloured by the mixer's channel status,
 * the channel number and, when a sound holds the channel, its description shaded by its perceived
 * volume. LayoutRows computes the rows as plain data, including the taller gap and the "Music
 * Channels" separator after the last effect channel. Update keeps the scroll bar's row count equal
 * to the current channel count. Every value is read from the sound system, mixer and output
 * globals at the time it is drawn.
 */
#include "interface/sound_stats_window.h"

#include <algorithm>
#include <cstdio>

#include "interface/components/inverted_box.h"
#include "interface/components/scroll_bar.h"
#include "jorrel/window_manager.h"
#include "render/renderer.h"
#include "sound/sound_instance.h"
#include "sound/sound_library_2d.h"
#include "sound/sound_library_3d.h"
#include "sound/sound_system.h"

namespace {

// Offsets in pixels from the window's top: the summary starts 32 below, the channel rows 135
// below, each row 12 high.
const int SUMMARY_TOP = 32;
const int FIRST_ROW = 135;
const int ROW_HEIGHT = 12;
// The separator takes the row after the last effect channel and a half.
const int SEPARATOR_HEIGHT = 36;

int NumChannels()
{
    // 0 when there is no sound system or it has no channel array, so the list then shows no
    // channel.
    return g_soundSystem && g_soundSystem->m_channels ? g_soundSystem->m_numChannels : 0;
}

float Clamp01(float value)
{
    // Also turns a NaN into 0: the value becomes a colour byte.
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

}  // namespace

SoundStatsWindow::SoundStatsWindow()
    : InterfaceWindow("Sound Stats"),
      m_scrollBar(nullptr)
{
    SetSize(550, 600);
    const int screenW = g_windowManager ? g_windowManager->m_screenW : 0;
    // Right-aligned 20 pixels in from the screen's edge: 550 wide, starting at screenW-570.
    // Without a window manager the width counts as 0.
    SetPosition(screenW - 570, 30);
    m_scrollBar = new ScrollBar(this);
}

SoundStatsWindow::~SoundStatsWindow()
{
    delete m_scrollBar;
}

void SoundStatsWindow::Create()
{
    InterfaceWindow::Create();

    InvertedBox *box = new InvertedBox();
    box->SetProperties("box", 10, 130, m_w - 30, m_h - 160, " ", " ", false, false);
    RegisterButton(box);

    // Visible rows are (m_h-200)/10, so a 600-high window shows 40.
    m_scrollBar->Create("ScrollBar", m_w - 20, 130, 15, m_h - 160, NumChannels(), (m_h - 200) / 10, 1);
}

void SoundStatsWindow::Remove()
{
    InterfaceWindow::Remove();
    m_scrollBar->Remove();
}

void SoundStatsWindow::Update()
{
    InterfaceWindow::Update();
    const int channels = NumChannels();
    // SetNumRows is only called when the channel count has changed.
    if (channels != m_scrollBar->m_numRows) m_scrollBar->SetNumRows(channels);
}

std::vector<SoundStatsRow> SoundStatsWindow::LayoutRows(int h, int first, int numChannels, int numMusicChannels)
{
    std::vector<SoundStatsRow> rows;
    // An empty list when not even one row fits.
    if (h - 190 < ROW_HEIGHT) return rows;
    // For example, h 600 gives 410/12 = 34 rows. The count does not depend on numChannels, so rows
    // may run past the last channel.
    const int count = (h - 190) / ROW_HEIGHT;
    // With 32 channels and 8 music channels this is 23. Row 23 then sits at y 135+23*12 = 411 and
    // the next row at 447. With no music channels the separator follows the last channel.
    const int lastEffectChannel = numChannels - numMusicChannels - 1;
    int y = FIRST_ROW;
    for (int i = 0; i < count; ++i) {
        SoundStatsRow row;
        row.channel = first + i;
        row.y = y;
        row.separator = row.channel == lastEffectChannel;
        rows.push_back(row);
        // A separator row is followed by a 36-pixel step, which leaves room for the separator's
        // lines and label.
        y += row.separator ? SEPARATOR_HEIGHT : ROW_HEIGHT;
    }
    return rows;
}

Colour SoundStatsWindow::StatusColour(float status)
{
    const float s = Clamp01(status);
    // Status 0 is red, 1 is green and 0.5 is (127, 127, 5).
    return Colour((unsigned char)((1.0f - s) * 255.0f), (unsigned char)(s * 255.0f), 5, 255);
}

const char *SoundStatsWindow::Hardware3dText()
{
    if (!g_soundLibrary3d || !g_soundLibrary3d->Hw3dSupported()) return "Unavailable";
    return g_soundLibrary3d->IsHw3dActive() ? "Enabled" : "Disabled";
}

bool SoundStatsWindow::DescribeChannel(int channel, char *text, size_t size, float *brightness)
{
    SoundSystem *system = g_soundSystem;
    if (!system) return false;
    SoundLibrary2d *output = g_soundLibrary2d;
    // Without a 2-D output library the instance is read unlocked.
    if (output) output->Lock().Lock();
    SoundInstance *instance = system->GetChannelInstance(channel);
    if (instance) {
        const float volume = instance->m_perceivedVolume;
        *brightness = Clamp01(instance->m_positionType == SoundInstance::TypeMusic ? volume / 10.0f + 0.2f
                                                                                  : volume * 0.5f + 0.2f);
        snprintf(text, size, "%s", instance->GetDescription());
    }
    if (output) output->Lock().Unlock();
    // text and brightness are written only when this returns true.
    return instance != nullptr;
}

void SoundStatsWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    // Set here and reset at the end of Render so other windows keep their own font.
    g_renderer->SetFont("zerothre", false, false, true, nullptr);

    SoundLibrary3d *mixer = g_soundLibrary3d;
    SoundSystem *system = g_soundSystem;
    const Colour white(255, 255, 255, 255);
    const float x = (float)m_x;
    const float top = (float)m_y;

    float line = top + SUMMARY_TOP;
    // The summary lines sit 12 pixels apart and show 0 when the mixer or sound system is missing.
    g_renderer->Text(x + 10, line, white, 12.0f, "CPU Usage               : %d", mixer ? mixer->GetCPUOverhead() : 0);
    line += 12.0f;
    g_renderer->Text(x + 10, line, white, 12.0f, "Channels Max            : %d", mixer ? mixer->GetMaxChannels() : 0);
    line += 12.0f;
    g_renderer->Text(x + 10, line, white, 12.0f, "Channels Used           : %d", system ? system->NumChannelsUsed() : 0);
    line += 12.0f;
    g_renderer->Text(x + 10, line, white, 12.0f, "Sounds Total            : %d", system ? system->NumInstances() : 0);
    line += 12.0f;
    g_renderer->Text(x + 10, line, white, 12.0f, "Sounds Discarded        : %d", system ? system->NumDiscarded() : 0);
    line += 12.0f;
    g_renderer->Text(x + 10, line, white, 12.0f, "Hardware 3D Sound       : %s", Hardware3dText());

    const float headings = top + 115;
    g_renderer->TextSimple(x + 50, headings, white, 10.0f, "SoundName");
    g_renderer->TextSimple(x + 150, headings, white, 10.0f, "Sample");
    g_renderer->TextSimple(x + 250, headings, white, 10.0f, "Volume");
    g_renderer->TextSimple(x + 320, headings, white, 10.0f, "LoopType");
    g_renderer->TextSimple(x + 400, headings, white, 10.0f, "Position");
    g_renderer->TextSimple(x + 490, headings, white, 10.0f, "TimeLeft");

    const int channels = NumChannels();
    const int music = system ? system->m_numMusicChannels : 0;
    // The first row shows the channel at the scroll bar's value.
    const std::vector<SoundStatsRow> rows = LayoutRows(m_h, m_scrollBar->m_currentValue, channels, music);
    for (const SoundStatsRow &row : rows) {
        const float rowY = top + row.y;
        // Rows past the last channel draw nothing of their own but may still carry the separator.
        if (row.channel >= 0 && row.channel < channels) {
            const float status = mixer ? mixer->GetChannelStatus(row.channel) : 0.0f;
            g_renderer->RectFill(x + 17, rowY, 10, 10, StatusColour(status));
            g_renderer->Text(x + 30, rowY, white, 11.0f, "%2d", row.channel);

            char description[256];
            float b = 0.0f;
            if (DescribeChannel(row.channel, description, sizeof(description), &b)) {
                // The brightness sets both the faint background (alpha 50) and the text colour.
                const unsigned char grey = (unsigned char)(b * 255.0f);
                g_renderer->RectFill(x + 20, rowY, (float)(m_w - 40), 12, Colour(grey, grey, grey, 50));
                g_renderer->TextSimple(x + 50, rowY, Colour(grey, grey, grey, 255), 11.0f, description);
            }
        }
        if (row.separator) {
            g_renderer->Line(x + 20, rowY + 15, x + m_w - 20, rowY + 15, white, 1.0f);
            g_renderer->Line(x + 20, rowY + 30, x + m_w - 20, rowY + 30, white, 1.0f);
            g_renderer->TextSimple(x + 130, rowY + 17, white, 12.0f, "Music Channels");
        }
    }

    g_renderer->SetFont(nullptr, false, false, false, nullptr);
}
