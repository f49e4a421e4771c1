#!/usr/bin/env bash
# Times whole-process start-up: Gainwise (window shown, splash OK, quit) against a minimal Qt
# program with as many widgets. Usage: bench/startup.sh [build-dir] [runs]
set -euo pipefail
build_dir=${1:-build}
runs=${2:-30}
export QT_QPA_PLATFORM=offscreen

widgets=$(GAINWISE_COUNT_WIDGETS=1 "$build_dir/startup_probe" 2>/dev/null)

# Median wall time in milliseconds of a command run $runs times (after one warm-up run).
median_ms() {
    "$@" >/dev/null 2>&1
    local times=()
    for ((i = 0; i < runs; i++)); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.1f", m/1000}'
}

gainwise=$(median_ms "$build_dir/startup_probe")
minimal=$(median_ms "$build_dir/minimal_window" "$widgets")
echo "widgets in Gainwise's window: $widgets"
echo "Gainwise start-up (median of $runs): $gainwise ms"
echo "minimal window    (median of $runs): $minimal ms"
awk -v g="$gainwise" -v m="$minimal" 'BEGIN { printf "ratio: %.2f\n", g / m }'
