/*
 * Draws the sound editor and a parameter plot on a real window of the virtual display, then reads
 * pixels back from the frame to check what was drawn. SetUp builds the globals the windows depend
 * on in a fixed order: the display, a temporary folder as working directory, log and text,
 * resources, renderer and style table, the Wyvarn windowing, and last a sound system. That sound
 * system is fed by the test's own game interface and by blueprint files written into the folder.
 * TearDown shuts the windowing down before deleting those globals, and restores the working
 * directory last. DrawFrame renders one frame onto black, and ReadArea sorts the pixels of a
 * rectangle by colour thresholds.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "contrib/Vendrel/lib/sound/sound_system_fixture.h"
#include "interface/sound_editor_window.h"
#include "interface/sound_parameter_editor.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "misc/debug_utils.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "resource/resource.h"
#include "sound/sound_instance.h"
#include "test_support.h"
#include "wyvarn/wyvarn.h"
#include "display_fixture.h"
#include "english_text_fixture.h"

// The sound editor drawn on a real window of the virtual display: an event
// with two effects and the plot of a linked parameter. Setting
// KORVEX_TEST_HOLD_SECONDS keeps the picture up that long, for a screenshot.

namespace {

// Game side with one object type, one event for any type, and one property whose range is 0 to
// 100; the plot checks below read the input axis against that range.
class PropertySoundInterface : public TestSoundInterface
{
public:
    bool ListObjectTypes(LList<const char *> *list) override
    {
        list->PutData("Object_sub");
        return true;
    }
    bool ListObjectEvents(LList<const char *> *list, const char *) override
    {
        list->PutData("SonarPing");
        return true;
    }
    bool ListProperties(LList<const char *> *list) override
    {
        list->PutData("Health");
        return true;
    }
    bool GetPropertyRange(const char *, float *minimum, float *maximum) override
    {
        *minimum = 0.0f;
        *maximum = 100.0f;
        return true;
    }
};

// The share of lit pixels in a rectangle, and whether any is blue: the
// colour of a parameter's setting in the plot.
struct Area
{
    int lit = 0;
    int blue = 0;
    int total = 0;
};

// Reads three bytes per pixel. A pixel is lit if any channel passes 12, and blue if blue passes
// 180 while red and green stay under 160. For example (100, 100, 200) is lit and blue, while (200,
// 200, 255) is lit only. total is w * h, whatever the block's size.
Area ReadArea(int x, int y, int w, int h)
{
    Area area;
    const std::vector<unsigned char> block = ReadBlock(x, y, w, h);
    area.total = w * h;
    for (size_t i = 0; i < block.size(); i += 3) {
        if (block[i] > 12 || block[i + 1] > 12 || block[i + 2] > 12) ++area.lit;
        if (block[i + 2] > 180 && block[i] < 160 && block[i + 1] < 160) ++area.blue;
    }
    return area;
}

class SoundEditorDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenDisplay("sound editor test"));
        // Changing into the temporary folder makes the relative paths written below, such as
        // data/sounds.txt, land there.
        m_chdir.reset(new ScopedChdir(m_dir.Path()));
        SetLogFile(m_dir.File("debug.txt").c_str());
        StartEnglishText(m_dir.File("preferences.txt"), KORVEX_BINARY_DIR "/main.dat");
        g_resource = new Resource();
        g_renderer = new Renderer();
        g_renderer->SetDefaultFont("zerothre");
        g_renderer->SetFontSpacing("zerothre", 0.1f);
        g_styleTable = new StyleTable();
        ASSERT_TRUE(g_styleTable->Load("default.txt"));
        WyvInitialise(SCREEN_W, SCREEN_H);
        g_windowManager->PollForMessages();

        // The sound clock is the test clock, set to 1000.
        TestSoundNow() = 1000.0;
        SetSoundClock(TestSoundClock);
        g_preferences->SetInt("SoundChannels", 8);
        g_preferences->SetInt("SoundMusicChannels", 2);
        MakeDirs("data/sounds");
        WriteWholeFile("data/sounds.txt", "OBJECT Object_sub\n\tEVENT SonarPing\n\t\tSOUNDNAME tone440_mono\n"
                                          "\tEND\nEND\n");
        WriteWholeFile("data/effects.txt", "EFFECT Echo\n\tdelay 0 1 0.2 0\nEND\nEFFECT Gargle\n\trate 1 20 5 0\nEND\n");
        // The temporary folder is searched before the fixture root, so the blueprint and effect
        // files written here are found first.
        g_fileSystem->AddSearchPrefix((m_dir.Path() + "/").c_str());
        g_fileSystem->AddSearchPrefix(SoundFixtureRoot().c_str());
        g_sampleCache = new SampleCache();
        // The game interface is registered before the SoundSystem is built, and effects are loaded
        // before the blueprints.
        SetSoundSystemInterface(&m_game);
        g_soundSystem = new SoundSystem();
        g_soundSystem->m_blueprints.LoadEffects();
        g_soundSystem->m_blueprints.LoadBlueprints();
        g_soundSystem->StartLibrary(new DeviceFreeOutput());
    }

    void TearDown() override
    {
        // Windows are shut down while the globals made in SetUp still exist, and each pointer is
        // cleared after its deletion.
        WyvShutdown();
        g_dropDownWindow = nullptr;
        delete g_soundSystem;
        g_soundSystem = nullptr;
        delete g_sampleCache;
        g_sampleCache = nullptr;
        SetSoundSystemInterface(nullptr);
        SetSoundClock(nullptr);
        delete g_styleTable;
        g_styleTable = nullptr;
        // Resources are flushed before the renderer is deleted, and are deleted only after it.
        g_resource->Flush();
        delete g_renderer;
        g_renderer = nullptr;
        delete g_resource;
        g_resource = nullptr;
        StopEnglishText();
        SetLogFile("");
        // Restoring the working directory is the last step, after the log file has been set to
        // empty.
        m_chdir.reset();
    }

    // Renders one frame onto a black clear, which is what lets ReadArea count any channel above 12
    // as drawn. glFinish makes the pixel reads that follow see the completed frame.
    void DrawFrame()
    {
        g_inputManager->Advance();
        WyvUpdate();
        g_renderer->SetupFor2D();
        g_renderer->ResetClip();
        g_renderer->SetNormalBlend();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        g_renderer->ClearScreen(true, true);
        g_renderer->SetNormalBlend();
        WyvRender();
        glFinish();
    }

    TempDir m_dir;
    std::unique_ptr<ScopedChdir> m_chdir;
    // Passed by address to SetSoundSystemInterface, so it must outlive the sound system; TearDown
    // unregisters it after the system is deleted.
    PropertySoundInterface m_game;
};

TEST_F(SoundEditorDisplayTest, EditorWithTwoEffectsAndALinkedPlotDraws)
{
    SoundEditorWindow *editor = new SoundEditorWindow();
    editor->SetPosition(10, 10);
    WyvRegisterWindow(editor);
    // Once the type is chosen, event 0 is SonarPing, the only event the interface lists.
    dynamic_cast<DropDownMenu *>(editor->GetButton("[ObjectType]"))->SelectOptionByCaption("Object_sub");
    editor->SelectEvent(0);
    ASSERT_NE(editor->GetSelectedEvent(), nullptr);
    // Two effects are added, and the second is set to type 1. The caption checks below expect the
    // first row to read Echo and the second Gargle.
    editor->AddEffect();
    editor->AddEffect();
    SoundInstance *instance = editor->GetSelectedEvent()->m_instance;
    instance->m_dspFx.GetData(1)->m_type = 1;
    SoundParameter &volume = instance->m_volume;
    // Linked to property 0, Health: input 20 gives output 2 and input 80 gives output 8, a slope
    // of 0.1 output per input.
    volume.m_type = SoundParameter::TypeLinked;
    volume.m_link = 0;
    volume.m_inputLower = 20.0f;
    volume.m_outputLower = 2.0f;
    volume.m_inputUpper = 80.0f;
    volume.m_outputUpper = 8.0f;

    // The plot shows output from 0 to 10 and sits to the right of the editor.
    SoundParameterEditor *plot = new SoundParameterEditor("Volume", &volume, 0.0f, 10.0f);
    plot->SetSize(400, 400);
    plot->SetPosition(540, 60);
    WyvRegisterWindow(plot);

    // Two frames are drawn and flipped to let the windows settle; the third is read before it is
    // flipped.
    for (int i = 0; i < 2; ++i) {
        DrawFrame();
        g_windowManager->Flip();
    }
    DrawFrame();

    // Both windows are drawn: filled frames with text.
    const Area editorArea = ReadArea(editor->m_x, editor->m_y, editor->m_w, editor->m_h);
    // More than nine tenths of each window must be lit, so a 400 by 400 plot needs over 144000 of
    // its 160000 pixels.
    EXPECT_GT(editorArea.lit, editorArea.total * 9 / 10);
    const Area plotArea = ReadArea(plot->m_x, plot->m_y, plot->m_w, plot->m_h);
    EXPECT_GT(plotArea.lit, plotArea.total * 9 / 10);

    // The effect rows: two effects and the offer of a third.
    EXPECT_STREQ(editor->GetButton("Effect 0")->m_caption, "Echo");
    EXPECT_STREQ(editor->GetButton("Effect 1")->m_caption, "Gargle");
    EXPECT_STREQ(editor->GetButton("Effect 2")->m_caption, "New DSP Effect");

    // The linked line rises between its points, and holds outside them: from
    // the first point down to the input low, from the second up to the high.
    SoundParameterGraph *graph = dynamic_cast<SoundParameterGraph *>(plot->GetButton("graph"));
    ASSERT_NE(graph, nullptr);
    // The graph's position is relative to the plot window, so the plot's position is added to
    // reach screen pixels.
    const int gx = plot->m_x + graph->m_x;
    const int gy = plot->m_y + graph->m_y;
    float x, y, xa, ya, xb, yb, yLow, yHigh;
    // Input 50 lies between 20 and 80, so the line passes output 2 + (50 - 20) * 0.1 = 5 there.
    graph->ValueToScreen(5.0f, 50.0f, &x, &y);
    graph->ValueToScreen(2.0f, 20.0f, &xa, &ya);
    graph->ValueToScreen(8.0f, 80.0f, &xb, &yb);
    // Only the heights of inputs 0 and 100 are needed, so no x is asked for.
    graph->ValueToScreen(0.0f, 0.0f, nullptr, &yLow);
    graph->ValueToScreen(0.0f, 100.0f, nullptr, &yHigh);
    EXPECT_GT(ReadArea(gx + (int)x - 2, gy + (int)y - 2, 5, 5).blue, 0) << "the middle of the line";
    EXPECT_GT(ReadArea(gx + (int)xa - 1, gy + (int)((ya + yLow) / 2), 3, 3).blue, 0) << "below the first point";
    EXPECT_GT(ReadArea(gx + (int)xb - 1, gy + (int)((yb + yHigh) / 2), 3, 3).blue, 0) << "above the second point";
    // At the first point's x, halfway between the second point's height and input 100, there must
    // be no blue, since the line leaves that column downwards.
    EXPECT_EQ(ReadArea(gx + (int)xa - 1, gy + (int)((yb + yHigh) / 2), 3, 3).blue, 0) << "nothing above the first";
    // A pixel on the input 0 row halfway between the points must be near white: over 600 of a
    // possible 765.
    const Pixel white = ReadPixel(gx + (int)((xa + xb) / 2), gy + (int)yLow);
    EXPECT_GT(white.r + white.g + white.b, 600) << "the output axis at input 0";

    g_windowManager->Flip();
    // Optional hold for a screenshot, in whole seconds read by atoi.
    if (const char *hold = getenv("KORVEX_TEST_HOLD_SECONDS")) sleep((unsigned int)atoi(hold));
}

} // namespace
