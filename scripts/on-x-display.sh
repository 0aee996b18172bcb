#!/usr/bin/env bash
# Runs a command on an X display of its own (Xvfb on a free display number), with openbox as
# window manager when --window-manager is given, and takes both down afterwards.
# Usage: on-x-display.sh [--window-manager] command [arguments...]
set -euo pipefail

window_manager=false
if [ "${1:-}" = "--window-manager" ]; then
    window_manager=true
    shift
fi

scratch="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
finish() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap finish EXIT

# Xvfb picks the first free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(tr -d '\n' <"$scratch/display")"

if $window_manager; then
    # openbox runs its start-up command once it manages the screen.
    openbox --sm-disable --startup "touch $scratch/wm-ready" >"$scratch/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        [ -e "$scratch/wm-ready" ] && break
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -e "$scratch/wm-ready" ]; then
        echo "openbox did not start:" >&2
        cat "$scratch/wm.log" >&2
        exit 1
    fi
fi

export QT_QPA_PLATFORM=xcb
"$@"
