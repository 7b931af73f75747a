#!/bin/sh
# Runs a test on an X display of its own with a window manager: Xvfb picks a free display number and
# openbox manages it, so that frames, placement and the focus behave as on a desktop. Without Xvfb or
# openbox the test runs offscreen and PELMORA_NO_WINDOW_MANAGER says why (the test then skips).
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v openbox >/dev/null 2>&1; then
    PELMORA_NO_WINDOW_MANAGER="Xvfb or openbox is not installed" QT_QPA_PLATFORM=offscreen exec "$@"
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-wm.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
n=0
while [ ! -s "$dir/display" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
if [ ! -s "$dir/display" ]; then
    kill "$xvfb" 2>/dev/null
    rm -rf "$dir"
    PELMORA_NO_WINDOW_MANAGER="Xvfb did not start" QT_QPA_PLATFORM=offscreen exec "$@"
fi
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wm=$!
# openbox announces itself on the root window once it manages the screen.
if command -v xprop >/dev/null 2>&1; then
    n=0
    while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && [ $n -lt 100 ]; do
        sleep 0.1
        n=$((n + 1))
    done
else
    sleep 1
fi
# No OpenGL: nothing these tests show draws through it, and the shared context that the program asks
# for at start (for the web engine) would load the display's GL driver, whose probe of the frame buffer
# configurations leaves a block that LeakSanitizer reports from a module unloaded by then.
QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none "$@"
rc=$?
kill "$wm" "$xvfb" 2>/dev/null
wait "$wm" "$xvfb" 2>/dev/null
rm -rf "$dir"
exit $rc
