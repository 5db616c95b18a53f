#!/usr/bin/env bash
# Runs each fuzz target for SECONDS (default 60), all at once, from a seed corpus made of the
# shared RTF corpus (copied into a temporary folder: corpus files are never kept in the tree).
# Fails on any crash, sanitizer report, leak or hang; the input that caused it is kept in
# fuzz/out/artifacts/. Exits 77 (skip) when the fuzzers cannot be built here.
set -uo pipefail

seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
out="$here/out"
corpus=${VELMARIN_CORPUS_DIR:-$(dirname "$(dirname "$here")")/shared/corpus}

"$here/build.sh"
status=$?
if [[ $status -ne 0 ]]; then exit $status; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/reader" "$work/package" "$work/settings" "$out/artifacts"

# Seeds: every RTF file for the reader; for the package target every RTF file as a TXT.rtf and
# every package folder as TXT.rtf followed by its attachments ("#file NAME" parts).
if [[ -d "$corpus" ]]; then
  n=0
  while IFS= read -r -d '' f; do
    n=$((n + 1))
    cp "$f" "$work/reader/seed-$n.rtf"
    cp "$f" "$work/package/seed-$n"
  done < <(find "$corpus" -type f \( -iname '*.rtf' \) -print0)
  while IFS= read -r -d '' dir; do
    n=$((n + 1))
    seed="$work/package/seed-$n"
    txt=$(find "$dir" -maxdepth 1 -type f -iname 'txt.rtf' | head -n1)
    [[ -n "$txt" ]] || continue
    cat "$txt" >"$seed"
    while IFS= read -r -d '' a; do
      printf '\n#file %s\n' "$(basename "$a")" >>"$seed"
      cat "$a" >>"$seed"
    done < <(find "$dir" -maxdepth 1 -type f ! -iname 'txt.rtf' -print0)
  done < <(find "$corpus" -type d -iname '*.rtfd' -print0)
else
  echo "fuzz/run.sh: no corpus at $corpus; starting from nothing" >&2
fi
printf '{\\rtf1 {{\\NeXTGraphic a.png}\\'"'"'ac}\n#file a.png\n\x89PNG\n#link b.png\n' \
  >"$work/package/seed-link"

# Settings: a file as the program writes it, and one with values out of range.
printf '%s' '{"OpenNewWindowFlag":true,"FindFlag":false,"sysFontName":"ヒラギノ明朝 ProN",'\
'"sysFontSize":14,"selectVoice":"kyoko","sysPaperType":"A4 縦","sysWindowWidth":909,'\
'"zoomValue":1.0,"sysFontColor":"&h00000000","printerSetupStr":"cHJpbnRlcg==",'\
'"RecentOpenFile":"","RecentOpenTitle":"","ClipBordTexts":"a\\,b,c",'\
'"bookTitles":",,,,,,,,,"}' >"$work/settings/seed-written"
printf '%s' '{"OpenNewWindowFlag":false,"FindFlag":true,"sysFontName":"\ud800",'\
'"selectVoice":"x","zoomValue":1e308,"sysPaperType":"","sysWindowWidth":-3,'\
'"sysFontColor":"red","printerSetupStr":"Q=","RecentOpenFile":"","RecentOpenTitle":"",'\
'"ClipBordTexts":"","bookTitles":""}' >"$work/settings/seed-damaged"

# -timeout: one input taking longer is a hang; -rss_limit_mb bounds what one input may cost.
common=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -print_final_stats=1)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

pids=()
targets=(rtf_reader_fuzzer rtfd_package_fuzzer settings_reader_fuzzer)
declare -A dirs=([rtf_reader_fuzzer]=reader [rtfd_package_fuzzer]=package
                 [settings_reader_fuzzer]=settings)
for target in "${targets[@]}"; do
  dir=${dirs[$target]}
  "$out/$target" "${common[@]}" -artifact_prefix="$out/artifacts/$target-" "$work/$dir" \
    >"$work/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
i=0
for target in "${targets[@]}"; do
  if wait "${pids[$i]}"; then
    runs=$(grep -E '^stat::number_of_executed_units' "$work/$target.log" | awk '{print $2}')
    cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "$work/$target.log" | tail -n1)
    echo "fuzz/run.sh: $target ran ${seconds}s: ${runs:-?} inputs ($cov), no crash"
  else
    failed=1
    echo "fuzz/run.sh: $target FAILED; the end of its log:" >&2
    tail -n 60 "$work/$target.log" >&2
  fi
  i=$((i + 1))
done
exit $failed
