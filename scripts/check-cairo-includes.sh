#!/usr/bin/env bash
# cairo stays inside the painter (the files given as arguments).
# Usage: check-cairo-includes.sh ALLOWED...
exec bash "$(dirname "$0")/check-includes-stay.sh" cairo \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?cairo[-a-z]*\.h[>"]' "$@"
