#!/usr/bin/env bash
# Peak resident memory (and time) of whole processes at the limit of a million scenarios:
# gainwise-cli's import of 999,999 rows into a folder without a data file, its export of 999,999
# records to a file and to standard output, and the window's OPEN and DELETE lists of them
# (bench/list_probe). Each memory figure is the process's peak resident set, as GNU time reports
# it (%M, kB); a goal is a figure here, never an assertion in a test.
# Usage: bench/scenario_memory.sh [build-dir]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
cli=$build/cli/gainwise-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One scenario as the program stores it, then 999,999 of them, each of its own name.
heading=name,purchPrice,purchWt,sellPrice,purchShrink,saleShrink,interest,tax,medCost,transFdlt,transMkt
heading+=,facRep,fuel,death,saleComm,depr,labor,misc,fg,pasGain,pasDays,pasChg,pasCustChg,penGain,penDays
heading+=,penFeed,penCustChg,noAn
printf '%s\nx,85,475,75,2,3,15,0,5,5,5,0,0,10,10,0,0,3,7.5,1.75,100,12,0,2.25,100,80,0.25,100\n' "$heading" >one.csv
"$cli" import one.csv --file one.dat 2>/dev/null
python3 - <<'PY'
record = open("one.dat", "rb").read()
with open("Gainwise.dat", "wb") as out:
    for n in range(999_999):
        name = b"scenario %d" % n
        out.write(bytes([len(name)]) + name.ljust(31, b"\0") + record[32:])
PY

measure() {  # label, command...
    local label=$1
    shift
    /usr/bin/time -o time.txt -f '%M %e' "$@" >/dev/null 2>&1
    read -r kilobytes seconds <time.txt
    printf '%-46s %8d MB %8.1f s\n' "$label" "$((kilobytes / 1024))" "$seconds"
}

echo "999,999 scenarios ($(($(stat -c %s Gainwise.dat) / 1048576)) MB of data file):"
measure "export to a file (--output)" "$cli" export --output all.csv
measure "export to standard output" "$cli" export
measure "import into a folder without a data file" "$cli" import all.csv --file new.dat
cmp -s new.dat Gainwise.dat || echo "the import differs from the data file it was exported from" >&2
export QT_QPA_PLATFORM=offscreen
measure "the window's OPEN list" "$build/list_probe" open
measure "the window's DELETE list" "$build/list_probe" delete
