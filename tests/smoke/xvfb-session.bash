# Shared by the smoke scripts: a private Xvfb display and home, the editor started in it, and
# helpers to wait for its windows. Source it after setting `exe`; it exits 77 (skip) without Xvfb.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb/xdotool missing"; exit 77; }

work=$(mktemp -d)
pid=""
xvfb=""
# The editor quits on SIGTERM as on Quit, writing its settings: the folder goes once it has ended.
cleanup() {
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
unset QT_QPA_PLATFORM
# Xvfb picks a free display itself and writes its number once it accepts clients, so parallel
# sessions and stale lock files of other servers never collide with ours.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1400x1100x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
number=""
read -r -t 60 number <"$work/display" || true
[ -n "$number" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$number
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# How many windows of the editor are visible (a dialog adds one).
visible_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

# Starts the editor and sets `win` to its document window (up to 30 s: the first start on a
# loaded machine can be slow).
start_editor() {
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
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
}

# Waits up to ten seconds for a visible window whose title matches $1; sets `found`.
wait_for_window() {
    found=""
    for _ in $(seq 100); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$found" ] && return 0
        sleep 0.1
    done
    return 1
}

# Opens the menu whose title lies $1 pixels from the window's left edge in the menu bar.
open_menu_at() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + $1)) $((Y + 10)) click 1
    sleep 0.7
}

# Opens the menu bar's first menu, steps left (round to the last menu, ヘルプ) and chooses its
# first item.
choose_help_item() {
    open_menu_at 25
    xdotool key Left
    sleep 0.3
    xdotool key Return
}

# Chooses 縦書きに変更 in the Format menu, the third of the bar; the keyboard walks the open menu
# from its bottom, where the item is second.
choose_vertical_writing() {
    open_menu_at 147
    xdotool key Up Up Return
    sleep 0.7
}
