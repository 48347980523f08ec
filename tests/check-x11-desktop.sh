#!/usr/bin/env bash
# The X desktop of a test ends with the test, and the test's exit code is the command's, even when
# the test ends while the window manager is stopped (a test holds it back with SIGSTOP), and whether
# the test failed or passed. Each run is bounded well above what it needs, so that a desktop that
# waits for ever is told as such (timeout's code 124) and not as the test's own limit.
set -u
desktop="$1/scripts/with-x11-desktop.sh"
faults=0
for code in 0 3; do
    timeout 120 bash "$desktop" sh -c "kill -STOP \"\$QUORVANE_X11_WM_PID\"; exit $code"
    status=$?
    if [[ $status -ne $code ]]; then
        echo "a test that stopped the window manager and ended with $code: the desktop ended with $status"
        faults=$((faults + 1))
    fi
done
exit $((faults > 0))
