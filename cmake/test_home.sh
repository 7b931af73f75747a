#!/bin/sh
# Runs one test with folders of its own: HOME and the XDG folders point into a fresh temporary folder,
# removed afterwards, so that no test reads or writes the user's files (settings, runtime sockets). The
# temporary folder is in there too: what a test leaves there (a child process ended without its clean-up,
# a crash) goes with it.
base=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-test.XXXXXX") || exit 1
mkdir -p "$base/home" "$base/config" "$base/data" "$base/cache" "$base/state" "$base/runtime" "$base/tmp"
chmod 700 "$base/runtime"
# Like /tmp, the temporary folder is open to other users: a test may run a server as its own user there.
chmod 711 "$base"
chmod 1777 "$base/tmp"
HOME="$base/home"
XDG_CONFIG_HOME="$base/config"
XDG_DATA_HOME="$base/data"
XDG_CACHE_HOME="$base/cache"
XDG_STATE_HOME="$base/state"
XDG_RUNTIME_DIR="$base/runtime"
TMPDIR="$base/tmp"
export TMPDIR HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
"$@"
rc=$?
rm -rf "$base"
exit $rc
