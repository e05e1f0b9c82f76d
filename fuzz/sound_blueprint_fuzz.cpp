// Loads arbitrary bytes as "data/effects.txt" and "data/sounds.txt", as a
// mod's copies of the sound data would be. Whatever the bytes, the names must
// fit their fields, the counts keep to their bounds, and the blueprints must
// survive the sound editor's save: a loaded file saved, read back and saved
// again gives the same text.
//
// Input: the effects file, a NUL byte, the blueprints file. Without a NUL
// byte both files are the whole input.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "filesys/file_system.h"
#include "fuzz_failure.h"
#include "scratch_dir.h"
#include "sound/sound_blueprint_manager.h"
#include "sound/sound_instance.h"
#include "sound/sound_system_interface.h"

namespace {

// The game's property names, so that linked parameters find their links.
class PropertyList : public SoundSystemInterface
{
public:
    // Appends the seven names to the caller's list, one PutData each.
    bool ListProperties(LList<const char *> *list) override
    {
        for (const char *name : {"Object_Longitude", "Object_Latitude", "Object_Velocity", "Camera_Distance",
                                 "Team_Survivors", "Team_Kills", "World_NumExplosions"}) {
            list->PutData(name);
        }
        return true;
    }
};

// A static, so it outlives every manager; LLVMFuzzerInitialize installs it once for all runs.
PropertyList s_properties;

void CheckName(const char *field, const char *what)
{
    // Only the field's own bytes are searched, so a name with no NUL among its SOUND_NAME_SIZE
    // bytes is caught before any string function reads past it.
    if (!memchr(field, '\0', SOUND_NAME_SIZE)) Fail("a name fills its field", what);
}

void Check(SoundBlueprintManager &manager)
{
    // NumUsed counts the filled slots, while the loop below walks every slot up to Size() and
    // skips the empty ones, for which GetDspBlueprint gives null.
    if (manager.m_dspBlueprints.NumUsed() > SoundBlueprintManager::MAX_EFFECTS) Fail("too many effects");
    for (int i = 0; i < manager.m_dspBlueprints.Size(); ++i) {
        DspBlueprint *effect = manager.GetDspBlueprint(i);
        if (!effect) continue;
        CheckName(effect->m_name, "effect");
        if (effect->NumParameters() > SoundBlueprintManager::MAX_EFFECT_PARAMETERS) {
            Fail("an effect with too many values", effect->m_name);
        }
    }
    if (manager.NumObjectTypes() > SoundBlueprintManager::MAX_OBJECT_TYPES) Fail("too many object types");
    for (int t = 0; t < manager.NumObjectTypes(); ++t) {
        const char *type = manager.GetObjectType(t);
        if (strlen(type) >= SOUND_NAME_SIZE) Fail("an object type longer than its field");
        LList<SoundEventBlueprint *> *events = manager.FindEvents(type);
        if (!events) Fail("an object type without its list", type);
        for (int e = 0; e < events->Size(); ++e) {
            const SoundEventBlueprint *blueprint = events->GetData(e);
            CheckName(blueprint->m_eventName, "event");
            const SoundInstance *sound = blueprint->m_instance;
            if (!sound || !sound->m_eventName) Fail("an event without its template", blueprint->m_eventName);
            CheckName(sound->m_soundName, "sound");
            for (int f = 0; f < sound->m_dspFx.Size(); ++f) {
                // Each effect on a template names its blueprint by its m_type index; a null result
                // means that index reaches no loaded effect.
                if (!manager.GetDspBlueprint(sound->m_dspFx.GetData(f)->m_type)) {
                    Fail("an effect that no blueprint defines", sound->m_eventName);
                }
            }
        }
    }
    for (int g = 0; g < manager.m_sampleGroups.Size(); ++g) {
        const SampleGroup *group = manager.m_sampleGroups.GetData(g);
        CheckName(group->m_name, "group");
        for (int s = 0; s < group->m_samples.Size(); ++s) {
            const char *sample = group->m_samples.GetData(s);
            // A sample name must be neither empty nor too long for its field.
            if (!sample[0] || strlen(sample) >= SOUND_NAME_SIZE) Fail("a sample name that cannot be played");
        }
    }
}

void Load(SoundBlueprintManager &manager)
{
    // Clearing first and freeing retired templates means the second call starts from an empty
    // manager; effects load before blueprints so a blueprint's effects can find theirs.
    manager.ClearBlueprints();
    manager.FreeRetiredTemplates();
    manager.LoadEffects();
    manager.LoadBlueprints();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StartScratchTarget();
    const std::string scratch = ScratchDirectory();
    // The folder is made once here, so the data/effects.txt and data/sounds.txt paths written in
    // each run resolve through the search prefix below.
    if (mkdir((scratch + "/data").c_str(), 0755) != 0) Fail("no data folder", scratch);
    g_fileSystem = new FileSystem();
    g_fileSystem->AddSearchPrefix((scratch + "/").c_str());
    // Installed before any load, so that linked parameters find the property names.
    SetSoundSystemInterface(&s_properties);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t *split = static_cast<const uint8_t *>(memchr(data, '\0', size));
    // For "ab\0cde" (size 6), split is at index 2: effectsSize is 2, sounds points at "cde", and
    // soundsSize is 6 - 2 - 1 = 3.
    const size_t effectsSize = split ? (size_t)(split - data) : size;
    const uint8_t *sounds = split ? split + 1 : data;
    const size_t soundsSize = split ? size - effectsSize - 1 : size;

    const std::string effectsPath = ScratchPath("data/effects.txt");
    const std::string soundsPath = ScratchPath("data/sounds.txt");
    if (!WriteScratchFile(effectsPath, data, effectsSize)) Fail("the effects cannot be written", effectsPath);
    if (!WriteScratchFile(soundsPath, sounds, soundsSize)) Fail("the blueprints cannot be written", soundsPath);

    SoundBlueprintManager manager;
    Load(manager);
    Check(manager);

    const std::string first = ScratchPath("saved_first.txt");
    manager.SaveBlueprints(first.c_str());
    std::string saved;
    if (!ReadScratchFile(first, &saved)) Fail("nothing saved", first);
    // Only the blueprints file is replaced, so the second load reads the same effects as the
    // first.
    if (!WriteScratchFile(soundsPath, saved.data(), saved.size())) Fail("the blueprints cannot be written", soundsPath);
    Load(manager);
    Check(manager);
    const std::string second = ScratchPath("saved_second.txt");
    manager.SaveBlueprints(second.c_str());
    std::string again;
    if (!ReadScratchFile(second, &again)) Fail("nothing saved", second);
    // The message carries at most the first 2000 characters of the saved text.
    if (saved != again) Fail("a saved file reads back differently", saved.substr(0, 2000));

    // What the sound editor asks of the groups.
    manager.NewSampleGroup(nullptr);
    if (manager.m_sampleGroups.Size() > 1) {
        const SampleGroup *group = manager.m_sampleGroups.GetData(0);
        // The old name is copied first, so the name passed to the rename shares no storage with
        // the field it changes.
        std::string name = group->m_name;
        manager.RenameSampleGroup(name.c_str(), "renamed");
        if (group->m_samples.Size() > 0) manager.IsSampleUsed(group->m_samples.GetData(0));
    }
    manager.GetEvents("Object_sub");
    // The final clear and free of retired templates run every path those calls take on a manager
    // that is still loaded.
    manager.ClearBlueprints();
    manager.FreeRetiredTemplates();
    return 0;
}
