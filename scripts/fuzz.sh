#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a given time: fuzzing without sanitizers
# (coverage only, the fastest) with one job per core and the dictionary fuzz/irc.dict, then a
# replay of every input kept, old and new, by the same targets built with ASan and UBSan.
# Afterwards fuzz/corpus/<target>/ holds a minimised corpus (the fewest inputs that reach every
# edge reached by the kept and the new inputs) plus every finding, kept as finding-<sha1> so
# that the replay tests fail until it is fixed, and every sample-* input (recorded traffic the
# fuzzing starts from), kept as it is.
# Usage: scripts/fuzz.sh [seconds per target, default 600] [targets..., default every fuzz/fuzz_*.cpp]
# FUZZ_JOBS sets the number of jobs (default: one per core); extra libFuzzer flags may be given
# in FUZZ_FLAGS (for example -max_len=65536; the default is -max_len=4096).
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
jobs="${FUZZ_JOBS:-$(nproc)}"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
build="$root/build-fuzz"
build_asan="$root/build-fuzz-asan"
for sanitize in OFF ON; do
    dir="$build"
    [ $sanitize = ON ] && dir="$build_asan"
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARLOTEX_FUZZ=ON \
        -DPARLOTEX_FUZZ_SANITIZE=$sanitize -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
done

# Keeps an input that failed as a finding of the target.
keep_finding() {
    local kept
    kept="$corpus/finding-$(sha1sum "$1" | cut -d' ' -f1)"
    cp "$1" "$kept"
    echo "finding kept as $kept"
    status=1
}

status=0
for target in "${targets[@]}"; do
    binary="$build/fuzz/$target"
    corpus="$root/fuzz/corpus/$target"
    work="$(mktemp -d)"
    mkdir -p "$corpus" "$work/new" "$work/crashes" "$work/min" "$work/replay" "$work/replayed"
    echo "== $target: $seconds s, $jobs jobs =="
    # New inputs go to the scratch directory; the kept corpus is only read. With several jobs,
    # a failing input is kept and the fuzzing goes on.
    if [ "$jobs" -gt 1 ]; then
        mode=(-fork="$jobs" -ignore_crashes=1)
    else
        mode=(-print_final_stats=1)
    fi
    # Slow inputs get less of the fuzzing's time. The processor time of every job is counted,
    # since on a shared machine the seconds per core say more than the seconds that passed.
    TIMEFORMAT='%U %S'
    # shellcheck disable=SC2086
    cpu="$({ time "$binary" -max_total_time="$seconds" -max_len=4096 -timeout=120 \
        -entropic_scale_per_exec_time=1 -dict="$root/fuzz/irc.dict" "${mode[@]}" ${FUZZ_FLAGS:-} \
        -artifact_prefix="$work/crashes/" "$work/new" "$corpus" >"$work/log" 2>&1 || true; } 2>&1)"
    grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec)|^(==[0-9]+==|SUMMARY|check failed)' \
        "$work/log" || true
    # In fork mode the last progress line counts the executions of every job.
    execs="$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$work/log" | grep -oE '[0-9]+$' || true)"
    last="$(grep -E '^#[0-9]+: cov:' "$work/log" | tail -n 1 || true)"
    if [ -n "$last" ]; then
        echo "$last"
        execs="$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")"
    fi
    awk -v execs="${execs:-0}" -v cpu="$cpu" -v seconds="$seconds" -v jobs="$jobs" 'BEGIN {
        split(cpu, t, " "); used = t[1] + t[2]
        printf "executions: %d in %.0f s of processor time; %.0f per second per core, %.0f per second per job\n",
            execs, used, (used > 0 ? execs / used : 0), execs / seconds / jobs }'

    for crash in "$work"/crashes/*; do
        [ -e "$crash" ] && keep_finding "$crash"
    done

    # Every input, the kept ones and the new, once through the sanitizer build. An input that
    # fails is kept as a finding and left out of the next round, until a round passes.
    for input in "$corpus"/* "$work"/new/*; do
        [ -f "$input" ] && cp "$input" "$work/replayed/$(sha1sum "$input" | cut -d' ' -f1)"
    done
    for round in $(seq 1 20); do
        if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            "$build_asan/fuzz/$target" -runs=0 -artifact_prefix="$work/replay/" \
            "$work/replayed" >"$work/replay.log" 2>&1; then
            echo "replayed under ASan/UBSan: $(find "$work/replayed" -type f | wc -l) inputs," \
                "$(grep -oE 'INITED cov: [0-9]+' "$work/replay.log" | head -n 1)"
            break
        fi
        grep -E '^(==[0-9]+==ERROR|SUMMARY|check failed)|runtime error' "$work/replay.log" || true
        failed="$(find "$work/replay" -type f | head -n 1)"
        if [ -z "$failed" ] || [ "$round" -eq 20 ]; then
            echo "the replay under ASan/UBSan failed; see above"
            status=1
            break
        fi
        keep_finding "$failed"
        rm -f "$work/replayed/$(sha1sum "$failed" | cut -d' ' -f1)" "$failed"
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
