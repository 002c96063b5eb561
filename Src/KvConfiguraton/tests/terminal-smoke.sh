#!/usr/bin/env bash
# The one test that shows dialogs: the built tool on a terminal (a detached tmux session of 100 by 40
# on a private socket), driven by keys and read from the screen; then the tool under other terminal
# settings (a C locale, no usable terminal description).
# Usage: terminal-smoke.sh <KvConfiguration> <kvsseed>
set -euo pipefail

tool=$1
seed=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kvs-terminal.XXXXXX")
sock="$scratch/tmux.sock"
tmx() { tmux -S "$sock" "$@"; }
cleanup() {
  tmx kill-server 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

screen() { tmx capture-pane -p; }
fail() {
  echo "FAILED: $*"
  echo "---- screen ----"
  screen || true
  [ -s "$scratch/code" ] && echo "exit code: $(cat "$scratch/code")"
  cat "$scratch"/asan.* 2>/dev/null || true
  exit 1
}
# Waits (at most 60 s: the tool runs under the sanitizers in CI) until the screen shows the text.
wait_for() {
  for _ in $(seq 300); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.2
  done
  fail "never saw \"$1\""
}
wait_gone() {
  for _ in $(seq 300); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.2
  done
  fail "\"$1\" stayed"
}
# Whether the focused (reversed) control shows the text now.
focused_is() {
  tmx capture-pane -p -e | grep -qP -- '\e\[(\d+;)*7(;\d+)*m(\e\[[\d;]*m)*\Q'"$1"'\E'
}
# Tabs until the focused control shows the text.
focus_on() {
  for _ in $(seq 20); do
    focused_is "$1" && return 0
    tmx send-keys Tab
    sleep 0.3
  done
  fail "no focus on \"$1\""
}
# Waits, pressing nothing, until the focused control shows the text.
wait_focus() {
  for _ in $(seq 300); do
    focused_is "$1" && return 0
    sleep 0.2
  done
  fail "the focus never came to \"$1\""
}
# Waits for the tool's exit code.
wait_code() {
  for _ in $(seq 300); do
    [ -s "$scratch/code" ] && return 0
    sleep 0.2
  done
  fail "the tool did not end"
}
# Runs the tool in the pane with the environment settings given, its stderr kept in $scratch/stderr.
run_tool() {
  rm -f "$scratch/code" "$scratch/stderr"
  tmx respawn-pane -k "env $* ASAN_OPTIONS='$asan' '$tool' '-database:$db' 2> '$scratch/stderr';
                       echo \$? > '$scratch/code'; sleep 600"
}

# The sample databases as made: the seeding makes the current user the administrator.
db="$scratch/standards.kvs"
"$seed" "$db" >/dev/null
other="$scratch/other.kvs"
"$seed" "$other" >/dev/null

# The terminal description a person's terminal would have, so the modified keys arrive by their names.
echo 'set -g default-terminal tmux-256color' > "$scratch/tmux.conf"
# Sanitizer reports go to a file, not over the screen; a leak still fails the exit code.
asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$scratch/asan"
tmx -f "$scratch/tmux.conf" new-session -d -x 100 -y 40 "sleep 600"
run_tool LANG=C.UTF-8

wait_for "KvConfiguration"
wait_for "$db"
# Every command is open to the administrator.
focus_on "[ Users ]"
focus_on "[ Repair ]"

# The Computer page reads the hardware text.
tmx send-keys C-NPage
wait_for "[Computer]"
focus_on "[ Read configuration ]"
tmx send-keys Enter
wait_for "$(uname -s)"

# Back on the database page: "..." (the page's full width shown) chooses the other database.
tmx send-keys C-PPage
wait_for "[Database configuration]"
focus_on "[...]"
tmx send-keys Enter
wait_for "Database path:"
tmx send-keys -N 300 BSpace
tmx send-keys -l "$other"
wait_for "other.kvs"
tmx send-keys Enter
wait_gone "Database path:"
wait_for "$other"

# An Esc typed just before a Tab: the prompt is cancelled and the Tab moves the focus on.
focus_on "[ Backup ]"
tmx send-keys Enter
wait_for "Enter path and backup filename"
tmx send-keys Escape Tab
wait_gone "Enter path and backup filename"
wait_focus "[ Repair ]"

# A backup that fails: the message now, the library's reason on stderr once the screen is closed.
focus_on "[ Backup ]"
tmx send-keys Enter
wait_for "Enter path and backup filename"
tmx send-keys -N 300 BSpace
tmx send-keys -l "$scratch/no/such/folder.bkp"
wait_for "folder.bkp"
tmx send-keys Enter
wait_for "Database backup failed."
[ ! -s "$scratch/stderr" ] || fail "stderr written while the screen is up: $(cat "$scratch/stderr")"
tmx send-keys Enter
wait_gone "Database backup failed."

# A backup through the prompt, and its message.
focus_on "[ Backup ]"
tmx send-keys Enter
wait_for "Enter path and backup filename"
tmx send-keys -N 300 BSpace   # the prompt proposes the last backup file
backup="$scratch/standards.bkp"
tmx send-keys -l "$backup"
wait_for "standards.bkp"
tmx send-keys Enter
wait_for "Database backuped successfully."
tmx send-keys Enter
wait_gone "Database backuped successfully."

# Browse: the library's window is not built; a message box over the dialog says so at once.
focus_on "[ Browse ]"
tmx send-keys Enter
wait_for "browser window is not available here."
[ ! -s "$scratch/stderr" ] || fail "stderr written while the screen is up: $(cat "$scratch/stderr")"
tmx send-keys Enter
wait_gone "browser window is not available here."

# A terminal of 60 by 20: the dialog keeps its size and scrolls to the focused control.
tmx resize-window -x 60 -y 20
sleep 0.5
focus_on "[ Synchronize ]"
focus_on "< OK >"

# Leave with OK.
tmx send-keys Enter
wait_code
[ "$(cat "$scratch/code")" = 0 ] || fail "exit code $(cat "$scratch/code")"
grep -qF "KvConfiguration: cannot back up \"$other\": " "$scratch/stderr" || fail "no reason line: $(cat "$scratch/stderr")"

check=$(sqlite3 "$backup" "PRAGMA integrity_check;") || fail "no backup file"
[ "$check" = ok ] || fail "backup integrity: $check"

# Outside a UTF-8 code set the frames come from the terminal's line-drawing set.
tmx resize-window -x 100 -y 40
run_tool LANG=C LC_ALL=C
wait_for "[=] KvConfiguration"
wait_for "lq New database qqq"
tmx send-keys Escape
wait_code

# Without a terminal description the dialog answers Cancel with one line that names what TERM lacks.
for setting in "-u TERM" TERM=no-such-terminal TERM=dumb; do
  case $setting in
    -u*) line='Dialog "KvConfiguration" needs TERM to name the terminal, and TERM is unset; answered Cancel.' ;;
    *) line="Dialog \"KvConfiguration\" needs a terminal, and TERM \"${setting#TERM=}\" names none ncurses can drive; answered Cancel." ;;
  esac
  run_tool "$setting"
  wait_code
  [ "$(cat "$scratch/code")" = 0 ] || fail "$setting: exit code $(cat "$scratch/code")"
  grep -qxF "$line" "$scratch/stderr" || fail "$setting: $(cat "$scratch/stderr")"
done
echo "terminal smoke test: passed"
