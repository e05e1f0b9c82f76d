/*
 * Checks how a sound parameter is read from a text line, written back, and evaluated for each of
 * its types: a fixed value, a random value between two bounds, or a value taken from a game
 * property and mapped between two points, each of which can be smoothed against the previous
 * output. A stub interface supplies three property names, and their order gives the link indices
 * 0, 1 and 2 that lines name and written lines must reproduce. SetUp installs that stub and
 * TearDown removes it, so every property-name lookup in these tests sees only those three names.
 */
#include "sound/sound_parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "filesys/text_reader.h"
#include "filesys/text_writer.h"
#include "math/random_number.h"
#include "sound/sound_system_interface.h"
#include "test_support.h"

namespace {

// Lists the properties in a fixed order, and the position in the list is the link index, so
// Camera_Distance is 1 and World_NumExplosions is 2.
class PropertyInterface : public SoundSystemInterface
{
public:
    bool ListProperties(LList<const char *> *list) override
    {
        list->PutData("Object_Longitude");
        list->PutData("Camera_Distance");
        list->PutData("World_NumExplosions");
        return true;
    }
};

class SoundParameterTest : public ::testing::Test
{
protected:
    void SetUp() override { SetSoundSystemInterface(&m_interface); }
    void TearDown() override { SetSoundSystemInterface(nullptr); }

    // Reads the rest of a line as it follows a parameter's keyword.
    static SoundParameter ReadLine(const std::string &rest)
    {
        // The keyword goes in front so the reader sees a whole line, as it would in a file, and
        // the newline ends it.
        const std::string line = "VOLUME " + rest + "\n";
        TextDataReader reader(line.data(), (uint32_t)line.size(), "sounds.txt");
        EXPECT_TRUE(reader.ReadLine());
        // Steps past VOLUME so that Read starts at the parameter's own first token.
        reader.NextToken();
        SoundParameter parameter;
        parameter.Read(&reader);
        return parameter;
    }

    // Writes the parameter as its own line and reads that line back.
    SoundParameter WriteAndRead(const SoundParameter &parameter)
    {
        const std::string path = m_dir.File("parameter.txt");
        {
            TextFileWriter writer(path.c_str(), false);
            parameter.Write(&writer, "VOLUME", 2);
        }
        // Kept so that the tests can check the exact layout of the written line, not just the
        // values read back from it.
        m_written = ReadWholeFile(path);
        TextFileReader reader(path.c_str());
        EXPECT_TRUE(reader.ReadLine());
        reader.NextToken();
        SoundParameter back;
        back.Read(&reader);
        return back;
    }

    // Builds a linked parameter by hand rather than through Read, so only the two points are set
    // and every other field keeps its default.
    static SoundParameter Linked(float in1, float out1, float in2, float out2)
    {
        SoundParameter p;
        p.m_type = SoundParameter::TypeLinked;
        p.m_inputLower = in1;
        p.m_outputLower = out1;
        p.m_inputUpper = in2;
        p.m_outputUpper = out2;
        return p;
    }

    PropertyInterface m_interface;
    TempDir m_dir;
    std::string m_written;
};

} // namespace

TEST_F(SoundParameterTest, LinkedValuesFollowTheLineInEitherPointOrder)
{
    struct Case
    {
        float in1, out1, in2, out2;
        float input;
        float expected;
    };
    // The points (0,1) and (500,0) are given in both orders, and 250 lies halfway between them,
    // giving 0.5; inputs beyond either end take the output of the nearer point.
    const Case cases[] = {
        {0, 1, 500, 0, 250, 0.5f},
        {0, 1, 500, 0, -10, 1.0f},
        {0, 1, 500, 0, 900, 0.0f},
        {500, 0, 0, 1, 250, 0.5f},
        {500, 0, 0, 1, -10, 1.0f},
        {500, 0, 0, 1, 900, 0.0f},
        {100, 3, 100, 7, 100, 7.0f},   // equal inputs: the second point
    };
    for (const Case &c : cases) {
        SoundParameter p = Linked(c.in1, c.out1, c.in2, c.out2);
        p.Evaluate(c.input);
        EXPECT_FLOAT_EQ(p.GetOutput(), c.expected)
            << "(" << c.in1 << "," << c.out1 << ") (" << c.in2 << "," << c.out2 << ") at " << c.input;
        // The raw input is stored as given, even when it lies outside the span.
        EXPECT_EQ(p.m_input, c.input);
    }
}

