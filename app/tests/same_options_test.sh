#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# same_options_test.sh PROGRAM MANUAL_PAGE
# The options that --help lists and those of the manual page's OPTIONS section are the same,
# each with the same short and long form.
set -eu
program=$1
page=$2

# "  -m, --mute   play..." gives "-m --mute".
from_help=$("$program" --help | sed -n 's/^  \(-[^ ,]\), \(--[a-z-]*\).*/\1 \2/p' | sort)
# ".BR \-m ", " \-\-mute" after a .TP of the OPTIONS section gives the same.
from_page=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" |
    sed -n '/^\.TP/{n;s/\\-/-/g;s/^\.BR* \(-[^ ]\) ", " \(--[a-z-]*\).*/\1 \2/p;}' | sort)

if [ -z "$from_help" ]; then
    echo "no options found in --help"
    exit 1
fi
if [ "$from_help" != "$from_page" ]; then
    echo "--help lists:"
    echo "$from_help"
    echo "the manual page lists:"
    echo "$from_page"
    exit 1
fi
echo "the same options: $(echo "$from_help" | tr '\n' ' ')"
