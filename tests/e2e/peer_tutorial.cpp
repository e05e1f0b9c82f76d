#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <GL/gl.h>

#include "peer_events.h"
#include "peer_tutorial.h"
#include "tutorial_play.h"

#include "../../tools/pictures/bmp_file.h"
#include "app/app.h"
#include "app/game.h"
#include "app/tutorial.h"
#include "interface/components/interface_clock.h"
#include "interface/tutorial_menu.h"
#include "interface/tutorial_window.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "renderer/animated_icon.h"
#include "renderer/map_renderer.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_digest.h"
#include "wyvarn/wyv_button.h"
#include "wyvarn/wyv_window.h"
#include "wyvarn/wyvarn.h"

namespace {

// The clock starts well away from 0, which some timers take for "never".
const double START_TIME = 1000.0;
std::atomic<double> s_now(START_TIME);

// How long a pass waits, in real time, for the loopback to deliver what
// one end sent the other before it goes on without it (and says so).
const double PUMP_WAIT_SECONDS = 10.0;
// How long, in fake seconds, a named button or object may take to appear.
const double FIND_WAIT_SECONDS = 3.0;
// How long, in fake seconds, a map click waits for the view to stop.
const double SETTLE_WAIT_SECONDS = 20.0;
// While the table waits, a frame is drawn every so many frames (one a
// second of the fake clock).
const int IDLE_FRAME_EVERY = 10;
// Frames drawn after the last event given before the table counts as idle.
const int QUIET_FRAMES_BEFORE_IDLE = 5;

App *s_app = nullptr;
std::unique_ptr<ClientToServer> s_stranger;
int s_lateDeliveries = 0;

// Every datagram one end sent has been filed by the other.
bool Delivered()
{
    Server *server = s_app->m_server;
    ClientToServer *client = s_app->m_clientToServer;
    if (!server || !server->IsRunning() || !client) return true;
    long long clientSent = client->m_datagramsSent.load();
    long long clientReceived = client->m_datagramsReceived.load();
    if (s_stranger) {
        clientSent += s_stranger->m_datagramsSent.load();
        clientReceived += s_stranger->m_datagramsReceived.load();
    }
    return server->m_datagramsReceived.load() >= clientSent && clientReceived >= server->m_datagramsSent.load();
}

// The passes see the same letters in every run: each waits until the
// loopback has delivered, a bounded real-time wait.
void Pump()
{
    if (Delivered()) return;
    const double until = HighResTime() + PUMP_WAIT_SECONDS;
    while (!Delivered()) {
        if (HighResTime() > until) {
            ++s_lateDeliveries;
            return;
        }
        usleep(50);
    }
}

// --- the per-update lines ---------------------------------------------------------

int s_lastSyncId = -2;
unsigned char s_lastSync = 0;

void RecordSync(int sequenceId, unsigned char value)
{
    s_lastSyncId = sequenceId;
    s_lastSync = value;
}

// --- pictures -------------------------------------------------------------------------

int s_shotCount = 0;

void WriteWindows(FILE *out);

void WriteShot(const char *folder, const char *what)
{
    if (!folder || !g_windowManager) return;
    const int w = g_windowManager->m_screenW, h = g_windowManager->m_screenH;
    if (w <= 0 || h <= 0) return;
    std::vector<unsigned char> pixels((size_t)w * (size_t)h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(GL_BACK);
    char path[4096];
    snprintf(path, sizeof(path), "%s/%03d_%s.bmp", folder, s_shotCount++, what);
    // GL rows start at the bottom, as the file's do.
    WriteBmp24(path, w, h, [&](int x, int row) {
        const unsigned char *p = &pixels[((size_t)row * (size_t)w + (size_t)x) * 4];
        return BmpPixel{ p[0], p[1], p[2] };
    });
    // Beside it, the windows and buttons on the screen, by name.
    snprintf(path, sizeof(path), "%s/%03d_%s.txt", folder, s_shotCount - 1, what);
    if (FILE *list = fopen(path, "w")) {
        WriteWindows(list);
        fclose(list);
    }
}

// --- the input player ---------------------------------------------------------------

const char *KindName(int kind)
{
    static const char *const names[] = { "next", "restart", "button", "map", "object", "key", "wait" };
    return kind >= 0 && kind < (int)(sizeof(names) / sizeof(names[0])) ? names[kind] : "?";
}

SDL_Window *Window()
{
    return SDL_GL_GetCurrentWindow();
}

void PushMouse(int stage, int x, int y, bool right)
{
    PushPeerMouse(stage, x, y, right, false);
}

void PushKey(bool down, int key)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = Window() ? SDL_GetWindowID(Window()) : 0;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

// The object an input names: a remembered one, or the index-th live one
// of a team and type in slot order.
WorldObject *FindObject(App *app, Tutorial *t, const TutorialInput &input)
{
    World *world = app->m_world;
    if (!world) return nullptr;
    if (input.m_object >= 1 && input.m_object <= 3) {
        WorldObject *object = world->GetWorldObject(t->m_objectIds[input.m_object - 1]);
        return object && object->m_life > 0 ? object : nullptr;
    }
    int seen = 0;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (object->m_teamId != input.m_team || object->m_type != input.m_type || object->m_life <= 0) continue;
        if (seen++ == input.m_index) return object;
    }
    return nullptr;
}

class InputPlayer
{
public:
    InputPlayer(App *app, const TutorialMissionScript &script, FILE *out) : m_app(app), m_script(script), m_out(out) {}

