#!/usr/bin/env bash
# Held keys as the X server tells them: the controls' X11 keyboard test on a private Xvfb display,
# with xdotool holding the keys.
set -euo pipefail
tests=$1
source "$(dirname "$0")/xvfb-session.bash"
QT_QPA_PLATFORM=xcb "$tests" --gtest_filter='HeldKeysOnX11.*'
