#!/usr/bin/env bash
# muparser stays inside the expression evaluator: no source or header other than the files given as
# arguments (paths from the repository root) includes one of its headers.
# Usage: check-muparser-includes.sh ALLOWED...
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?muParser[A-Za-z]*\.h[>"]'
hits=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' "$pattern" \
  Core Include Src Platform bench 2>/dev/null || true)
for allowed in "$@"; do
  hits=$(printf '%s\n' "$hits" | grep -v "^${allowed}:" || true)
done
hits=$(printf '%s\n' "$hits" | sed '/^$/d')
if [ -n "$hits" ]; then
  echo "muparser headers included outside $*:"
  echo "$hits"
  exit 1
fi
echo "muparser headers are included only in: $*"