    bool Done() const { return m_next >= m_script.m_count; }
    // Nothing on the screen is needed now: the table is through, or it
    // waits, and the events it gave have had their drawn frames (the map
    // reads the pointer and its buttons while it draws, the frame's flip
    // collects the events).
    bool Idle() const
    {
        if (m_quietFrames <= QUIET_FRAMES_BEFORE_IDLE) return false;
        return Done() || (m_stage == 1 && m_script.m_inputs[m_next].m_kind == TutorialInputWait);
    }
    // Empty when a fault of the table ended the play.
    const std::string &Fault() const { return m_fault; }

    std::string NextInput() const
    {
        if (Done()) return "none";
        const TutorialInput &input = m_script.m_inputs[m_next];
        char text[512];
        snprintf(text, sizeof(text), "%d:%s:%s", m_next, input.m_chapter, KindName(input.m_kind));
        return text;
    }

    // Before the frame's update: the next stage of the current input.
    void Step(Tutorial *t)
    {
        ++m_quietFrames;
        const bool viewStill = NoteView();
        if (Done() || !m_fault.empty()) return;
        const TutorialInput &input = m_script.m_inputs[m_next];
        const bool onMap = input.m_kind == TutorialInputMap || input.m_kind == TutorialInputObject;
        if (m_stage == 0) {
            if (t->GetNextChapter() != -1 || !t->IsCurrentChapter(input.m_chapter)) return;
            // A player clicks the map once the view has stopped moving (a
            // camera flight, the zoom easing), or after a while at worst.
            if (onMap && !viewStill) {
                if (m_settleStart < 0.0) m_settleStart = s_now.load();
                if (s_now.load() - m_settleStart < SETTLE_WAIT_SECONDS) return;
            }
            const bool aimed = Aim(t, input);
            if (!m_fault.empty()) {
                fprintf(m_out, "fault %s\n", m_fault.c_str());
                fflush(m_out);
                return;
            }
            if (!aimed) return;
            if (input.m_kind == TutorialInputWait) {
                m_waitUntil = s_now.load() + input.m_seconds;
                fprintf(m_out, "input %s wait %.2f\n", input.m_chapter, input.m_seconds);
            } else if (input.m_kind == TutorialInputKey) {
                fprintf(m_out, "input %s key %d\n", input.m_chapter, input.m_key);
            } else {
                fprintf(m_out, "input %s %s %d %d\n", input.m_chapter, KindName(input.m_kind), m_x, m_y);
                // A window over a map point takes the click instead.
                WyvWindow *over = WyvGetWindowAt(m_x, m_y);
                if (over && onMap) fprintf(m_out, "under window %s\n", over->m_name);
            }
            fflush(m_out);
        }
        if (input.m_kind == TutorialInputWait) {
            m_stage = 1;
            if (s_now.load() >= m_waitUntil) Finish();
            return;
        }
        if (input.m_kind == TutorialInputKey) {
            PushKey(m_stage == 0, input.m_key);
            m_quietFrames = 0;
            if (++m_stage == 2) Finish();
            return;
        }
        if (m_stage > 0 && onMap) {
            // A moving unit is followed: the pointer goes where it is now
            // before the button goes down or up.
            const int x = m_x, y = m_y;
            if (Aim(t, input) && (m_x != x || m_y != y)) PushMouse(0, m_x, m_y, input.m_right);
            if (!m_fault.empty()) {
                // Gone or off the screen between press and release: the
                // click ends where the pointer was.
                m_fault.clear();
                m_x = x;
                m_y = y;
            }
        }
        PushMouse(m_stage, m_x, m_y, input.m_right);
        m_quietFrames = 0;
        if (++m_stage == 3) Finish();
    }

private:
    void Finish()
    {
        ++m_next;
        m_stage = 0;
        m_searchStart = -1.0;
        m_settleStart = -1.0;
    }

