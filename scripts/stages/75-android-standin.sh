#!/usr/bin/env bash
# The library built for each Android ABI the way the NDK builds it, with the
# stand-in toolchain (cmake/toolchains/android-standin.cmake: Debian's clang
# and lld, glibc cross sysroots, the NDK's generic flags) through the
# project's Android path, jsoncpp bundled from its pinned release archive
# (Debian's source package has it: scripts/jsoncpp-source.sh). Per ABI:
#   - the C++ suites (x86 and x86_64 on this CPU, arm64-v8a and armeabi-v7a
#     under qemu-user), the JVM suites off;
#   - the ELF gate (tests/android, label android): each rule a test, and the
#     deliberately bad library refused by every rule;
#   - the stripped size against the ABI's budget, as a figure;
#   - the LTO variant (VANDREL_LTO): the library and the gate.
# On x86_64 also the LTO variant's suites and the c++_shared configuration
# (VANDREL_SHARED_STL) through the gate.
#
#   VANDREL_STANDIN_ABIS   the ABIs to build (default: all four)
#   VANDREL_STANDIN_BUILD  the build type (default Release, as the Android
#                          presets ship)
# The trees are ${VANDREL_BUILD_PREFIX:-build-}standin-<abi>[-lto|-shared-stl].
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

read -r -a abis <<< "${VANDREL_STANDIN_ABIS:-arm64-v8a armeabi-v7a x86 x86_64}"
build_type=${VANDREL_STANDIN_BUILD:-Release}
stage_jobs=${VANDREL_STAGE_JOBS:-$stage_jobs}

missing=()
for tool in clang++ ld.lld llvm-nm llvm-strip llvm-cxxfilt llvm-ar python3; do
  command -v "$tool" > /dev/null || missing+=("$tool")
done
declare -A cross_compiler=([arm64-v8a]=aarch64-linux-gnu-g++ [armeabi-v7a]=arm-linux-gnueabihf-g++
  [x86]=i686-linux-gnu-g++ [x86_64]=g++)
declare -A runner=([arm64-v8a]=qemu-aarch64 [armeabi-v7a]=qemu-arm [x86]=true [x86_64]=true)
for abi in "${abis[@]}"; do
  command -v "${cross_compiler[$abi]}" > /dev/null || missing+=("${cross_compiler[$abi]}")
  command -v "${runner[$abi]}" > /dev/null || missing+=("${runner[$abi]}")
