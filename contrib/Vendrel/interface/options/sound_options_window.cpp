/*
 * Builds the sound options window, whose menus write straight into the window's ints, and applies
 * them. Apply copies every int into the preferences and restarts the sound library. When the
 * memory setting differs from the stored one, it empties the sample cache and reopens the streams
 * of sounds not playing. It then adds or strips DSP effects and saves. HW3DDropDownMenu works only
 * when the 3-D library reports hardware support. RestartSoundButton calls Apply on its parent
 * window.
 */
#include "interface/options/sound_options_window.h"

#include <strings.h>

#include "interface/components/input_field.h"
#include "interface/components/inverted_box.h"
#include "interface/components/style_drawing.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "sound/sample_cache.h"
#include "sound/sound_instance.h"
#include "sound/sound_library_3d.h"
#include "sound/sound_system.h"
#include "zorbin/llist.h"

namespace {

const int MENU_X = 200;
const int MENU_HEIGHT = 20;

// Without preferences every field takes its default.
int PreferenceInt(const char *key, int defaultValue)
{
    return g_preferences ? g_preferences->GetInt(key, defaultValue) : defaultValue;
}

// The menu is built by the caller, so one helper serves both plain and hardware-3D menus.
DropDownMenu *NewMenu(DropDownMenu *menu, const char *name, int y, int windowW, const char *captionPhrase)
{
    menu->SetProperties(name, MENU_X, y, windowW - 220, MENU_HEIGHT, captionPhrase, " ", true, false);
    return menu;
}

bool Hw3dAvailable()
{
    return g_soundLibrary3d && g_soundLibrary3d->Hw3dSupported();
}

// The cache was emptied: every sound takes a fresh cursor, so that a group
// draws again from the part of it the new memory setting allows. Only called
// right after the library restarted: the fresh channel table names no
// instance, so the audio thread reads no cursor that goes here.
void ReopenStreams(SoundSystem *system)
{
    // Instances are copied out under the mutex and reopened outside it, so stream opening never
    // runs with the lock held.
    LList<SoundInstance *> instances;
    system->m_mutex.Lock();
    for (int i = 0; i < system->m_instances.Size(); ++i) {
        // Freed slots of the instance array are skipped.
        if (system->m_instances.ValidIndex(i)) instances.PutData(system->m_instances.GetData(i));
    }
    system->m_mutex.Unlock();

    for (int i = 0; i < instances.Size(); ++i) {
        SoundInstance *instance = instances.GetData(i);
        // Only sounds that hold a cursor and are silent are reopened; a playing sound keeps its
        // stream.
        if (!instance->m_cursor || instance->IsPlaying()) continue;
        // A sample drawn ahead may lie outside what the new setting allows.
        instance->DropAheadCursors();
        // The old cursor is freed and cleared before OpenStream, which starts from no cursor.
        delete instance->m_cursor;
        instance->m_cursor = nullptr;
        instance->OpenStream(false);
    }
}

}  // namespace

// --- SoundOptionsWindow ------------------------------------------------------------

SoundOptionsWindow::SoundOptionsWindow()
    : InterfaceWindow("Sound", "dialog_soundoptions", true),
      m_library(0),
      m_mixFrequency(PreferenceInt("SoundMixFreq", 22050)),
      m_numChannels(PreferenceInt("SoundChannels", 16)),
      m_hw3d(PreferenceInt("SoundHW3D", 0)),
      m_swapStereo(PreferenceInt("SoundSwapStereo", 0)),
      m_dspEffects(PreferenceInt("SoundDSP", 1)),
      m_memoryUsage(PreferenceInt("SoundMemoryUsage", 1)),
      m_masterVolume(PreferenceInt("SoundMasterVolume", 255))
{
    const char *library = g_preferences ? g_preferences->GetString("SoundLibrary", nullptr) : nullptr;
    // Only "dsound", in any case, gives 1; a missing or other library name gives 0.
    m_library = library && strcasecmp(library, "dsound") == 0 ? 1 : 0;
    SetSize(390, 350);
}

