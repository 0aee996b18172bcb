#!/usr/bin/env bash
# Builds Parlotex twice (plain, and with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test in both builds; installs the plain build into a scratch folder and builds
# its Debian package, checking both. Any failing test, check or sanitizer report fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
# ccache, where the machine has it, makes a rebuild of unchanged files cheap.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

"$root/scripts/install-deps.sh"

echo "== plain build =="
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure)

echo "== install and Debian package =="
"$root/scripts/check-install.sh" "$root/build"

echo "== sanitizer build =="
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DPARLOTEX_SANITIZE=ON "${launcher[@]}" \
    >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
(cd "$root/build-asan" && ctest --output-on-failure)
