#!/bin/bash
# A test program started by hand and an end-to-end run leave the account's
# real home as they found them: a catalogue, settings and pictures put there
# beforehand are unchanged and nothing new appears. The "real home" is a
# small file system of the test's own, mounted over the account's home in a
# mount namespace of its own, so the user's own files are never touched.
# Arguments: a test program and its class, then an end-to-end program and
# its class.
set -u
if [ "${1:-}" != --inside ]; then
    if [ "$(id -u)" = 0 ]; then
        exec unshare --mount --propagation private "$0" --inside "$@"
    fi
    exec unshare --mount --map-root-user --propagation private "$0" --inside "$@"
fi
shift
tests=$1 testClass=$2 e2e=$3 e2eClass=$4

real=$(getent passwd "$(id -u)" | cut -d: -f6)
if [ -z "$real" ] || ! mount -t tmpfs -o size=64m,mode=0755 orvane-real-home "$real"; then
    echo "no file system can be mounted over the home folder here"
    exit 77
fi
data="$real/.local/share/Corvel Pro"
mkdir -p "$data/Catalog" "$data/Thumbnails" "$data/Looks" "$real/.config/Orvane" "$real/.cache" \
    "$real/.local/state" "$real/Pictures/Orvane"
: > "$data/Catalog/Corvel Pro.catalog"   # empty: opened, it becomes a new catalogue
printf 'jpeg' > "$data/Thumbnails/a.jpg"
printf '[General]\ndidWelcome=true\n' > "$real/.config/Orvane/org.orvane.Orvane.conf"
touch -d '2020-01-01' "$data/Catalog/Corvel Pro.catalog" "$data/Thumbnails/a.jpg" \
    "$real/.config/Orvane/org.orvane.Orvane.conf"

listing() { (cd "$real" && find . -printf '%p\t%y\t%s\t%T@\n' | sort); }
before=$(listing)

# As a developer starts them by hand: the account's home, no test folders,
# no developer variables.
clean=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR
       -u CORVEL_DEV -u CORVEL_CATALOG_DIR -u CORVEL_REAL_HOME -u ORVANE_TEST_HOME HOME="$real")
status=0
"${clean[@]}" "$tests" "$testClass" > /dev/null 2>&1 || { echo "FAIL: $tests $testClass failed"; status=1; }
"${clean[@]}" "$e2e" "$e2eClass" > /dev/null 2>&1 || { echo "FAIL: $e2e $e2eClass failed"; status=1; }

after=$(listing)
if [ "$before" != "$after" ]; then
    echo "FAIL: the runs changed the real home:"
    diff <(echo "$before") <(echo "$after") | sed -n 's/^[<>] \([^\t]*\).*/  \1/p' | sort -u
    status=1
fi
[ "$status" = 0 ] && echo "the real home is as it was"
exit "$status"
