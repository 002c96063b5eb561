#!/usr/bin/env bash
# OpenCASCADE stays inside its allowed places (files and folders given as arguments).
# Usage: check-occt-includes.sh ALLOWED...
# Its headers: anything under its package folder, and every .hxx header (the project writes none).
exec bash "$(dirname "$0")/check-includes-stay.sh" OpenCASCADE \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?(opencascade/|[^>"]*\.hxx[>"])' "$@"
