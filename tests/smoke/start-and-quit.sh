#!/usr/bin/env bash
# Starts the real editor under Xvfb as a new user would, checks the window and its menus, quits with
# Ctrl+Q and checks the settings file; a second start must read that file back.
# Usage: start-and-quit.sh PATH-TO-Velmarin [SCREENSHOT.png]
set -euo pipefail
exe=$1
shot=${2:-}
source "$(dirname "$0")/xvfb-session.bash"

settings=$XDG_DATA_HOME/Velmarin/Velmarin.json

run_once() {
    start_editor
    if [ -n "$shot" ] && command -v import >/dev/null; then import -window root "$shot" || true; fi
    # The window is gone before the key release arrives when the quit works: ignore that error.
    xdotool key --window "$win" ctrl+q 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then echo "editor did not quit on Ctrl+Q"; return 1; fi
    wait "$pid" || { echo "the editor ended with status $?"; return 1; }
    pid=""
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
