#!/usr/bin/env bash
# Say.scpt TEXT VOICE — reads TEXT aloud in VOICE (a name of the Voice menu) and returns while the
# speech goes on; StopSay.scpt ends it. A new speech ends the one before it. The text reaches the
# synthesiser through a file, never as code or as a command-line word.
# TEXT of the form "@file:PATH" names a file that holds the text (the program passes a long text
# that way, as the system refuses one very long argument); the file is read, never removed here.
set -u
here=$(dirname -- "$(readlink -f -- "$0")")
source "$here/lib/desktop.bash"

# Writes the text argument to the file: the text itself, or for "@file:PATH" what that file holds.
text_to_file() {
    if [[ "$1" == @file:* ]]; then
        cat -- "${1#@file:}" >"$2"
    else
        printf '%s' "$1" >"$2"
    fi
}

text=${1-}
voice=$(espeak_voice "${2-}")

stop_speech
[[ -n "$text" ]] || exit 0
command -v espeak-ng >/dev/null 2>&1 || { echo "espeak-ng がインストールされていません。" >&2; exit 1; }
folder=$(speech_state_folder) || { echo "読み上げ用のフォルダを作れません。" >&2; exit 1; }

textfile=$(mktemp -- "$folder/say-text.XXXXXX") || { echo "読み上げ用のファイルを作れません。" >&2; exit 1; }
text_to_file "$text" "$textfile" || { rm -f -- "$textfile"; echo "読み上げる文章を読めません。" >&2; exit 1; }
[[ -s "$textfile" ]] || { rm -f -- "$textfile"; exit 0; }
is_japanese_voice "$voice" && japanese_reading "$textfile"

# The session leader's number is the process group that StopSay ends.
setsid bash -c 'espeak-ng -b 1 -v "$1" -f "$2"; rm -f -- "$2"' velmarin-say "$voice" "$textfile" \
    </dev/null >/dev/null 2>&1 &
printf '%s\n' "$!" >"$folder/say.pid"
exit 0
