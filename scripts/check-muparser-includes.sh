#!/usr/bin/env bash
# muparser stays inside the expression evaluator (the files given as arguments).
# Usage: check-muparser-includes.sh ALLOWED...
exec bash "$(dirname "$0")/check-includes-stay.sh" muparser \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?muParser[A-Za-z]*\.h[>"]' "$@"
