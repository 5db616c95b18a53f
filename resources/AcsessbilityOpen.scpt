#!/usr/bin/env bash
# AcsessbilityOpen.scpt — opens the desktop's accessibility settings when it has them; otherwise
# says which package brings them and fails.
set -u
here=$(dirname -- "$(readlink -f -- "$0")")
source "$here/lib/desktop.bash"
launch_first "gnome-control-center universal-access" "systemsettings kcm_access" \
    "systemsettings5 kcm_access" xfce4-accessibility-settings mate-at-properties && exit 0
echo "アクセシビリティの設定を開くプログラムがインストールされていません（パッケージ gnome-control-center で入ります）。" >&2
exit 1
