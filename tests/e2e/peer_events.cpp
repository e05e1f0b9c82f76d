/*
 * Builds one SDL mouse event for the current GL window and queues it with SDL_PushEvent: a motion
 * for stage 0, otherwise a left or right button press or release.
 */
#include "peer_events.h"

#include <SDL2/SDL.h>

#include <cstring>

void PushPeerMouse(int stage, int x, int y, bool right, bool warp)
{
    SDL_Window *window = SDL_GL_GetCurrentWindow();
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    if (stage == 0) {
        if (warp && window) SDL_WarpMouseInWindow(window, x, y);
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = window ? SDL_GetWindowID(window) : 0;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        // Any stage other than 0 or 1 counts as a release.
        event.type = stage == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = window ? SDL_GetWindowID(window) : 0;
        event.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        event.button.state = stage == 1 ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}
