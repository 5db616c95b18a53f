#!/usr/bin/env bash
# Starts the real editor under Xvfb, types Japanese into its document window, switches to vertical
# writing with the Format menu's item 縦書きに変更 (the keyboard walks the open menu: the item is
# second from the bottom), types on in vertical mode and takes a screenshot. The editor must
# still run; the screenshot is kept as the test's artefact.
# Usage: vertical-writing.sh PATH-TO-Velmarin [SCREENSHOT.png]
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
xdotool windowfocus "$win" 2>/dev/null || true
xdotool type --delay 40 "吾輩は猫である。名前はまだ無い。ABC 2026年"
xdotool key Return
xdotool type --delay 40 "「どこで生れたか」とんと見当がつかぬ、ー〜ぁっ（括弧）"
sleep 0.5

# The Format menu is the third of the menu bar; open it with a click on its title.
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + 147)) $((Y + 10)) click 1
sleep 0.7
xdotool key Up Up Return
sleep 0.7
xdotool mousemove $((X + 900)) $((Y + 700))
xdotool type --delay 40 "縦書き"
sleep 1
if [ -n "$shot" ] && command -v import >/dev/null; then import -window root "$shot" || true; fi
kill -0 "$pid" 2>/dev/null || { echo "editor died"; cat "$work/out.log"; exit 1; }
echo "vertical writing: ok${shot:+ ($shot)}"
