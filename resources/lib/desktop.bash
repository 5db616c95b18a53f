# Shared by the resource scripts and the bundle's "open" command: finding the desktop's programs,
# starting them so that they outlive the caller, and the speech state. Sourced, never run.

# Prints the first of the named programs that is installed; fails when none is.
first_installed() {
    local program
    for program in "$@"; do
        if command -v -- "$program" >/dev/null 2>&1; then
            printf '%s\n' "$program"
            return 0
        fi
    done
    return 1
}

# Starts a program with its arguments in a session of its own, detached from the caller's
# terminal and pipes, and returns at once.
launch_detached() {
    if command -v setsid >/dev/null 2>&1; then
        setsid -- "$@" </dev/null >/dev/null 2>&1 &
    else
        nohup "$@" </dev/null >/dev/null 2>&1 &
    fi
}

# Starts the first installed of the candidates (each a command line given as one word list in an
# array element, words separated by blanks, no quoting needed); fails quietly when none is there.
launch_first() {
    local candidate words
    for candidate in "$@"; do
        read -r -a words <<<"$candidate"
        if command -v -- "${words[0]}" >/dev/null 2>&1; then
            launch_detached "${words[@]}"
            return 0
        fi
    done
    return 1
}

# A folder only this user can use, for the speech's process record.
speech_state_folder() {
    local folder
    if [[ -n "${XDG_RUNTIME_DIR:-}" && -d "$XDG_RUNTIME_DIR" && -w "$XDG_RUNTIME_DIR" ]]; then
        folder="$XDG_RUNTIME_DIR/velmarin"
    else
        folder="${TMPDIR:-/tmp}/velmarin-$(id -u)"
    fi
    mkdir -p -m 700 -- "$folder" 2>/dev/null || return 1
    # Refuses a folder someone else made or a link put in its place.
    [[ -d "$folder" && ! -L "$folder" && -O "$folder" ]] || return 1
    printf '%s\n' "$folder"
}

# The speech synthesiser's voice for a voice name of the Voice menu, letter case ignored. Unknown
# names speak Japanese, the program's own language.
espeak_voice() {
    local name
    name=$(printf '%s' "${1-}" | tr '[:upper:]' '[:lower:]')
    case "$name" in
    otoya) echo "ja+m3" ;;
    kyoko) echo "ja+f3" ;;
    alex) echo "en-us+m3" ;;
    tom) echo "en-us+m1" ;;
    samansa | samantha) echo "en-us+f3" ;;
    susan) echo "en-gb+f2" ;;
    ting-ting) echo "cmn+f3" ;;
    yuna) echo "ko+f3" ;;
    tomas | thomas) echo "fr-fr+m3" ;;
    audrey) echo "fr-fr+f3" ;;
    markus) echo "de+m3" ;;
    luca) echo "it+m3" ;;
    alice) echo "it+f3" ;;
    jorge) echo "es+m3" ;;
    joana) echo "pt+f3" ;;
    yuri) echo "ru+m3" ;;
    milena) echo "ru+f3" ;;
    maged) echo "ar+m3" ;;
    *) echo "ja" ;;
    esac
}

# Whether the synthesiser's voice (as espeak_voice gives it) speaks Japanese.
is_japanese_voice() {
    [[ "${1-}" == ja || "${1-}" == ja+* ]]
}

# Rewrites the text in file $1 for a Japanese voice: the synthesiser knows kana but reads each kanji
# as a foreign letter, so every word becomes its pronunciation in katakana (particles as spoken,
# long vowels marked). Words without a known reading, Latin text, digits and the blanks between
# words stay as they are. Without the morphological analyser the text is left unchanged.
japanese_reading() {
    local file=$1
    command -v mecab >/dev/null 2>&1 || return 0
    local out
    out=$(mktemp -- "$file.reading.XXXXXX") || return 0
    # Tabs become blanks: the analyser's output separates its fields with them.
    if tr '\t' ' ' <"$file" |
        mecab -b 4194304 --node-format='%pS%m\t%f[8]\n' --unk-format='%pS%m\t\n' \
            --eos-format='\t\t\n' 2>/dev/null |
        awk -F'\t' '
            NF == 3 && $1 == "" && $2 == "" { printf "\n"; next }
            {
                lead = $1; sub(/[^ ].*$/, "", lead)
                surface = substr($1, length(lead) + 1)
                reading = ($2 == "" || $2 == "*") ? surface : $2
                printf "%s%s", lead, reading
            }' >"$out" && [[ -s "$out" || ! -s "$file" ]]; then
        # The analyser ends every line; a text that did not end with a line break ends as it did.
        if [[ -s "$file" && -n "$(tail -c 1 -- "$file")" && -s "$out" ]]; then
            truncate -s -1 -- "$out"
        fi
        mv -f -- "$out" "$file"
    else
        rm -f -- "$out"
    fi
    return 0
}

# Fails, saying so on stderr, when the speech synthesiser is not installed.
require_espeak() {
    command -v espeak-ng >/dev/null 2>&1 && return 0
    echo "音声合成の espeak-ng がインストールされていません（パッケージ espeak-ng で入ります）。" >&2
    return 1
}

# Given the synthesiser's exit status and what it wrote on stderr, fails, saying why on stderr,
# when the speech could not be made or, with a third argument "heard", not heard: its sound library
# reports a missing output device on stderr and still ends with success.
report_speech_failure() {
    local status=$1 complaint=${2-} output=${3-}
    if [[ "$output" == heard ]] &&
        grep -Eq '^error: |Unknown PCM|cannot find card|Connection refused|audio' <<<"$complaint"; then
        echo "音声を再生できません（サウンドデバイスが見つかりません）。" >&2
        echo "サウンドサーバー（パッケージ pipewire-pulse または pulseaudio）とサウンドデバイスを確認してください。" >&2
        return 1
    fi
    ((status == 0)) && return 0
    local reason
    reason=$(head -n 1 <<<"$complaint")
    echo "音声を合成できませんでした（espeak-ng: ${reason:-終了コード $status}）。" >&2
    echo "声のデータはパッケージ espeak-ng-data で入ります。" >&2
    return 1
}

# Ends the speech that Say.scpt started, if it still runs: the whole process group it recorded, and
# only when that process is still ours (a recycled process number is left alone).
stop_speech() {
    local folder pid
    folder=$(speech_state_folder) || return 0
    if [[ -f "$folder/say.pid" ]]; then
        pid=$(<"$folder/say.pid")
        if [[ "$pid" =~ ^[0-9]+$ ]] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'velmarin-say'; then
            kill -TERM -- "-$pid" 2>/dev/null || kill -TERM -- "$pid" 2>/dev/null
        fi
        rm -f -- "$folder/say.pid"
    fi
    rm -f -- "$folder"/say-text.* 2>/dev/null
    return 0
}
