#!/usr/bin/env bash
# Starts the real editor under Xvfb, types Japanese into its document window, switches to vertical
# writing with the Format menu's item 縦書きに変更 (the keyboard walks the open menu: the item is
# second from the bottom), types on in vertical mode and takes a screenshot. The editor must
# still run; the screenshot is kept as the test's artefact.
# Usage: vertical-writing.sh PATH-TO-Velmarin [SCREENSHOT.png]
set -euo pipefail
exe=$1
shot=${2:-}
source "$(dirname "$0")/xvfb-session.bash"

start_editor
xdotool type --delay 40 "吾輩は猫である。名前はまだ無い。ABC 2026年"
xdotool key Return
xdotool type --delay 40 "「どこで生れたか」とんと見当がつかぬ、ー〜ぁっ（括弧）"
sleep 0.5

choose_vertical_writing
xdotool mousemove $((X + 900)) $((Y + 700))
xdotool type --delay 40 "縦書き"
sleep 1
if [ -n "$shot" ] && command -v import >/dev/null; then import -window root "$shot" || true; fi
kill -0 "$pid" 2>/dev/null || { echo "editor died"; cat "$work/out.log"; exit 1; }
echo "vertical writing: ok${shot:+ ($shot)}"
