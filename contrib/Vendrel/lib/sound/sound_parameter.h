#ifndef _included_sound_parameter_h
#define _included_sound_parameter_h

// One value that drives a sound: fixed, drawn from a range, or mapped from a
// game property through the straight line between two points. Random and
// linked values can be smoothed over successive evaluations. A plain record:
// assigning one copies its state too, Copy only the definition.

class TextReader;
class TextFileWriter;

class SoundParameter
{
public:
    enum
    {
        TypeFixedValue,
        TypeRangedRandom,
        TypeLinked,
        NumTypes
    };

    enum
    {
        UpdateConstantly,
        UpdateOncePerLoop,
        NumUpdateTypes
    };

    int m_type;             // -1 when the file named no known type
    int m_link;             // index in the interface's property list, -1 none
    int m_updateType;       // -1 when the file named no known update type
    float m_inputLower;
    float m_outputLower;    // fixed: the value; random: the minimum
    float m_inputUpper;
    float m_outputUpper;    // random: the maximum
    float m_rawOutput;      // before smoothing
    float m_smooth;         // 0 none .. 1
    float m_input;
    float m_output;

    SoundParameter();
    // Does not evaluate: the output stays 0 until the first Evaluate.
    explicit SoundParameter(float value);

    // The definition only; this parameter keeps its own outputs, so smoothing
    // continues from where it was.
    void Copy(const SoundParameter &source);

    void Evaluate(float input);
    float GetOutput() const { return m_output; }
    bool IsFixedAt(float value) const;
    float GetSmoothWeight() const;

    // The rest of a parameter line, after its keyword. Numbers the line
    // lacks read as 0.
    void Read(TextReader *reader);
    void Write(TextFileWriter *writer, const char *name, int indent) const;

    // Null for an index outside the table.
    static const char *GetTypeName(int index);
    static const char *GetUpdateTypeName(int index);
    // Compared without regard to case; -1 for none.
    static int GetTypeIndex(const char *name);
    static int GetUpdateTypeIndex(const char *name);

    // The first property of the sound interface's list with that name in any
    // case, -1 when none.
    static int GetLinkIndex(const char *propertyName);
    // "Nothing" for -1; null beyond the list. The text belongs to the
    // interface.
    static const char *GetPropertyName(int linkIndex);
};

#endif
