#!/bin/sh
# Runs one test with folders of its own: HOME and the XDG folders point into a fresh temporary folder,
# removed afterwards, so that no test reads or writes the user's files (settings, runtime sockets).
base=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-test.XXXXXX") || exit 1
mkdir -p "$base/home" "$base/config" "$base/data" "$base/cache" "$base/state" "$base/runtime"
chmod 700 "$base/runtime"
HOME="$base/home"
XDG_CONFIG_HOME="$base/config"
XDG_DATA_HOME="$base/data"
XDG_CACHE_HOME="$base/cache"
XDG_STATE_HOME="$base/state"
XDG_RUNTIME_DIR="$base/runtime"
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
"$@"
rc=$?
rm -rf "$base"
exit $rc
