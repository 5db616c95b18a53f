#!/usr/bin/env bash
# Say.scpt TEXT VOICE — reads TEXT aloud in VOICE (a name of the Voice menu) and returns while the
# speech goes on; StopSay.scpt ends it. A new speech ends the one before it. The text reaches the
# synthesiser through a file, never as code or as a command-line word.
# TEXT of the form "@file:PATH" names a file that holds the text (the program passes a long text
# that way, as the system refuses one very long argument); the file is read, never removed here.
#
# The synthesiser plays through the sound output itself. A missing sound device or a synthesiser
# that cannot start shows in its first moments: the script waits up to half a second for it to end
# and, when it ended so, says why on stderr with the package that brings what is missing. A
# speech still going after that is taken as heard; a failure later than that goes unreported.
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
require_espeak || exit 1
folder=$(speech_state_folder) || { echo "読み上げ用のフォルダを作れません。" >&2; exit 1; }

textfile=$(mktemp -- "$folder/say-text.XXXXXX") || { echo "読み上げ用のファイルを作れません。" >&2; exit 1; }
text_to_file "$text" "$textfile" || { rm -f -- "$textfile"; echo "読み上げる文章を読めません。" >&2; exit 1; }
[[ -s "$textfile" ]] || { rm -f -- "$textfile"; exit 0; }
is_japanese_voice "$voice" && japanese_reading "$textfile"

# The synthesiser's complaints go to a file beside the text (StopSay clears both); kept open here,
# it can still be read once the speech has removed it.
errors="$textfile.errors"
if ! { : >"$errors" && exec 3<"$errors"; }; then
    rm -f -- "$textfile" "$errors"
    echo "読み上げ用のファイルを作れません。" >&2
    exit 1
fi
# The session leader's number is the process group that StopSay ends; its status is the
# synthesiser's.
setsid -w bash -c 'espeak-ng -b 1 -v "$1" -f "$2"; status=$?; rm -f -- "$2" "$3"; exit $status' \
    velmarin-say "$voice" "$textfile" "$errors" </dev/null >/dev/null 2>"$errors" &
speech=$!
printf '%s\n' "$speech" >"$folder/say.pid"

for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$speech" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$speech" 2>/dev/null && exit 0
wait "$speech"
status=$?
complaint=$(cat <&3)
rm -f -- "$folder/say.pid"
report_speech_failure "$status" "$complaint" heard