    // True when the view is where it was at the frame before.
    bool NoteView()
    {
        const MapRenderer *map = m_app->m_mapRenderer;
        if (!map) return true;
        const float view[3] = { map->m_cameraLongitude, map->m_cameraLatitude, map->m_zoomFactor };
        const bool still = memcmp(view, m_lastView, sizeof(view)) == 0;
        memcpy(m_lastView, view, sizeof(view));
        return still;
    }

    void Fail(const std::string &fault) { m_fault = fault; }

    // True once the input's place on the screen is known (m_x, m_y); a
    // fault of the table sets m_fault.
    bool Aim(Tutorial *t, const TutorialInput &input)
    {
        if (m_searchStart < 0.0) m_searchStart = s_now.load();
        const bool late = s_now.load() - m_searchStart > FIND_WAIT_SECONDS;
        MapRenderer *map = m_app->m_mapRenderer;
        switch (input.m_kind) {
        case TutorialInputWait:
        case TutorialInputKey:
            return true;
        case TutorialInputNext:
        case TutorialInputRestart: {
            // The button answers only while its chapter allows it.
            const bool next = input.m_kind == TutorialInputNext;
            if (next ? !t->IsNextClickable() : !t->IsRestartClickable()) return false;
            return AimAtButton(TUTORIAL_WINDOW_NAME, next ? "Next" : "Restart", late);
        }
        case TutorialInputButton:
            return AimAtButton(input.m_window, input.m_button, late);
        case TutorialInputMap:
            return AimAtMap(map, input.m_longitude, input.m_latitude, "map point");
        case TutorialInputObject: {
            WorldObject *object = FindObject(m_app, t, input);
            if (!object) {
                if (late) {
                    char text[256];
                    if (input.m_object > 0) snprintf(text, sizeof(text), "no remembered object %d", input.m_object);
                    else snprintf(text, sizeof(text), "no live object %d of team %d and type %d", input.m_index,
                                  input.m_team, input.m_type);
                    Fail(text);
                }
                return false;
            }
            if (input.m_stateRow >= 0) return AimAtStateRow(map, object, input.m_stateRow, late);
            return AimAtMap(map, object->m_longitude.FloatValue(), object->m_latitude.FloatValue(), "object");
        }
        }
        Fail("unknown input kind");
        return false;
    }

