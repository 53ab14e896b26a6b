#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# launch_entry_test.sh [ROOT]
# The desktop entry of the package installed below ROOT, started as launchers start it (GLib's
# `gio launch`, which desktops built on GLib share with gtk-launch, and dex) with root's
# default PATH, which holds no /usr/games: each must open the game's window. In a mount
# namespace of its own, /usr/games shows ROOT's, so that the entry finds the game where the
# package puts it; nothing outside changes. Without ROOT, the package installed in the system
# is started as it is. The window opens on an X server of the test's own.
set -eu
root=${1:-}
tmp=$(mktemp -d)
xvfb=
game=
cleanup() {
    if [ -n "$game" ]; then
        kill "$game" 2>/dev/null || true
    fi
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb writes its display number once it takes connections.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
number=$(timeout 10 head -n 1 "$tmp/display") || true
if [ -z "$number" ]; then
    cat "$tmp/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    exit 1
fi
display=:$number

# Root may make a mount namespace; anyone may where user namespaces are allowed, mapped to
# root in one of their own.
show_games='mount --bind "$1/usr/games" /usr/games'
if [ -z "$root" ]; then
    namespace=
    show_games=true
elif unshare --mount true 2>/dev/null; then
    namespace="unshare --mount"
elif unshare --map-root-user --mount true 2>/dev/null; then
    namespace="unshare --map-root-user --mount"
else
    echo "no mount namespace can be made here, so the entry cannot find the game below $root" >&2
    exit 1
fi

status=0
for launcher in "gio launch" "dex"; do
    # The launcher's environment is what a session gives it, with root's PATH; the game
    # plays silently.
    env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME="$tmp" DISPLAY="$display" SDL_AUDIODRIVER=dummy \
        $namespace sh -c "$show_games"' && exec $2 "$1$3"' sh \
        "$root" "$launcher" /usr/share/applications/noughts.desktop \
        >"$tmp/launcher.log" 2>&1 || true
    if window=$(DISPLAY="$display" timeout 20 xdotool search --sync --class noughts); then
        game=$(DISPLAY="$display" xdotool getwindowpid "$window")
        kill "$game"
        # The game is no child of this shell: tail waits for its end.
        timeout 10 tail --pid="$game" -f /dev/null || {
            echo "$launcher: the game did not end on SIGTERM" >&2
            status=1
        }
        game=
        echo "$launcher: the entry opened the game's window"
    else
        cat "$tmp/launcher.log" >&2
        echo "$launcher: the entry opened no window of the game" >&2
        status=1
    fi
done
exit $status
