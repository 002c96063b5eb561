#!/usr/bin/env bash
# install-packages.sh against stand-in package tools: a package manager busy for two calls is waited
# for, and a failure that is not a busy lock ends the script with that failure at once.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/install-packages.sh"
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT

# apt-get fails busy for the first $BUSY calls, then answers $ANSWER; every call is logged.
cat >"$stubs/apt-get" <<'STUB'
#!/usr/bin/env bash
calls=$(( $(wc -l <"$STUBS/calls" 2>/dev/null || echo 0) + 1 ))
echo "$*" >>"$STUBS/calls"
if [ "$calls" -le "$BUSY" ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2
  exit 100
fi
[ "$ANSWER" -eq 0 ] || echo "E: Unable to locate package" >&2
exit "$ANSWER"
STUB
printf '#!/bin/sh\nexit 1\n' >"$stubs/dpkg-query"  # every package missing
printf '#!/bin/sh\nexec "$@"\n' >"$stubs/sudo"
chmod +x "$stubs"/*

run() {  # busy calls, final answer, expected exit code, expected number of apt-get calls
  rm -f "$stubs/calls"
  local code=0
  STUBS=$stubs BUSY=$1 ANSWER=$2 KVS_APT_RETRY_SECONDS=0 PATH="$stubs:$PATH" bash "$script" 2>/dev/null || code=$?
  local calls
  calls=$(wc -l <"$stubs/calls")
  if [ "$code" -ne "$3" ] || [ "$calls" -ne "$4" ]; then
    echo "busy $1, answer $2: exit $code after $calls call(s), expected exit $3 after $4" >&2
    exit 1
  fi
}
run 2 0 0 4    # update waits out two busy answers, then install runs
run 0 100 100 1  # a failure that is not the lock is not tried again
echo "install-packages.sh waits for the package manager"
