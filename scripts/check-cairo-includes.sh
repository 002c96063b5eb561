#!/usr/bin/env bash
# cairo stays inside the painter: no source or header other than the files given as arguments (paths
# from the repository root) includes one of its headers.
# Usage: check-cairo-includes.sh ALLOWED...
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?cairo[-a-z]*\.h[>"]'
hits=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' "$pattern" \
  Core Include Src Platform bench 2>/dev/null || true)
for allowed in "$@"; do
  hits=$(printf '%s\n' "$hits" | grep -v "^${allowed}:" || true)
done
hits=$(printf '%s\n' "$hits" | sed '/^$/d')
if [ -n "$hits" ]; then
  echo "cairo headers included outside $*:"
  echo "$hits"
  exit 1
fi
echo "cairo headers are included only in: $*"
