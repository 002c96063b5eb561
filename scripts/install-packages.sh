#!/usr/bin/env bash
# Installs the Debian packages the build and the tests use; does nothing when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config ccache mold libbenchmark-dev
  googletest libgtest-dev libgmock-dev
  libicu-dev uuid-dev zlib1g-dev libpugixml-dev
  libsqlite3-dev sqlite3
  postgresql libpq-dev
  libncurses-dev tmux
  python3 python3-ezdxf python3-pil poppler-utils
  libcairo2-dev libmuparser-dev
  libemf-dev printemf emf2svg
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# A fresh machine often runs its own package updates at boot, and another install may be running: each
# step waits for the package manager's locks (up to lock_wait seconds) instead of failing at once.
lock_wait=${KVS_APT_LOCK_WAIT:-900}
retry=${KVS_APT_RETRY_SECONDS:-5}
apt_waiting() {
  local start=$SECONDS log status
  log=$(mktemp)
  while :; do
    status=0
    $sudo apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$log" || status=$?
    cat "$log" >&2
    if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' "$log" || [ $((SECONDS - start)) -ge "$lock_wait" ]; then
      rm -f "$log"
      return "$status"
    fi
    echo "install-packages.sh: the package manager is busy; trying again in $retry s" >&2
    sleep "$retry"
  done
}
apt_waiting update
apt_waiting install -y --no-install-recommends "${missing[@]}"
