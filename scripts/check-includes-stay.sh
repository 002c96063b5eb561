#!/usr/bin/env bash
# A library's headers stay inside their allowed places: no source or header outside the files and
# folders given (paths from the repository root) includes one of them.
# Usage: check-includes-stay.sh LIBRARY INCLUDE-PATTERN ALLOWED...
#   LIBRARY          the name the messages use
#   INCLUDE-PATTERN  an extended regular expression matching an #include line of one of its headers
set -euo pipefail
library=$1
pattern=$2
shift 2
cd "$(dirname "$0")/.."
hits=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.hxx' --include='*.cpp' --include='*.cc' "$pattern" \
  Core Include Src Platform bench 2>/dev/null || true)
for allowed in "$@"; do
  hits=$(printf '%s\n' "$hits" | grep -v "^${allowed%/}\(/\|:\)" || true)
done
hits=$(printf '%s\n' "$hits" | sed '/^$/d')
if [ -n "$hits" ]; then
  echo "$library headers included outside $*:"
  echo "$hits"
  exit 1
fi
echo "$library headers are included only in: $*"
