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
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
