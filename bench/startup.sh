#!/usr/bin/env bash
# Times whole-process start-up: Gainwise (window shown, splash OK, quit) against a minimal Qt
# program with as many widgets, and against the same program with the fonts Gainwise's design
# uses (each font a program loads costs fontconfig's matching and FreeType's loading).
# Usage: bench/startup.sh [build-dir] [runs]
set -euo pipefail
build_dir=${1:-build}
runs=${2:-30}
export QT_QPA_PLATFORM=offscreen

widgets=$(GAINWISE_COUNT_WIDGETS=1 "$build_dir/startup_probe" 2>/dev/null)
mapfile -t fonts < <(GAINWISE_LIST_FONTS=1 "$build_dir/startup_probe" 2>/dev/null)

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

# Median peak resident memory in kB of $runs runs of a command.
median_peak_kb() {
    local file
    file=$(mktemp)
    for ((i = 0; i < runs; i++)); do GAINWISE_PEAK_MEMORY_FILE=$file "$@" >/dev/null 2>&1; done
    sort -n "$file" | awk '{a[NR]=$1} END {print (NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2}'
    rm -f "$file"
}

# One after the other, in one run, so that the machine's load weighs on all alike.
gainwise=$(median_ms "$build_dir/startup_probe")
minimal=$(median_ms "$build_dir/minimal_window" "$widgets")
fonted=$(median_ms "$build_dir/minimal_window" "$widgets" "${fonts[@]}")
gainwise_kb=$(median_peak_kb "$build_dir/startup_probe")
minimal_kb=$(median_peak_kb "$build_dir/minimal_window" "$widgets")
fonted_kb=$(median_peak_kb "$build_dir/minimal_window" "$widgets" "${fonts[@]}")
echo "widgets in Gainwise's window: $widgets; fonts: ${#fonts[@]}"
echo "Gainwise start-up (median of $runs):            $gainwise ms, peak memory $gainwise_kb kB"
echo "minimal window    (median of $runs):            $minimal ms, peak memory $minimal_kb kB"
echo "minimal window with Gainwise's fonts:          $fonted ms, peak memory $fonted_kb kB"
awk -v g="$gainwise" -v m="$minimal" -v gk="$gainwise_kb" -v mk="$minimal_kb" \
    'BEGIN { printf "ratio to the minimal window: %.2f wall time, %.2f peak memory\n", g / m, gk / mk }'
awk -v g="$gainwise" -v m="$fonted" -v gk="$gainwise_kb" -v mk="$fonted_kb" \
    'BEGIN { printf "ratio to it with the same fonts: %.2f wall time, %.2f peak memory\n", g / m, gk / mk }'
