/*
 * Holds one sound-driving value and moves it between the sound files and the running sound: Read
 * parses a parameter line into the definition fields, Write prints them back in the same token
 * order, and Evaluate turns an input into m_output. Type and update-type names are matched against
 * the two tables by position, so an index is the enum value. Link indices point into the property
 * list that the sound interface gives, looked up again on each call.
 */
#include "sound/sound_parameter.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "filesys/text_reader.h"
#include "filesys/text_writer.h"
#include "math/random_number.h"
#include "sound/sound_system_interface.h"
#include "zorbin/llist.h"

namespace {

// Each table's order must follow its enum, since IndexOf's result is used directly as the type.
const char *const s_typeNames[SoundParameter::NumTypes] = {
    "TypeFixedValue", "TypeRangedRandom", "TypeLinked"};
const char *const s_updateTypeNames[SoundParameter::NumUpdateTypes] = {
    "UpdateConstantly", "UpdateOncePerLoop"};

// A number the line does not hold reads as 0, as atof reads an empty text.
float NextNumber(TextReader *reader)
{
    const char *token = reader->NextToken();
    return token ? (float)atof(token) : 0.0f;
}

// Returns the first case-insensitive match, or -1 for a null or unknown name.
int IndexOf(const char *const *names, int count, const char *name)
{
    if (!name) return -1;
    for (int i = 0; i < count; ++i) {
        if (strcasecmp(names[i], name) == 0) return i;
    }
    return -1;
}

} // namespace

SoundParameter::SoundParameter()
    : m_type(TypeFixedValue), m_link(-1), m_updateType(UpdateConstantly),
      m_inputLower(0.0f), m_outputLower(0.0f), m_inputUpper(0.0f), m_outputUpper(0.0f),
      m_rawOutput(0.0f), m_smooth(0.0f), m_input(0.0f), m_output(0.0f)
{
}

SoundParameter::SoundParameter(float value)
    : SoundParameter()
{
    m_outputLower = value;
}

void SoundParameter::Copy(const SoundParameter &source)
{
    m_type = source.m_type;
    m_link = source.m_link;
    m_updateType = source.m_updateType;
    m_inputLower = source.m_inputLower;
    m_outputLower = source.m_outputLower;
    m_inputUpper = source.m_inputUpper;
    m_outputUpper = source.m_outputUpper;
    m_smooth = source.m_smooth;
}

void SoundParameter::Evaluate(float input)
{
    m_input = input;
    switch (m_type) {
    case TypeFixedValue:
        m_output = m_outputLower;
        return;

    // The random value is the minimum plus a draw of width outputUpper minus outputLower.
    case TypeRangedRandom:
        m_rawOutput = m_outputLower + FreeRandomFloat(m_outputUpper - m_outputLower);
        break;

    case TypeLinked: {
        // The two points may come in either order.
        const bool ascending = m_inputUpper > m_inputLower;
        // Outside the span the nearer end is held: with inputLower 0→10 and inputUpper 100→20,
        // input -5 gives 10, input 150 gives 20, and input 50 interpolates to 15. Equal input
        // points never reach the division, because any input is then at or below both or at or
        // above both.
        if (input <= m_inputLower && input <= m_inputUpper) {
            m_rawOutput = ascending ? m_outputLower : m_outputUpper;
        } else if (input >= m_inputLower && input >= m_inputUpper) {
            m_rawOutput = ascending ? m_outputUpper : m_outputLower;
        } else {
            m_rawOutput = m_outputLower + (m_outputUpper - m_outputLower) *
                                              (input - m_inputLower) / (m_inputUpper - m_inputLower);
        }
        break;
    }

    // An unknown type (-1) leaves every output as it was.
    default:
        return;
    }

    // The weight is the square root of m_smooth: smooth 0.25 gives w 0.5, so each evaluation moves
    // the output halfway from its last value toward the raw one; smooth 0 takes the raw value at
    // once.
    const float w = GetSmoothWeight();
    m_output = w * m_output + (1.0f - w) * m_rawOutput;
}

bool SoundParameter::IsFixedAt(float value) const
{
    return m_type == TypeFixedValue && m_outputLower == value;
}

