#!/usr/bin/env bash
# Test control stays out of the product: no file under Core/, Include/ or Src/, outside a tests/
# folder, includes a Testing/ header.
set -euo pipefail
cd "$(dirname "$0")/.."
hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?Testing/' Core Include Src 2>/dev/null \
  | grep -v '/tests/' || true)
if [ -n "$hits" ]; then
  echo "Product code includes test control:"
  echo "$hits"
  exit 1
fi
echo "No product file includes test control."
