#!/usr/bin/env bash
# Runs a command on an X desktop of its own: a fresh Xvfb screen (1280×1024, 24 bits) on a display
# number the server picks itself, so that runs side by side never race for one, with the openbox
# window manager on it, on a plain slate-blue desktop. Exits with the command's exit code; the
# server and openbox end with it.
# QUORVANE_X11_NO_WM=1 leaves the window manager out; otherwise QUORVANE_X11_WM_PID names it.
# QUORVANE_X11_SCREEN=WIDTHxHEIGHT gives the screen another size (a laptop's 1366x768).
# QUORVANE_X11_PANELS="TOP BOTTOM" has the window manager keep that many pixels along the top and the
# bottom of the screen, as a desktop's panels do: the work area it announces (_NET_WORKAREA), which
# Qt takes for the screen's available area, is the rest.
# QUORVANE_X11_MONITORS=N splits the screen into N screens of equal width side by side, as monitors
# of one desktop (RandR monitors, which Qt and openbox take for screens).
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: $0 COMMAND [ARGUMENT…]" >&2; exit 2; }
# Without a UTF-8 locale (LANG unset, as in a bare chroot) the programs started here run in the C
# locale, where Qt ignores LANGUAGE and speaks English: the tests' French window titles would match
# nothing. The desktop then gets the C.UTF-8 locale, as an installed system has one.
[[ "$(locale charmap 2>/dev/null)" == UTF-8 ]] || { unset LC_ALL; export LANG=C.UTF-8; }
work="$(mktemp -d)"
pids=()
# A test may leave the window manager stopped (it holds it back with SIGSTOP): a stopped process acts
# on no SIGTERM until it is continued. One that has not ended 10 s after is killed.
cleanup() {
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        kill -CONT "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the display number it took to the descriptor given, once it accepts clients;
# -noreset keeps the desktop as set up here while no client is connected.
mkfifo "$work/display"
size="${QUORVANE_X11_SCREEN:-1280x1024}"
[[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || { echo "with-x11-desktop.sh: QUORVANE_X11_SCREEN=$size" >&2; exit 2; }
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
if ! read -r -t 30 number <"$work/display"; then
    echo "with-x11-desktop.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$number"
# A desktop colour other than black, so that screenshots show what a window leaves uncovered.
xsetroot -solid '#5a7a9a'

monitors="${QUORVANE_X11_MONITORS:-1}"
[[ "$monitors" =~ ^[1-9]$ ]] || { echo "with-x11-desktop.sh: QUORVANE_X11_MONITORS=$monitors" >&2; exit 2; }
if ((monitors > 1)); then
    width="${size%x*}" height="${size#*x}"
    # 96 dots per inch, as Xvfb's screen has.
    for ((i = 0; i < monitors; ++i)); do
        xrandr --setmonitor "screen-$i" "$((width / monitors))/$((width / monitors * 254 / 960))x$height/$((height * 254 / 960))+$((i * width / monitors))+0" \
            "$([[ $i == 0 ]] && echo screen || echo none)" >/dev/null
    done
fi

if [[ "${QUORVANE_X11_NO_WM:-0}" != 1 ]]; then
    config=()
    if [[ -n "${QUORVANE_X11_PANELS:-}" ]]; then
        read -r top bottom <<<"$QUORVANE_X11_PANELS"
        [[ "$top" =~ ^[0-9]+$ && "$bottom" =~ ^[0-9]+$ ]] ||
            { echo "with-x11-desktop.sh: QUORVANE_X11_PANELS=$QUORVANE_X11_PANELS" >&2; exit 2; }
        # The system's configuration, its margins those of the panels.
        sed -e "/<margins>/,/<\/margins>/{s|<top>[0-9]*</top>|<top>$top</top>|;s|<bottom>[0-9]*</bottom>|<bottom>$bottom</bottom>|}" \
            /etc/xdg/openbox/rc.xml >"$work/rc.xml"
        config=(--config-file "$work/rc.xml")
    fi
    openbox --sm-disable "${config[@]}" >/dev/null 2>&1 &
    pids+=($!)
    # For a test that holds the window manager back a moment, as a busy machine does.
    export QUORVANE_X11_WM_PID=$!
    # A window manager announces itself on the root window once it manages the screen.
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "${pids[1]}" 2>/dev/null || { echo "with-x11-desktop.sh: openbox ended" >&2; exit 1; }
        sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        { echo "with-x11-desktop.sh: openbox did not take the display" >&2; exit 1; }
    # The work area without the panels, announced before any window opens.
    if [[ -n "${QUORVANE_X11_PANELS:-}" ]]; then
        for _ in $(seq 200); do
            xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= 0, $top, " && break
            sleep 0.05
        done
        xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= 0, $top, " ||
            { echo "with-x11-desktop.sh: openbox left no room for the panels" >&2; exit 1; }
    fi
fi

status=0
"$@" || status=$?
exit "$status"
