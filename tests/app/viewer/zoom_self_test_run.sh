#!/bin/bash
# The zoom self test in the real program: a developer-mode launch with a
# scratch catalogue over a roll of real photos must print its 35 ZOOMTEST
# lines, none of them FAIL, and quit by itself with status 0 (1 when a
# check failed).
# Arguments: the program, the roll folder.
set -u
program=$1 roll=$2
if [ ! -d "$roll" ]; then
    echo "no test roll at $roll"
    [ "${ORVANE_TESTDATA_REQUIRED:-}" = 1 ] && exit 1
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-zoom-self-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/Orvane" "$work/catalog" "$work/runtime"
chmod 700 "$work/runtime"
# Past the first-run sheet, opening in Edit where the viewer is. A run with
# a catalogue folder of its own keeps its defaults in a suite named for that
# folder: the application's identifier, ".test-" and the FNV-1a hash (64
# bits, in hex) of the folder's path. The sheet left up would hold the
# window's content, and the viewer would take none of the test's input.
suite_of() {
    local path=$1 hash=$((0xcbf29ce484222325)) i byte
    for ((i = 0; i < ${#path}; i++)); do
        printf -v byte '%d' "'${path:i:1}"
        hash=$(((hash ^ (byte & 0xff)) * 0x100000001b3))
    done
    printf 'org.orvane.Orvane.test-%x' "$hash"
}
catalog=$(realpath -ms "$work/catalog")
printf '[General]\ndidWelcome=true\nlastMode=Edit\n' > "$work/config/Orvane/$(suite_of "$catalog").conf"
output=$(env HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
    CORVEL_DEV=1 CORVEL_CATALOG_DIR="$catalog" CORVEL_REAL_HOME="$work" QT_QPA_PLATFORM=offscreen \
    timeout 240 "$program" --zoom-self-test "$roll" 2>"$work/stderr.txt")
status=$?
echo "$output"
passes=$(grep -c '^ZOOMTEST PASS ' <<<"$output")
# A failed check ends the program with status 1, any other way of ending is
# a fault of its own.
if [ "$status" -ne 0 ] && ! { [ "$status" -eq 1 ] && grep -q '^ZOOMTEST FAIL' <<<"$output"; }; then
    echo "FAIL: the program ended with status $status"
    tail -20 "$work/stderr.txt"
    exit 1
fi
if [ "$status" -eq 0 ] && grep -q '^ZOOMTEST FAIL' <<<"$output"; then
    echo "FAIL: a check failed, yet the program ended with status 0"
    exit 1
fi
# The swipe's per-event hand-over time depends on the machine's load and is
# measured by bench/zoom_handover_bench; its zoom and its settling are judged
# here all the same.
swipe='^ZOOMTEST FAIL a 41-event swipe: ×([0-9.]+) \(expected ×([0-9.]+)\), moved ([0-9.]+) pt after settling'
failures=$(grep '^ZOOMTEST FAIL' <<<"$output")
timed=0
if [[ $(grep -E "$swipe" <<<"$failures") =~ $swipe ]]; then
    if awk -v got="${BASH_REMATCH[1]}" -v want="${BASH_REMATCH[2]}" -v moved="${BASH_REMATCH[3]}" \
        'BEGIN { d = got - want; if (d < 0) d = -d; exit !(d < 0.01 && moved < 1) }'; then
        echo "note: the swipe line failed on its hand-over time alone"
        failures=$(grep -Ev "$swipe" <<<"$failures")
        timed=1
    fi
fi
if [ -n "$failures" ] || [ $((passes + timed)) -ne 35 ]; then
    echo "FAIL: $passes of 35 checks passed"
    exit 1
fi
