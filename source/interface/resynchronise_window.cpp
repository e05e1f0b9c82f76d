/*
 * The out-of-sync window and the reset its button starts. Unless m_keepOpen is set, the window
 * asks the client each update whether it is synchronised again and removes itself if so.
 * ResynchroniseWithServer clears the client's timing and sequence state, removes windows that hold
 * ids of the old world, rebuilds the world, asks the client to resynchronise, stops sounds and
 * opens the connecting window.
 */
#include "interface/resynchronise_window.h"

#include <cctype>
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "interface/components/inverted_box.h"
#include "interface/components/text_wrapping.h"
#include "interface/connecting_window.h"
#include "interface/info_window.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "wyvarn/wyvarn.h"

namespace {

// "Vote", "Vote2", "Vote3" ...: the window library numbers further windows
// of a name in use.
bool IsNumberedName(const char *name, const char *base)
{
    // An empty tail passes, so "Vote" itself matches, while "Voter" does not.
    const size_t length = strlen(base);
    if (strncmp(name, base, length) != 0) return false;
    for (const char *c = name + length; *c; ++c) {
        if (!isdigit((unsigned char)*c)) return false;
    }
    return true;
}

// Windows that hold a fleet index, a vote id or an object id of the world
// being thrown away: in the new world the same numbers name other things, or
// nothing.
void RemoveWindowsOfTheOldWorld()
{
    // Names are copied out and removed after the walk, since removing a window while walking the
    // list would change the list being read.
    std::vector<std::string> names;
    LList<WyvWindow *> *windows = WyvGetWindows();
    for (int i = 0; i < windows->Size(); ++i) {
        const char *name = windows->GetData(i)->m_name;
        if (strcmp(name, "Placement") == 0 || IsNumberedName(name, "Vote")) names.push_back(name);
    }
    for (const std::string &name : names) WyvRemoveWindow(name.c_str());

    // The information panel and the map keep an object id each.
    if (WyvWindow *info = WyvGetWindow(INFO_WINDOW_NAME)) {
        InfoWindow *panel = static_cast<InfoWindow *>(info);
        // The panel keeps its unit type but loses the object id.
        panel->SetInfo(panel->m_unitType, -1);
    }
    GetMapSeam().SetSelectedObjectId(-1);
}

}  // namespace

ResynchroniseWindow::ResynchroniseWindow()
    : InterfaceWindow(RESYNCHRONISE_WINDOW_NAME, "dialog_resync_title", true), m_keepOpen(false)
{
    SetSize(300, 200);
    const int screenW = g_windowManager ? g_windowManager->m_screenW : 0;
    const int screenH = g_windowManager ? g_windowManager->m_screenH : 0;
    // Centred: on a 1024 x 768 screen the corner is (362, 284); without a window manager the
    // window sits off the top left.
    SetPosition(screenW / 2 - 150, screenH / 2 - 100);
}

void ResynchroniseWindow::Create()
{
    // The base Create runs only when m_keepOpen, which is how the self-closing window ends up
    // without a close button.
    if (m_keepOpen) InterfaceWindow::Create();

    InvertedBox *box = new InvertedBox();
    // In a 300 x 200 window the box is 280 x 130, leaving 40 pixels at the bottom for the button.
    box->SetProperties("invert", 10, 30, m_w - 20, m_h - 70, " ", " ", false, false);
    RegisterButton(box);

    ResynchronisedButton *button = new ResynchronisedButton();
    button->SetProperties("Resynchronise", m_w / 2 - 50, m_h - 30, 100, 20, "dialog_resync_button", " ", true,
                          false);
    RegisterButton(button);
}

void ResynchroniseWindow::Update()
{
    InterfaceWindow::Update();
    if (m_keepOpen) return;
    ClientToServer *client = g_app->GetClientToServer();
    // Only the server's view of this client's id decides; the window is removed by its own name.
    if (client->IsSynchronised(client->m_clientId)) WyvRemoveWindow(m_name);
}

void ResynchroniseWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);

    g_renderer->SetFont("zerothre");
    WyvButton *box = GetButton("invert");
    // The text is wrapped 20 pixels narrower than the box, 260 for the usual 280-wide box.
    const float width = (box ? (float)box->m_w : (float)m_w - 20.0f) - 20.0f;
    WrappedText caption(LOOKUP_PHRASE("dialog_resync_caption"), true, width, 13.0f);
    const Colour white(255, 255, 255, 255);
    for (int i = 0; i < caption.m_lines.Size(); ++i) {
        g_renderer->TextSimple((float)m_x + 20.0f, (float)m_y + 40.0f + 15.0f * (float)i, white, 13.0f,
                               caption.m_lines.GetData(i));
    }
    g_renderer->SetFont();
}

void ResynchronisedButton::MouseUp()
{
    ResynchroniseWithServer();
}

void ResynchroniseWithServer()
{
    App *app = g_app;
    ClientToServer *client = app->GetClientToServer();

    // The client's clock starts again as for a game not yet known.
    client->SetGameStartTime(FLT_MAX);
    g_lastFrameTime = 0.0;
    g_advanceTime = 0.0f;
    g_lastServerUpdateTime = 0.0;
    g_predictionTime = 0.0f;
    client->SetLastProcessedSeqId(-1);
    app->m_gameStartCountdown = -1.0f;
    app->m_gameRunning = false;

    // Runs before InitWorld so the windows go while the ids they hold still belong to the world
    // being replaced.
    RemoveWindowsOfTheOldWorld();
    app->InitWorld();
    client->Resynchronise();
    GetSoundSeam().StopAllSounds(-1, "Music StartMusic");

    OpenConnectingWindow(false);
}
