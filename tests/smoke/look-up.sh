#!/usr/bin/env bash
# Starts the real editor under Xvfb, looks its fixed word up with Ctrl+J and Ctrl+E, takes a
# screenshot of the look-up sheet (with no network: the engine's error page), closes the sheet with
# its button each time, and quits with Ctrl+Q: the editor must end normally after the web engine ran.
# Usage: look-up.sh PATH-TO-Velmarin [SCREENSHOT.png]
set -euo pipefail
exe=$1
shot=${2:-}
source "$(dirname "$0")/xvfb-session.bash"
# In the sanitized pass the editor's leak check is off for this run alone: the web engine's graphics
# modules are unloaded before the check at exit, so their allocations have no name to tell them
# from ours. The look-up tests of the suite run with the check on.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"; fi

start_editor
# Nothing typed: the document stays unchanged, so that the quit below asks no question; with no
# selection and an empty clipboard the look-ups take their fixed text.

sheet_window() { xdotool search --onlyvisible --name '^翻訳$' 2>/dev/null | head -1 || true; }

# Opens the sheet with the key, then closes it with its button (80 × 22, 44 from the right edge and
# 6 from the bottom edge).
look_up() {
    local key=$1 take_shot=$2 sheet=""
    xdotool key --window "$win" "$key"
    for _ in $(seq 300); do
        sheet=$(sheet_window)
        [ -n "$sheet" ] && break
        sleep 0.1
    done
    [ -n "$sheet" ] || { echo "$key showed no look-up sheet"; cat "$work/out.log"; exit 1; }
    sleep 3 # the page (here the engine's error page) is drawn
    if [ -n "$take_shot" ] && [ -n "$shot" ] && command -v import >/dev/null; then
        import -window root "$shot" || true
    fi
    eval "$(xdotool getwindowgeometry --shell "$sheet")"
    xdotool mousemove $((X + WIDTH - 44 - 40)) $((Y + HEIGHT - 6 - 11)) click 1
    for _ in $(seq 100); do
        [ -z "$(sheet_window)" ] && return 0
        sleep 0.1
    done
    echo "the close button did not dismiss the sheet after $key"
    exit 1
}

# The document list's column, which the sheet covers: after the sheet has closed it must show
# again as it was (a window whose drawing the web view had changed left the sheet's page there).
list_column() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    import -window root -crop 90x300+$((X + 30))+$((Y + 200)) +repage "$1"
}
can_compare=""
if command -v import >/dev/null && command -v compare >/dev/null; then can_compare=yes; fi
[ -n "$can_compare" ] && list_column "$work/list-before.png"

look_up ctrl+j yes
if [ -n "$can_compare" ]; then
    sleep 1
    list_column "$work/list-after.png"
    differing=$(compare -metric AE "$work/list-before.png" "$work/list-after.png" null: 2>&1 || true)
    if [ "${differing%% *}" != "0" ]; then
        echo "the window was not drawn again under the closed sheet ($differing pixels differ)"
        exit 1
    fi
fi
kill -0 "$pid" 2>/dev/null || { echo "editor died in the first look-up"; cat "$work/out.log"; exit 1; }
look_up ctrl+e ""

xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --window "$win" ctrl+q 2>/dev/null || true
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "editor did not quit on Ctrl+Q"; exit 1; fi
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "editor ended with status $status"; tail -20 "$work/out.log"; exit 1; }
echo "look-up: ok${shot:+ ($shot)}"
