#!/usr/bin/env bash
# DicRegistration.scpt — opens the word registration of the Japanese input method's user
# dictionary (Mozc, or Anthy's Kasumi) when one is installed; otherwise says which package brings
# one and fails.
set -u
here=$(dirname -- "$(readlink -f -- "$0")")
source "$here/lib/desktop.bash"
for tool in /usr/lib/mozc/mozc_tool /usr/libexec/mozc/mozc_tool /usr/lib/x86_64-linux-gnu/mozc/mozc_tool; do
    if [[ -x "$tool" ]]; then
        launch_detached "$tool" --mode=word_register_dialog
        exit 0
    fi
done
launch_first kasumi && exit 0
echo "単語登録のプログラムがインストールされていません（パッケージ mozc-utils-gui で入ります）。" >&2
exit 1
