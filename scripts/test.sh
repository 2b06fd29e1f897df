#!/usr/bin/env bash
# Builds everything and runs every test: the main suite (C++ and JVM, ctest;
# the tree build/ of preset ci, every test but the heavy ones), then each
# stage in scripts/stages/ in order (sanitizers, valgrind, fuzzing, cross
# builds, ...). Prints the figures the stages gathered at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh test

jobs=$(nproc)
export VANDREL_FIGURES="$root/build/figures.txt"
mkdir -p build
: > "$VANDREL_FIGURES"

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

for stage in scripts/stages/*.sh; do
  [[ -e "$stage" ]] || continue
  echo "=== stage $(basename "$stage" .sh)"
  bash "$stage"
done

echo "=== figures"
cat "$VANDREL_FIGURES"