done
if ((${#missing[@]} > 0)); then
  figure "Android stand-in: not run (missing ${missing[*]}: scripts/install-deps.sh test installs them)"
  stage_done android-standin
  exit 0
fi

# The main tree's test configure_bundled_jsoncpp keeps the archive there too.
jsoncpp_archive=$(scripts/jsoncpp-source.sh "$(stage_build_dir ci)/jsoncpp-source" | tail -n 1)

# Configures and builds one stand-in tree; extra cmake arguments after the
# ABI and the tree's name. The configure log is shown on failure only.
#   standin_build ABI NAME [CMAKE_ARGS...] [-- TARGETS...]
standin_build() {
  local abi=$1 name=$2
  shift 2
  local args=() targets=()
  while (($# > 0)) && [[ $1 != -- ]]; do
    args+=("$1")
    shift
  done
  (($# > 0)) && shift && targets=("$@")
  stage_dir="${VANDREL_BUILD_PREFIX:-build-}$name"
  stage_log="$stage_dir/Testing/Temporary/LastTest.log"
  mkdir -p "$(dirname "$stage_dir")"
  cmake -S "$stage_root" -B "$stage_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$stage_root/cmake/toolchains/android-standin.cmake" \
    -DVANDREL_STANDIN_ABI="$abi" -DCMAKE_BUILD_TYPE="$build_type" -DVANDREL_WERROR=ON \
    -DVANDREL_JVM_TESTS=OFF -DVANDREL_JSONCPP=bundled -DVANDREL_JSONCPP_URL="file://$jsoncpp_archive" \
    "${args[@]}" > "$stage_dir.configure.log" 2>&1 || { cat "$stage_dir.configure.log"; exit 1; }
  if ((${#targets[@]} > 0)); then
    cmake --build "$stage_dir" -j "$stage_jobs" --target "${targets[@]}"
  else
    cmake --build "$stage_dir" -j "$stage_jobs"
  fi
}

# Runs the gate's rows on the tree's library verbosely, so that their
# PASS/FAIL lines reach gate.log; gate_status is ctest's status.
gate_rows() {
  gate_log="$stage_dir/Testing/Temporary/gate.log"
  gate_status=0
  (cd "$stage_dir" && ctest -V -R '^android_gate_' -E 'refuses|bad_build' --timeout 300) \
    > "$gate_log" 2>&1 || gate_status=$?
}

# The verdict of the last gate_rows: "N of M rules pass" and the failing rows.
gate_verdict() {
  local rows passed failed
  rows=$(sed -nE 's/^[0-9]+: ((PASS|FAIL) [a-z0-9-]+):.*/\1/p' "$gate_log" | sort -u)
  passed=$(grep -c '^PASS ' <<< "$rows" || true)
  failed=$(sed -n 's/^FAIL //p' <<< "$rows" | tr '\n' ' ' | sed 's/ $//')
  echo "$passed of $(grep -c . <<< "$rows") rules pass${failed:+, failing: $failed}"
}

# The stripped size against the ABI's budget, as the gate's size row of the
# last gate_rows prints it.
size_figure() {
  local line
  line=$(sed -nE 's/^[0-9]+: figure: //p' "$gate_log" | head -n 1)
  figure "Android stand-in${1:+ $1}: ${line:-no size figure}"
}

verdict() {
  (($1 == 0)) && echo passed || echo FAILED
}

failing_trees=0
for abi in "${abis[@]}"; do
  echo "=== $abi: the suites and the gate"
  standin_build "$abi" "standin-$abi"
  stage_test -LE heavy
  suites_status=$stage_status
  tests_run=$(stage_tests_run)
  gate_rows
  size_figure
  parts=""
  if grep -q 'OpenSSL oracles.*: OFF' "$stage_dir.configure.log"; then
    parts=", OpenSSL oracles off (no libssl-dev for the ABI)"
  fi
  figure "Android stand-in $abi: C++ suites $(verdict "$suites_status") ($tests_run tests$parts); ELF gate: $(gate_verdict)"
  ((suites_status == 0 && gate_status == 0)) || failing_trees=$((failing_trees + 1))

  echo "=== $abi: the LTO variant"
  suites=""
  suites_status=0
  if [[ $abi == x86_64 ]]; then
    standin_build "$abi" "standin-$abi-lto" -DVANDREL_LTO=ON
    stage_test -LE heavy
    suites_status=$stage_status
    suites="C++ suites $(verdict "$suites_status") ($(stage_tests_run) tests); "
  else
    standin_build "$abi" "standin-$abi-lto" -DVANDREL_LTO=ON -- vandrel vandrel_static
  fi
  gate_rows
  size_figure LTO
  figure "Android stand-in $abi LTO: ${suites}ELF gate: $(gate_verdict)"
  ((suites_status == 0 && gate_status == 0)) || failing_trees=$((failing_trees + 1))
done

if [[ " ${abis[*]} " == *" x86_64 "* ]]; then
  echo "=== x86_64: the c++_shared configuration"
  standin_build x86_64 standin-x86_64-shared-stl -DVANDREL_SHARED_STL=ON -- vandrel vandrel_static
  gate_rows
  figure "Android stand-in x86_64 c++_shared: ELF gate: $(gate_verdict)"
  ((gate_status == 0)) || failing_trees=$((failing_trees + 1))
fi

# The trees' ctest runs are counted in failing_trees.
stage_status=0
stage_finish android-standin "$failing_trees" "trees with failures"