TEST_F(SoundParameterTest, SmoothingKeepsPartOfThePreviousOutput)
{
    SoundParameter p = Linked(0, 0, 1, 1);
    p.m_smooth = 0.25f;   // keeps half
    // Starting from an output of 0 with a target of 1, each evaluation moves halfway: first to
    // 0.5, then to 0.75.
    p.Evaluate(1.0f);
    EXPECT_FLOAT_EQ(p.GetOutput(), 0.5f);
    p.Evaluate(1.0f);
    EXPECT_FLOAT_EQ(p.GetOutput(), 0.75f);

    // A fixed value ignores its smoothing and its input.
    SoundParameter fixed(3.5f);
    // The constructor does not evaluate, so the output is 0 until the first Evaluate.
    EXPECT_EQ(fixed.GetOutput(), 0.0f);
    fixed.m_smooth = 0.9f;
    fixed.Evaluate(123.0f);
    EXPECT_EQ(fixed.GetOutput(), 3.5f);
    EXPECT_TRUE(fixed.IsFixedAt(3.5f));
}

TEST_F(SoundParameterTest, RangedValuesStayInTheirBounds)
{
    // A fixed seed makes the 2000 draws repeatable, so the check that they come within 0.02 of
    // each bound gives the same result on every run.
    FreeRandomSeed(7);
    SoundParameter p;
    p.m_type = SoundParameter::TypeRangedRandom;
    p.m_outputLower = 0.8f;
    p.m_outputUpper = 1.2f;
    float lowest = 2.0f, highest = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        p.Evaluate(0.0f);
        lowest = std::min(lowest, p.GetOutput());
        highest = std::max(highest, p.GetOutput());
    }
    EXPECT_GE(lowest, 0.8f);
    EXPECT_LE(highest, 1.2f);
    EXPECT_LT(lowest, 0.82f);
    EXPECT_GT(highest, 1.18f);

    // Smoothing 1 never lets a new value in; beyond 1 the output must not
    // run away either.
    for (float smooth : {1.0f, 4.0f}) {
        // std::to_string gives 1.000000 and 4.000000, which read back as exactly these floats.
        SoundParameter still = ReadLine("PARAMETER TypeRangedRandom 0.8 1.2 " + std::to_string(smooth) +
                                        " UpdateConstantly");
        EXPECT_EQ(still.m_smooth, smooth);
        for (int i = 0; i < 100; ++i) still.Evaluate(0.0f);
        // Reading evaluated once at input 0, and with either smoothing value the output never
        // moves from its starting 0.
        EXPECT_EQ(still.GetOutput(), 0.0f) << smooth;
    }
}

