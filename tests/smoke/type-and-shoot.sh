#!/usr/bin/env bash
# Starts the real editor under Xvfb, types into its document window, takes a screenshot, and checks
# that the editor is still running and that asking it to quit now brings the save question (more
# than ten key presses mark the document changed). The question is cancelled, the editor ended.
# Usage: type-and-shoot.sh PATH-TO-Velmarin [SCREENSHOT.png]
set -euo pipefail
exe=$1
shot=${2:-}
source "$(dirname "$0")/xvfb-session.bash"

start_editor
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
