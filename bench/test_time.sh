#!/usr/bin/env bash
# Times script/test as CI runs it: a fresh clone of a commit, built with no compiler cache. Prints
# each phase's wall time, and each build tree's processor time (the sum of its compile and link
# steps, from Ninja's log), which varies less than wall time with the load of a shared machine;
# a fixed loop of Python's timed first and last tells how fast the machine was that day.
# Usage: bench/test_time.sh [commit] [work-folder]   (defaults: HEAD, a new temporary folder)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$repo" rev-parse "${1:-HEAD}")
work=${2:-$(mktemp -d)}

machine_speed() {
    python3 -c 'import time
t = time.perf_counter(); s = 0
for i in range(20_000_000): s += i
print(f"{time.perf_counter() - t:.1f} s")'
}

clone=$work/clone
rm -rf "$clone"
git clone -q "$repo" "$clone"
git -C "$clone" checkout -q --detach "$commit"
log=$work/test.log
echo "test_time: $commit in $clone; a loop of Python takes $(machine_speed)"

start=$(date +%s)
status=0
(cd "$clone" && CCACHE_DISABLE=1 script/test 2>&1) |
    while IFS= read -r line; do printf '%s %s\n' "$(date +%s)" "$line"; done >"$log" || status=$?
end=$(date +%s)

# A phase runs from its first line to the next phase's.
phase_times() {
    awk -v end="$end" '
        / test: configuring and building in /                 { mark("build") }
        / test: configuring and building with the sanitizers/ { mark("sanitizer build") }
        / test: running the tests$/                           { mark("tests") }
        / test: running the tests with the sanitizers/        { mark("tests under the sanitizers") }
        / test: fuzzing each harness briefly/                 { mark("fuzz harnesses: build and runs") }
        function mark(name) { if (current != "") print current ": " $1 - since " s"; current = name; since = $1 }
        END { if (current != "") print current ": " end - since " s" }' "$log"
}
phase_times

# Steps with several outputs (moc's) are listed once per output in the log.
for tree in build build-asan build-fuzz; do
    [[ -f "$clone/$tree/.ninja_log" ]] || continue
    awk -v tree="$tree" 'NR > 1 && !seen[$1 " " $2 " " $3]++ { sum += $2 - $1 }
        END { printf "%s: %.0f s of processor time\n", tree, sum / 1000 }' "$clone/$tree/.ninja_log"
done
echo "whole run: $((end - start)) s ($(awk -v s=$((end - start)) 'BEGIN { printf "%.1f", s / 60 }') min); a loop of Python takes $(machine_speed)"
echo "log: $log"
exit "$status"
