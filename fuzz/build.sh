#!/usr/bin/env bash
# Builds the libFuzzer targets of the RTF/RTFD codec and of the settings reader with
# AddressSanitizer and UndefinedBehaviorSanitizer into fuzz/out/. Needs clang++ and its libFuzzer runtime
# (Debian: clang, libclang-rt-14-dev), Qt 6 and zlib (pkg-config Qt6Core Qt6Gui zlib).
# Exits 77 when the compiler or the fuzzer runtime is missing, so that tests can skip.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out="$here/out"
obj="$out/obj"
CXX=${CXX:-clang++}

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz/build.sh: $CXX not found (install clang)" >&2
  exit 77
fi
if ! pkg-config --exists Qt6Core Qt6Gui zlib; then
  echo "fuzz/build.sh: Qt 6 or zlib development files not found" >&2
  exit 77
fi
mkdir -p "$obj"
probe="$obj/probe"
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$probe.cpp"
if ! "$CXX" -fsanitize=fuzzer,address,undefined "$probe.cpp" -o "$probe" >/dev/null 2>&1; then
  echo "fuzz/build.sh: $CXX cannot link libFuzzer with the sanitizers (install libclang-rt-14-dev)" >&2
  exit 77
fi

# -fPIC: Qt is built with reduced relocations and insists on position-independent code.
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fPIC
       -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -Wall -Wextra -I"$root/src" -I"$here")
read -r -a qtflags <<<"$(pkg-config --cflags Qt6Core Qt6Gui)"
read -r -a qtlibs <<<"$(pkg-config --libs Qt6Core Qt6Gui zlib)"

# Objects are rebuilt when their source or any header they may use is newer.
newest_header=$(ls -t "$root"/src/platform/richtext/*.h "$root"/src/platform/runtime/*/*.h \
  "$root"/src/app/*.h "$here"/*.h | head -n1)
codec=("$root"/src/platform/richtext/*.cpp "$here"/FuzzSupport.cpp)
# The settings reader with the globals it fills and the few runtime parts it stands on.
settings=("$root"/src/app/SettingsFileText.cpp "$root"/src/app/SettingsListText.cpp
          "$root"/src/app/GlobalModuleSettings.cpp
          "$root"/src/platform/runtime/files/{JSONItem,Encoding,FolderItem,Streams}.cpp
          "$root"/src/platform/runtime/graphics/Color.cpp "$root"/src/platform/runtime/kernel/Text.cpp
          "$root"/src/platform/richtext/{PackageRecovery,PackageFiles}.cpp)
codec_objects=()
settings_objects=()
failed=0
compile() { # source, object; at most five compilers at once
  if [[ ! -f "$2" || "$1" -nt "$2" || "$newest_header" -nt "$2" ]]; then
    if (( $(jobs -rp | wc -l) >= 5 )); then wait -n || failed=1; fi
    "$CXX" "${flags[@]}" "${qtflags[@]}" -fsanitize=fuzzer-no-link -c "$1" -o "$2" &
  fi
}
for src in "${codec[@]}"; do
  o="$obj/$(basename "${src%.cpp}").o"
  codec_objects+=("$o")
  compile "$src" "$o"
done
for src in "${settings[@]}"; do
  o="$obj/settings-$(basename "${src%.cpp}").o"
  settings_objects+=("$o")
  compile "$src" "$o"
done
# Every compiler's status is taken by `wait -n`, once each: a job it has already taken is no
# longer a child, so waiting on its pid afterwards would fail though the compile succeeded.
while :; do
  status=0
  wait -n || status=$?
  (( status == 127 )) && break # no compiler left
  (( status != 0 )) && failed=1
done
if (( failed )); then
  echo "fuzz/build.sh: a source did not compile" >&2
  exit 1
fi

link() { # target, objects...
  local target=$1
  shift
  "$CXX" "${flags[@]}" "${qtflags[@]}" -fsanitize=fuzzer "$here/$target.cpp" "$@" \
    "${qtlibs[@]}" -o "$out/$target"
}
link rtf_reader_fuzzer "${codec_objects[@]}"
link rtfd_package_fuzzer "${codec_objects[@]}"
link settings_reader_fuzzer "${settings_objects[@]}"
echo "fuzz/build.sh: built rtf_reader_fuzzer, rtfd_package_fuzzer and settings_reader_fuzzer in $out"
