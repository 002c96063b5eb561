#!/usr/bin/env bash
# libEMF stays inside the EMF writer (the files given as arguments).
# Usage: check-libemf-includes.sh ALLOWED...
exec bash "$(dirname "$0")/check-includes-stay.sh" libEMF \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]libEMF/' "$@"
