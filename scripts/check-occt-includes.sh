#!/usr/bin/env bash
# OpenCASCADE stays inside its allowed places: no source or header outside the files and folders given
# as arguments (paths from the repository root) includes one of its headers.
# Usage: check-occt-includes.sh ALLOWED...
set -euo pipefail
cd "$(dirname "$0")/.."
# Its headers: anything under its package folder, and every .hxx header (the project writes none).
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?(opencascade/|[^>"]*\.hxx[>"])'
hits=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.hxx' --include='*.cpp' --include='*.cc' "$pattern" \
  Core Include Src Platform bench 2>/dev/null || true)
for allowed in "$@"; do
  hits=$(printf '%s\n' "$hits" | grep -v "^${allowed%/}\(/\|:\)" || true)
done
hits=$(printf '%s\n' "$hits" | sed '/^$/d')
if [ -n "$hits" ]; then
  echo "OpenCASCADE headers included outside $*:"
  echo "$hits"
  exit 1
fi
echo "OpenCASCADE headers are included only in: $*"
