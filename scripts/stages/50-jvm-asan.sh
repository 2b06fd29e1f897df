#!/usr/bin/env bash
# The JVM suites (label "jvm", every one under -Xcheck:jni) against a build
# of the library with AddressSanitizer and UndefinedBehaviorSanitizer (g++;
# preset jvm-asan). The JVM itself is not instrumented: ASan's runtime is
# preloaded into it, and into the child JVMs the scenarios start, which
# inherit the environment; libstdc++ is preloaded with it, since the java
# launcher does not link it and ASan must find the real __cxa_throw at
# start. The JVM handles SIGSEGV itself (null checks, safepoints), so ASan
# leaves that signal alone; leaks are not looked for, as the JVM never frees
# much of what it allocates. jvm-asan.supp holds the one report that is the
# JVM's own.
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

stage_tree jvm-asan
stage_build

asan_runtime=$(gcc -print-file-name=libasan.so)
cxx_runtime=$(g++ -print-file-name=libstdc++.so.6)
for runtime in "$asan_runtime" "$cxx_runtime"; do
  if [[ ! -e "$runtime" ]]; then
    echo "jvm-asan: no runtime at $runtime" >&2
    exit 1
  fi
done

# Figures of the JVM tests (load, bad input) are the main run's; the ones
# of this run go to a file of their own.
own_figures="$(cd "$stage_dir" && pwd)/jvm-test-figures.txt"
: > "$own_figures"
VANDREL_FIGURES="$own_figures" \
  LD_PRELOAD="$asan_runtime $cxx_runtime" \
  ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:halt_on_error=1:use_sigaltstack=0:suppressions="$stage_root/scripts/stages/jvm-asan.supp" \
  stage_test -L jvm

jni_problems=$(stage_jni_problems)
reports=$(stage_count 'ERROR: AddressSanitizer|AddressSanitizer: CHECK failed|runtime error:')
warnings=$(stage_count "$jni_problems")
figure "ASan/UBSan reports in the JVM suites: $reports ($(stage_tests_run) JVM test classes)"
figure "-Xcheck:jni warnings under ASan: $warnings"
main_log="$(stage_build_dir ci)/Testing/Temporary/LastTest.log"
if [[ -f "$main_log" ]]; then
  figure "-Xcheck:jni warnings in the main run: $(count_matches "$jni_problems" "$main_log")"
fi
stage_finish jvm-asan "$reports" reports "$warnings" "JNI warnings"