void SoundOptionsWindow::Create()
{
    InterfaceWindow::Create();

    InvertedBox *box = new InvertedBox();
    box->SetProperties("invert", 10, 50, m_w - 20, m_h - 140, " ", " ", false, false);
    RegisterButton(box);

    DropDownMenu *library = NewMenu(new DropDownMenu(), "Sound Library", 60, m_w, "dialog_soundlibrary");
    // Value 0 is the only option, so a saved 1 matches no option in this menu.
    library->AddOption("dialog_softwaresound", 0, true);
    library->RegisterInt(&m_library);
    RegisterButton(library);

    DropDownMenu *frequency = NewMenu(new DropDownMenu(), "Mix Frequency", 90, m_w, "dialog_mixfrequency");
    frequency->AddOption("dialog_11khz", 11025, true);
    frequency->AddOption("dialog_22khz", 22050, true);
    frequency->AddOption("dialog_44khz", 44100, true);
    frequency->RegisterInt(&m_mixFrequency);
    RegisterButton(frequency);

    DropDownMenu *channels = NewMenu(new DropDownMenu(), "Num Channels", 120, m_w, "dialog_numchannels");
    channels->AddOption("dialog_8channels", 8, true);
    channels->AddOption("dialog_16channels", 16, true);
    channels->AddOption("dialog_32channels", 32, true);
    channels->AddOption("dialog_64channels", 64, true);
    channels->RegisterInt(&m_numChannels);
    RegisterButton(channels);

    DropDownMenu *swap = NewMenu(new DropDownMenu(), "Swap Stereo", 150, m_w, "dialog_swapstereo");
    swap->AddOption("dialog_enabled", 1, true);
    swap->AddOption("dialog_disabled", 0, true);
    swap->RegisterInt(&m_swapStereo);
    RegisterButton(swap);

    DropDownMenu *hw3d = NewMenu(new HW3DDropDownMenu(), "Hardware3d Sound", 180, m_w, "dialog_hw3dsound");
    hw3d->AddOption("dialog_enabled", 1, true);
    hw3d->AddOption("dialog_disabled", 0, true);
    hw3d->RegisterInt(&m_hw3d);
    RegisterButton(hw3d);

    CreateValueControl("Master Volume", MENU_X, 210, m_w - 220, MENU_HEIGHT, INPUT_FIELD_TYPE_INT,
                       &m_masterVolume, 10.0f, 0.0f, 255.0f);

    const int buttonW = m_w / 2 - 15;
    CloseButton *close = new CloseButton();
    close->SetProperties("Close", 10, m_h - 30, buttonW, 20, "dialog_close", " ", true, false);
    RegisterButton(close);

    RestartSoundButton *apply = new RestartSoundButton();
    apply->SetProperties("Apply", 10 + buttonW + 10, m_h - 30, buttonW, 20, "dialog_apply", " ", true, false);
    RegisterButton(apply);
}

void SoundOptionsWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);

    static const char *const LABELS[] = {
        "dialog_soundlibrary", "dialog_mixfrequency", "dialog_numchannels",
        "dialog_swapstereo",   "dialog_hw3dsound",    "dialog_mastervolume",
    };
    const Colour white(255, 255, 255, 255);
    for (int i = 0; i < (int)(sizeof(LABELS) / sizeof(LABELS[0])); ++i) {
        g_renderer->TextSimple((float)(m_x + 20), (float)(m_y + 60 + 30 * i), white, 13.0f,
                               TranslateText(LABELS[i], true));
    }

    // MemoryUsage is in bytes and is shown in megabytes: 3145728 bytes shows as 3.0 Mb.
    const int bytes = g_sampleCache ? g_sampleCache->MemoryUsage() : 0;
    g_renderer->TextCentre((float)(m_x + m_w / 2), (float)(m_y + m_h - 70), white, 13.0f, "%s %2.1f Mb",
                           TranslateText("dialog_memoryusage", true), (float)bytes / 1024.0f / 1024.0f);
}

void SoundOptionsWindow::Apply()
{
    if (!g_preferences) return;
    // The former value is read before it is overwritten; a missing key gives -1, so the cache is
    // cleared unless m_memoryUsage is also -1.
    const int formerMemoryUsage = g_preferences->GetInt("SoundMemoryUsage", -1);

    g_preferences->SetInt("SoundMixFreq", m_mixFrequency);
    g_preferences->SetInt("SoundChannels", m_numChannels);
    g_preferences->SetInt("SoundHW3D", m_hw3d);
    g_preferences->SetInt("SoundSwapStereo", m_swapStereo);
    g_preferences->SetInt("SoundDSP", m_dspEffects);
    g_preferences->SetInt("SoundMemoryUsage", m_memoryUsage);
    g_preferences->SetInt("SoundMasterVolume", m_masterVolume);
    // Any value other than 1 is saved as "software".
    g_preferences->SetString("SoundLibrary", m_library == 1 ? "dsound" : "software");

    if (g_soundSystem) {
        // Registered sounds stay registered; with the fresh channel table
        // none holds a channel, and the next channel updates start them again.
        g_soundSystem->StartLibrary();
        // The cache is cleared and streams reopened only after StartLibrary, so the new channel
        // table holds no instance.
        if (m_memoryUsage != formerMemoryUsage) {
            if (g_sampleCache) g_sampleCache->Clear();
            ReopenStreams(g_soundSystem);
        }
        // With DSP on, the blueprints' effects are pushed to the sounds again; with it off, all
        // are removed.
        if (m_dspEffects != 0) g_soundSystem->PropagateBlueprints(false);
        else g_soundSystem->RemoveAllDspEffects();
    }

    // Preferences are saved even without a sound system.
    g_preferences->Save();
}

// --- HW3DDropDownMenu ----------------------------------------------------------------

void HW3DDropDownMenu::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // Without hardware support the menu shows an "unavailable" text in place of its selection.
    if (Hw3dAvailable()) {
        DropDownMenu::Render(realX, realY, highlighted, clicked);
        return;
    }
    g_renderer->TextSimple((float)(realX + 10), (float)(realY + 9), Colour(255, 255, 255, 255), 13.0f,
                           TranslateText("dialog_unavailable", true));
}

void HW3DDropDownMenu::MouseUp()
{
    if (Hw3dAvailable()) DropDownMenu::MouseUp();
}

// --- RestartSoundButton ----------------------------------------------------------------

void RestartSoundButton::MouseUp()
{
    SoundOptionsWindow *window = dynamic_cast<SoundOptionsWindow *>(m_parent);
    // Apply runs only when the parent really is a sound options window.
    if (window) window->Apply();
}
