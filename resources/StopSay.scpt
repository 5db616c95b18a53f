#!/usr/bin/env bash
# StopSay.scpt — ends the speech that Say.scpt started; nothing happens when none runs.
set -u
here=$(dirname -- "$(readlink -f -- "$0")")
source "$here/lib/desktop.bash"
stop_speech
exit 0
