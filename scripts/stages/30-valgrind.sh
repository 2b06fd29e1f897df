#!/usr/bin/env bash
# The C++ suites (label "unit"; the heavy ones excluded) of the main tree
# under valgrind's memcheck: no invalid access, no use of undefined values,
# no definite or indirect leak. The stress suite runs at a small size here.
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

main=${VANDREL_MAIN_BUILD:-build}
if [[ ! -f "$main/CMakeCache.txt" ]]; then
  cmake -S . -B "$main" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_WERROR=ON
fi
cmake --build "$main" -j "$stage_jobs"

out="$main/valgrind"
rm -rf "$out"
mkdir -p "$out"

# name <TAB> working directory <TAB> environment <TAB> command (list items
# joined by \x1f): the tests' own ENVIRONMENT goes with them.
(cd "$main" && ctest --show-only=json-v1 -L unit -LE heavy) | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    env = props.get("ENVIRONMENT", [])
    print(test["name"], props.get("WORKING_DIRECTORY", "."), "\x1f".join(["VANDREL_VALGRIND=1"] + env),
          "\x1f".join(test["command"]), sep="\t")
' > "$out/tests.tsv"

run_one() {
  local name=$1 wd=$2 environment=$3 joined=$4 out=$5
  local -a command variables
  IFS=$'\x1f' read -r -a variables <<< "$environment"
  IFS=$'\x1f' read -r -a command <<< "$joined"
  local status=0
  (cd "$wd" && env VANDREL_STRESS_ITERATIONS="${VANDREL_VALGRIND_STRESS_ITERATIONS:-100}" "${variables[@]}" \
    timeout 1200 valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
      --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
      --num-callers=40 --log-file="$out/$name.valgrind" "${command[@]}") \
    > "$out/$name.out" 2>&1 || status=$?
  echo "$status" > "$out/$name.status"
  echo "valgrind: $name exited $status"
}
export -f run_one

total=$(wc -l < "$out/tests.tsv")
if ((total == 0)); then
  echo "valgrind: no C++ test found in $main" >&2
  exit 1
fi
# One binary per core at a time.
while IFS=$'\t' read -r name wd environment joined; do
  printf '%s\0%s\0%s\0%s\0%s\0' "$name" "$wd" "$environment" "$joined" "$PWD/$out"
done < "$out/tests.tsv" | xargs -0 -n 5 -P "$stage_jobs" bash -c 'run_one "$@"' _

errors=0
failed=()
while IFS=$'\t' read -r name _ _ _; do
  status=$(cat "$out/$name.status")
  summary=$(grep -E -o 'ERROR SUMMARY: [0-9]+' "$out/$name.valgrind" | tail -1 | grep -E -o '[0-9]+' || echo 0)
  errors=$((errors + summary))
  if [[ "$status" != 0 ]]; then
    failed+=("$name")
    echo "=== $name (exit $status): valgrind log"
    cat "$out/$name.valgrind"
    echo "=== $name: output (last lines)"
    tail -n 40 "$out/$name.out"
  fi
done < "$out/tests.tsv"

figure "valgrind errors: $errors ($total C++ test binaries, leak check definite+indirect)"
stage_done valgrind
if ((${#failed[@]} > 0 || errors > 0)); then
  echo "valgrind: failed: ${failed[*]:-} ($errors errors)" >&2
  exit 1
fi
