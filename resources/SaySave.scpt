#!/usr/bin/env bash
# SaySave.scpt TEXT VOICE PATH — writes TEXT, spoken in VOICE, as an AIFF sound file at PATH. The
# file takes its place only when it is complete; an existing file is replaced. TEXT of the form
# "@file:PATH" names a file that holds the text, as for Say.scpt.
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
target=${3-}
[[ -n "$target" ]] || { echo "保存先がありません。" >&2; exit 1; }
require_espeak || exit 1
converter=$(first_installed sox ffmpeg) ||
    { echo "音声ファイルに変換する sox も ffmpeg もインストールされていません（パッケージ sox で入ります）。" >&2; exit 1; }

# A name beginning with "-" must not read as an option.
[[ "$target" == -* ]] && target="./$target"
folder=$(dirname -- "$target")
[[ -d "$folder" ]] || { echo "フォルダがありません: $folder" >&2; exit 1; }
[[ -d "$target" ]] && { echo "同じ名前のフォルダがあります: $target" >&2; exit 1; }

work=$(mktemp -d) || { echo "作業用のフォルダを作れません。" >&2; exit 1; }
partial=$(mktemp -- "$folder/.$(basename -- "$target").XXXXXX") ||
    { rm -rf -- "$work"; echo "このフォルダには書き込めません: $folder" >&2; exit 1; }
trap 'rm -rf -- "$work"; rm -f -- "$partial"' EXIT

text_to_file "$text" "$work/text" || { echo "読み上げる文章を読めません。" >&2; exit 1; }
is_japanese_voice "$voice" && japanese_reading "$work/text"
complaint=$(espeak-ng -b 1 -v "$voice" -w "$work/speech.wav" -f "$work/text" 2>&1 >/dev/null)
report_speech_failure "$?" "$complaint" || exit 1
if [[ "$converter" == sox ]]; then
    sox "$work/speech.wav" -t aiff "$partial" || { echo "AIFF に変換できませんでした (sox)。" >&2; exit 1; }
else
    ffmpeg -loglevel error -y -i "$work/speech.wav" -f aiff "$partial" ||
        { echo "AIFF に変換できませんでした (ffmpeg)。" >&2; exit 1; }
fi
# mktemp made it private; the sound file gets the permissions any new file of the user gets.
chmod "$(printf '%04o' $((0666 & ~0$(umask))))" -- "$partial" 2>/dev/null
mv -f -- "$partial" "$target" || { echo "ファイルを置けませんでした: $target" >&2; exit 1; }
exit 0
