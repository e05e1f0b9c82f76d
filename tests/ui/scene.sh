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
#   browser a test peer hosts a game on the LAN; Join Game, the LAN list
#   meet    two programs, each on a screen of its own (Xvfb, started here):
#           A hosts a New Game, B finds it in the LAN list and joins; both
#           press Ready and the game runs 30 s. The scene checks the logs
#           and screens on the way, fails (exit 1) when a check fails, and
#           ends both programs.
#
# SCENE_TIMEOUT is how long the scene may wait for the program in all
# (240 seconds).
#
# KORVEX_BINARY names the program (default: build/korvex of this tree);
# SCENE_READY names a file created once the scene is set up.
set -eu

scene=${1:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${KORVEX_BINARY:-$root/build/korvex}
hold=${SCENE_HOLD:-1}

if [ -z "${DISPLAY:-}" ] && [ "$scene" != "meet" ]; then echo "scene.sh: no DISPLAY" >&2; exit 2; fi
# A missing program is a missing install step (tools/install_deps.sh).
need() { command -v "$1" >/dev/null || { echo "scene.sh: $1 is missing (Debian package $2)" >&2; exit 2; }; }
need xdotool xdotool
need xwd x11-apps
# How long the scene waits for the program's signals (its log lines, its
# window, what its screen shows) in all; on an idle machine a scene takes a
# small part of it.
limit=${SCENE_TIMEOUT:-240}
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
# Other processes a scene starts, ended with the program.
helpers=""
# TERM first; KILL after five seconds, so that a program still busy
# leaving its game never holds the scene open.
stop_process() {
    kill "$1" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    if [ -n "$pid" ]; then stop_process "$pid"; fi
    for helper in $helpers; do stop_process "$helper"; done
    rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The system's own Python where there is one: it starts at once, where a
# version manager's wrapper may take seconds on a busy machine.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

# A UDP port that is free now.
free_port() {
    "$python" -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The tests' metaserver on a port of its own, for the matchmaker's answer
# that tells a program its public address; sets service_port.
start_service() {
    local service=${KORVEX_METASERVER_SERVICE:-$(dirname "$program")/tests/korvex_metaserver_service}
    [ -x "$service" ] || { echo "scene.sh: no metaserver service at $service" >&2; exit 2; }
    "$service" --port 0 > "$home/service.out" 2>/dev/null &
    local service_pid=$! waited=0
    helpers="$helpers $service_pid"
    service_port=""
    # The service prints its port once it listens.
    while kill -0 "$service_pid" 2>/dev/null && [ $waited -lt $((limit * 10)) ]; do
        service_port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$home/service.out" 2>/dev/null)
        [ -n "$service_port" ] && break
        waited=$((waited + 1))
        sleep 0.1
    done
    [ -n "$service_port" ] || { echo "scene.sh: the metaserver service did not start" >&2; exit 1; }
}

# --- meet: two players on screens of their own ------------------------------

# How many pixels of a rectangle are of a kind: screen_count DISPLAY KIND
# X0 Y0 X1 Y1. Kinds: edge (the windows' blue frame), colour (a saturated
# colour), white (light grey to white), alarm (the red of the sync-error
# text), tint (a bright red team's tint, pale where it is lit).
screen_count() {
    xwd -root -silent -display "$1" | "$python" -c '
import struct, sys
kind, x0, y0, x1, y1 = sys.argv[1], *map(int, sys.argv[2:6])
data = sys.stdin.buffer.read()
word = lambda at: struct.unpack(">I", data[at:at + 4])[0]
header, line = word(0), word(48)
order = "little" if word(28) == 0 else "big"
masks = [word(56), word(60), word(64)]
shifts = [(m & -m).bit_length() - 1 for m in masks]
start = header + word(76) * 12
tests = {
    "edge": lambda r, g, b: b > 120 and b > r + 40,
    "colour": lambda r, g, b: max(r, g, b) - min(r, g, b) > 80,
    "white": lambda r, g, b: min(r, g, b) > 150,
    "alarm": lambda r, g, b: r > 230 and 30 < g < 70 and 30 < b < 70,
    "tint": lambda r, g, b: r > 200 and r > b + 20,
}
test = tests[kind]
count = 0
for y in range(y0, y1 + 1):
    for x in range(x0, x1 + 1):
        at = start + y * line + x * 4
        value = int.from_bytes(data[at:at + 4], order)
        if test(*[(value & m) >> s for m, s in zip(masks, shifts)]):
            count += 1
print(count)
' "$2" "$3" "$4" "$5" "$6"
}

# A screen of its own at 1024 x 768 for a player: start_screen a sets
# display_a.
start_screen() {
    local out="$home/screen_$1"
    Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$out" 2>/dev/null &
    local xvfb=$!
    helpers="$helpers $xvfb"
    # The server writes its display number once it takes clients.
    while [ ! -s "$out" ]; do
        kill -0 "$xvfb" 2>/dev/null && [ $SECONDS -lt $deadline ] || { echo "scene.sh: no screen" >&2; exit 1; }
        sleep 0.1
    done
    eval "display_$1=:$(head -n 1 "$out")"
}

# The player the helpers above act for: use_player a|b.
use_player() {
    eval "export DISPLAY=\$display_$1; pid=\$pid_$1; log=\$log_$1; window=\$window_$1"
}

# Waits until the screen shows at least MIN pixels of a kind in the
# rectangle, within the scene's time: wait_for_screen MIN KIND X0 Y0 X1 Y1.
wait_for_screen() {
    local min=$1; shift
    while [ "$(screen_count "$DISPLAY" "$@")" -lt "$min" ]; do
        [ $SECONDS -lt $deadline ] || { echo "scene.sh: no $min '$1' pixels at $2,$3-$4,$5 on $DISPLAY" >&2; return 1; }
        kill -0 "$pid" 2>/dev/null || { echo "scene.sh: korvex ended" >&2; return 1; }
        sleep 0.5
    done
}

fail() { echo "scene.sh: $*" >&2; exit 1; }

# A click held long enough that the press and the release fall into
# different frames even on a busy machine, where a frame can take longer
# than the plain click's rests.
press() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.5
    xdotool mouseup 1
    sleep 0.5
}

# Presses until the log holds the text, a few times: press_until TEXT X Y.
press_until() {
    local text=$1 tries=0
    shift
    while ! grep -q "$text" "$log" 2>/dev/null; do
        [ $tries -lt 4 ] || fail "no '$text' after $tries presses"
        tries=$((tries + 1))
        press "$@"
        for _ in $(seq 25); do grep -q "$text" "$log" 2>/dev/null && break; sleep 0.2; done
    done
}

# Presses until the screen shows at least MIN pixels of a kind in the
# rectangle: press_until_screen X Y MIN KIND X0 Y0 X1 Y1. After each press
# it waits a few seconds for the answer: a second press that a slow frame
# only answers late would act twice (a second computer team, say).
press_until_screen() {
    local x=$1 y=$2 min=$3 tries=0
    shift 3
    while [ "$(screen_count "$DISPLAY" "$@")" -lt "$min" ]; do
        [ $tries -lt 4 ] || fail "no $min '$1' pixels at $2,$3-$4,$5 after $tries presses"
        tries=$((tries + 1))
        press "$x" "$y"
        for _ in $(seq 10); do
            [ "$(screen_count "$DISPLAY" "$@")" -lt "$min" ] || break
            sleep 0.5
        done
    done
}

scene_meet() {
    need Xvfb xvfb
    deadline=$((SECONDS + limit))
    local player other port_a port_b
    port_a=$(free_port)
    port_b=$(free_port)
    for player in a b; do
        other=$([ $player = a ] && echo b || echo a)
        start_screen $player
        mkdir -p "$home/$player/.config/korvex"
        # Each hears LAN games on a port of its own and announces its own
        # to the other's.
        cat > "$home/$player/.config/korvex/preferences.txt" <<PREFS
ScreenWidth = 1024
ScreenHeight = 768
ScreenWindowed = 1
PlayerName = Player $(echo $player | tr ab AB)
NetworkMetaServerPort = $(eval echo \$port_$player)
NetworkBroadcastAddress = 127.255.255.255:$(eval echo \$port_$other)
NetworkClientPort = 0
NetworkServerPort = 0
PREFS
        eval "log_$player=$home/$player/.local/share/korvex/debug.txt"
        HOME=$home/$player DISPLAY=$(eval echo \$display_$player) SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
            DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/korvex-scene-bus \
            "$program" >/dev/null 2>&1 &
        eval "pid_$player=$!"
        helpers="$helpers $!"
        eval "window_$player="
    done
    for player in a b; do
        use_player $player
        wait_for_log "App : start-up complete" $((deadline - SECONDS))
        window=""
        find_window
        eval "window_$player=$window"
    done
    sleep 1

    # A: New Game.
    use_player a
    press_until "Server started on port" $((MENU_X + 95)) $((MENU_Y + 30 + 9))

    # B: Join Game, the LAN list; A's game appears in row 1; a double click.
    use_player b
    press_until_screen $((MENU_X + 95)) $((MENU_Y + 55 + 9)) 1 edge $BROWSER_X $BROWSER_Y $BROWSER_X $BROWSER_Y
    # The list menu, then its LAN games; A's game shows in row 1 once A
    # has announced it (every few seconds).
    local tries=0
    while [ "$(screen_count "$DISPLAY" white $((BROWSER_X + 30)) $((BROWSER_Y + 46)) $((BROWSER_X + 300)) $((BROWSER_Y + 58)))" -lt 3 ]; do
        [ $SECONDS -lt $deadline ] || fail "A's game is not listed"
        if [ $((tries % 15)) = 0 ]; then
            [ $tries -lt 45 ] || fail "A's game is not listed"
            press $((BROWSER_X + 10 + 85)) $((BROWSER_Y + 520 + 10))
            press $((BROWSER_X + 10 + 170 + 2 + 83)) $((768 - 142 + 22 + 4 * 20 + 10))
        fi
        tries=$((tries + 1))
        sleep 1
    done
    local row_x=$((BROWSER_X + 15 + 350)) row_y=$((BROWSER_Y + 45 + 7))
    xdotool mousemove --window "$window" $row_x $row_y
    sleep 0.15
    # Two releases within 0.4 s; on a slow machine both presses of a double
    # click can fall into one frame, so it is tried again while no
    # connection starts.
    tries=0
    while ! grep -q "CLIENT : Attempting connection" "$log"; do
        [ $tries -lt 5 ] || fail "the double click on A's game started no connection"
        tries=$((tries + 1))
        # One xdotool for all four, so that starting it adds no delay.
        xdotool mousedown 1 sleep 0.08 mouseup 1 sleep 0.08 mousedown 1 sleep 0.08 mouseup 1
        sleep 3
    done
    wait_for_log "CLIENT : Received ClientID" $((deadline - SECONDS))

    # Both lobbies: the lobby's frame, then A's team in slot 1 and B's in
    # slot 2 (B takes its team with the lobby's Join Game when it came in
    # watching).
    wait_for_screen 1 edge $LOBBY_X $LOBBY_Y $((LOBBY_X + 1)) $((LOBBY_Y + 1))
    sleep 1
    if [ "$(screen_count "$DISPLAY" colour $((LOBBY_X + 22)) $((LOBBY_Y + 76)) $((LOBBY_X + 28)) $((LOBBY_Y + 88)))" -lt 4 ]; then
        press $((LOBBY_X + 140)) $((LOBBY_Y + 470 - 62 + 9))
    fi
    for player in a b; do
        use_player $player
        wait_for_screen 4 colour $((LOBBY_X + 22)) $((LOBBY_Y + 46)) $((LOBBY_X + 28)) $((LOBBY_Y + 58))
        wait_for_screen 4 colour $((LOBBY_X + 22)) $((LOBBY_Y + 76)) $((LOBBY_X + 28)) $((LOBBY_Y + 88))
    done

    # Both: Ready.
    for player in a b; do
        use_player $player
        press $((LOBBY_X + 530 - 130 + 60)) $((LOBBY_Y + 470 - 30 + 10))
    done
    for player in a b; do
        use_player $player
        wait_for_log "App RandSeed" $((deadline - SECONDS))
    done
    local seed_a seed_b
    seed_a=$(grep -m 1 "App RandSeed" "$log_a")
    seed_b=$(grep -m 1 "App RandSeed" "$log_b")
    [ "$seed_a" = "$seed_b" ] || fail "the seeds differ: '$seed_a' and '$seed_b'"
    echo "scene.sh: both started with $seed_a"

    # Both screens: the world status at the top centre with its Korvex
    # buttons, the toolbar's frame at the bottom right.
    for player in a b; do
        use_player $player
        xdotool mousemove --window "$window" 512 400
        wait_for_screen 10 edge 302 0 722 24
        wait_for_screen 10 edge 380 703 1023 767
    done

    # Thirty seconds of the game: no sync error in either log or on either
    # screen.
    local end=$((SECONDS + 30))
    [ $end -le $deadline ] || fail "no time left for thirty seconds of the game"
    while [ $SECONDS -lt $end ]; do
        for player in a b; do
            use_player $player
            kill -0 "$pid" 2>/dev/null || fail "korvex $player ended"
            ! grep -q SYNCERROR "$log" || fail "$player: $(grep -m 1 SYNCERROR "$log")"
            [ "$(screen_count "$DISPLAY" alarm 260 120 764 190)" -lt 20 ] || fail "$player shows the sync error"
        done
        sleep 2
    done
    echo "scene.sh: thirty seconds without a sync error"
}

if [ "$scene" = "browser" ]; then
    # The program hears LAN games on a port of its own, where the peer
    # announces its game; the tests' metaserver tells it its address, so the
    # peer's game shows as one on its own network.
    start_service
    lan_port=$(free_port)
    cat >> "$home/.config/korvex/preferences.txt" <<PREFS
NetworkMetaServerPort = $lan_port
NetworkMetaServerHost = 127.0.0.1
NetworkMetaServerHostPort = $service_port
NetworkClientPort = 0
NetworkServerPort = 0
PREFS
    peer=${KORVEX_PEER:-$(dirname "$program")/tests/e2e/korvex_peer}
    [ -x "$peer" ] || { echo "scene.sh: no test peer at $peer" >&2; exit 2; }
    mkdir -p "$home/peer"
    (cd "$home/peer" && HOME="$home/peer" exec "$peer" --host 1 --joiners 1 --timeout 3600 --out "$home/peer/out.txt" \
        --lan "127.255.255.255:$lan_port" --name "Peer LAN Game" >/dev/null 2>&1) &
    helpers="$helpers $!"
fi

log="$home/.local/share/korvex/debug.txt"
if [ "$scene" != "meet" ]; then
    HOME=$home SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
        DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/korvex-scene-bus \
        "$program" >/dev/null 2>&1 &
    pid=$!
fi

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
    while [ -z "$window" ] && [ $SECONDS -lt $deadline ]; do
        window=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1 || true)
        [ -z "$window" ] && sleep 0.2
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

# New Game: the menu's first row. A click in the program's first slow
# frames can be lost; starting the server logs at once, so without the
# line the click is made again.
new_game() {
    local tries=0
    while :; do
        click $((MENU_X + 95)) $((MENU_Y + 30 + 9))
        if wait_for_log "Server started on port" 10 2>/dev/null; then break; fi
        tries=$((tries + 1))
        [ $tries -lt 3 ] || { echo "scene.sh: New Game did not start the server" >&2; return 1; }
    done
    sleep 1.5
}

# Request AI, pressed again until slot 2 shows the computer team's colour:
# on a busy machine a click can fall into one slow frame.
request_ai() {
    press_until_screen $((LOBBY_X + 140)) $((LOBBY_Y + 223 + 9)) 4 colour \
        $((LOBBY_X + 22)) $((LOBBY_Y + 76)) $((LOBBY_X + 28)) $((LOBBY_Y + 88))
}

# Whether the host's own tint shows on the north-west of the lobby's map,
# with the pointer off the map: a territory under the pointer glows in the
# team's colour before it is held.
lobby_tinted() {
    xdotool mousemove --window "$window" 5 760
    sleep 0.3
    [ "$(screen_count "$DISPLAY" tint $((LOBBY_X + 288)) $((LOBBY_Y + 57)) $((LOBBY_X + 298)) $((LOBBY_Y + 67)))" -ge 20 ]
}

scene_lobby() {
    new_game
    request_ai
    # Select the player's slot, then a territory in the middle of the north
    # of the small world map. A second click on a held territory gives it
    # back, so the scene presses again only after waiting for the tint.
    local tries=0
    while ! lobby_tinted; do
        [ $tries -lt 4 ] || fail "no territory tint after $tries presses"
        tries=$((tries + 1))
        press $((LOBBY_X + 120)) $((LOBBY_Y + 40 + 12))
        press $((LOBBY_X + 270 + 50)) $((LOBBY_Y + 40 + 45))
        for _ in $(seq 10); do lobby_tinted && break; sleep 0.5; done
    done
    # The pointer off the windows, so it highlights nothing.
    xdotool mousemove --window "$window" 5 760
}

scene_hud() {
    new_game
    request_ai
    # Ready: 120 x 20, 130 from the lobby's right and 30 from its bottom;
    # the host readies the computer team with its own.
    click $((LOBBY_X + 530 - 130 + 60)) $((LOBBY_Y + 470 - 30 + 10))
    # The countdown, then the world's start.
    wait_for_log "App RandSeed" $((deadline - SECONDS))
    # The world status at the top centre and the toolbar's frame at the
    # bottom right: the game's first screen is drawn.
    wait_for_screen 10 edge 302 0 722 24
    wait_for_screen 10 edge 380 703 1023 767
    # The pointer over the map's middle, off every window.
    xdotool mousemove --window "$window" 512 400
    sleep 1
}

# The browser: 750 x 550, centred; its list menu at (10, h - 30), whose
# six options open to its right, held on the screen.
BROWSER_X=137
BROWSER_Y=109

scene_browser() {
    # Join Game: the menu's second row, pressed again until the browser's
    # blue top edge shows (a click in a slow frame can be lost, and the
    # globe behind would pass for the row's colours below).
    press_until_screen $((MENU_X + 95)) $((MENU_Y + 55 + 9)) 200 edge \
        $BROWSER_X $BROWSER_Y $((BROWSER_X + 749)) $((BROWSER_Y + 2))
    # The list menu, then its fifth option, the LAN games: the option
    # window is 142 high and held on the 768-high screen.
    press $((BROWSER_X + 10 + 85)) $((BROWSER_Y + 520 + 10))
    press $((BROWSER_X + 10 + 170 + 2 + 83)) $((768 - 142 + 22 + 4 * 20 + 10))
    # The peer announces its game every few seconds; the list is looked at
    # again every second. Row 1's name shows once it is there.
    wait_for_screen 5 colour $((BROWSER_X + 30)) $((BROWSER_Y + 46)) $((BROWSER_X + 300)) $((BROWSER_Y + 58))
    xdotool mousemove --window "$window" 5 760
    sleep 0.5
}

if [ "$scene" = "meet" ]; then
    scene_meet
    exit 0
fi

deadline=$((SECONDS + limit))
wait_for_log "App : start-up complete" $limit
find_window
sleep 1

case "$scene" in
    lobby) scene_lobby ;;
    hud) scene_hud ;;
    browser) scene_browser ;;
    *) echo "scene.sh: unknown scene '$scene'" >&2; exit 2 ;;
esac

if [ -n "${SCENE_READY:-}" ]; then touch "$SCENE_READY"; fi

if [ "$hold" = "1" ]; then
    wait "$pid" || true
    pid=""
fi
