#!/bin/bash
# The zoom self test in the real program: a developer-mode launch with a
# scratch catalogue over a roll of real photos must print its 35 ZOOMTEST
# lines, none of them FAIL, and quit by itself.
# Arguments: the program, the roll folder, a scratch folder.
set -u
program=$1 roll=$2 work=$3
if [ ! -d "$roll" ]; then
    echo "no test roll at $roll"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work/config/Orvane" "$work/catalog" "$work/runtime"
chmod 700 "$work/runtime"
# Past the first-run sheet, opening in Edit where the viewer is.
printf '[General]\ndidWelcome=true\nlastMode=Edit\n' > "$work/config/Orvane/org.orvane.Orvane.conf"
output=$(env HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
    CORVEL_DEV=1 CORVEL_CATALOG_DIR="$work/catalog" QT_QPA_PLATFORM=offscreen \
    timeout 240 "$program" --zoom-self-test "$roll" 2>"$work/stderr.txt")
status=$?
echo "$output"
passes=$(grep -c '^ZOOMTEST PASS ' <<<"$output")
if [ "$status" -ne 0 ]; then
    echo "FAIL: the program ended with status $status"
    tail -20 "$work/stderr.txt"
    exit 1
fi
if grep -q '^ZOOMTEST FAIL' <<<"$output" || [ "$passes" -ne 35 ]; then
    echo "FAIL: $passes of 35 checks passed"
    exit 1
fi