    bool AimAtButton(const char *windowName, const char *buttonName, bool late)
    {
        WyvWindow *window = WyvGetWindow(windowName);
        WyvButton *button = window ? window->GetButton(buttonName) : nullptr;
        if (!button) {
            if (late) Fail(std::string("no button ") + buttonName + " in window " + windowName);
            return false;
        }
        m_x = window->m_x + button->m_x + button->m_w / 2;
        m_y = window->m_y + button->m_y + button->m_h / 2;
        return true;
    }

    bool AimAtMap(MapRenderer *map, float longitude, float latitude, const char *what)
    {
        if (!map->IsOnScreen(longitude, latitude, false)) {
            char text[256];
            snprintf(text, sizeof(text), "%s %.2f %.2f is off the screen (camera %.2f %.2f zoom %.3f)", what,
                     longitude, latitude, map->m_cameraLongitude, map->m_cameraLatitude, map->m_zoomFactor);
            Fail(text);
            return false;
        }
        float x = 0.0f, y = 0.0f;
        map->LonLatToScreen(x, y, longitude, latitude);
        m_x = (int)lroundf(x);
        m_y = (int)lroundf(y);
        return true;
    }

    // A row of the object's state menu, which a right-click on the object
    // opened; the row's centre as the map draws it.
    bool AimAtStateRow(MapRenderer *map, WorldObject *object, int row, bool late)
    {
        if (row >= object->m_states.Size()) {
            Fail("the object has no state row " + std::to_string(row));
            return false;
        }
        if (map->m_stateMenuObjectId != object->m_objectId) {
            if (late) Fail("no state menu open on the object (right-click it first)");
            return false;
        }
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        map->GetPopupRect(object, row, x, y, width, height);
        return AimAtMap(map, x + width / 2.0f, y + height / 2.0f, "state row");
    }

    App *m_app;
    TutorialMissionScript m_script;
    FILE *m_out;
    int m_next = 0;
    int m_stage = 0;
    int m_x = 0;
    int m_y = 0;
    double m_waitUntil = 0.0;
    int m_quietFrames = 0;   // frames since the last event given
    double m_searchStart = -1.0;
    double m_settleStart = -1.0;
    float m_lastView[3] = {};
    std::string m_fault;
};

// Every open window and its buttons, on the screen: where a table finds
// the names of what it clicks.
void WriteWindows(FILE *out)
{
    LList<WyvWindow *> *windows = WyvGetWindows();
    for (int i = 0; windows && i < windows->Size(); ++i) {
        if (!windows->ValidIndex(i)) continue;
        WyvWindow *window = windows->GetData(i);
        fprintf(out, "window \"%s\" %d %d %d %d\n", window->m_name, window->m_x, window->m_y, window->m_w,
                window->m_h);
        for (int j = 0; j < window->m_buttons.Size(); ++j) {
            if (!window->m_buttons.ValidIndex(j)) continue;
            WyvButton *button = window->m_buttons.GetData(j);
            fprintf(out, "  button \"%s\" %d %d %d %d\n", button->m_name, window->m_x + button->m_x,
                    window->m_y + button->m_y, button->m_w, button->m_h);
        }
    }
    fflush(out);
}

TutorialMissionScript ScriptFor(const TutorialPeerOptions &options)
{
    if (options.badly) return options.mission == 1 ? TutorialMission1Badly() : TutorialMissionScript();
    switch (options.mission) {
    case 1: return TutorialMission1();
    case 2: return TutorialMission2();
    case 3: return TutorialMission3();
    case 4: return TutorialMission4();
    case 5: return TutorialMission5();
    case 6: return TutorialMission6();
    case 7: return TutorialMission7();
    default: return TutorialMissionScript();
    }
}

const char *ChapterName(Tutorial *t)
{
    const TutorialChapter *chapter = t ? t->GetChapter(t->GetCurrentChapter()) : nullptr;
    return chapter ? chapter->m_name : "";
}

// A second player tries the tutorial's server while the game runs: its
// steps run with the loop's, so that the loopback pump counts them too.
class Stranger
{
public:
    // True once decided; *refused tells how.
    bool Step(App *app, bool *refused)
    {
        if (m_decided) return false;
        if (!s_stranger) {
            s_stranger.reset(new ClientToServer());
            s_stranger->SetClock(&TutorialPeerClock);
            s_stranger->OpenConnections();
            // A stranger that cannot even ask proves nothing.
            if (!s_stranger->ClientJoin("127.0.0.1", app->m_server->GetLocalPort())) {
                m_decided = true;
                *refused = false;
                return true;
            }
            m_start = s_now.load();
            return false;
        }
        s_stranger->Advance();
        const int state = s_stranger->m_connectionState.load();
        if (state >= 2 || state == 0 || s_now.load() - m_start > 5.0) {
            m_decided = true;
            *refused = state < 2;
            return true;
        }
        return false;
    }

private:
    bool m_decided = false;
    double m_start = 0.0;
};

void ServerTicked()
{
    Pump();
}

} // namespace

