#!/usr/bin/env bash
# The system's main job, in two runs in build/main/job. First the configuration tool's command line on
# a small sample standards database: makes the sample with the browser library's own seeding, then
# backs it up, restores it, exports a folder and synchronises a second database from it. Then the
# headless host run: the host program loads the gate KVSHostGate2021, starts the platform and runs the
# sample script on a new drawing (saving it into the job folder, also as DXF, closing and reopening it,
# reading the platform's blob back, then running the gate's own commands). Installs what it needs, builds build/main (no sanitizers), prints
# what each run prints and fails when either fails. Idempotent: each run starts from a fresh job folder.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(dirname "$0")/install-packages.sh"

build=build/main
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVS_SANITIZE=OFF >/dev/null
# kvs_host_run: the host program, both gate modules and the modules they load.
cmake --build "$build" --target KvConfiguration kvs_kvsbrowser_seed kvs_host_run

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
echo "(a successful restore writes only its log line, as the tool does on Windows; -convert writes nothing)"
tool -export "/src:$job/restored.kvs" "/dest:$job/bolts.kve" '/folder:\Bolts'
tool -export "/src:$job/restored.kvs" "/dest:$job/element-1001.kve" '/folder:1001'
tool -SyncAll -rewrite "/src:$job/restored.kvs" "/dest:$job/site.kvs"
tool -import "/src:$job/bolts.kve" "/dest:$job/site.kvs" '/folder:\'

# The host run, in the job folder: the sample script saves its drawing there (and as DXF). It prints
# what a user of the host would see; the blob read back after the drawing was reopened must be among it.
script="$PWD/Platform/Host/app/samples/demo.scr"
echo
echo "\$ kvshost --gate KVSHostGate2021 $script"
code=0
output=$(cd "$job" && "$bin/kvshost" --gate KVSHostGate2021 "$script") || code=$?
printf '%s\n' "$output"
echo "(exit code $code)"
[ "$code" -eq 0 ] || failed=1
readBack='DEMOREAD: blob KvsDemoBlob = "platform data written by DEMOBLOB"'
if ! awk -v want="$readBack" '/^Command: OPEN / { open = 1 } open && index($0, want) { found = 1 } END { exit !found }' <<<"$output"; then
  echo "main job: the host run did not read the blob back from the reopened drawing"
  failed=1
fi

echo
if [ "$failed" -ne 0 ]; then
  echo "main job: an operation failed"
  exit 1
fi
echo "main job: done; the files are in $job"
