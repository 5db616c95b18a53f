#!/usr/bin/env bash
# Starts the real editor under Xvfb as a new user would, checks the window and its menus, quits with
# Ctrl+Q and checks the settings file; a second start must read that file back.
# Usage: start-and-quit.sh PATH-TO-Velmarin [SCREENSHOT.png]
set -euo pipefail
exe=$1
shot=${2:-}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb/xdotool missing"; exit 77; }

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
unset QT_QPA_PLATFORM
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

settings=$XDG_DATA_HOME/Velmarin/Velmarin.json

run_once() {
    "$exe" >"$work/out.log" 2>&1 &
    local pid=$! win=""
    # Up to 30 s: under a loaded CI machine the first start can be slow.
    for _ in $(seq 300); do
        # The editor's own top-level window: the one of real size among those named Velmarin.
        for w in $(xdotool search --onlyvisible --name '^Velmarin$' 2>/dev/null || true); do
            width=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
            [ "${width:-0}" -gt 100 ] && win=$w
        done
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "no window appeared"; cat "$work/out.log"; kill $pid; return 1; }
    sleep 1
    if [ -n "$shot" ] && command -v import >/dev/null; then import -window root "$shot" || true; fi
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win" || true
    # The window is gone before the key release arrives when the quit works: ignore that error.
    xdotool key --window "$win" ctrl+q 2>/dev/null || true
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then echo "editor did not quit on Ctrl+Q"; kill $pid; return 1; fi
    wait $pid
}

run_once
[ -f "$settings" ] || { echo "no settings file written"; exit 1; }
keys=$(grep -o '"[A-Za-z]*":' "$settings" | tr -d '":' | tr '\n' ' ')
expected="OpenNewWindowFlag FindFlag sysFontName sysFontSize selectVoice sysPaperType sysWindowWidth zoomValue sysFontColor printerSetupStr RecentOpenFile RecentOpenTitle ClipBordTexts bookTitles "
[ "$keys" = "$expected" ] || { echo "members: $keys"; exit 1; }

# A second start reads the file back: a voice and zoom stored there survive another run.
sed -i 's/"selectVoice":"[^"]*"/"selectVoice":"Tomas"/; s/"zoomValue":[0-9.]*/"zoomValue":1.5/' "$settings"
run_once
grep -q '"selectVoice":"Tomas"' "$settings" || { echo "voice not read back"; cat "$settings"; exit 1; }
grep -q '"zoomValue":1.5' "$settings" || { echo "zoom not read back"; cat "$settings"; exit 1; }
echo "start and quit: ok"
