#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# install_layout_test.sh BUILD_FOLDER
# `cmake --install` below a prefix of its own installs these files and no others: the layout
# of the Debian package below /usr, and of a plain install below /usr/local; the desktop entry
# names the game where it is installed.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr/local" >/dev/null

expected="games/noughts
share/applications/noughts.desktop
share/icons/hicolor/128x128/apps/noughts.png
share/icons/hicolor/16x16/apps/noughts.png
share/icons/hicolor/22x22/apps/noughts.png
share/icons/hicolor/24x24/apps/noughts.png
share/icons/hicolor/256x256/apps/noughts.png
share/icons/hicolor/32x32/apps/noughts.png
share/icons/hicolor/48x48/apps/noughts.png
share/icons/hicolor/64x64/apps/noughts.png
share/icons/hicolor/scalable/apps/noughts.svg
share/man/man6/noughts.6
share/metainfo/org.noughts.noughts.metainfo.xml"
found=$(cd "$prefix/usr/local" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
expected=$(echo "$expected" | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
    echo "installed:"
    echo "$found"
    echo "expected:"
    echo "$expected"
    exit 1
fi
if [ ! -x "$prefix/usr/local/games/noughts" ]; then
    echo "games/noughts is not executable"
    exit 1
fi
# Launchers run the entry's command with a PATH of their own: it names the game where it is.
exec_line=$(sed -n 's/^Exec=//p' "$prefix/usr/local/share/applications/noughts.desktop")
if [ "$exec_line" != "$prefix/usr/local/games/noughts --window" ]; then
    echo "the desktop entry runs \"$exec_line\", not the installed game"
    exit 1
fi
echo "the layout below the prefix is right"
