#!/usr/bin/env bash
# Starts the real editor under Xvfb, types into its document window, takes a screenshot, and checks
# that the editor is still running and that asking it to quit now brings the save question (more
# than ten key presses mark the document changed). The question is cancelled, the editor ended.
# Usage: type-and-shoot.sh PATH-TO-Velmarin [SCREENSHOT.png]
set -euo pipefail
exe=$1
shot=${2:-}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb/xdotool missing"; exit 77; }

work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
unset QT_QPA_PLATFORM
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1400x1100x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

visible_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

"$exe" >"$work/out.log" 2>&1 &
pid=$!
win=""
for _ in $(seq 300); do
    for w in $(xdotool search --onlyvisible --name '^Velmarin$' 2>/dev/null || true); do
        width=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
        [ "${width:-0}" -gt 100 ] && win=$w
    done
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || { echo "no window appeared"; cat "$work/out.log"; exit 1; }
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win" || true
# The text area has the keyboard focus once the window has opened.
xdotool type --delay 40 "Hello from the smoke test. Typing works."
xdotool key Return
xdotool type --delay 40 "Second line."
sleep 1.5 # the count labels follow once a second
if [ -n "$shot" ] && command -v import >/dev/null; then import -window root "$shot" || true; fi
kill -0 "$pid" 2>/dev/null || { echo "editor died while typing"; cat "$work/out.log"; exit 1; }

before=$(visible_windows)
xdotool key --window "$win" ctrl+q 2>/dev/null || true
asked=""
for _ in $(seq 200); do
    [ "$(visible_windows)" -gt "$before" ] && { asked=yes; break; }
    sleep 0.1
done
[ -n "$asked" ] || { echo "no save question for the typed document"; cat "$work/out.log"; exit 1; }
xdotool key Escape
sleep 0.5
kill -0 "$pid" 2>/dev/null || { echo "cancelling the question ended the editor"; exit 1; }
echo "type and shoot: ok${shot:+ ($shot)}"