// The amount is meant to lie in 0..1; outside it the weight would let the
// output run away (or become NaN), so the weight is held to 0..1.
float SoundParameter::GetSmoothWeight() const
{
    return sqrtf(fminf(fmaxf(m_smooth, 0.0f), 1.0f));
}

void SoundParameter::Read(TextReader *reader)
{
    reader->NextToken();   // "PARAMETER"
    const char *typeName = reader->NextToken();
    // An unknown type reads no numbers, so the token after the type name is taken as the update
    // type.
    m_type = GetTypeIndex(typeName);
    switch (m_type) {
    case TypeFixedValue:
        m_outputLower = NextNumber(reader);
        break;
    case TypeRangedRandom:
        m_outputLower = NextNumber(reader);
        m_outputUpper = NextNumber(reader);
        m_smooth = NextNumber(reader);
        break;
    case TypeLinked: {
        m_inputLower = NextNumber(reader);
        m_outputLower = NextNumber(reader);
        m_inputUpper = NextNumber(reader);
        m_outputUpper = NextNumber(reader);
        m_smooth = NextNumber(reader);
        const char *property = reader->NextToken();
        // A line without a property name leaves the parameter unlinked.
        m_link = property ? GetLinkIndex(property) : -1;
        break;
    }
    default:
        break;
    }
    m_updateType = GetUpdateTypeIndex(reader->NextToken());
    // Gives a freshly read parameter an output at once; with smoothing it starts from the previous
    // m_output, which is 0 on a new object.
    Evaluate(0.0f);
}

// A type or update type the file did not name is written as the first name
// of its table (a fixed value, updated constantly), so the line reads back.
void SoundParameter::Write(TextFileWriter *writer, const char *name, int indent) const
{
    for (int i = 0; i < indent; ++i) writer->printf("\t");
    const int type = (m_type >= 0 && m_type < NumTypes) ? m_type : TypeFixedValue;
    writer->printf("%-18s PARAMETER %-18s", name, GetTypeName(type));
    switch (type) {
    case TypeFixedValue:
        writer->printf("%8.2f", m_outputLower);
        break;
    case TypeRangedRandom:
        writer->printf("%8.2f %8.2f %8.2f", m_outputLower, m_outputUpper, m_smooth);
        break;
    // Linked parameters, which the earlier check leaves as the only remaining type; an unlinked or
    // out-of-range link is written as "Nothing".
    default: {
        const char *property = GetPropertyName(m_link);
        writer->printf("%8.2f %8.2f %8.2f %8.2f %8.2f  %s", m_inputLower, m_outputLower, m_inputUpper,
                       m_outputUpper, m_smooth, property ? property : "Nothing");
        break;
    }
    }
    const int updateType =
        (m_updateType >= 0 && m_updateType < NumUpdateTypes) ? m_updateType : UpdateConstantly;
    writer->printf("  %s\n", GetUpdateTypeName(updateType));
}

const char *SoundParameter::GetTypeName(int index)
{
    return (index >= 0 && index < NumTypes) ? s_typeNames[index] : nullptr;
}

const char *SoundParameter::GetUpdateTypeName(int index)
{
    return (index >= 0 && index < NumUpdateTypes) ? s_updateTypeNames[index] : nullptr;
}

int SoundParameter::GetTypeIndex(const char *name)
{
    return IndexOf(s_typeNames, NumTypes, name);
}

int SoundParameter::GetUpdateTypeIndex(const char *name)
{
    return IndexOf(s_updateTypeNames, NumUpdateTypes, name);
}

int SoundParameter::GetLinkIndex(const char *propertyName)
{
    if (!propertyName) return -1;
    LList<const char *> properties;
    // The index is a position in the interface's current list, so it stays meaningful only while
    // that list keeps its order.
    GetSoundSystemInterface().ListProperties(&properties);
    for (int i = 0; i < properties.Size(); ++i) {
        const char *property = properties.GetData(i);
        if (property && strcasecmp(property, propertyName) == 0) return i;
    }
    return -1;
}

const char *SoundParameter::GetPropertyName(int linkIndex)
{
    if (linkIndex == -1) return "Nothing";
    LList<const char *> properties;
    GetSoundSystemInterface().ListProperties(&properties);
    return properties.ValidIndex(linkIndex) ? properties.GetData(linkIndex) : nullptr;
}
