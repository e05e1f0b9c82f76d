/*
 * SoundEditorTest prepares the globals in SetUp: preferences, a file system with two search
 * prefixes, a fresh sample cache and the game interface. It builds the sound system only when a
 * test calls Start with its own blueprint text, and the editor is then opened on top with
 * OpenEditor. The helpers drive the editor's menus by caption, read the selected event's template
 * instance, and step the sound clock by 0.05 per system Advance. TearDown shuts the windows before
 * it deletes the system and the cache, then clears each global it set.
 */
#ifndef _included_sound_editor_fixture_h
#define _included_sound_editor_fixture_h

// The sound editor's world without a display: the interface fixture's fake
// screen, mouse and clock, a sound system on an output without a device with
// the real software mixer, blueprints written per test, the generator's
// samples, and a game interface that lists object types, events and
// properties. The working directory is a fresh folder with "data/sounds/",
// where Save and the purge window act.

#include <memory>
#include <string>
#include <vector>

#include "contrib/Vendrel/lib/sound/sound_system_fixture.h"
#include "interface/sound_editor_window.h"
#include "interface_fixture.h"
#include "sound/sound_blueprint_manager.h"

// Answers with fixed lists: two object types, the same two events for any type, two properties,
// and a range of 0 to 100 for every property.
class EditorSoundInterface : public TestSoundInterface
{
public:
    bool ListObjectTypes(LList<const char *> *list) override
    {
        list->PutData("Object_sub");
        list->PutData("Interface");
        return true;
    }
    bool ListObjectEvents(LList<const char *> *list, const char *) override
    {
        list->PutData("Error");
        list->PutData("Ping");
        return true;
    }
    bool ListProperties(LList<const char *> *list) override
    {
        list->PutData("Health");
        list->PutData("Depth");
        return true;
    }
    bool GetPropertyRange(const char *, float *minimum, float *maximum) override
    {
        *minimum = 0.0f;
        *maximum = 100.0f;
        return true;
    }
};

// Quiet has two value rows and Switch has one; the editor tests expect a new Quiet effect to start
// at the first number of each row, 5 and 2.
inline const char *const EDITOR_EFFECTS =
    "EFFECT Quiet\n"
    "\tlevel 5 100 50 0\n"
    "\tdepth 2 9 3 0\n"
    "END\n"
    "EFFECT Switch\n"
    "\ton 0 1 1 1\n"
    "END\n";

class SoundEditorTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        m_chdir.reset(new ScopedChdir(m_dir.Path()));
        // The sound clock reads TestSoundNow, which starts at 1000.0 and moves only when Update is
        // called.
        TestSoundNow() = 1000.0;
        SetSoundClock(TestSoundClock);
        g_preferences = &m_preferences;
        // Channel counts must be stored before Start builds the system that reads them.
        m_preferences.SetInt("SoundChannels", 8);
        m_preferences.SetInt("SoundMusicChannels", 2);
        MakeDirs("data/sounds");
        // Files are looked up both in the test's folder, where Start writes the blueprints, and
        // under the fixture root, which holds the generator's samples.
        m_fileSystem.AddSearchPrefix((m_dir.Path() + "/").c_str());
        m_fileSystem.AddSearchPrefix(SoundFixtureRoot().c_str());
        g_fileSystem = &m_fileSystem;
        g_sampleCache = new SampleCache();
        SetSoundSystemInterface(&m_game);
    }

    void TearDown() override
    {
        // Windows go first, because removing an editor changes the sound system, so the system
        // must still exist at that point.
        WyvShutdown();
        delete m_system;
        m_system = nullptr;
        g_soundSystem = nullptr;
        delete g_sampleCache;
        g_sampleCache = nullptr;
        SetSoundSystemInterface(nullptr);
        g_fileSystem = nullptr;
        g_preferences = nullptr;
        SetSoundClock(nullptr);
        m_chdir.reset();
        InterfaceTest::TearDown();
    }

    // The files are written before the system is built. Effects are loaded before blueprints,
    // whose EFFECT lines name them.
    void Start(const std::string &sounds, const std::string &effects = EDITOR_EFFECTS)
    {
        WriteWholeFile("data/sounds.txt", sounds);
        WriteWholeFile("data/effects.txt", effects);
        m_system = new SoundSystem();
        g_soundSystem = m_system;
        m_system->m_blueprints.LoadEffects();
        m_system->m_blueprints.LoadBlueprints();
        m_system->StartLibrary(new DeviceFreeOutput());
    }

    SoundEditorWindow *OpenEditor()
    {
        m_editor = new SoundEditorWindow();
        // A fixed position keeps the pixel arithmetic in the tests predictable.
        m_editor->SetPosition(10, 10);
        WyvRegisterWindow(m_editor);
        return m_editor;
    }

    void ChooseType(const char *objectType)
    {
        DropDownMenu *menu = dynamic_cast<DropDownMenu *>(m_editor->GetButton("[ObjectType]"));
        ASSERT_NE(menu, nullptr);
        // A failed ASSERT here returns only from the helper, so the calling test goes on running.
        ASSERT_TRUE(menu->SelectOptionByCaption(objectType)) << objectType;
    }

    void AddEvent(const char *eventName)
    {
        DropDownMenu *menu = dynamic_cast<DropDownMenu *>(m_editor->GetButton("New Event"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->SelectOptionByCaption(eventName)) << eventName;
    }

    SoundInstance *Template()
    {
        SoundEventBlueprint *event = m_editor->GetSelectedEvent();
        // Null when no event is selected.
        return event ? event->m_instance : nullptr;
    }

    void Update(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            // Each step adds 0.05 to the clock before the system advances.
            TestSoundNow() += 0.05;
            m_system->Advance();
        }
    }

    // A click on a window's button with the window raised first: the windows
    // it opened may lie over it.
    void Press(WyvWindow *window, const char *name)
    {
        WyvBringWindowToFront(window->m_name);
        ClickButton(window, name);
    }

    // The names of the registered windows.
    std::vector<std::string> WindowNames()
    {
        // Gives the names in registration order, as held in the window library's list.
        std::vector<std::string> names;
        LList<WyvWindow *> *windows = WyvGetWindows();
        for (int i = 0; i < windows->Size(); ++i) names.push_back(windows->GetData(i)->m_name);
        return names;
    }

    TempDir m_dir;
    std::unique_ptr<ScopedChdir> m_chdir;
    PreferenceStore m_preferences;
    FileSystem m_fileSystem;
    EditorSoundInterface m_game;
    SoundSystem *m_system = nullptr;
    SoundEditorWindow *m_editor = nullptr;
};

#endif
