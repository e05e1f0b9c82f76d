#!/usr/bin/env bash
# scene.sh SCENE
# Starts the built korvex on the current display, with a fresh home and a
# 1024 x 768 window, and plays a player's clicks into it with xdotool at the
# places the windows are laid out at. It leaves the program running in the
# scene until it is killed (the screenshot tool ends it), or, with
# SCENE_HOLD=0, returns as soon as the scene is set up.
#
# Scenes:
#   lobby   New Game, Request AI, a territory for the player's team
#   hud     New Game, Request AI, Ready: the game's first screen with its
#           status texts, scores, toolbar and side panel
#
# KORVEX_BINARY names the program (default: build/korvex of this tree);
# SCENE_READY names a file created once the scene is set up.
set -eu

scene=${1:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${KORVEX_BINARY:-$root/build/korvex}
hold=${SCENE_HOLD:-1}

if [ -z "${DISPLAY:-}" ]; then echo "scene.sh: no DISPLAY" >&2; exit 2; fi
command -v xdotool >/dev/null || { echo "scene.sh: xdotool is missing (tools/install_deps.sh)" >&2; exit 2; }
[ -x "$program" ] || { echo "scene.sh: no program at $program" >&2; exit 2; }

home=$(mktemp -d)
mkdir -p "$home/.config/korvex"
cat > "$home/.config/korvex/preferences.txt" <<PREFS
ScreenWidth = 1024
ScreenHeight = 768
ScreenWindowed = 1
PlayerName = Scene Player
PREFS

pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

log="$home/.local/share/korvex/debug.txt"
HOME=$home SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/korvex-scene-bus \
    "$program" >/dev/null 2>&1 &
pid=$!

# Waits until the log holds the text, at most $2 seconds.
wait_for_log() {
    local text=$1 limit=$2 waited=0
    while ! grep -q "$text" "$log" 2>/dev/null; do
        sleep 0.2
        waited=$((waited + 1))
        if [ $waited -ge $((limit * 5)) ]; then echo "scene.sh: no '$text' in the log" >&2; return 1; fi
        kill -0 "$pid" 2>/dev/null || { echo "scene.sh: korvex ended" >&2; return 1; }
    done
}

window=""
find_window() {
    local tries=0
    while [ -z "$window" ] && [ $tries -lt 100 ]; do
        window=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1 || true)
        [ -z "$window" ] && sleep 0.2
        tries=$((tries + 1))
    done
    [ -n "$window" ] || { echo "scene.sh: no window" >&2; return 1; }
}

# A left click at a point of the game's window: move, rest a frame, press,
# rest, release, so the game sees the pointer arrive before the button.
click() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.15
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    sleep 0.3
}

# The main menu: 190 x 325, centred on the 1024 x 768 window.
MENU_X=$(( (1024 - 190) / 2 ))
MENU_Y=$(( (768 - 325) / 2 ))
# The lobby: 530 x 470, centred, its bottom 30 above the chat window, whose
# bottom is 30 above the screen's.
LOBBY_X=247
LOBBY_Y=38

scene_lobby() {
    # New Game: the menu's first row. A click in the program's first slow
    # frames can be lost; starting the server logs at once, so without the
    # line the click is made again.
    local tries=0
    while :; do
        click $((MENU_X + 95)) $((MENU_Y + 30 + 9))
        if wait_for_log "Server started on port" 10 2>/dev/null; then break; fi
        tries=$((tries + 1))
        [ $tries -lt 3 ] || { echo "scene.sh: New Game did not start the server" >&2; return 1; }
    done
    sleep 1.5
    # Request AI.
    click $((LOBBY_X + 140)) $((LOBBY_Y + 223 + 9))
    sleep 1.5
    # Select the player's slot, then a territory in the middle of the north
    # of the small world map.
    click $((LOBBY_X + 120)) $((LOBBY_Y + 40 + 12))
    click $((LOBBY_X + 270 + 50)) $((LOBBY_Y + 40 + 45))
    sleep 1.5
    # The pointer off the windows, so it highlights nothing.
    xdotool mousemove --window "$window" 5 760
}

scene_hud() {
    click $((MENU_X + 95)) $((MENU_Y + 30 + 9))
    wait_for_log "Server started on port" 20
    sleep 1.5
    click $((LOBBY_X + 140)) $((LOBBY_Y + 223 + 9))
    sleep 1.5
    # Ready: 120 x 20, 130 from the lobby's right and 30 from its bottom;
    # the host readies the computer team with its own.
    click $((LOBBY_X + 530 - 130 + 60)) $((LOBBY_Y + 470 - 30 + 10))
    # The countdown, then the world's start.
    wait_for_log "App RandSeed" 30
    sleep 2
    # The pointer over the map's middle, off every window.
    xdotool mousemove --window "$window" 512 400
    sleep 1
}

wait_for_log "App : start-up complete" 60
find_window
sleep 1

case "$scene" in
    lobby) scene_lobby ;;
    hud) scene_hud ;;
    *) echo "scene.sh: unknown scene '$scene'" >&2; exit 2 ;;
esac

if [ -n "${SCENE_READY:-}" ]; then touch "$SCENE_READY"; fi

if [ "$hold" = "1" ]; then
    wait "$pid" || true
    pid=""
fi
