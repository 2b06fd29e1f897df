#!/usr/bin/env bash
# Every libFuzzer target for a short while (VANDREL_FUZZ_SECONDS each,
# default 30; as many at once as there are cores), seeded from fuzz/corpus.
# Longer runs by hand: scripts/fuzz.sh SECONDS.
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

VANDREL_FUZZ_BUILD=$(stage_build_dir fuzz) bash scripts/fuzz.sh "${VANDREL_FUZZ_SECONDS:-30}"
stage_done fuzz