double TutorialPeerClock()
{
    return s_now.load();
}

int RunTutorialPeer(App *app, const TutorialPeerOptions &options, FILE *out)
{
    s_app = app;
    const TutorialMissionScript script = ScriptFor(options);
    if (script.m_count <= 0 || !script.m_inputs) {
        fprintf(out, "no inputs for mission %d%s\n", options.mission, options.badly ? " played badly" : "");
        fflush(out);
        return 7;
    }
    if (options.shots) mkdir(options.shots, 0755);
    FILE *ticks = options.ticks ? fopen(options.ticks, "w") : nullptr;
    if (options.ticks && !ticks) {
        fprintf(stderr, "korvex_peer: cannot write %s\n", options.ticks);
        return 1;
    }

    SetMainLoopClock(&TutorialPeerClock);
    SetInterfaceClock(&TutorialPeerClock);
    AnimatedIcon::SetClock(&TutorialPeerClock);
    app->m_clientToServer->SetClock(&TutorialPeerClock);
    SetSyncValueObserver(&RecordSync);
    SetMainLoopServerTickHook(&ServerTicked);
    // A new player: the record this run makes is the only one.
    if (g_preferences) g_preferences->SetInt("TutorialCompleted", 0);

    // As the tutorial menu starts a chapter: the game's windows, with the
    // tutorial window among them, open once the game runs.
    if (!StartTutorialChapter(options.mission) || !app->m_server) {
        fprintf(out, "the tutorial could not start\n");
        fflush(out);
        return 1;
    }
    app->m_server->SetClock(&TutorialPeerClock);

    InputPlayer player(app, script, out);
    Stranger stranger;
    bool strangerDone = false;
    int failures = 0;
    int startsSeen = 0;
    int lastWritten = -1;
    int idleFrames = 0;
    std::string lastChapter;
    MainLoopState state;
    state.m_nextServerTickTime = s_now.load();
    state.m_frameUpdateStart = s_now.load();
    const double start = HighResTime();
    double letterSeconds = 0.0, updateSeconds = 0.0, renderSeconds = 0.0;
    int passes = 0;
    int status = -1;
    while (status < 0) {
        if (HighResTime() - start > options.timeout) {
            fprintf(out, "timeout %s %s\n", lastChapter.empty() ? "-" : lastChapter.c_str(), player.NextInput().c_str());
            WriteShot(options.shots, "timeout");
            WriteWindows(out);
            status = 3;
            break;
        }
        // The frame's letter passes, as the program's frame runs several
        // while its client catches up.
        const double passStart = HighResTime();
        for (int pass = 0; pass < TUTORIAL_PEER_PASSES_PER_FRAME; ++pass) {
            s_now.store(s_now.load() + TUTORIAL_PEER_STEP);
            AppMainLoopPass(state);
            Pump();
            if (s_lastSyncId > lastWritten) {
                lastWritten = s_lastSyncId;
                if (ticks && app->m_gameRunning && app->m_world) {
                    fprintf(ticks, "%d %d %016" PRIx64 "\n", s_lastSyncId, s_lastSync, WorldDigest(*app->m_world));
                }
            }
        }
        letterSeconds += HighResTime() - passStart;
        Tutorial *t = app->GetTutorial();
        if (!t) {
            fprintf(out, "the tutorial ended\n");
            status = 1;
            break;
        }

        if (app->m_gameRunning) player.Step(t);
        if (!player.Fault().empty()) {
            WriteShot(options.shots, "fault");
            WriteWindows(out);
            status = 8;
            break;
        }
        g_windowManager->PollForMessages();
        const double updateStart = HighResTime();
        app->Update();
        const double renderStart = HighResTime();
        // Drawing is nearly all of a frame's cost and changes nothing the
        // world or the checks read: while the table only waits (in mission
        // 7 a whole game's end) one frame in IDLE_FRAME_EVERY is drawn.
        if (!player.Idle() || ++idleFrames % IDLE_FRAME_EVERY == 0) app->Render();
        updateSeconds += renderStart - updateStart;
        renderSeconds += HighResTime() - renderStart;
        ++passes;

        const std::string chapter = ChapterName(t);
        if (chapter != lastChapter) {
            lastChapter = chapter;
            fprintf(out, "chapter %d %s\n", t->GetCurrentMission(), chapter.c_str());
            fflush(out);
            fprintf(stderr, "korvex_peer: %.2f s (frame %d): chapter %s\n", s_now.load() - START_TIME, passes,
                    chapter.c_str());
            WriteShot(options.shots, chapter.c_str());
            if (chapter == "Start" || chapter == "Mission1Start") ++startsSeen;
            if (chapter.find("Failed") != std::string::npos) ++failures;
        }
        if (app->m_gameRunning && !strangerDone) {
            bool refused = false;
            if (stranger.Step(app, &refused)) {
                strangerDone = true;
                fprintf(out, "stranger %s\n", refused ? "refused" : "admitted");
                fflush(out);
                if (!refused) status = 6;
            }
        }

        // The end the table leads to.
        const int completed = g_preferences ? g_preferences->GetInt("TutorialCompleted", -1) : -1;
        if (options.badly && failures > 0 && startsSeen >= 2 && strangerDone) {
            World *world = app->m_world;
            Team *cpu = world ? world->GetTeam(0) : nullptr;
            fprintf(out, "rebuilt %d radars %d\n", startsSeen, cpu ? cpu->m_unitsInPlay[TypeRadarStation] : -1);
            status = cpu && cpu->m_unitsInPlay[TypeRadarStation] == 2 ? 0 : 5;
        } else if (!options.badly && options.mission == 7 && chapter == "M7Victory" && strangerDone) {
            fprintf(out, "complete %d\n", completed);
            status = completed >= 7 ? 0 : 5;
        } else if (!options.badly && options.mission < 7 && t->GetCurrentMission() > options.mission && strangerDone) {
            fprintf(out, "complete %d\n", completed);
            status = completed >= options.mission ? 0 : 5;
        }
    }
    // What a frame cost in real time: its letter passes with the world's
    // ticks, the interface's update, the drawing.
    const double perPass = passes > 0 ? 1000.0 / passes : 0.0;
    fprintf(out, "frames %d late deliveries %d ms per frame: letters %.2f update %.2f render %.2f\n", passes,
            s_lateDeliveries, letterSeconds * perPass, updateSeconds * perPass, renderSeconds * perPass);
    fflush(out);
    if (ticks) fclose(ticks);
    SetMainLoopServerTickHook(nullptr);
    return status;
}
