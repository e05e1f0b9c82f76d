#ifndef _included_sound_blueprint_manager_h
#define _included_sound_blueprint_manager_h

// Which sounds each event makes and how: the event blueprints of
// "data/sounds.txt" by object type, the DSP effects of "data/effects.txt"
// and the named sample groups. The sound system copies an event's template
// whenever the event is triggered; the sound editor changes them in place
// and saves them back.
//
// Both files are outside input (mods bring their own): a missing value
// reads as 0 or empty, a line the format does not know is skipped, every
// name is cut to its field and the counts are bounded, so no file can do
// more than make a sound wrong. Missing files are fatal.

#include "zorbin/darray.h"
#include "zorbin/hash_table.h"
#include "zorbin/llist.h"

class SoundInstance;
class TextReader;

#define SOUND_NAME_SIZE 256

class SoundEventBlueprint
{
public:
    SoundEventBlueprint();
    ~SoundEventBlueprint();

    SoundEventBlueprint(const SoundEventBlueprint &) = delete;
    SoundEventBlueprint &operator=(const SoundEventBlueprint &) = delete;

    char m_eventName[SOUND_NAME_SIZE];
    SoundInstance *m_instance;      // the template; owned
};

class DspBlueprintParameter
{
public:
    enum
    {
        DataTypeFloat,
        DataTypeInt
    };

    char m_name[SOUND_NAME_SIZE];
    float m_min;
    float m_max;
    float m_default;
    int m_dataType;
};

class DspBlueprint
{
public:
    DspBlueprint();
    ~DspBlueprint();

    DspBlueprint(const DspBlueprint &) = delete;
    DspBlueprint &operator=(const DspBlueprint &) = delete;

    // Fills the outputs given; null, with the outputs untouched, out of range.
    DspBlueprintParameter *GetParameter(int index, float *minimum, float *maximum, float *defaultValue,
                                        int *dataType);
    int NumParameters() const { return m_params.NumUsed(); }

    char m_name[SOUND_NAME_SIZE];
    DArray<DspBlueprintParameter *> m_params;
};

class SampleGroup
{
public:
    SampleGroup();
    ~SampleGroup();

    SampleGroup(const SampleGroup &) = delete;
    SampleGroup &operator=(const SampleGroup &) = delete;

    void SetName(const char *name);
    void AddSample(const char *name);

    char m_name[SOUND_NAME_SIZE];
    LList<char *> m_samples;        // owned copies, lower case, no extension
};

class SoundBlueprintManager
{
public:
    // The most effects "data/effects.txt" may define, and the most values
    // one effect takes (an effect instance carries this many).
    static constexpr int MAX_EFFECTS = 64;
    static constexpr int MAX_EFFECT_PARAMETERS = 13;
    // The most object types "data/sounds.txt" may name.
    static constexpr int MAX_OBJECT_TYPES = 1024;

    SoundBlueprintManager();
    ~SoundBlueprintManager();

    SoundBlueprintManager(const SoundBlueprintManager &) = delete;
    SoundBlueprintManager &operator=(const SoundBlueprintManager &) = delete;

    // The list of an object type, entered empty when the type is new (the
    // sound editor adds events to it).
    LList<SoundEventBlueprint *> *GetEvents(const char *objectType);
    // The same without entering anything: null for an unknown type.
    LList<SoundEventBlueprint *> *FindEvents(const char *objectType) const;

    DspBlueprint *GetDspBlueprint(int type);
    // The first effect of that name in any case, -1 when none.
    int GetDspType(const char *name);
    int NumDspBlueprints() const { return m_dspBlueprints.Size(); }

    void LoadEffects();
    void LoadBlueprints();
    // Into the working directory; the file name is for tests and tools.
    void SaveBlueprints(const char *fileName = "data/sounds.txt");

    // Deletes every blueprint, effect and group. The templates of the
    // deleted blueprints are kept (retired), as live sounds still refer to
    // them: the sound system moves each live sound on to its event's new
    // template (FindSuccessor) and then lets the manager free them.
    void ClearBlueprints();
    // The template that now stands for a retired one: the blueprint of the
    // same object type and event name, counted among the blueprints of that
    // name as the old one was; null when the event has no such blueprint
    // any more. A template that is not retired stands for itself.
    SoundInstance *FindSuccessor(SoundInstance *oldTemplate);
    bool IsRetired(const SoundInstance *instance) const;
    void FreeRetiredTemplates();
    // The template of an event the sound editor deleted: live sounds copied
    // from it still refer to it, so it is kept while the manager lives.
    void KeepDeletedTemplate(SoundInstance *instance);

    SampleGroup *NewSampleGroup(const char *name);
    SampleGroup *GetSampleGroup(const char *name);
    bool RenameSampleGroup(const char *oldName, const char *newName);
    bool IsSampleUsed(const char *sampleName);

    // The object types in the order they were entered.
    int NumObjectTypes() const { return m_objectTypes.Size(); }
    const char *GetObjectType(int index) const { return m_objectTypes.GetData(index); }

    HashTable<LList<SoundEventBlueprint *> *> m_eventBlueprints;
    DArray<DspBlueprint *> m_dspBlueprints;
    LList<SampleGroup *> m_sampleGroups;

private:
    struct RetiredTemplate
    {
        SoundInstance *m_template;      // owned
        char *m_objectType;             // owned
        char *m_eventName;              // owned
        int m_ordinal;                  // among the type's blueprints of that name
    };

    // An event block after its EVENT line, up to its END.
    SoundEventBlueprint *ReadEvent(TextReader *reader, const char *objectType, const char *eventName);
    void ReadEffect(TextReader *reader, SoundInstance *instance, const char *effectName);

    LList<char *> m_objectTypes;        // owned copies, in the order entered
    LList<RetiredTemplate> m_retired;
    LList<SoundInstance *> m_deletedTemplates;   // owned
};

// A name as the blueprints keep sample names: lower case, without its
// extension (from the last '.'), at most SOUND_NAME_SIZE - 1 characters.
void NormaliseSoundName(char (&out)[SOUND_NAME_SIZE], const char *name);

#endif
