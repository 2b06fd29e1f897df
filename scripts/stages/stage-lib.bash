# Shared by the stage scripts and scripts/fuzz.sh (sourced, not a stage
# itself: only *.sh run). A stage builds the tree of one configure preset
# of CMakePresets.json, runs ctest there and reports:
#
#   stage_tree asan               # the preset, and its tree build-asan
#   stage_build                   # configure (log shown on failure only), build
#   ASAN_OPTIONS=... stage_test -L unit -LE heavy
#   reports=$(stage_count 'ERROR: AddressSanitizer')
#   figure "ASan/UBSan reports: $reports ($(stage_tests_run) C++ test binaries)"
#   stage_finish asan-ubsan "$reports" reports
#
#   VANDREL_FIGURES       file the figures are appended to (scripts/test.sh sets it)
#   VANDREL_BUILD_PREFIX  prefix of the stages' build trees (default "build-":
#                         build-asan, build-tsan, build-jvm-asan, build-fuzz)
#   VANDREL_MAIN_BUILD    the main tree (preset ci) the valgrind and cross
#                         stages reuse (default "build")
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
stage_root=$PWD
stage_jobs=$(nproc)
stage_started=$SECONDS
stage_status=0
# In every sanitized run of the stages, a UBSan report is fatal and shows
# its stack.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The build tree of a preset: the main tree for ci, else
# ${VANDREL_BUILD_PREFIX}PRESET. The defaults are the presets' own
# binaryDir, written again here on purpose: a stage always passes its tree
# (-B), so that the two variables can move it.
stage_build_dir() {
  if [[ $1 == ci ]]; then
    echo "${VANDREL_MAIN_BUILD:-build}"
  else
    echo "${VANDREL_BUILD_PREFIX:-build-}$1"
  fi
}

# Picks the configure preset the next steps work on, and its tree
# (default: stage_build_dir PRESET).
#   stage_tree PRESET [DIR]
stage_tree() {
  stage_preset=$1
  stage_dir=${2:-$(stage_build_dir "$1")}
  stage_log="$stage_dir/Testing/Temporary/LastTest.log"
}

# Configures the tree with its preset (extra cmake arguments after it
# override the preset's), the output kept in DIR.configure.log and shown
# only on failure.
stage_configure() {
  mkdir -p "$(dirname "$stage_dir")"
  cmake --preset "$stage_preset" -B "$stage_dir" "$@" > "$stage_dir.configure.log" 2>&1 ||
    { cat "$stage_dir.configure.log"; exit 1; }
}

# stage_configure, then builds the tree.
stage_build() {
  stage_configure "$@"
  cmake --build "$stage_dir" -j "$stage_jobs"
}

# Runs ctest in the tree, as many tests at once as there are cores, 900 s
# at most each; the arguments (labels, another --timeout or -j) come after
# those. A failure does not stop the stage: it is kept in stage_status for
# stage_finish, so the figures still come out.
stage_test() {
  stage_status=0
  (cd "$stage_dir" && ctest -j "$stage_jobs" --output-on-failure --timeout 900 "$@") || stage_status=$?
}

# Appends one line to the figures (and shows it).
figure() {
  echo "figure: $*"
  if [[ -n "${VANDREL_FIGURES:-}" ]]; then
    echo "$*" >> "$VANDREL_FIGURES"
  fi
}

# Counts lines matching an extended regex in the given ctest logs (0 if
# none). The logs' "Command:" lines are left out: they are the tests'
# command lines, and the JVM's carries the JNI problem regex itself.
count_matches() {
  local pattern=$1
  shift
  local total=0 file n
  for file in "$@"; do
    [[ -f "$file" ]] || continue
    n=$(grep -v '^Command: ' "$file" | grep -E -c -- "$pattern" || true)
    total=$((total + n))
  done
  echo "$total"
}

# Counts lines matching an extended regex in the log of the last stage_test.
stage_count() {
  count_matches "$1" "$stage_log"
}

# The number of tests the last stage_test ran.
stage_tests_run() {
  stage_count '^[0-9]+/[0-9]+ Testing:'
}

# The lines of a JNI problem (-Xcheck:jni's warnings, a crashed JVM) as an
# extended regex: the one of tests/jvm/jni-problems.regex, which ctest and
# the JVM suites use too.
stage_jni_problems() {
  grep -v '^#' "$stage_root/tests/jvm/jni-problems.regex"
}

# Prints the stage's time; call last.
stage_done() {
  local name=$1
  figure "time of stage $name: $((SECONDS - stage_started)) s on $stage_jobs cores"
}

# Ends the stage: prints its time, then fails it when the last stage_test
# failed or any of the counts is not zero.
#   stage_finish NAME [COUNT WHAT]...
stage_finish() {
  local name=$1 failed=0 summary="ctest status $stage_status"
  shift
  stage_done "$name"
  ((stage_status == 0)) || failed=1
  while (($# >= 2)); do
    summary+=", $1 $2"
    (($1 == 0)) || failed=1
    shift 2
  done
  if ((failed)); then
    echo "$name: failed ($summary)" >&2
    exit 1
  fi
}
