#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# run_in_pane.sh DIR PROGRAM [ARGUMENT...]
# Runs PROGRAM in the terminal of the pane it is started in and leaves in DIR what the tests
# read back: the terminal settings before and after the run (stty -g), the program's process
# id and its exit status. Then it reads one line from the terminal and echoes it, so that the
# test can see the terminal at work again, and ends with the program's exit status once one
# more line comes: tmux throws away what a pane's program wrote last when the program ends
# before tmux has read it, so the line that the test looks for must not be the last.
dir=$1
# A signal test may end the program with SIGQUIT: no core file.
ulimit -c 0
shift
stty -g >"$dir/stty-before"
printf 'before the game\n'
# The inner shell gives the program its own process id before it becomes the program, so
# that signals can be sent to the program alone.
sh -c 'echo $$ >"$0/pid.tmp" && mv "$0/pid.tmp" "$0/pid" && exec "$@"' "$dir" "$@"
status=$?
stty -g >"$dir/stty-after"
printf 'after the game\n'
echo "$status" >"$dir/status.tmp" && mv "$dir/status.tmp" "$dir/status"
IFS= read -r line
printf 'typed: %s\n' "$line"
IFS= read -r line
exit "$status"
