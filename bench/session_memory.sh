#!/usr/bin/env bash
# Runs the long random session (tests/ui/session_test) and reads the process's resident memory
# each time it reports progress (every 10,000 events): memory that grows with the number of
# events shows as a rise from the sample after warm-up to the one at the end. Run it in a normal
# build: AddressSanitizer's quarantine would hide what is freed. The session's other variables
# (GAINWISE_SESSION_LONG_LINES=0...) pass through.
# Usage: bench/session_memory.sh [build-dir] [events] [seed] [warm-up events]
set -euo pipefail
build_dir=${1:-build}
events=${2:-100000}
seed=${3:-1}
warmup=${4:-20000}
export QT_QPA_PLATFORM=offscreen

# One more stretch of events than measured: the process must still be there when its memory is
# read at the last sample.
exec 3< <(exec env GAINWISE_SESSION_EVENTS="$((events + 10000))" GAINWISE_SESSION_SEED="$seed" \
    "$build_dir/tests/ui/session_test" 2>&1)
pid=$!

kilobytes() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$pid/status" 2>/dev/null || true; }

after_warmup=""
last=""
printf '%10s %12s %12s\n' events "RSS kB" "peak kB"
while IFS= read -r line <&3; do
    if [[ $line =~ ^session:\ ([0-9]+)\ events$ ]]; then
        done_events=${BASH_REMATCH[1]}
        ((done_events <= events)) || continue
        rss=$(kilobytes VmRSS)
        [[ -n $rss ]] || continue
        printf '%10s %12s %12s\n' "$done_events" "$rss" "$(kilobytes VmHWM)"
        if [[ -z $after_warmup && $done_events -ge $warmup ]]; then after_warmup=$rss; fi
        last=$rss
    elif [[ $line == FAIL* || $line == "session: done"* || $line == "Totals:"* ]]; then
        echo "$line"
    fi
done
status=0
wait "$pid" || status=$?

if [[ -n $after_warmup && -n $last ]]; then
    awk -v a="$after_warmup" -v b="$last" -v w="$warmup" \
        'BEGIN { printf "after %d events: %d kB; at the end: %d kB; change %+.1f%%\n", w, a, b, (b - a) * 100 / a }'
fi
exit "$status"
