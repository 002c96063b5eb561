#!/usr/bin/env bash
# The system's main job, until the gate runs in a host session: the configuration tool's command line
# on a small sample standards database. Installs what it needs, builds build/main (no sanitizers),
# makes the sample with the browser library's own seeding, then backs it up, restores it, exports a
# folder and synchronises a second database from it, printing what the tool prints. Idempotent: each
# run starts from a fresh sample in build/main/job.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(dirname "$0")/install-packages.sh"

build=build/main
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVS_SANITIZE=OFF >/dev/null
cmake --build "$build" --target KvConfiguration kvs_kvsbrowser_seed

bin="$PWD/$build/bin"
job="$PWD/$build/job"
rm -rf "$job"
mkdir -p "$job"

failed=0
# Runs the tool with its arguments, shows the command and what it printed (its result lines end
# without a line end), then its exit code.
tool() {
  echo
  echo "\$ KvConfiguration $*"
  local code=0
  "$bin/KvConfiguration" "$@" || code=$?
  echo
  echo "(exit code $code)"
  [ "$code" -eq 0 ] || failed=1
}

echo
"$bin/kvsseed" "$job/standards.kvs"
"$bin/kvsseed" "$job/site.kvs"

tool -backup "/src:$job/standards.kvs" "/dest:$job/standards.bkp"
tool -restore "/src:$job/standards.bkp" "/dest:$job/restored.kvs"
tool -export "/src:$job/restored.kvs" "/dest:$job/bolts.kve" '/folder:\Bolts'
tool -export "/src:$job/restored.kvs" "/dest:$job/element-1001.kve" '/folder:1001'
tool -SyncAll -rewrite "/src:$job/restored.kvs" "/dest:$job/site.kvs"
tool -import "/src:$job/bolts.kve" "/dest:$job/site.kvs" '/folder:\'

echo
if [ "$failed" -ne 0 ]; then
  echo "main job: an operation failed"
  exit 1
fi
echo "main job: done; the files are in $job"
