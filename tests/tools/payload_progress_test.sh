#!/usr/bin/env bash
# The progress line of vandrel-payload --lines, seen in a real terminal: the
# tool runs in a tmux pane (its standard error), and the test reads the pane.
#   payload_progress_test.sh [EMULATOR ARGS...] TOOL
# Exit status 77 (skipped) without tmux (Debian package tmux).
#
# To make the work last, the tool's output goes to a pipe that nobody reads
# for three seconds: the tool waits on it with some lines done, so the
# progress line must show up after a second, change a few times a second
# (the rate and the time left move), and be gone at the end.
set -u
(($# >= 1)) || { echo "usage: $0 [EMULATOR...] TOOL" >&2; exit 2; }
tool=("$@")
[[ ${tool[-1]} == */* && ${tool[-1]} != /* ]] && tool[-1]=$PWD/${tool[-1]}
command -v tmux > /dev/null || { echo "skipped: tmux is not installed (Debian package tmux)"; exit 77; }

work=$(mktemp -d)
socket=$work/tmux.sock
trap 'tmux -S "$socket" kill-server 2> /dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
umask 077
printf '0123456789abcdef\n' > key.txt

passed=0
failed=0
fail() { echo "FAIL $1: $2"; echo "  pane:"; sed 's/^/    | /' pane.txt; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

# 100,000 lines that open to one letter each (3.3 MB in, 200 KB out), and
# one that is not hex in the middle, reported while the progress line shows.
yes a | head -n 100000 | "${tool[@]}" seal --lines --key-file key.txt > sealed.txt
{ head -n 50000 sealed.txt; echo 'not hex'; tail -n 50000 sealed.txt; } > capture.txt
printf -v tool_words '%q ' "${tool[@]}"

# start NAME COMMAND: runs the command in a new pane 200 columns wide, with
# "EXIT=<status>" after it.
start() {
  local name=$1
  printf '%s\necho "EXIT=${PIPESTATUS[0]}"\nsleep 600\n' "$2" > "$name.sh"
  TERM=xterm tmux -S "$socket" new-session -d -s "$name" -x 200 -y 20 "bash $work/$name.sh"
}
pane() { tmux -S "$socket" capture-pane -p -t "$1" > pane.txt; }
# wait_for NAME PATTERN SECONDS: true once the pane matches (grep -E).
wait_for() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    pane "$1"
    grep -E -q -- "$2" pane.txt && return 0
    sleep 0.1
  done
  return 1
}
progress='^vandrel-payload: [0-9,]+ lines, [01] failed, [0-9,]+ lines/s, [0-9]+% done, [0-9]+:[0-9]{2} left$'

# --- the progress line: shown, updated, cleared ---
start shown "${tool_words}open --lines --jobs 2 --key-file key.txt capture.txt | { sleep 3; cat > out.txt; }"
if wait_for shown "$progress" 10; then
  pass
  # A few updates a second: the rate and the time left change while the
  # counts stand still.
  declare -A seen=()
  for i in 1 2 3 4 5 6; do
    pane shown
    seen[$(grep -E -- "$progress" pane.txt)]=1
    sleep 0.2
  done
  if ((${#seen[@]} >= 3)); then pass; else fail "progress updates" "${#seen[@]} distinct lines in 1.2 s"; fi
  if grep -E -q '^vandrel-payload: [1-9][0-9,]* lines, .* [1-9][0-9]?% done' pane.txt; then pass
  else fail "progress counts" "wanted lines done and a share between 1 and 99%"; fi
else
  fail "progress shown" "no progress line within 10 s"
fi
if wait_for shown '^EXIT=' 60; then
  # Cleared at the end: the failed line's report and the count stand on
  # lines of their own, and no progress is left.
  if grep -q '^EXIT=9$' pane.txt && ! grep -q 'lines/s' pane.txt &&
     grep -q '^vandrel-payload: capture.txt:50001: the sealed text is not hex' pane.txt &&
     grep -q '^vandrel-payload: 1 of 100001 lines failed$' pane.txt; then pass
  else fail "progress cleared" "wanted EXIT=9, the report and the count, and no progress line"; fi
  if (( $(wc -l < out.txt) == 100001 )); then pass; else fail "progress run's output" "$(wc -l < out.txt) lines"; fi
else
  fail "progress run" "did not end within 60 s"
fi

# --- --quiet: no progress line, however long the work ---
start quiet "${tool_words}open --lines --quiet --jobs 2 --key-file key.txt capture.txt | { sleep 3; cat > /dev/null; }"
if wait_for quiet '^EXIT=' 60; then
  if grep -q '^EXIT=9$' pane.txt && ! grep -q 'lines/s' pane.txt; then pass
  else fail "--quiet" "wanted EXIT=9 and no progress line"; fi
else
  fail "--quiet" "did not end within 60 s"
fi

# --- work shorter than a second shows none ---
head -n 10 capture.txt > short.txt
start short "${tool_words}open --lines --key-file key.txt short.txt > /dev/null"
if wait_for short '^EXIT=' 30; then
  if grep -q '^EXIT=0$' pane.txt && (( $(grep -c . pane.txt) == 1 )); then pass
  else fail "short work" "wanted nothing but EXIT=0 in the pane"; fi
else
  fail "short work" "did not end within 30 s"
fi

echo "$passed passed, $failed failed"
((failed == 0))
