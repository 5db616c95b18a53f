#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install build --prefix PREFIX` does, and
# starts the installed editor offscreen as a user who cannot write the prefix: it must find its
# resources, keep its books in the user's data folder (made on the first start) and quit cleanly
# when the desktop asks it to. The desktop entry and metainfo pass their validators (each check
# is skipped, with a note, where its tool is not installed).
# Usage: install-and-start.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

id=org.velmarin.Velmarin
bundle=$prefix/lib/velmarin/Velmarin
fail() { echo "$*"; exit 1; }
for file in bin/velmarin lib/velmarin/Velmarin/bin/Velmarin \
    lib/velmarin/Velmarin/lib/libvelmarin_webengine.so \
    lib/velmarin/Velmarin/Resources/Manuscope.app lib/velmarin/Velmarin/Resources/bin/open \
    lib/velmarin/Velmarin/Resources/Say.scpt lib/velmarin/Velmarin/Resources/Tarnwick.help/index.html \
    lib/velmarin/Velmarin/Resources/Velmarin.svg \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
done
for program in bin/Velmarin Resources/Manuscope.app Resources/Say.scpt Resources/bin/open; do
    [ -x "$bundle/$program" ] || fail "not executable: $program"
done
[ "$(readlink -f "$prefix/bin/velmarin")" = "$(readlink -f "$bundle/bin/Velmarin")" ] ||
    fail "the launcher does not lead to the bundle's program"
for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$icon" ] || fail "no ${size}px icon"
    if command -v identify >/dev/null; then
        [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size}px icon has another size"
    fi
done

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry invalid"
else
    echo "note: desktop-file-validate not installed (desktop-file-utils): entry not validated"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
        { cat "$work/as.log"; fail "metainfo invalid"; }
else
    echo "note: appstreamcli not installed (appstream): metainfo not validated"
fi

# A user who cannot write the installed tree: root takes the part of nobody.
home=$work/home
mkdir -p "$home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "setpriv missing"; exit 77; }
    chown -R 65534:65534 "$home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
else
    chmod -R a-w "$prefix/lib/velmarin"
fi
data=$home/.local/share
env HOME="$home" XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR= \
    QT_QPA_PLATFORM=offscreen "${as_user[@]}" "$prefix/bin/velmarin" >"$work/out.log" 2>&1 &
pid=$!
for _ in $(seq 300); do
    [ -d "$data/Velmarin/DataBase/Books09" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
for i in 0 1 2 3 4 5 6 7 8 9; do
    [ -d "$data/Velmarin/DataBase/Books0$i" ] || { cat "$work/out.log"; fail "no book $i in the data folder"; }
done
[ ! -e "$prefix/lib/velmarin/DataBase" ] || fail "books made beside the installed bundle"
sleep 2
kill -0 "$pid" 2>/dev/null || { cat "$work/out.log"; fail "the installed editor ended by itself"; }
kill -TERM "$pid"
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the editor did not quit when asked to"
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { cat "$work/out.log"; fail "the editor ended with status $status"; }
[ -f "$data/Velmarin/Velmarin.json" ] || fail "no settings written on quitting"
if grep -i "Resources" "$work/out.log"; then fail "the editor missed something of its Resources"; fi

# The installed help viewer starts on its book (it would stop at once without the book's pages).
env HOME="$home" QT_QPA_PLATFORM=offscreen "${as_user[@]}" "$bundle/Resources/Manuscope.app" \
    >"$work/help.log" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || { cat "$work/help.log"; fail "the installed help viewer did not start"; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "install and start: ok"
