#!/usr/bin/env bash
# Sets a Debian machine up from nothing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Idempotent; run as root (or with sudo available).
# With KVS_TIMES=<file>, the CPU and wall time of the build and of the tests are appended to that file.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(dirname "$0")/install-packages.sh"

build=build/asan
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# Test binaries use precompiled headers; ccache caches such compilations only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

timed=()
if [ -n "${KVS_TIMES:-}" ]; then
  timed=(/usr/bin/time -a -o "$KVS_TIMES" -f '%C: %e s wall, %U s user, %S s system')
fi

"${timed[@]}" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVS_SANITIZE=ON
"${timed[@]}" cmake --build "$build"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:strict_init_order=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"${timed[@]}" ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)"
