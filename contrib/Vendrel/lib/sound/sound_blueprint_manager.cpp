/*
 * Reads effect definitions and per-object sound event blueprints from two text files, keeps them
 * in memory and writes the blueprints back out. LoadEffects fills the effect table, and
 * LoadBlueprints resolves EFFECT names through that table, so it must run after LoadEffects or
 * every effect is dropped as unknown. ReadEvent and ReadEffect parse nested blocks ending in END
 * into SoundInstance templates. ClearBlueprints does not delete those templates; it moves them to
 * a retired list keyed by object type, event name and ordinal. FindSuccessor can then map a
 * template still in use to its counterpart after a reload, until FreeRetiredTemplates deletes
 * them.
 */
#include "sound/sound_blueprint_manager.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "filesys/file_system.h"
#include "filesys/text_reader.h"
#include "filesys/text_writer.h"
#include "misc/debug_utils.h"
#include "misc/string_utils.h"
#include "sound/sound_instance.h"

namespace {

const char *const EFFECTS_FILE = "data/effects.txt";
const char *const BLUEPRINTS_FILE = "data/sounds.txt";
const char *const SEPARATOR_LINE = "# =========================================================\n";

void CopyName(char (&out)[SOUND_NAME_SIZE], const char *name)
{
    // The "%s" form truncates to SOUND_NAME_SIZE - 1 characters and terminates the result; a null
    // name becomes empty.
    snprintf(out, sizeof(out), "%s", name ? name : "");
}

bool IsKeyword(const char *token, const char *keyword)
{
    // A null token, as at the end of a line, never matches, and case is ignored, so "end" closes a
    // block as well.
    return token && strcasecmp(token, keyword) == 0;
}

// A missing value reads as 0, as the C library reads an empty text; a whole
// number beyond the int range is held to its end.
int NextInt(TextReader *reader)
{
    const char *token = reader->NextToken();
    if (!token) return 0;
    errno = 0;
    const long value = strtol(token, nullptr, 10);
    // strtol saturates at the long limits and stops at the first non-digit. Where long is wider
    // than int, these checks hold the value to int: "5000000000" gives INT_MAX, "12abc" gives 12
    // and "abc" gives 0.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

float NextFloat(TextReader *reader)
{
    const char *token = reader->NextToken();
    // Same rules as NextInt, through strtod: no token, or no leading number, gives 0.
    return token ? (float)strtod(token, nullptr) : 0.0f;
}

// The next line with a token; false at the end of the file.
bool NextLineWithTokens(TextReader *reader)
{
    while (reader->ReadLine()) {
        // Lines without a token are passed over, so blank lines may sit anywhere inside a block.
        if (reader->HasToken()) return true;
    }
    return false;
}

// A sample name as the reader turns it back into itself: one that still
// holds a '.' gets an extension, which the reader takes off again.
void WriteSoundName(TextFileWriter *out, const char *format, const char *name)
{
    char text[SOUND_NAME_SIZE + 8];
    // For example, "foo.bar" is written as "foo.bar.ogg", and NormaliseSoundName cuts at the last
    // dot to give "foo.bar" back; "foo" is written bare. The eight spare bytes hold the suffix
    // even on a full-length name.
    snprintf(text, sizeof(text), "%s%s", name, strchr(name, '.') ? ".ogg" : "");
    out->printf(format, text);
}

// Whether the parameter reads back as the default that a left-out line
// gives: a fixed value (a type the file did not name is written as fixed)
// that shows as the default at the two decimals it is written with.
bool WrittenAsFixedAt(const SoundParameter &parameter, float value)
{
    // For example, an m_outputLower of 1.004 or 0.996 prints as "    1.00", the same as a default
    // of 1.0, so the parameter counts as the default and is left out.
    const bool fixed = parameter.m_type == SoundParameter::TypeFixedValue || parameter.m_type < 0 ||
                       parameter.m_type >= SoundParameter::NumTypes;
    if (!fixed) return false;
    char written[64];
    char expected[64];
    snprintf(written, sizeof(written), "%8.2f", parameter.m_outputLower);
    snprintf(expected, sizeof(expected), "%8.2f", value);
    return strcmp(written, expected) == 0;
}

} // namespace

void NormaliseSoundName(char (&out)[SOUND_NAME_SIZE], const char *name)
{
    if (!name) name = "";
    const char *dot = strrchr(name, '.');
    // Everything from the last dot on is dropped, so "Boom.OGG" becomes "boom" and "a.b.ogg"
    // becomes "a.b". A name without a dot is kept whole, clipped to the buffer and lowered.
    size_t length = dot ? (size_t)(dot - name) : strlen(name);
    if (length > SOUND_NAME_SIZE - 1) length = SOUND_NAME_SIZE - 1;
    for (size_t i = 0; i < length; ++i) out[i] = (char)tolower((unsigned char)name[i]);
    out[length] = '\0';
}

// --- records --------------------------------------------------------------------------

SoundEventBlueprint::SoundEventBlueprint()
    : m_instance(nullptr)
{
    m_eventName[0] = '\0';
}

SoundEventBlueprint::~SoundEventBlueprint()
{
    // The blueprint owns its template; ClearBlueprints nulls m_instance first so that a retired
    // template survives this delete.
    delete m_instance;
}

DspBlueprint::DspBlueprint()
{
    m_name[0] = '\0';
}

DspBlueprint::~DspBlueprint()
{
    m_params.EmptyAndDelete();
}

DspBlueprintParameter *DspBlueprint::GetParameter(int index, float *minimum, float *maximum, float *defaultValue,
                                                  int *dataType)
{
    // An invalid index returns null and leaves every out-value untouched; each out pointer may be
    // null to skip it.
    if (!m_params.ValidIndex(index)) return nullptr;
    DspBlueprintParameter *parameter = m_params.GetData(index);
    if (minimum) *minimum = parameter->m_min;
    if (maximum) *maximum = parameter->m_max;
    if (defaultValue) *defaultValue = parameter->m_default;
    if (dataType) *dataType = parameter->m_dataType;
    return parameter;
}

SampleGroup::SampleGroup()
{
    m_name[0] = '\0';
}

SampleGroup::~SampleGroup()
{
    // The names come from CopyString, so they are freed as arrays.
    m_samples.EmptyAndDeleteArray();
}

void SampleGroup::SetName(const char *name)
{
    CopyName(m_name, name);
}

void SampleGroup::AddSample(const char *name)
{
    m_samples.PutData(CopyString(name ? name : ""));
}

// --- manager --------------------------------------------------------------------------

SoundBlueprintManager::SoundBlueprintManager()
{
}

SoundBlueprintManager::~SoundBlueprintManager()
{
    // ClearBlueprints moves every live template into the retired list, and FreeRetiredTemplates
    // then deletes them; templates kept through KeepDeletedTemplate go last.
    ClearBlueprints();
    FreeRetiredTemplates();
    m_deletedTemplates.EmptyAndDelete();
}

void SoundBlueprintManager::KeepDeletedTemplate(SoundInstance *instance)
{
    // A null instance is ignored; a kept one is deleted with the manager.
    if (instance) m_deletedTemplates.PutData(instance);
}

LList<SoundEventBlueprint *> *SoundBlueprintManager::FindEvents(const char *objectType) const
{
    // The key is looked up as given; GetEvents clips it first so that lookups and inserts agree.
    return objectType ? m_eventBlueprints.GetData(objectType) : nullptr;
}

LList<SoundEventBlueprint *> *SoundBlueprintManager::GetEvents(const char *objectType)
{
    char name[SOUND_NAME_SIZE];
    // Clipping the name the way CopyName clips file tokens makes a long name find the same entry
    // each time. A new type is also appended to m_objectTypes, which fixes the order
    // SaveBlueprints writes in.
    CopyName(name, objectType);
    LList<SoundEventBlueprint *> *events = FindEvents(name);
    if (events) return events;
    events = new LList<SoundEventBlueprint *>();
    m_eventBlueprints.PutData(name, events);
    m_objectTypes.PutData(CopyString(name));
    return events;
}

DspBlueprint *SoundBlueprintManager::GetDspBlueprint(int type)
{
    // The effect type is the slot index; an unused or out-of-range slot gives null.
    return m_dspBlueprints.ValidIndex(type) ? m_dspBlueprints.GetData(type) : nullptr;
}

int SoundBlueprintManager::GetDspType(const char *name)
{
    // Returns the first match, ignoring case, or -1, which ReadEffect treats as an unknown effect.
    for (int i = 0; i < m_dspBlueprints.Size(); ++i) {
        if (m_dspBlueprints.ValidIndex(i) && strcasecmp(m_dspBlueprints.GetData(i)->m_name, name) == 0) return i;
    }
    return -1;
}

void SoundBlueprintManager::LoadEffects()
{
    if (m_dspBlueprints.Size() < 15) m_dspBlueprints.SetSize(15);
    TextReader *reader = g_fileSystem ? g_fileSystem->OpenTextReader(EFFECTS_FILE) : nullptr;
    if (!reader || !reader->IsOpen()) {
        delete reader;
        FatalError("Couldn't load %s", EFFECTS_FILE);
    }

    // A block opens at any line with tokens (the position of the block is
    // the effect's type) and ends at a line beginning with END.
    while (NextLineWithTokens(reader)) {
        // The first token of a header line is skipped; the second is the effect's name.
        reader->NextToken();
        const char *name = reader->NextToken();
        DspBlueprint *blueprint = nullptr;
        // Past MAX_EFFECTS the block is still read to its END, with blueprint left null, so the
        // next block starts at the right line.
        if (m_dspBlueprints.NumUsed() < MAX_EFFECTS) {
            blueprint = new DspBlueprint();
            CopyName(blueprint->m_name, name);
            m_dspBlueprints.PutData(blueprint);
        } else {
            LogWrite("%s: more than %d effects, %s left out\n", EFFECTS_FILE, MAX_EFFECTS, name ? name : "");
        }

        while (NextLineWithTokens(reader)) {
            const char *first = reader->NextToken();
            if (IsKeyword(first, "END")) break;
            if (!blueprint) continue;
            // Values past MAX_EFFECT_PARAMETERS are logged and skipped, while the rest of the
            // block is still read.
            if (blueprint->NumParameters() >= MAX_EFFECT_PARAMETERS) {
                LogWrite("%s: effect %s takes at most %d values, %s left out\n", EFFECTS_FILE, blueprint->m_name,
                         MAX_EFFECT_PARAMETERS, first);
                continue;
            }
            DspBlueprintParameter *parameter = new DspBlueprintParameter();
            // Each line gives name, minimum, maximum, default and data type, and a missing value
            // reads as 0.
            CopyName(parameter->m_name, first);
            parameter->m_min = NextFloat(reader);
            parameter->m_max = NextFloat(reader);
            parameter->m_default = NextFloat(reader);
            parameter->m_dataType = NextInt(reader);
            blueprint->m_params.PutData(parameter);
        }
    }
    delete reader;
}

void SoundBlueprintManager::LoadBlueprints()
{
    TextReader *reader = g_fileSystem ? g_fileSystem->OpenTextReader(BLUEPRINTS_FILE) : nullptr;
    if (!reader || !reader->IsOpen()) {
        delete reader;
        FatalError("Couldn't open %s", BLUEPRINTS_FILE);
    }

    // A header with any other keyword is skipped on its own, so the lines after it are taken as
    // headers too.
    while (NextLineWithTokens(reader)) {
        const char *keyword = reader->NextToken();
        const char *nameToken = reader->NextToken();
        char name[SOUND_NAME_SIZE];
        CopyName(name, nameToken);

        if (IsKeyword(keyword, "OBJECT")) {
            LList<SoundEventBlueprint *> *events = FindEvents(name);
            // A repeated OBJECT block appends to the same list. A new type is made only while
            // under MAX_OBJECT_TYPES; otherwise its events are still parsed and then deleted, so
            // the reader stays in step with the file.
            if (!events && m_objectTypes.Size() < MAX_OBJECT_TYPES) events = GetEvents(name);
            if (!events) LogWrite("%s: more than %d object types, %s left out\n", BLUEPRINTS_FILE, MAX_OBJECT_TYPES, name);
            while (NextLineWithTokens(reader)) {
                const char *first = reader->NextToken();
                if (IsKeyword(first, "END")) break;
                // The first token of an event line, EVENT when written by SaveBlueprints, is not
                // checked; the second is the event name.
                SoundEventBlueprint *blueprint = ReadEvent(reader, name, reader->NextToken());
                if (events) events->PutData(blueprint);
                else delete blueprint;
            }
        } else if (IsKeyword(keyword, "SAMPLEGROUP")) {
            // name is an array and never null here, so a bare SAMPLEGROUP line makes a group with
            // an empty name rather than a generated one. A repeated name adds a second group.
            SampleGroup *group = NewSampleGroup(name);
            while (NextLineWithTokens(reader)) {
                const char *first = reader->NextToken();
                if (IsKeyword(first, "END")) break;
                // A line without a sample name adds nothing: there would be
                // no file to play.
                char sample[SOUND_NAME_SIZE];
                NormaliseSoundName(sample, reader->NextToken());
                if (sample[0]) group->AddSample(sample);
            }
        }
    }
    delete reader;
}

SoundEventBlueprint *SoundBlueprintManager::ReadEvent(TextReader *reader, const char *objectType,
                                                      const char *eventName)
{
    SoundEventBlueprint *blueprint = new SoundEventBlueprint();
    CopyName(blueprint->m_eventName, eventName);
    SoundInstance *instance = new SoundInstance();
    // Takes the clipped copy of the event name rather than the raw token.
    instance->SetEventName(objectType, blueprint->m_eventName);
    blueprint->m_instance = instance;

    while (NextLineWithTokens(reader)) {
        const char *key = reader->NextToken();
        // A key not listed here is skipped with the rest of its line, and a repeated key
        // overwrites the earlier value. Only EFFECT opens a nested block, which ReadEffect reads
        // up to its own END.
        if (IsKeyword(key, "END")) break;
        if (IsKeyword(key, "SOUNDNAME")) NormaliseSoundName(instance->m_soundName, reader->NextToken());
        else if (IsKeyword(key, "SOURCETYPE")) instance->m_sourceType = NextInt(reader);
        else if (IsKeyword(key, "POSITIONTYPE")) instance->m_positionType = NextInt(reader);
        else if (IsKeyword(key, "INSTANCETYPE")) instance->m_instanceType = NextInt(reader);
        else if (IsKeyword(key, "LOOPTYPE")) instance->m_loopType = NextInt(reader);
        else if (IsKeyword(key, "MINDISTANCE")) instance->m_minDistance = NextFloat(reader);
        else if (IsKeyword(key, "VOLUME")) instance->m_volume.Read(reader);
        else if (IsKeyword(key, "FREQUENCY")) instance->m_frequency.Read(reader);
        else if (IsKeyword(key, "ATTACK")) instance->m_attack.Read(reader);
        else if (IsKeyword(key, "SUSTAIN")) instance->m_sustain.Read(reader);
        else if (IsKeyword(key, "RELEASE")) instance->m_release.Read(reader);
        else if (IsKeyword(key, "LOOPDELAY")) instance->m_loopDelay.Read(reader);
        else if (IsKeyword(key, "EFFECT")) ReadEffect(reader, instance, reader->NextToken());
    }
    return blueprint;
}

void SoundBlueprintManager::ReadEffect(TextReader *reader, SoundInstance *instance, const char *effectName)
{
    // Names resolve through the table filled by LoadEffects, ignoring case.
    const int type = GetDspType(effectName ? effectName : "");
    // An effect that "data/effects.txt" does not define could be neither
    // played nor saved: it is dropped with its block.
    DspEffectInstance *effect = nullptr;
    if (type >= 0) {
        effect = new DspEffectInstance();
        effect->m_type = type;
        effect->SetParent(instance);
    } else {
        LogWrite("%s: unknown effect %s in %s left out\n", BLUEPRINTS_FILE, effectName ? effectName : "",
                 instance->m_eventName ? instance->m_eventName : "");
    }

    // Values are taken by position, whatever the line calls them.
    int index = 0;
    while (NextLineWithTokens(reader)) {
        const char *first = reader->NextToken();
        if (IsKeyword(first, "END")) break;
        // The block is read to its END even for an unknown effect, so the event's later keys are
        // not taken as effect lines. Lines past NUM_PARAMS are read and dropped.
        if (effect && index < DspEffectInstance::NUM_PARAMS) effect->m_params[index].Read(reader);
        ++index;
    }
    if (effect) instance->m_dspFx.PutData(effect);
}

void SoundBlueprintManager::SaveBlueprints(const char *fileName)
{
    // Written beside the old file and renamed over it, so a failed write
    // never leaves the blueprints cut short.
    const std::string tempName = std::string(fileName) + ".tmp";
    TextFileWriter out(tempName.c_str(), false);

    // Types are written in the order they were first seen. A type with no events is skipped, so it
    // is gone after a reload.
    for (int t = 0; t < m_objectTypes.Size(); ++t) {
        const char *objectType = m_objectTypes.GetData(t);
        LList<SoundEventBlueprint *> *events = FindEvents(objectType);
        if (!events || events->Size() == 0) continue;
        out.printf("%s", SEPARATOR_LINE);
        out.printf("OBJECT %s\n", objectType);

        for (int e = 0; e < events->Size(); ++e) {
            const SoundEventBlueprint *blueprint = events->GetData(e);
            const SoundInstance *instance = blueprint->m_instance;
            out.printf("\tEVENT %-20s\n", blueprint->m_eventName);
            WriteSoundName(&out, "\t\tSOUNDNAME          %s\n", instance->m_soundName);
            out.printf("\t\tSOURCETYPE         %d\n\t\tPOSITIONTYPE       %d\n\t\tINSTANCETYPE       %d\n"
                       "\t\tLOOPTYPE           %d\n\t\tMINDISTANCE        %2.2f\n",
                       instance->m_sourceType, instance->m_positionType, instance->m_instanceType,
                       instance->m_loopType, instance->m_minDistance);

            // VOLUME is always written; the other envelope values are written only when they
            // differ, at two decimals, from the value an omitted line gives (1 for frequency, 0
            // for the rest).
            instance->m_volume.Write(&out, "VOLUME", 2);
            if (!WrittenAsFixedAt(instance->m_frequency, 1.0f)) instance->m_frequency.Write(&out, "FREQUENCY", 2);
            if (!WrittenAsFixedAt(instance->m_attack, 0.0f)) instance->m_attack.Write(&out, "ATTACK", 2);
            if (!WrittenAsFixedAt(instance->m_sustain, 0.0f)) instance->m_sustain.Write(&out, "SUSTAIN", 2);
            if (!WrittenAsFixedAt(instance->m_release, 0.0f)) instance->m_release.Write(&out, "RELEASE", 2);
            if (!WrittenAsFixedAt(instance->m_loopDelay, 0.0f)) instance->m_loopDelay.Write(&out, "LOOPDELAY", 2);

            for (int f = 0; f < instance->m_dspFx.Size(); ++f) {
                const DspEffectInstance *effect = instance->m_dspFx.GetData(f);
                // An effect whose type has no blueprint any more is left out of the file.
                DspBlueprint *dspBlueprint = GetDspBlueprint(effect->m_type);
                if (!dspBlueprint) continue;
                out.printf("\t\tEFFECT             %s\n", dspBlueprint->m_name);
                for (int p = 0; p < dspBlueprint->NumParameters() && p < DspEffectInstance::NUM_PARAMS; ++p) {
                    const DspBlueprintParameter *parameter = dspBlueprint->GetParameter(p, nullptr, nullptr, nullptr, nullptr);
                    // The line names come from the effect blueprint, but ReadEffect reads values
                    // by position, so only the order counts on reload.
                    effect->m_params[p].Write(&out, parameter->m_name, 3);
                }
                out.printf("\t\tEND\n");
            }
            out.printf("\tEND\n");
        }
        out.printf("END\n\n\n");
    }

    for (int g = 0; g < m_sampleGroups.Size(); ++g) {
        const SampleGroup *group = m_sampleGroups.GetData(g);
        out.printf("%s", SEPARATOR_LINE);
        out.printf("SAMPLEGROUP %s\n", group->m_name);
        for (int s = 0; s < group->m_samples.Size(); ++s) {
            WriteSoundName(&out, "\tSAMPLE  %s\n", group->m_samples.GetData(s));
        }
        out.printf("END\n\n\n");
    }
    // On failure the temporary file is removed and the old file stays as it was.
    if (!out.Close() || rename(tempName.c_str(), fileName) != 0) {
        LogWrite("Failed to write %s\n", fileName);
        remove(tempName.c_str());
    }
}

void SoundBlueprintManager::ClearBlueprints()
{
    // For each event the template moves to m_retired before the blueprint is freed. The ordinal
    // counts earlier events with the same name (any case) in this list: for events A, B, A, the
    // second A gets ordinal 1.
    for (int slot = (int)m_eventBlueprints.Size() - 1; slot >= 0; --slot) {
        if (!m_eventBlueprints.ValidIndex(slot)) continue;
        // The key is copied because the table is emptied below.
        const char *objectType = m_eventBlueprints.GetKey((unsigned int)slot);
        LList<SoundEventBlueprint *> *events = m_eventBlueprints[(unsigned int)slot];
        for (int e = 0; e < events->Size(); ++e) {
            SoundEventBlueprint *blueprint = events->GetData(e);
            int ordinal = 0;
            for (int k = 0; k < e; ++k) {
                if (strcasecmp(events->GetData(k)->m_eventName, blueprint->m_eventName) == 0) ++ordinal;
            }
            RetiredTemplate retired;
            retired.m_template = blueprint->m_instance;
            retired.m_objectType = CopyString(objectType);
            retired.m_eventName = CopyString(blueprint->m_eventName);
            retired.m_ordinal = ordinal;
            m_retired.PutData(retired);
        }
        for (int e = 0; e < events->Size(); ++e) {
            SoundEventBlueprint *blueprint = events->GetData(e);
            // Nulling m_instance keeps the blueprint destructor from deleting the template that
            // now lives in m_retired.
            blueprint->m_instance = nullptr;
            delete blueprint;
        }
        delete events;
    }
    m_eventBlueprints.Empty();
    m_objectTypes.EmptyAndDeleteArray();
    // Effect blueprints and sample groups go too, so both files must be loaded again before use.
    m_dspBlueprints.EmptyAndDelete();
    m_sampleGroups.EmptyAndDelete();
}

bool SoundBlueprintManager::IsRetired(const SoundInstance *instance) const
{
    for (int i = 0; i < m_retired.Size(); ++i) {
        // Compares pointers only.
        if (m_retired.GetPointer(i)->m_template == instance) return true;
    }
    return false;
}

SoundInstance *SoundBlueprintManager::FindSuccessor(SoundInstance *oldTemplate)
{
    for (int i = 0; i < m_retired.Size(); ++i) {
        const RetiredTemplate *retired = m_retired.GetPointer(i);
        // Finds the event of the same object type and name, ignoring case, at the same ordinal in
        // the reloaded list. With old ordinal 1 and new events A, B, A, it returns the second A's
        // template. It returns null when that event is gone, while a template that was never
        // retired comes back unchanged.
        if (retired->m_template != oldTemplate) continue;
        LList<SoundEventBlueprint *> *events = FindEvents(retired->m_objectType);
        int seen = 0;
        for (int e = 0; events && e < events->Size(); ++e) {
            SoundEventBlueprint *blueprint = events->GetData(e);
            if (strcasecmp(blueprint->m_eventName, retired->m_eventName) != 0) continue;
            if (seen++ == retired->m_ordinal) return blueprint->m_instance;
        }
        return nullptr;
    }
    return oldTemplate;
}

void SoundBlueprintManager::FreeRetiredTemplates()
{
    for (int i = 0; i < m_retired.Size(); ++i) {
        RetiredTemplate *retired = m_retired.GetPointer(i);
        // Once these are deleted, a caller must not pass or use the old template pointers any
        // more.
        delete retired->m_template;
        delete[] retired->m_objectType;
        delete[] retired->m_eventName;
    }
    m_retired.Empty();
}

SampleGroup *SoundBlueprintManager::NewSampleGroup(const char *name)
{
    SampleGroup *group = new SampleGroup();
    if (name) {
        group->SetName(name);
    } else {
        char generated[SOUND_NAME_SIZE];
        // Tries newsamplegroup1, newsamplegroup2 and so on until no group has the name, ignoring
        // case.
        for (int number = 1;; ++number) {
            snprintf(generated, sizeof(generated), "newsamplegroup%d", number);
            if (!GetSampleGroup(generated)) break;
        }
        group->SetName(generated);
    }
    m_sampleGroups.PutData(group);
    return group;
}

SampleGroup *SoundBlueprintManager::GetSampleGroup(const char *name)
{
    if (!name) return nullptr;
    for (int i = 0; i < m_sampleGroups.Size(); ++i) {
        SampleGroup *group = m_sampleGroups.GetData(i);
        if (strcasecmp(group->m_name, name) == 0) return group;
    }
    return nullptr;
}

bool SoundBlueprintManager::RenameSampleGroup(const char *oldName, const char *newName)
{
    // The new name must be free in any case. For example, renaming "Boom" to "boom" fails, because
    // GetSampleGroup finds "Boom" under the new name.
    if (!oldName || !newName || GetSampleGroup(newName)) return false;
    SampleGroup *group = GetSampleGroup(oldName);
    // Events naming oldName are renamed even when no group has that name.
    if (group) group->SetName(newName);
    for (unsigned int slot = 0; slot < m_eventBlueprints.Size(); ++slot) {
        if (!m_eventBlueprints.ValidIndex((int)slot)) continue;
        LList<SoundEventBlueprint *> *events = m_eventBlueprints[slot];
        for (int e = 0; e < events->Size(); ++e) {
            SoundInstance *instance = events->GetData(e)->m_instance;
            // Sound names are kept in lower case while a group keeps the case
            // it was given, and groups are found in any case: an exact
            // comparison would leave the events of a group named with
            // capitals behind, naming a group that no longer exists.
            if (instance->m_sourceType != SoundInstance::Sample && strcasecmp(instance->m_soundName, oldName) == 0) {
                CopyName(instance->m_soundName, newName);
            }
        }
    }
    return true;
}

bool SoundBlueprintManager::IsSampleUsed(const char *sampleName)
{
    if (!sampleName) return false;
    for (unsigned int slot = 0; slot < m_eventBlueprints.Size(); ++slot) {
        if (!m_eventBlueprints.ValidIndex((int)slot)) continue;
        LList<SoundEventBlueprint *> *events = m_eventBlueprints[slot];
        for (int e = 0; e < events->Size(); ++e) {
            const SoundInstance *instance = events->GetData(e)->m_instance;
            // A Sample event names a file directly; any other source type names a group, whose
            // members are compared instead.
            if (instance->m_sourceType == SoundInstance::Sample) {
                if (strcasecmp(instance->m_soundName, sampleName) == 0) return true;
                continue;
            }
            const SampleGroup *group = GetSampleGroup(instance->m_soundName);
            for (int s = 0; group && s < group->m_samples.Size(); ++s) {
                if (strcasecmp(group->m_samples.GetData(s), sampleName) == 0) return true;
            }
        }
    }
    return false;
}
