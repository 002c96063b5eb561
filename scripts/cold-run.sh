#!/usr/bin/env bash
# Times a cold run of the test command as CI makes it: a fresh clone of this repository's HEAD, no
# compiler cache, the sanitizer build and every test. Prints the machine's load, the CPU and wall time
# of the configure, build and test steps, and where the build's and the tests' time went.
# Usage: scripts/cold-run.sh [CPUS]    CPUS pins the whole run (taskset), e.g. 0,1 for two cores.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cpus=${1:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/kvs-cold-XXXXXX")
git clone -q "$repo" "$work/src"
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
echo "cold run of $(git -C "$work/src" log --oneline -1) in $work/src${cpus:+ on CPUs $cpus}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
CCACHE_DISABLE=1 KVS_TIMES="$work/times.txt" "${pin[@]}" bash "$work/src/scripts/test.sh" \
  > "$work/run.log" 2>&1 || status=$?
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
sed 's/^/  /' "$work/times.txt"
awk -F'[ ,]+' '/s wall/ { for (i = 1; i <= NF; ++i) { if ($(i) == "user") u += $(i - 2); if ($(i) == "system") s += $(i - 2) } }
  END { printf "  CPU in all: %.1f minutes (user %.1f, system %.1f)\n", (u + s) / 60, u / 60, s / 60 }' \
  "$work/times.txt"
tail -n 3 "$work/run.log"
python3 "$(dirname "$0")/build-cost.py" "$work/src/build/asan"
echo "log: $work/run.log (the folder stays for a look; remove it when done)"
exit "$status"
