#!/usr/bin/env bash
# The game in a real X window at 1280x720 under Xvfb: real mouse clicks start the battle from the campaign screen,
# a real gesture sends the player's base at its nearest neutral base, the game's log shows that base captured, and
# closing the window ends the process with exit code 0. The gesture is a drag, or with "taps" a click on the
# player's base and then one on the target. Skipped (exit 77) only where Xvfb cannot start.
set -uo pipefail
game=${1:?usage: real_window_test.sh path/to/flagfall [drag|taps]}
gesture=${2:-drag}
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "real-window test FAILED: $*"
    echo "--- log"; tail -30 "$work/data/flagfall.log" 2>/dev/null
    echo "--- output"; tail -30 "$work/out.txt" 2>/dev/null
    exit 1
}

for tool in Xvfb xdotool openbox; do
    command -v "$tool" >/dev/null || { echo "real-window test skipped: $tool is not installed"; exit 77; }
done
# Xvfb takes the first free display itself and writes its number once it is ready, so copies of this test started
# at the same time never share a screen (a free number picked beforehand could be taken by the other copy first).
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 100); do
    read -r display <"$work/display" 2>/dev/null && [ -n "$display" ] && break
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.1
done
[ -n "$display" ] || { echo "real-window test skipped: Xvfb could not start ($(tail -1 "$work/xvfb.log"))"; exit 77; }
export DISPLAY=":$display"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# Under the sanitizers, the system libraries of a real window (D-Bus, the X11 libraries SDL opens and closes itself)
# leave allocations at exit that are reported from already unloaded modules, so no suppression can name them. The
# game's own code is leak-checked by every other test; this one checks real input.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

mkdir -p "$work/data"
log=$work/data/flagfall.log
"$game" --data-dir "$work/data" --seed 3 --window 1280x720 >"$work/out.txt" 2>&1 &
game_pid=$!
wait_log() { # pattern, seconds
    for _ in $(seq $(($2 * 10))); do
        grep -qE "$1" "$log" 2>/dev/null && return 0
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# One search at a time, repeated: a window that goes away while xdotool looks at it ends that search with an X error
# (BadWindow), which --sync does not survive.
window=""
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Flagfall$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_log 'scene "ChooseCountry" loaded' 20 || fail "the campaign screen did not open"
sleep 1

# The start control sits in the middle above the country panels.
xdotool mousemove --window "$window" 640 432 click 1
wait_log 'scene "MainScene" loaded' 10 || fail "a click on Start did not start the battle"
wait_log 'Base .* owner 1 at screen' 10 || fail "the battle named no player's base"
wait_log 'battle clock starts' 10 || fail "the start count never let the battle's clock go"
sleep 0.3 # after "Go!" the field takes presses

read -r px py < <(grep -oE 'Base .* owner 1 at screen [0-9-]+,[0-9-]+' "$log" | tail -1 | sed -E 's/.* ([0-9-]+),([0-9-]+)$/\1 \2/')
# The neutral base nearest to the player's.
read -r target tx ty < <(grep -E 'Base .* owner 0 at screen' "$log" | sed -E 's/.*Base (.*) owner 0 at screen ([0-9-]+),([0-9-]+)$/\1|\2|\3/' |
    awk -F'|' -v px="$px" -v py="$py" '{d=($2-px)^2+($3-py)^2; if (best=="" || d<best) {best=d; n=$1; x=$2; y=$3}} END {gsub(/ /,"_",n); print n, x, y}')
[ -n "${target:-}" ] || fail "no neutral base to attack"
target=${target//_/ }
if [ "$gesture" = taps ]; then
    echo "clicking the player's base at $px,$py, then $target at $tx,$ty"
    xdotool mousemove --window "$window" "$px" "$py" click 1
    wait_log 'chosen by a tap' 5 || fail "a click on the player's base did not choose it"
    # The chosen base's arrow follows the pointer over to the target.
    for step in 1 2 3 4; do
        xdotool mousemove --window "$window" $((px + (tx - px) * step / 4)) $((py + (ty - py) * step / 4))
        sleep 0.05
    done
    xdotool click 1
else
    echo "dragging from the player's base at $px,$py to $target at $tx,$ty"
    xdotool mousemove --window "$window" "$px" "$py" mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --window "$window" $((px + (tx - px) * step / 8)) $((py + (ty - py) * step / 8))
        sleep 0.05
    done
    xdotool mouseup 1
fi
wait_log "Base $target changed hands: owner 0 -> 1" 20 || fail "$target was not captured"
echo "$target captured"

xdotool key --window "$window" alt+F4
for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid"
    fail "closing the window did not end the game"
fi
wait "$game_pid"
code=$?
[ "$code" -eq 0 ] || fail "the game exited with code $code after its window was closed"
echo "real-window test passed"
