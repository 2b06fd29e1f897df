#!/usr/bin/env bash
# Every libFuzzer target for a short while (VANDREL_FUZZ_SECONDS each,
# default 30; as many at once as there are cores), seeded from fuzz/corpus
# (one corpus, corpus/json, shared by the targets that read JSON text),
# in the tree of preset fuzz. Longer runs by hand: scripts/fuzz.sh SECONDS.
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

bash scripts/fuzz.sh "${VANDREL_FUZZ_SECONDS:-30}"
stage_done fuzz
