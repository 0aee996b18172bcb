#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for a given time. Afterwards
# fuzz/corpus/<target>/ holds a minimised corpus (the fewest inputs that reach every edge
# reached by the kept and the new inputs) plus every finding, kept as finding-<sha1> so
# that the replay tests fail until it is fixed, and every sample-* input (recorded traffic the
# fuzzing starts from), kept as it is.
# Usage: scripts/fuzz.sh [seconds per target, default 600] [targets..., default every fuzz/fuzz_*.cpp]
# Extra libFuzzer flags may be given in FUZZ_FLAGS.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift $(($# > 0 ? 1 : 0))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARLOTEX_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
    binary="$build/fuzz/$target"
    corpus="$root/fuzz/corpus/$target"
    work="$(mktemp -d)"
    mkdir -p "$corpus" "$work/new" "$work/crashes" "$work/min"
    echo "== $target: $seconds s =="
    # New inputs go to the scratch directory; the kept corpus is only read.
    # shellcheck disable=SC2086
    "$binary" -max_total_time="$seconds" -print_final_stats=1 ${FUZZ_FLAGS:-} \
        -artifact_prefix="$work/crashes/" "$work/new" "$corpus" >"$work/log" 2>&1 || true
    grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec)|^(==[0-9]+==|SUMMARY|check failed)' \
        "$work/log" || true

    for crash in "$work"/crashes/*; do
        [ -e "$crash" ] || continue
        kept="$corpus/finding-$(sha1sum "$crash" | cut -d' ' -f1)"
        cp "$crash" "$kept"
        echo "finding kept as $kept"
        status=1
    done

    # Edges only, not hit counts: otherwise nearly every input counts as new.
    "$binary" -merge=1 -use_counters=0 "$work/min" "$corpus" "$work/new" >"$work/merge" 2>&1 || true
    if grep -q 'MERGE-OUTER: successful' "$work/merge"; then
        find "$corpus" -type f ! -name 'finding-*' ! -name 'sample-*' -delete
        for kept in "$corpus"/finding-* "$corpus"/sample-*; do
            [ -e "$kept" ] && rm -f "$work/min/$(sha1sum "$kept" | cut -d' ' -f1)"
        done
        cp "$work"/min/* "$corpus"/ 2>/dev/null || true
        grep -E 'MERGE-OUTER: [0-9]+ new files' "$work/merge"
    else
        echo "merge failed; the kept corpus is unchanged"
        status=1
    fi
    echo "kept corpus: $(find "$corpus" -type f | wc -l) files"
    rm -rf "$work"
done
exit $status
