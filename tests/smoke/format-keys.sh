#!/usr/bin/env bash
# Starts the real editor under Xvfb, types three lines and formats each with a menu shortcut
# (Ctrl+B, Ctrl+I, Ctrl+U on the selected line; Ctrl+T first, so that each line starts plain),
# saves the document through the save dialog and checks the saved RTF: the first line bold, the
# second italic and no longer bold, the third underlined and no longer italic.
# Usage: format-keys.sh PATH-TO-Velmarin
set -euo pipefail
exe=$1
source "$(dirname "$0")/xvfb-session.bash"

start_editor

# One line per style: plain, typed, selected back to its start, formatted by the shortcut.
for pair in "boldline:ctrl+b" "italicline:ctrl+i" "underline:ctrl+u"; do
    xdotool key ctrl+t
    xdotool type --delay 40 "${pair%%:*}"
    xdotool key shift+Home
    sleep 0.2
    xdotool key "${pair##*:}"
    sleep 0.2
    xdotool key End Return
done
sleep 0.5

before=$(visible_windows)
xdotool key ctrl+s
for _ in $(seq 100); do
    [ "$(visible_windows)" -gt "$before" ] && break
    sleep 0.1
done
[ "$(visible_windows)" -gt "$before" ] || { echo "no save dialog"; cat "$work/out.log"; exit 1; }
sleep 0.5
# The name field has the focus and the suggested name selected: a full path replaces it.
xdotool type --delay 20 "$work/styled"
xdotool key Return
saved=""
for _ in $(seq 100); do
    # A save's work folder may come and go while the folder is read.
    saved=$(find "$work" -maxdepth 2 -name 'TXT.rtf' -path '*styled*' 2>/dev/null | head -n 1 || true)
    [ -n "$saved" ] && break
    sleep 0.1
done
[ -n "$saved" ] || { echo "the document was not saved"; ls -la "$work"; cat "$work/out.log"; exit 1; }
sleep 0.3

# Each word must be preceded, in its own group or run, by the style's control word.
rtf=$(tr -d '\r\n' <"$saved")
check() {
    local word=$1 control=$2 off=${3:-}
    local before=${rtf%%"$word"*}
    [ "$before" != "$rtf" ] || { echo "no \"$word\" in the saved RTF"; exit 1; }
    # The last paragraph start before the word opens its run; the control word must follow it.
    local run=${before##*\\par}
    printf '%s' "$run" | grep -Eq "\\\\$control([^a-z0-9]|$)" ||
        { echo "\"$word\" is not $control: $run"; exit 1; }
    [ -z "$off" ] || printf '%s' "$run" | grep -Eq "\\\\${off}0([^a-z0-9]|$)" ||
        { echo "\"$word\" is still ${off}: $run"; exit 1; }
}
check boldline b
check italicline i b
check underline ul i
echo "format keys: ok"
