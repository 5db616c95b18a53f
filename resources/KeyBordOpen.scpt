#!/usr/bin/env bash
# KeyBordOpen.scpt — shows an on-screen keyboard when the desktop has one; otherwise says which
# package brings one and fails.
set -u
here=$(dirname -- "$(readlink -f -- "$0")")
source "$here/lib/desktop.bash"
launch_first onboard florence kvkbd matchbox-keyboard xvkbd && exit 0
echo "画面キーボードのプログラムがインストールされていません（パッケージ onboard で入ります）。" >&2
exit 1
