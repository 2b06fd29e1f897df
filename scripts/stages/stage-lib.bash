# Shared by the stage scripts (sourced, not a stage itself: only *.sh run).
#
#   VANDREL_FIGURES       file the figures are appended to (scripts/test.sh sets it)
#   VANDREL_BUILD_PREFIX  prefix of the stages' build trees (default "build-":
#                         build-asan, build-tsan, build-jvm-asan, build-fuzz)
#   VANDREL_MAIN_BUILD    the main tree the valgrind stage reuses (default "build")
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
stage_root=$PWD
stage_jobs=$(nproc)
stage_started=$SECONDS

# The build tree of a stage: ${VANDREL_BUILD_PREFIX}NAME.
stage_build_dir() {
  echo "${VANDREL_BUILD_PREFIX:-build-}$1"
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

# Prints the stage's time; call last.
stage_done() {
  local name=$1
  figure "time of stage $name: $((SECONDS - stage_started)) s on $stage_jobs cores"
}
