#!/usr/bin/env bash
# The one test that shows dialogs: the built tool on a terminal (a detached tmux session of 100 by 40
# on a private socket), driven by keys and read from the screen.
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
# Tabs until the focused (reversed) control shows the text.
focus_on() {
  local pattern='\e\[(\d+;)*7(;\d+)*m(\e\[[\d;]*m)*\Q'"$1"'\E'
  for _ in $(seq 20); do
    tmx capture-pane -p -e | grep -qP -- "$pattern" && return 0
    tmx send-keys Tab
    sleep 0.3
  done
  fail "no focus on \"$1\""
}

# A sample database the current user may back up (role 1: a power user).
db="$scratch/standards.kvs"
"$seed" "$db" >/dev/null
sqlite3 "$db" "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, role INTEGER NOT NULL);
               INSERT INTO users(id, name, role) VALUES (1, '$(id -un)', 1);"

# The terminal description a person's terminal would have, so the modified keys arrive by their names.
echo 'set -g default-terminal tmux-256color' > "$scratch/tmux.conf"
# Sanitizer reports go to a file, not over the screen; a leak still fails the exit code.
asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$scratch/asan"
tmx -f "$scratch/tmux.conf" new-session -d -x 100 -y 40 \
  "env LANG=C.UTF-8 ASAN_OPTIONS='$asan' '$tool' '-database:$db'; echo \$? > '$scratch/code'; sleep 600"

wait_for "KvConfiguration"
wait_for "$db"

# The Computer page reads the hardware text.
tmx send-keys C-NPage
wait_for "[Computer]"
focus_on "[ Read configuration ]"
tmx send-keys Enter
wait_for "$(uname -s)"

# Back on the database page: a backup through the prompt, and its message.
tmx send-keys C-PPage
wait_for "[Database configuration]"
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

# Leave with OK.
focus_on "< OK >"
tmx send-keys Enter
for _ in $(seq 300); do
  [ -s "$scratch/code" ] && break
  sleep 0.2
done
[ -s "$scratch/code" ] || fail "the tool did not end"
[ "$(cat "$scratch/code")" = 0 ] || fail "exit code $(cat "$scratch/code")"

check=$(sqlite3 "$backup" "PRAGMA integrity_check;") || fail "no backup file"
[ "$check" = ok ] || fail "backup integrity: $check"
echo "terminal smoke test: passed"
