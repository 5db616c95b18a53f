#!/usr/bin/env bash
# Builds the libFuzzer targets of the RTF/RTFD codec with AddressSanitizer and
# UndefinedBehaviorSanitizer into fuzz/out/. Needs clang++ and its libFuzzer runtime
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

# Objects are rebuilt when their source or any codec header is newer.
newest_header=$(ls -t "$root"/src/platform/richtext/*.h "$here"/*.h | head -n1)
sources=("$root"/src/platform/richtext/*.cpp "$here"/FuzzSupport.cpp)
objects=()
pids=()
for src in "${sources[@]}"; do
  o="$obj/$(basename "${src%.cpp}").o"
  objects+=("$o")
  if [[ ! -f "$o" || "$src" -nt "$o" || "$newest_header" -nt "$o" ]]; then
    "$CXX" "${flags[@]}" "${qtflags[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$o" &
    pids+=($!)
  fi
done
for pid in "${pids[@]}"; do wait "$pid"; done

for target in rtf_reader_fuzzer rtfd_package_fuzzer; do
  "$CXX" "${flags[@]}" "${qtflags[@]}" -fsanitize=fuzzer "$here/$target.cpp" "${objects[@]}" \
    "${qtlibs[@]}" -o "$out/$target"
done
echo "fuzz/build.sh: built $out/rtf_reader_fuzzer and $out/rtfd_package_fuzzer"
