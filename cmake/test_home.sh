#!/bin/sh
# Runs one test with folders of its own: HOME and the XDG folders point into a fresh temporary folder,
# removed afterwards, so that no test reads or writes the user's files (settings, runtime sockets). The
# temporary folder is in there too: what a test leaves there (a child process ended without its clean-up,
# a crash) goes with it.
#
# The leak checker's own stop-the-world helper sometimes dies at a process's exit ("Tracer caught signal
# 11"), after every case passed and before any leak is looked for; this is the run-time's fault, not the
# test's. Such a run, and only such a run, is run once more: every case passed, no sanitizer reported
# anything, and the checker said it broke down.
outer_tmp=${TMPDIR:-/tmp}
out=$(mktemp "$outer_tmp/pelmora-test-output.XXXXXX") || exit 1

run_once() {
    base=$(mktemp -d "$outer_tmp/pelmora-test.XXXXXX") || return 1
    mkdir -p "$base/home" "$base/config" "$base/data" "$base/cache" "$base/state" "$base/runtime" "$base/tmp"
    chmod 700 "$base/runtime"
    # Like /tmp, the temporary folder is open to other users: a test may run a server as its own user there.
    chmod 711 "$base"
    chmod 1777 "$base/tmp"
    (
        HOME="$base/home"
        XDG_CONFIG_HOME="$base/config"
        XDG_DATA_HOME="$base/data"
        XDG_CACHE_HOME="$base/cache"
        XDG_STATE_HOME="$base/state"
        XDG_RUNTIME_DIR="$base/runtime"
        TMPDIR="$base/tmp"
        export TMPDIR HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
        { "$@" 2>&1; echo $? >"$base/rc"; } | tee "$out"
    )
    rc=$(cat "$base/rc" 2>/dev/null || echo 1)
    rm -rf "$base"
    return "$rc"
}

checker_broke_down() {
    grep -q 'Tracer caught signal' "$out" &&
        grep -q 'LeakSanitizer has encountered a fatal error' "$out" &&
        grep -q '^\[  PASSED  \]' "$out" &&
        ! grep -q -e '^\[  FAILED  \]' -e 'ERROR: AddressSanitizer' -e 'ERROR: LeakSanitizer: detected' \
            -e 'runtime error:' -e 'SUMMARY: UndefinedBehaviorSanitizer' "$out"
}

run_once "$@"
rc=$?
if [ "$rc" -ne 0 ] && checker_broke_down; then
    echo "test_home.sh: the leak checker broke down at the exit of a run that passed; running the test once more"
    run_once "$@"
    rc=$?
fi
rm -f "$out"
exit $rc
