#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# process_test.sh PROGRAM VERSION
# The command line seen from outside: for each case, the exit status and what the program
# writes to standard output and standard error.
set -u
program=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# check NAME STATUS STDOUT STDERR OUTPUT [ARGUMENT...]: runs the program with standard
# output to OUTPUT (a file of the scratch folder when "-") and compares; STDOUT is compared
# with the first lines of what it wrote, as many as STDOUT has.
check() {
    name=$1 status=$2 out=$3 err=$4 output=$5
    shift 5
    [ "$output" = - ] && output="$scratch/out"
    "$program" "$@" <&- >"$output" 2>"$scratch/err"
    got=$?
    problem=
    [ "$got" -eq "$status" ] || problem="exit status $got, expected $status"
    if [ "$output" = "$scratch/out" ]; then
        lines=$(printf '%s\n' "$out" | wc -l)
        [ -z "$out" ] && lines=0
        if [ -z "$out" ] && [ -s "$scratch/out" ]; then
            problem="$problem; standard output not empty"
        elif [ "$lines" -gt 0 ] && [ "$(head -n "$lines" "$scratch/out")" != "$out" ]; then
            problem="$problem; standard output differs"
        fi
    fi
    [ "$(cat "$scratch/err")" = "$err" ] || problem="$problem; standard error differs"
    if [ -n "$problem" ]; then
        failures=$((failures + 1))
        echo "FAILED $name ($*): $problem"
        [ -f "$scratch/out" ] && { echo "-- standard output:"; cat "$scratch/out"; }
        echo "-- standard error:"
        cat "$scratch/err"
    else
        echo "ok $name"
    fi
    rm -f "$scratch/out" "$scratch/err"
}

try="Try 'noughts --help' for more information."
check help 0 "Usage: noughts [OPTION]..." "" - --help
check help-short 0 "Usage: noughts [OPTION]..." "" - -h
check version 0 "noughts $version
Copyright (C) 2026 the noughts developers
License GPLv2+: GNU GPL version 2 or later <https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>" \
    "" - --version
check unknown-option 2 "" "noughts: unrecognized option '--bogus'
$try" - --bogus
check unknown-short-option 2 "" "noughts: invalid option -- 'x'
$try" - -x
check operand 2 "" "noughts: extra operand 'stray'
$try" - stray
check help-to-a-full-disk 1 "" "noughts: write error: No space left on device" /dev/full --help
check version-to-a-full-disk 1 "" "noughts: write error: No space left on device" /dev/full -V

[ "$failures" -eq 0 ]
