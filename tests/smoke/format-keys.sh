#!/usr/bin/env bash
# Starts the real editor under Xvfb, types three lines and formats each with a menu shortcut
# (Ctrl+B, Ctrl+I, Ctrl+U on the selected line; Ctrl+T first, so that each line starts plain),
# saves the document through the save dialog and checks the saved RTF: the first line bold, the
# second italic and no longer bold, the third underlined and no longer italic.
# Usage: format-keys.sh PATH-TO-Velmarin
set -euo pipefail
exe=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb/xdotool missing"; exit 77; }

work=$(mktemp -d)
pid=""
xvfb=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
unset QT_QPA_PLATFORM
display=:$((200 + RANDOM % 100))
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
    saved=$(find "$work" -maxdepth 2 -name 'TXT.rtf' -path '*styled*' | head -n 1)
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