TEST_F(SoundParameterTest, ReadsEachTypeAndMissingNumbersAsZero)
{
    struct Case
    {
        const char *rest;
        int type, link, updateType;
        float inputLower, outputLower, inputUpper, outputUpper, smooth;
    };
    // Which field a number fills depends on the type: the single number of a fixed value goes to
    // outputLower; a ranged value takes outputLower, outputUpper and smooth; a linked value takes
    // both points, smooth and a property name matched without regard to case. Unknown type names,
    // update names and properties all read as -1.
    const Case cases[] = {
        {"PARAMETER TypeFixedValue 7.5 UpdateConstantly", 0, -1, 0, 0, 7.5f, 0, 0, 0},
        {"parameter typerangedrandom 0.8 1.2 0.5 updateonceperloop", 1, -1, 1, 0, 0.8f, 0, 1.2f, 0.5f},
        {"PARAMETER TypeLinked 0 1 500 0 0.25 camera_distance UpdateOncePerLoop", 2, 1, 1, 0, 1, 500, 0, 0.25f},
        {"PARAMETER TypeLinked 0 1 500 0 0 NoSuchProperty UpdateConstantly", 2, -1, 0, 0, 1, 500, 0, 0},
        {"PARAMETER TypeSomethingElse 3 UpdateConstantly", -1, -1, -1, 0, 0, 0, 0, 0},
        {"PARAMETER TypeFixedValue 2 UpdateSometimes", 0, -1, -1, 0, 2, 0, 0, 0},
        // The line ends early: what it lacks reads as 0, the update type as
        // none.
        {"PARAMETER TypeLinked 10 20", 2, -1, -1, 10, 20, 0, 0, 0},
        {"PARAMETER TypeRangedRandom", 1, -1, -1, 0, 0, 0, 0, 0},
        {"PARAMETER", -1, -1, -1, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const SoundParameter p = ReadLine(c.rest);
        EXPECT_EQ(p.m_type, c.type) << c.rest;
        EXPECT_EQ(p.m_link, c.link) << c.rest;
        EXPECT_EQ(p.m_updateType, c.updateType) << c.rest;
        EXPECT_FLOAT_EQ(p.m_inputLower, c.inputLower) << c.rest;
        EXPECT_FLOAT_EQ(p.m_outputLower, c.outputLower) << c.rest;
        EXPECT_FLOAT_EQ(p.m_inputUpper, c.inputUpper) << c.rest;
        EXPECT_FLOAT_EQ(p.m_outputUpper, c.outputUpper) << c.rest;
        EXPECT_FLOAT_EQ(p.m_smooth, c.smooth) << c.rest;
    }
    // Reading evaluates once with the input 0.
    EXPECT_EQ(ReadLine("PARAMETER TypeFixedValue 7.5 UpdateConstantly").GetOutput(), 7.5f);
}

TEST_F(SoundParameterTest, WritesALineThatReadsBackToTwoDecimals)
{
    struct Case
    {
        const char *rest;
        const char *written;   // a piece the line must hold
        int type, link, updateType;
        float outputLower, outputUpper;
    };
    // 7.456 is written as 7.46, so it reads back as 7.46 rather than the value that was first
    // read.
    const Case cases[] = {
        {"PARAMETER TypeFixedValue 7.456 UpdateOncePerLoop", "    7.46  UpdateOncePerLoop", 0, -1, 1, 7.46f, 0},
        {"PARAMETER TypeRangedRandom 0.8 1.234 0.5 UpdateConstantly", "    0.80     1.23     0.50", 1, -1, 0, 0.8f,
         1.23f},
        {"PARAMETER TypeLinked 0 1 500 0 0 World_NumExplosions UpdateConstantly", "  World_NumExplosions", 2, 2, 0,
         1.0f, 0},
        // An unknown property is written as "Nothing" and stays unlinked.
        {"PARAMETER TypeLinked 0 1 500 0 0 Elsewhere UpdateConstantly", "  Nothing  UpdateConstantly", 2, -1, 0, 1.0f,
         0},
        // A type or update type the file did not name is written as the
        // first of its table.
        {"PARAMETER TypeOther 5 UpdateNever", "TypeFixedValue        0.00  UpdateConstantly", 0, -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const SoundParameter p = ReadLine(c.rest);
        const SoundParameter back = WriteAndRead(p);
        // Write was given 2, and the line opens with two tabs, followed by the keyword padded to a
        // fixed width.
        EXPECT_EQ(m_written.compare(0, 2, "\t\t"), 0) << m_written;
        EXPECT_NE(m_written.find("VOLUME             PARAMETER "), std::string::npos) << m_written;
        EXPECT_NE(m_written.find(c.written), std::string::npos) << m_written;
        EXPECT_EQ(back.m_type, c.type) << m_written;
        EXPECT_EQ(back.m_link, c.link) << m_written;
        EXPECT_EQ(back.m_updateType, c.updateType) << m_written;
        EXPECT_NEAR(back.m_outputLower, c.outputLower, 1e-5f) << m_written;
        EXPECT_NEAR(back.m_outputUpper, c.outputUpper, 1e-5f) << m_written;
    }
}

TEST_F(SoundParameterTest, NamesPropertiesOfTheInterface)
{
    // Names match without regard to case, and the index is the position in the stub's list.
    EXPECT_EQ(SoundParameter::GetLinkIndex("CAMERA_distance"), 1);
    EXPECT_EQ(SoundParameter::GetLinkIndex("Team_Kills"), -1);
    EXPECT_STREQ(SoundParameter::GetPropertyName(-1), "Nothing");
    EXPECT_STREQ(SoundParameter::GetPropertyName(2), "World_NumExplosions");
    // An index past the property list, or past the two update types, gives null instead of a name.
    EXPECT_EQ(SoundParameter::GetPropertyName(3), nullptr);
    EXPECT_EQ(SoundParameter::GetTypeIndex("typelinked"), SoundParameter::TypeLinked);
    EXPECT_EQ(SoundParameter::GetUpdateTypeName(2), nullptr);

    // Without the game's interface there are no properties.
    SetSoundSystemInterface(nullptr);
    EXPECT_EQ(SoundParameter::GetLinkIndex("Camera_Distance"), -1);
}

TEST_F(SoundParameterTest, CopyTakesTheDefinitionAndKeepsTheOutput)
{
    SoundParameter source = Linked(0, 10, 1, 20);
    source.m_smooth = 0.25f;
    source.Evaluate(1.0f);
    SoundParameter target(2.0f);
    target.Evaluate(0.0f);
    // Copy takes the type and the points but leaves the target's current output of 2 in place.
    target.Copy(source);
    EXPECT_EQ(target.m_type, SoundParameter::TypeLinked);
    EXPECT_EQ(target.GetOutput(), 2.0f);
    target.Evaluate(1.0f);
    // Smoothing goes on from the target's own 2: half of it, half of 20.
    EXPECT_FLOAT_EQ(target.GetOutput(), 11.0f);
}
