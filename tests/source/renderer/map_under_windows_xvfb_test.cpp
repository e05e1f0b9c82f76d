#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "interface/interface.h"
#include "interface/lobby_window.h"
#include "interface/main_menu.h"
#include "interface/team_slot.h"
#include "korvex.h"
#include "misc/hi_res_time.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "renderer/map_renderer.h"
#include "resource/image.h"
#include "source/renderer/program_window_fixture.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "wyvarn/wyvarn.h"
#include "zorbin/directory.h"

// A click on a window's button that closes or replaces its window, with a
// map beneath the button: the real program in a child process (it ends the
// process, as the program does), its pointer moved and pressed through the
// window system's event queue and its frames run by the main loop. The
// button's click leaves the map's selection as it was; a plain click on the
// map at the same point still selects.

namespace {

// The mouse events the test pushes carry this device id. Every other mouse
// event is the window system's: another program on the same virtual screen
// moving the shared pointer, or a window of its mapped over this one, would
// move this program's pointer between the test's steps.
const Uint32 TEST_MOUSE_ID = 0x4b56;

int KeepOnlyTheTestsMouse(void *, SDL_Event *event)
{
    switch (event->type) {
    case SDL_MOUSEMOTION: return event->motion.which == TEST_MOUSE_ID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event->button.which == TEST_MOUSE_ID;
    case SDL_MOUSEWHEEL: return 0;
    default: return 1;
    }
}

void PushPointer(Uint32 type, int x, int y)
{
    SDL_Window *window = SDL_GL_GetCurrentWindow();
    const Uint32 windowId = window ? SDL_GetWindowID(window) : 0;
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = windowId;
        event.motion.which = TEST_MOUSE_ID;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = windowId;
        event.button.which = TEST_MOUSE_ID;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

struct ScreenPoint
{
    int x = 0, y = 0;
};

ScreenPoint ButtonCentre(WyvWindow *window, const char *name)
{
    ScreenPoint centre;
    WyvButton *button = window ? window->GetButton(name) : nullptr;
    if (!button) {
        fprintf(stderr, "no button %s\n", name);
        _exit(8);
    }
    centre.x = window->m_x + button->m_x + button->m_w / 2;
    centre.y = window->m_y + button->m_y + button->m_h / 2;
    return centre;
}

// A player's pointer on the program's frames. An event pushed now is
// collected by the frame's buffer swap and read by the next frame, so each
// step runs a few frames; the press and the release fall into different
// frames, as a player's do.
class PlayerPointer
{
public:
    PlayerPointer()
    {
        SDL_SetEventFilter(KeepOnlyTheTestsMouse, nullptr);
        m_state.m_frameUpdateStart = HighResTime();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) AppMainLoopFrame(m_state);
    }

    void MoveTo(ScreenPoint at)
    {
        PushPointer(SDL_MOUSEMOTION, at.x, at.y);
        Frames(3);
    }

    void Click(ScreenPoint at)
    {
        MoveTo(at);
        PushPointer(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        Frames(3);
        PushPointer(SDL_MOUSEBUTTONUP, at.x, at.y);
        Frames(3);
    }

private:
    MainLoopState m_state;
};

std::vector<std::string> s_clientLetters;

// The territories the client asked for ("cf") since the last call, as
// "none" or their ids; the lobby's map selects by asking.
std::string TerritoriesAskedFor()
{
    g_app->m_clientToServer->AdvanceSender();
    std::set<int> territories;
    for (const std::string &bytes : s_clientLetters) {
        Directory letter;
        if (!letter.ReadFromBuffer(bytes.data(), (int)bytes.size())) continue;
        const char *command = LetterCommand(&letter);
        if (command && strcmp(command, "cf") == 0) territories.insert((int)letter.GetDataChar("df"));
    }
    s_clientLetters.clear();
    std::string text;
    for (int territory : territories) text += (text.empty() ? "" : " ") + std::to_string(territory);
    return text.empty() ? "none" : text;
}

// A point of a window's button, on its middle row, over North America's
// land on the lobby's map: the middle of the first run of eight pixels
// there. (The middle of the team options' Rename lies on the bay.)
ScreenPoint OverNorthAmerica(WyvWindow *lobby, WyvWindow *window, const char *name)
{
    WyvButton *map = lobby->GetButton("worldmap");
    WyvButton *button = window ? window->GetButton(name) : nullptr;
    if (!map || !button) _exit(10);
    Image *masks[WORLD_NUM_TERRITORIES];
    for (int t = 0; t < WORLD_NUM_TERRITORIES; ++t) masks[t] = g_app->m_mapRenderer->GetTerritoryBitmap(t);
    ScreenPoint point;
    point.y = window->m_y + button->m_y + button->m_h / 2;
    const float v = 1.0f - (float)(point.y - (lobby->m_y + map->m_y)) / (float)map->m_h;
    int run = 0;
    for (int x = window->m_x + button->m_x; x <= window->m_x + button->m_x + button->m_w; ++x) {
        const float u = (float)(x - (lobby->m_x + map->m_x)) / (float)map->m_w;
        const bool land = u > 0.0f && u < 1.0f && v > 0.0f && v < 1.0f &&
                          TerritoryAtPoint(masks, WORLD_NUM_TERRITORIES, u, v) == 0;
        run = land ? run + 1 : 0;
        if (run == 8) {
            point.x = x - 4;
            return point;
        }
    }
    fprintf(stderr, "no point of %s over North America\n", name);
    _exit(11);
}

// Public: the case table names the plays.
class MapUnderWindows : public ProgramWindowTest
{
public:
    void PlayLobby();
    void PlayGame();
};

// A joiner's lobby, with the client's letters kept in the test: the team
// slot's arrow opens the team options beside it, over the lobby's map; their
// Rename replaces them with the rename window.
void MapUnderWindows::PlayLobby()
{
    StartProgram();
    ClientToServer *client = g_app->m_clientToServer;
    client->SetSendHook([](const char *data, int length) { s_clientLetters.emplace_back(data, (size_t)length); });
    client->ClientJoin("127.0.0.1", 5010);
    client->m_connectionState = 3;
    client->m_clientId = 0;
    g_app->InitWorld();
    g_app->m_world->AddTeam(0, TypeLocalPlayer, 0);
    WyvRemoveAllWindows();
    OpenLobbyAndChat(new LobbyWindow());

    PlayerPointer pointer;
    pointer.Frames(3);
    WyvWindow *lobby = WyvGetWindow(LOBBY_WINDOW_NAME);
    WyvButton *slot = lobby ? lobby->GetButton("Team0") : nullptr;
    if (!slot) _exit(9);
    ScreenPoint arrow;
    arrow.x = lobby->m_x + slot->m_x + slot->m_w - 12;
    arrow.y = lobby->m_y + slot->m_y + slot->m_h / 2;
    pointer.Click(arrow);

    WyvWindow *options = WyvGetWindow(TEAM_OPTIONS_WINDOW_NAME);
    const ScreenPoint rename = OverNorthAmerica(lobby, options, "Rename");
    const bool overMap = WyvGetWindowAt(rename.x, rename.y) == options;
    TerritoriesAskedFor();
    pointer.Click(rename);
    pointer.Frames(3);
    const bool replaced = !WyvGetWindow(TEAM_OPTIONS_WINDOW_NAME) && WyvGetWindow(RENAME_TEAM_WINDOW_NAME);
    const std::string afterButton = TerritoriesAskedFor();

    pointer.Click(ButtonCentre(WyvGetWindow(RENAME_TEAM_WINDOW_NAME), "Close"));
    TerritoriesAskedFor();
    pointer.Click(rename);
    pointer.Frames(3);
    const std::string afterPlainClick = TerritoriesAskedFor();

    fprintf(stderr, "button over the map %d, its window replaced %d; asked for after the button: %s, "
                    "after a plain click: %s\n",
            overMap ? 1 : 0, replaced ? 1 : 0, afterButton.c_str(), afterPlainClick.c_str());
    g_app->Shutdown();
}

// A running game: the main menu opened over an own ship that the pointer
// highlighted before, and closed with its close button.
void MapUnderWindows::PlayGame()
{
    StartProgram();
    WyvRemoveAllWindows();
    World *world = StartTwoTeamGame();
    MapRenderer *map = g_app->GetMapRenderer();
    Interface *interface = g_app->m_interface;
    const ScreenPoint close = ButtonCentre(interface->OpenMainMenuWindow(), "Close");
    WyvRemoveWindow(MAIN_MENU_NAME);

    // The ship where the map, as it now shows, has the pointer.
    PlayerPointer pointer;
    pointer.MoveTo(close);
    WorldObject *ship = WorldObject::CreateObject(TypeBattleShip);
    ship->SetTeamId(world->m_myTeamId);
    const int shipId = world->AddWorldObject(ship);
    // The camera may still be settling, the more so on a loaded machine
    // whose frames are long: the ship follows the point under the pointer
    // until the map highlights it there.
    bool highlighted = false;
    for (int attempt = 0; attempt < 20 && !highlighted; ++attempt) {
        float longitude = 0.0f, latitude = 0.0f;
        map->ScreenToLonLat(longitude, latitude, false, (float)close.x, (float)close.y);
        ship->SetPosition(Fixed(longitude), Fixed(latitude));
        pointer.Frames(3);
        highlighted = map->GetHighlightedObjectId() == shipId;
    }

    WyvWindow *menu = interface->OpenMainMenuWindow();
    const ScreenPoint again = ButtonCentre(menu, "Close");
    const bool overShip = highlighted && again.x == close.x && again.y == close.y;
    pointer.Click(close);
    const bool closed = !WyvGetWindow(MAIN_MENU_NAME);
    const auto selection = [&]() {
        const int selected = map->GetSelectedObjectId();
        return std::string(selected == -1 ? "none" : selected == shipId ? "the ship" : "another");
    };
    const std::string afterButton = selection();

    pointer.Click(close);
    const std::string afterPlainClick = selection();

    fprintf(stderr, "button over the map %d, its window closed %d; selected after the button: %s, "
                    "after a plain click: %s\n",
            overShip ? 1 : 0, closed ? 1 : 0, afterButton.c_str(), afterPlainClick.c_str());
    g_app->Shutdown();
}

TEST_F(MapUnderWindows, AButtonThatClosesOrReplacesItsWindowLeavesTheMapsSelectionAsItWas)
{
    struct Case
    {
        const char *name;
        void (MapUnderWindows::*play)();
        const char *expected;
    } cases[] = {
        // The team options' Rename lies over North America on the lobby's
        // map (territory 0).
        { "lobby's map, Rename", &MapUnderWindows::PlayLobby,
          "button over the map 1, its window replaced 1; asked for after the button: none, "
          "after a plain click: 0\n" },
        { "game's map, the main menu's close button", &MapUnderWindows::PlayGame,
          "button over the map 1, its window closed 1; selected after the button: none, "
          "after a plain click: the ship\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT((this->*c.play)(), ::testing::ExitedWithCode(0), c.expected);
    }
}

}  // namespace
