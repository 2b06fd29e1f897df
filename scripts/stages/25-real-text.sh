#!/usr/bin/env bash
# Reals as text on both roads: the full sweep of ten million doubles and
# millions of tokens against jsoncpp's conversions (label reals) in the main
# tree, which writes and reads reals with std::to_chars / std::from_chars
# where its C++ library has them; then the tree of preset real-text-stdio,
# which keeps snprintf and istringstream (the road of a C++ library without
# them), with the JSON suites and the same sweep.
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

stage_tree ci
stage_configure
cmake --build "$stage_dir" -j "$stage_jobs" --target json_number_sweep_test
stage_test -L reals
main_status=$stage_status
road=$(sed -n 's/^-- vandrel: reals written by //p' "$stage_dir.configure.log")
figure "reals, main tree (written by $road): the full sweep $( ((main_status == 0)) && echo passed || echo FAILED)"

stage_tree real-text-stdio
stage_configure
cmake --build "$stage_dir" -j "$stage_jobs" --target jsontext_test jsontext_corpus_test json_number_sweep_test
stage_test -R '^(jsontext_test|jsontext_corpus_test|json_number_sweep_test|json_number_sweep_full)$'
figure "reals by snprintf and istringstream: the JSON suites and the full sweep $( ((stage_status == 0)) && echo passed || echo FAILED)"
((stage_status == 0)) && stage_status=$main_status
stage_finish real-text
