#!/usr/bin/env bash
# Starts the real editor under Xvfb, chooses ヘルプ > Velmarinヘルプ, and checks that the help viewer
# comes up on its contents page and that its search finds "縦書き": the first hit is opened with
# Return and the viewer's title names that page (the contents page: the viewer's name alone). A
# screenshot of the viewer is kept.
# Usage: help-viewer.sh PATH-TO-Velmarin [SCREENSHOT.png]
set -euo pipefail
exe=$1
shot=${2:-}
source "$(dirname "$0")/xvfb-session.bash"

start_editor
choose_help_item
wait_for_window '^Velmarinヘルプ$' || {
    echo "the help viewer did not show its contents page"; cat "$work/out.log"; exit 1; }
viewer=$found
xdotool windowfocus "$viewer" 2>/dev/null || true
sleep 0.5
xdotool key --window "$viewer" ctrl+f
xdotool type --delay 60 "縦書き"
sleep 0.5
xdotool key Return
wait_for_window '^Velmarinヘルプ - 縦書き$' || {
    echo "searching for 縦書き did not lead to its page"; exit 1; }
if [ -n "$shot" ] && command -v import >/dev/null; then import -window root "$shot" || true; fi
echo "help viewer: ok${shot:+ ($shot)}"
