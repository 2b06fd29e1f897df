#!/usr/bin/env bash
# Runs vandrel-payload as a user would and checks standard output, standard
# error and the exit status of each case.
#   payload_cli_test.sh [EMULATOR ARGS...] TOOL
# (the words before TOOL run it, e.g. qemu-aarch64 in a cross build).
# The sealed texts below were made with OpenSSL:
#   printf '{"a":1}' | openssl enc -aes-128-cbc -K <hex of the key> -iv <hex of its reverse> | xxd -p
set -u
(($# >= 1)) || { echo "usage: $0 [EMULATOR...] TOOL" >&2; exit 2; }
tool=("$@")
[[ ${tool[-1]} == */* && ${tool[-1]} != /* ]] && tool[-1]=$PWD/${tool[-1]}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
umask 077   # key files that only we may read; a test below checks the warning for others

key=0123456789abcdef          # key bytes; the iv is fedcba9876543210
sealed_a1=9d5688b6f68336e76bd62aaf309ecfbb     # {"a":1}
sealed_empty=3c492cedd954cc383f3d3ee93e728484  # the empty text
sealed_abcd=ef933f7eb5e7ae23908f0cedca8fb483   # ab, a line feed, cd
sealed_a1_key15nl=cc4daff51e8309e9491c87c124ebf95c  # {"a":1} under 0123456789abcde and a line feed
printf '%s\n' "$key" > key.txt
printf '%s' "$key" > key-no-newline.txt
printf '%s\r\n' "$key" > key-crlf.txt
printf '%sLATER-BYTES-ARE-IGNORED\n' "$key" > key-long.txt
printf 'fedcba9876543210\n' > wrong-key.txt
printf '0123456789abcde\n' > key-15.txt          # 15 bytes and the newline
printf '0123456789abcde\n\n' > key-15-nl.txt     # the second newline is byte 16
printf '0123456789\0abcdef\n' > key-zero.txt
printf '{"a":1}' > a1.json

passed=0
failed=0
status=0

# run STDIN ARGS...: runs the tool with the file STDIN (or /dev/null) as its
# standard input; leaves out.bin, err.txt and $status.
run() {
  local input=$1
  shift
  "${tool[@]}" "$@" < "$input" > out.bin 2> err.txt
  status=$?
}

fail() {
  echo "FAIL $1: $2"
  echo "  status $status; stdout: $(head -c 300 out.bin | od -An -c | head -3)"
  echo "  stderr: $(head -c 600 err.txt)"
  failed=$((failed + 1))
}

pass() { passed=$((passed + 1)); }

# expect_ok NAME EXPECTED-STDOUT STDIN ARGS...: status 0, exactly that
# output, nothing on standard error.
expect_ok() {
  local name=$1 expected=$2 input=$3
  shift 3
  run "$input" "$@"
  printf '%s' "$expected" > expected.bin
  if ((status != 0)); then fail "$name" "status $status, wanted 0"
  elif ! cmp -s out.bin expected.bin; then fail "$name" "stdout differs from $(od -An -c expected.bin | head -2)"
  elif [[ -s err.txt ]]; then fail "$name" "stderr not empty"
  else pass
  fi
}

# expect_error NAME STATUS STDERR-PATTERN STDIN ARGS...: that status, an
# empty standard output, and a message matching the pattern (grep -E -i).
expect_error() {
  local name=$1 wanted=$2 pattern=$3 input=$4
  shift 4
  run "$input" "$@"
  if ((status != wanted)); then fail "$name" "status $status, wanted $wanted"
  elif [[ -s out.bin ]]; then fail "$name" "stdout not empty"
  elif ! grep -E -i -q -- "$pattern" err.txt; then fail "$name" "stderr does not match /$pattern/"
  else pass
  fi
}

# input FORMAT ARGS...: a new file holding printf FORMAT ARGS...; prints its name.
input() {
  local file
  file=$(mktemp -p . input.XXXXXX)
  printf "$@" > "$file"
  echo "$file"
}
nl=$'\n'
unset VANDREL_KEY

# --- help and version ---
run /dev/null --help
if ((status == 0)) && grep -q 'Exit status' out.bin && grep -q 'Examples' out.bin &&
   grep -q 'vandrel-payload open --envelope' out.bin && ! grep -q . err.txt; then pass
else fail "help" "wanted the usage, the exit status table and examples on stdout"; fi
for code in 0 1 2 3 4 5 6 7 8 9 10; do
  grep -Eq "^  $code +[a-z-]" out.bin || fail "help lists exit status $code" "missing"
done
grep -q 'head -c1' out.bin || fail "help: a closed standard output" "the exit table does not say"
grep -q 'Positions in messages (of a line, a character, a byte) count from 1' out.bin ||
  fail "help: positions" "the help does not say where positions count from"
version_line='^vandrel-payload [0-9]+\.[0-9]+\.[0-9]+ \(libvandrel\.so [0-9]+\.[0-9]+\.[0-9]+, AES back end: (aesni|armv8|vperm|portable)\)$'
run /dev/null --version
if ((status == 0)) && grep -Eq "$version_line" out.bin && ! grep -q . err.txt; then pass
else fail "version" "wanted 'vandrel-payload X.Y.Z (libvandrel.so X.Y.Z, AES back end: NAME)'"; fi
# The back end to force: one this build has (portable, or vperm where the
# build leaves portable out); ctest says which.
forced=${VANDREL_TEST_FORCED_BACKEND:-portable}
VANDREL_AES_BACKEND=$forced run /dev/null --version
if ((status == 0)) && grep -q "AES back end: $forced)\$" out.bin && ! grep -q . err.txt; then pass
else fail "version, back end forced" "wanted the $forced back end named, nothing on stderr"; fi
# A back end this build lacks: said once on stderr, and the one taken named.
VANDREL_AES_BACKEND=nonesuch run /dev/null --version
chosen=$(sed -nE 's/.*AES back end: ([a-z0-9]+)\)$/\1/p' out.bin)
if ((status == 0)) && [[ -n $chosen ]] && (($(wc -l < err.txt) == 1)) &&
   grep -q "VANDREL_AES_BACKEND=nonesuch is not a back end of this build and CPU .*; using $chosen\$" err.txt; then pass
else fail "version, unknown back end" "wanted one line on stderr naming the back end taken"; fi

# --- sealing: known texts, every way of passing the key and the text ---
expect_ok "seal from stdin, key file"            "$sealed_a1$nl"    a1.json seal --key-file key.txt
expect_ok "seal from a file argument"            "$sealed_a1$nl"    /dev/null seal --key-file key.txt a1.json
expect_ok "seal, '-' is standard input"          "$sealed_a1$nl"    a1.json seal --key-file=key.txt -
expect_ok "seal, options after the file"         "$sealed_a1$nl"    /dev/null seal a1.json --key-file key.txt
expect_ok "seal, key file without a newline"     "$sealed_a1$nl"    a1.json seal --key-file key-no-newline.txt
expect_ok "seal, key file with CR LF"            "$sealed_a1$nl"    a1.json seal --key-file key-crlf.txt
expect_ok "seal, bytes after 16 are ignored"     "$sealed_a1$nl"    a1.json seal --key-file key-long.txt
expect_ok "seal the empty text"                  "$sealed_empty$nl" /dev/null seal --key-file key.txt
expect_ok "seal keeps a line feed"               "$sealed_abcd$nl"  "$(input 'ab\ncd')" seal --key-file key.txt
expect_ok "seal --envelope"                      "{\"p\":\"$sealed_a1\"}$nl" a1.json seal --envelope --key-file key.txt
VANDREL_KEY=$key expect_ok "seal, key from VANDREL_KEY" "$sealed_a1$nl" a1.json seal
VANDREL_KEY=fedcba9876543210 expect_ok "seal, --key-file wins over VANDREL_KEY" \
  "$sealed_a1$nl" a1.json seal --key-file key.txt

# --- opening ---
expect_ok "open from stdin"                 '{"a":1}' "$(input '%s' "$sealed_a1")" open --key-file key.txt
expect_ok "open a file argument"            '{"a":1}' /dev/null open --key-file key.txt "$(input '%s\n' "$sealed_a1")"
expect_ok "open upper-case hex"             '{"a":1}' "$(input '%s' "${sealed_a1^^}")" open --key-file key.txt
expect_ok "open ignores surrounding blanks" '{"a":1}' "$(input ' \t%s\r\n\n' "$sealed_a1")" open --key-file key.txt
expect_ok "open the empty text"             ''        "$(input '%s' "$sealed_empty")" open --key-file key.txt
expect_ok "open keeps a line feed"          "ab${nl}cd" "$(input '%s' "$sealed_abcd")" open --key-file key.txt
VANDREL_KEY=$key expect_ok "open, key from VANDREL_KEY" '{"a":1}' "$(input '%s' "$sealed_a1")" open
expect_ok "open --envelope, other members ignored" '{"a":1}' \
  "$(input '{ "t": 1, "p": "%s", "z": [1] }\n' "$sealed_a1")" open --envelope --key-file key.txt

# --- round trips: padding is removed exactly, whatever the last bytes are ---
# roundtrip NAME FORMAT ARGS...: seals printf FORMAT ARGS... and opens it.
roundtrip() {
  local name=$1
  shift
  printf "$@" > plain.bin
  "${tool[@]}" seal --key-file key.txt plain.bin > sealed.txt 2> err.txt &&
    "${tool[@]}" open --key-file key.txt sealed.txt > opened.bin 2>> err.txt
  status=$?
  : > out.bin
  if ((status != 0)); then fail "round trip: $name" "status $status"
  elif ! cmp -s plain.bin opened.bin; then fail "round trip: $name" "opened text differs"
  elif (( $(tr -d '\n' < sealed.txt | wc -c) != 32 * ($(wc -c < plain.bin) / 16 + 1) )); then
    fail "round trip: $name" "sealed length is not 32 * (len / 16 + 1)"
  elif grep -q '[^0-9a-f]' <(tr -d '\n' < sealed.txt); then fail "round trip: $name" "not lower-case hex"
  else pass
  fi
}
roundtrip "15 bytes"                    '0123456789abcde'
roundtrip "16 bytes"                    '0123456789abcdef'
roundtrip "17 bytes"                    '0123456789abcdefg'
roundtrip "ends with control bytes"     'tab\there\x01\x02\x10'
roundtrip "a block that looks like padding" '\x10%.0s' {1..16}
roundtrip "ends with what looks like padding" 'abc\x02\x02'
roundtrip "UTF-8"                       '\xe4\xb8\xad\xe6\x96\x87 \xc3\xa9'
roundtrip "a final newline"             '{"a":1}\n'
roundtrip "several blocks"              '%080d' 7

# --- the key ---
expect_error "no key"                    2 'no key.*--key-file.*VANDREL_KEY' a1.json seal
expect_error "key option refused"        2 'process list'                   a1.json seal --key "$key"
expect_error "key= option refused"       2 'process list'                   a1.json open --key="$key"
expect_error "-k option refused"         2 'process list'                   a1.json seal -k "$key"
expect_error "short key file"            3 '15 bytes.*16'                   a1.json seal --key-file key-15.txt
VANDREL_KEY=short expect_error "short VANDREL_KEY" 3 'VANDREL_KEY.*5 bytes' a1.json open
VANDREL_KEY= expect_error "empty VANDREL_KEY" 3 '0 bytes'                   a1.json seal
expect_error "key file: zero byte"       3 'zero byte at byte 11 \(counting from 1\)' a1.json seal --key-file key-zero.txt
expect_error "missing key file"          1 'cannot open key file'           a1.json seal --key-file no-such-file
expect_error "key file is a folder"      1 'cannot read key file'           a1.json seal --key-file .
# Only one newline is dropped: the second one of key-15-nl.txt is byte 16.
expect_ok "key file: only one newline dropped" "$sealed_a1_key15nl$nl" a1.json seal --key-file key-15-nl.txt

# --- the key file and standard input ---
# The key file and the text can never both be standard input: by name, or
# by being the same file (device and inode) as the open standard input.
for name in - /dev/stdin /dev/fd/0 /proc/self/fd/0; do
  expect_error "key file $name, text on stdin" 2 "key file $name is standard input, and so is the text" \
    a1.json seal --key-file "$name"
done
expect_error "key file is the same file as stdin" 2 'key file key.txt is the same file as standard input' \
  key.txt seal --key-file key.txt
expect_error "key file -, text file /dev/stdin"   2 'standard input, and so is the text' \
  a1.json seal --key-file - /dev/stdin
# The case of the report: the key came from the request's first 16 bytes,
# and the empty rest was sealed.
printf '{"user":"alice","amount":100}' | "${tool[@]}" seal --key-file - > out.bin 2> err.txt
status=$?
if ((status == 2)) && [[ ! -s out.bin ]] && grep -q 'and so is the text' err.txt; then pass
else fail "key file - and the text through a pipe" "wanted status 2 and no output"; fi
# With the text in a file, the key may come from standard input.
expect_ok "key file -, text in a file"   "$sealed_a1$nl" key.txt seal --key-file - a1.json
expect_ok "key file /dev/stdin, text in a file" '{"a":1}' key.txt open --key-file /dev/stdin "$(input '%s' "$sealed_a1")"

# A key text is short: the key file is read no further than 4096 bytes.
{ printf '%s' "$key"; head -c 4080 /dev/zero | tr '\0' x; } > key-4096.txt
{ cat key-4096.txt; printf 'x'; } > key-4097.txt
expect_ok "key file of 4096 bytes"       "$sealed_a1$nl" a1.json seal --key-file key-4096.txt
expect_error "key file of 4097 bytes"    3 'key-4097.txt is longer than 4096 bytes' a1.json seal --key-file key-4097.txt
expect_error "key file /dev/zero"        3 'longer than 4096 bytes'  a1.json seal --key-file /dev/zero

# A key file that others may read works, with a warning on standard error.
for mode in 644 640 604; do
  cp key.txt "key-$mode.txt" && chmod "$mode" "key-$mode.txt"
  run a1.json seal --key-file "key-$mode.txt"
  if ((status == 0)) && cmp -s out.bin <(printf '%s\n' "$sealed_a1") &&
     grep -q "warning: other users may read the key file key-$mode.txt (mode 0$mode)" err.txt; then pass
  else fail "key file of mode $mode" "wanted the sealed text and a warning"; fi
done

# --- a closed standard output ---
# The reader goes away after one byte: the tool says so and exits 1, where
# SIGPIPE's default action (restored here, whatever the test's parent
# ignores) would kill it. The output is far larger than a pipe holds.
head -c 3000000 /dev/zero | tr '\0' a > big.txt
# closed_stdout NAME ARGS...: runs the tool with big.txt as its input.
closed_stdout() {
  local name=$1
  shift
  env --default-signal=PIPE "${tool[@]}" "$@" < big.txt 2> err.txt | head -c1 > /dev/null
  status=${PIPESTATUS[0]}
  : > out.bin
  if ((status != 1)); then fail "$name" "status $status, wanted 1"
  elif ! grep -q 'cannot write to standard output: Broken pipe' err.txt; then fail "$name" "no message"
  else pass
  fi
}
closed_stdout "closed standard output: seal"          seal --key-file key.txt
closed_stdout "closed standard output: seal --lines"  seal --lines --key-file key.txt

# --- usage ---
expect_error "no command"                2 'no command'        /dev/null
expect_error "no command, only options"  2 'no command'        /dev/null --key-file key.txt
expect_error "unknown command"           2 "unknown command 'close'" /dev/null close
expect_error "unknown option"            2 'unknown option --raw' a1.json seal --raw --key-file key.txt
expect_error "key file name missing"     2 '--key-file needs'  a1.json seal --key-file
expect_error "two input files"           2 'more than one input' /dev/null seal --key-file key.txt a1.json a1.json
expect_error "missing input file"        1 'cannot open text no-such-file' /dev/null seal --key-file key.txt no-such-file

# --- sealing refuses what the library cannot carry ---
expect_error "seal: zero byte in text"   8 'zero byte at byte 3 \(counting from 1\)' "$(input 'ab\0cd')" seal --key-file key.txt

# --- opening: texts that do not open cleanly, each with its status ---
expect_error "open: empty input"         4 'not hex.*empty'        /dev/null open --key-file key.txt
expect_error "open: blanks only"         4 'not hex.*empty'        "$(input ' \n')" open --key-file key.txt
expect_error "open: a 'g'"               4 "character 3 \(counting from 1\) is 'g', not a hex digit" "$(input '9dg688b6f68336e76bd62aaf309ecfbb')" open --key-file key.txt
expect_error "open: blank inside"        4 "character 17 \(counting from 1\) is ' '" "$(input '9d5688b6f68336e7 6bd62aaf309ecfbb')" open --key-file key.txt
expect_error "open: zero byte inside"    4 'character 5 \(counting from 1\) is byte 0x00' "$(input '9d56\x0088b6f68336e76bd62aaf309ecfb')" open --key-file key.txt
expect_error "open: odd length"          4 'odd number'            "$(input '%s0' "$sealed_a1")" open --key-file key.txt
expect_error "open: half a block"        5 '8 bytes.*whole number of 16-byte blocks' "$(input '9d5688b6f68336e7')" open --key-file key.txt
expect_error "open: a byte too many"     5 '17 bytes'              "$(input '%s00' "$sealed_a1")" open --key-file key.txt
expect_error "open: a byte too few"      5 '15 bytes'              "$(input '%s' "${sealed_a1:0:30}")" open --key-file key.txt
expect_error "open: wrong key"           6 'padding is not valid.*key is wrong' "$(input '%s' "$sealed_a1")" open --key-file wrong-key.txt
expect_error "open: short key"           3 '15 bytes'              "$(input '%s' "$sealed_a1")" open --key-file key-15.txt

# --- envelopes ---
expect_error "envelope: not JSON"        7 'not valid JSON'        "$(input '%s' "$sealed_a1")" open --envelope --key-file key.txt
expect_error "envelope: text after it"   7 'not valid JSON'        "$(input '{"p":"%s"} {}' "$sealed_a1")" open --envelope --key-file key.txt
expect_error "envelope: an array"        7 'not a JSON object'     "$(input '["%s"]' "$sealed_a1")" open --envelope --key-file key.txt
expect_error "envelope: no p"            7 'no member "p"'         "$(input '{"q":"%s"}' "$sealed_a1")" open --envelope --key-file key.txt
expect_error "envelope: p not a string"  7 '"p" is not a string'   "$(input '{"p":12}')" open --envelope --key-file key.txt
expect_error "envelope: p not hex"       4 'not hex'               "$(input '{"p":"xyz0"}')" open --envelope --key-file key.txt
expect_error "envelope: wrong key"       6 'key is wrong'          "$(input '{"p":"%s"}' "$sealed_a1")" open --envelope --key-file wrong-key.txt

# --- open --pretty ---
# Checked against Python's json module, a reader we did not write: the
# indented text must read as the same value as the compact one, with the
# members in the same order (duplicates too); rows marked "exact" must also
# be what json.dumps(indent=2, ensure_ascii=False) writes.
python=$(command -v python3 || true)
cat > check_pretty.py <<'EOF'
import json, sys
mode, compact_file, pretty_file = sys.argv[1:]
compact = open(compact_file, "rb").read().decode("utf-8")
pretty = open(pretty_file, "rb").read().decode("utf-8")   # strict: the output is UTF-8
pairs = lambda items: ("object", items)
if json.loads(pretty, object_pairs_hook=pairs) != json.loads(compact, object_pairs_hook=pairs):
    sys.exit("reads as another value")
if not pretty.endswith("\n"):
    sys.exit("no newline at the end")
if mode == "exact":
    dumped = json.dumps(json.loads(compact, object_pairs_hook=lambda i: dict(i)), indent=2, ensure_ascii=False)
    if pretty != dumped + "\n":
        sys.exit("differs from json.dumps(indent=2):\n" + dumped)
EOF
# pretty_row MODE NAME [GREP-PATTERN]: the text is in pretty.json.
pretty_row() {
  local mode=$1 name=$2 pattern=${3:-}
  "${tool[@]}" seal --key-file key.txt pretty.json > pretty.hex 2> err.txt &&
    "${tool[@]}" open --pretty --key-file key.txt pretty.hex > out.bin 2>> err.txt
  status=$?
  if ((status != 0)); then fail "pretty: $name" "status $status"
  elif [[ -s err.txt ]]; then fail "pretty: $name" "stderr not empty"
  elif [[ -n $pattern ]] && ! grep -q -e "$pattern" out.bin; then fail "pretty: $name" "no /$pattern/ in the output"
  elif [[ -z $python ]]; then pass   # the shape alone; no oracle on this machine
  elif ! why=$("$python" check_pretty.py "$mode" pretty.json out.bin 2>&1); then fail "pretty: $name" "$why"
  else pass
  fi
}
[[ -n $python ]] || echo "note: no python3, so open --pretty is not checked against Python's json module"
# mode <TAB> name <TAB> text (as printf's format)
while IFS=$'\t' read -r mode name text; do
  printf -- "$text" > pretty.json
  pretty_row "$mode" "$name"
done <<'EOF'
exact	an object	{"a":1}
exact	members in their order	{"z":1,"a":[true,false,null],"m":{"k":"v","b":-2}}
exact	empty containers	{"a":[],"b":{},"c":[[],{}]}
exact	a request	{"common":{"game_name":"Demo","network":1,"os":1},"uid":"42"}
exact	escapes of non-ASCII decoded	{"name":"\\u00e9\\u4e2d\\uD83D\\uDE00 \\u00a0"}
exact	UTF-8 as itself	{"s":"\xe4\xb8\xad\xe6\x96\x87 \xc3\xa9 \xf0\x9f\x98\x80"}
exact	blanks dropped	 \r\n{ "a" :\t[ 1 , 2 ] }\n
exact	a string alone	"just a string"
exact	a number alone	-42
exact	nested twenty deep	[[[[[[[[[[{"a":[[[[[[[[[[1]]]]]]]]]]}]]]]]]]]]]
same	duplicate members kept	{"d":1,"d":[2],"d":{}}
same	numbers as written	{"n":[1.0,-0.5e+10,1E400,0,1e-7]}
same	escapes of ASCII as written	{"e":"\\/\\"\\\\\\b\\f\\n\\r\\t\\u001f\\u0041"}
EOF
# Escapes that are not characters stay escapes: lone surrogates and the C1
# controls, which no terminal shows.
printf '{"a":"\\ud800","b":"x\\udc00","c":"\\uDBFF\\u0041","d":"\\u0085\\u009F"}' > pretty.json
pretty_row same "lone surrogates and C1 controls stay escapes" '"a": "\\ud800",'
grep -q -e '"b": "x\\udc00"' -e '"c": "\\uDBFF\\u0041"' out.bin && grep -q -e '"d": "\\u0085\\u009F"' out.bin ||
  fail "pretty: surrogates and C1" "escapes changed"
printf '{"k":"\\u00a0"}' > pretty.json
pretty_row exact "U+00A0 is a character, decoded" $'\xc2\xa0'
# An envelope's payload is prettied as well.
printf '{"p":"%s"}' "$sealed_a1" > envelope.json
expect_ok "pretty: envelope" $'{\n  "a": 1\n}\n' envelope.json open --envelope --pretty --key-file key.txt

# A text that is not JSON (RFC 8259, strictly) is printed exactly as it is.
while IFS=$'\t' read -r name text; do
  printf -- "$text" > plain.bin
  "${tool[@]}" seal --key-file key.txt plain.bin > sealed.txt 2> err.txt &&
    "${tool[@]}" open --pretty --key-file key.txt sealed.txt > out.bin 2>> err.txt
  status=$?
  if ((status != 0)); then fail "pretty, not JSON: $name" "status $status"
  elif ! cmp -s plain.bin out.bin; then fail "pretty, not JSON: $name" "changed"
  elif [[ -s err.txt ]]; then fail "pretty, not JSON: $name" "stderr not empty"
  else pass
  fi
done <<'EOF'
plain text	not json
empty	
blanks	  \n
cut short	{"a":1
trailing comma	{"a":1,}
two values	{"a":1} {}
a comma in an array	[1,]
bare names	{a:1}
single quotes	{'a':1}
leading zero	01
NaN	[NaN]
a comment	{"a":1}/*c*/
a control byte in a string	"\x01"
a bad escape	"\\u12"
cut literal	tru
not UTF-8	"\xff"
overlong UTF-8	"\xc0\xaf"
a surrogate in UTF-8	"\xed\xa0\x80"
EOF

# Indenting grows with the square of the depth: up to 1000 levels (what the
# library reads) the text is indented, deeper it is printed as it is, with
# a note; nothing recurses, so 100,000 levels are no crash.
deep() { printf '%*s' "$1" '' | tr ' ' '['; printf '%*s' "$1" '' | tr ' ' ']'; }
deep 1000 > deep.json
"${tool[@]}" seal --key-file key.txt deep.json > deep.hex
run deep.hex open --pretty --key-file key.txt
if ((status == 0)) && (( $(wc -l < out.bin) == 1999 )) && [[ ! -s err.txt ]]; then pass
else fail "pretty: 1000 levels" "wanted 1999 indented lines"; fi
for depth in 1001 100000; do
  deep "$depth" > deep.json
  "${tool[@]}" seal --key-file key.txt deep.json > deep.hex
  run deep.hex open --pretty --key-file key.txt
  if ((status == 0)) && cmp -s out.bin deep.json && grep -q 'deeper than 1000 levels' err.txt; then pass
  else fail "pretty: $depth levels" "wanted the text as it is and a note"; fi
done
expect_error "pretty: not for seal" 2 '--pretty is for open' a1.json seal --pretty --key-file key.txt

# --- lines mode ---
# expect_lines NAME STATUS EXPECTED-STDOUT STDIN ARGS...: that status and
# exactly that output (standard error is checked by the caller).
expect_lines() {
  local name=$1 wanted=$2 expected=$3 input=$4
  shift 4
  run "$input" "$@"
  printf '%s' "$expected" > expected.bin
  if ((status != wanted)); then fail "$name" "status $status, wanted $wanted"
  elif ! cmp -s out.bin expected.bin; then fail "$name" "stdout differs from $(od -An -c expected.bin | head -3)"
  else pass
  fi
}
# expect_stderr NAME PATTERN...: each pattern (grep -E) matches a line of err.txt.
expect_stderr() {
  local name=$1 pattern
  shift
  for pattern in "$@"; do
    grep -E -q -- "$pattern" err.txt || { fail "$name" "stderr does not match /$pattern/"; return; }
  done
  pass
}
# one_seal TEXT: the sealed text of TEXT, from the one-payload mode.
one_seal() { printf '%s' "$1" | "${tool[@]}" seal --key-file key.txt; }

# A line ends at LF; a CR that ends it belongs to the line break; the last
# line needs no LF; an empty line gives an empty line.
printf '{"a":1}\n\nab\r\n a b \n{"b":2}' > texts.txt
expected="$sealed_a1$nl$nl$(one_seal ab)$nl$(one_seal ' a b ')$nl$(one_seal '{"b":2}')$nl"
expect_lines "seal --lines" 0 "$expected" texts.txt seal --lines --key-file key.txt
[[ -s err.txt ]] && fail "seal --lines: stderr" "not empty"
expect_lines "seal --lines --envelope" 0 "{\"p\":\"$sealed_a1\"}$nl" a1.json seal --lines --envelope --key-file key.txt
expect_lines "seal --lines, several files" 0 "$sealed_a1$nl$expected" /dev/null seal --lines --key-file key.txt a1.json texts.txt
expect_lines "seal --lines, nothing in" 0 "" /dev/null seal --lines --key-file key.txt
printf 'ab\0cd\n{"a":1}\n' > zero.txt
expect_lines "seal --lines: a zero byte fails its line" 9 "$nl$sealed_a1$nl" zero.txt seal --lines --key-file key.txt
expect_stderr "seal --lines: zero byte reported" '^vandrel-payload: line 1: the text holds a zero byte at byte 3 \(counting from 1\)' \
  '^vandrel-payload: 1 of 2 lines failed$'
printf '9d56\0%s\n%s\n' "${sealed_a1:5}" "$sealed_a1" > zero.hex
expect_lines "open --lines: a zero byte fails its line" 9 "$nl{\"a\":1}$nl" zero.hex open --lines --key-file key.txt
expect_stderr "open --lines: zero byte reported" \
  '^vandrel-payload: line 1: the sealed text is not hex: character 5 \(counting from 1\) is byte 0x00, not a hex digit'

# Opening: each line that fails gives an empty line, its reason on stderr
# with its line number, and the count at the end (status 9).
printf '%s\n' "$sealed_a1" > wrong.hex && "${tool[@]}" seal --key-file wrong-key.txt a1.json > wrong-sealed.txt
{
  printf '%s\n' "$sealed_a1"                 # 1 ok
  printf 'zz%s\n' "${sealed_a1:2}"           # 2 not hex
  printf ' \t \r\n'                          # 3 blanks only: an empty line, no failure
  printf '%s\n' "${sealed_a1:0:16}"          # 4 half a block
  cat wrong-sealed.txt                       # 5 sealed under another key
  printf '%s\n' "$sealed_abcd"               # 6 opens to a text with a line feed
  printf '  %s \r\n' "$sealed_empty"         # 7 the empty text, blanks around
  printf '%s' "${sealed_a1^^}"               # 8 upper case, no final line feed
} > capture.txt
expected="{\"a\":1}$nl$nl$nl$nl$nl$nl$nl{\"a\":1}$nl"
expect_lines "open --lines" 9 "$expected" capture.txt open --lines --key-file key.txt
expect_stderr "open --lines: the failures" \
  "^vandrel-payload: line 2: the sealed text is not hex: character 1 \(counting from 1\) is 'z'" \
  '^vandrel-payload: line 4: the sealed text is 8 bytes, not a whole number' \
  '^vandrel-payload: line 5: the padding is not valid' \
  '^vandrel-payload: line 6: the opened text holds a line feed at byte 3 \(counting from 1\), and --lines writes each result on one line' \
  '^vandrel-payload: 4 of 8 lines failed$'
if (( $(grep -c 'line [0-9]*:' err.txt) != 4 )); then fail "open --lines: failures" "not exactly 4 reported"; fi
expect_lines "open --lines, a named file" 9 "$expected" /dev/null open --lines --key-file key.txt capture.txt
expect_stderr "open --lines: FILE:LINE" '^vandrel-payload: capture.txt:2: the sealed text is not hex'
# Several files: line numbers count in each file.
expect_lines "open --lines, two files" 9 "$expected$expected" capture.txt open --lines --key-file key.txt capture.txt -
expect_stderr "open --lines: numbers per file" '^vandrel-payload: capture.txt:5: ' '^vandrel-payload: line 5: ' \
  '^vandrel-payload: 8 of 16 lines failed$'
# The same from a pipe, on several threads.
cat capture.txt | "${tool[@]}" open --lines --jobs 3 --key-file key.txt > out.bin 2> err.txt
status=$?
if ((status == 9)) && cmp -s out.bin <(printf '%s' "$expected"); then pass; else fail "open --lines from a pipe" "status $status"; fi

# --errors=json: a failed line's output line names its file, line and reason
# (read back with Python's json module).
run capture.txt open --lines --errors=json --key-file key.txt
if [[ -n $python ]]; then
  if why=$("$python" - out.bin <<'EOF'
import json, sys
lines = open(sys.argv[1], "rb").read().decode("utf-8").split("\n")
assert lines[-1] == "" and len(lines) == 9, "wanted 8 lines, not %d" % (len(lines) - 1)
failed = {2: "not hex", 4: "whole number of 16-byte blocks", 5: "padding is not valid", 6: "line feed"}
for number, line in enumerate(lines[:-1], 1):
    if number in failed:
        report = json.loads(line)
        assert list(report) == ["file", "line", "error"], report
        assert report["file"] == "-" and report["line"] == number, report
        assert failed[number] in report["error"], report
    else:
        assert line in ('{"a":1}', ""), line
EOF
  ); then pass; else fail "open --lines --errors=json" "$why"; fi
fi
((status == 9)) || fail "open --lines --errors=json: status" "$status, wanted 9"
printf '{"p":"%s"}\n{"q":1}\n[1]\n\n{"p":"%s"}\n' "$sealed_a1" "$sealed_a1" > envelopes.txt
expect_lines "open --lines --envelope" 9 "{\"a\":1}$nl$nl$nl$nl{\"a\":1}$nl" envelopes.txt open --lines --envelope --key-file key.txt
expect_stderr "open --lines --envelope: failures" '^vandrel-payload: line 2: the envelope has no member "p"' \
  '^vandrel-payload: line 3: the envelope is not a JSON object' '^vandrel-payload: 2 of 5 lines failed$'
# Every position in a message counts from 1: the carriage return of ab CR cd is byte 3.
one_seal $'ab\rcd' > cr.hex
expect_lines "open --lines: a carriage return in the opened text" 9 "$nl" cr.hex open --lines --key-file key.txt
expect_stderr "open --lines: the carriage return's place" \
  '^vandrel-payload: line 1: the opened text holds a carriage return at byte 3 \(counting from 1\), and --lines'
# A file name that is not UTF-8 still gives a JSON string.
cp capture.txt $'name-\xff.txt'
run /dev/null open --lines --errors=json --key-file key.txt $'name-\xff.txt'
if grep -q '^{"file":"name-\\ufffd.txt","line":2,"error":"the sealed text is not hex' out.bin; then pass
else fail "--errors=json: a file name not in UTF-8" "$(sed -n 2p out.bin)"; fi

# Order and line numbers hold on many threads and across many batches:
# 40,000 lines of lengths 0 to 200, some long lines of 1 MB, some failing.
seq 40000 | awk 'BEGIN { long = "x"; while (length(long) < 1048576) long = long long }
  { if ($1 % 9973 == 0) print long; else if ($1 % 1000 == 0) print ""
    else print "{\"n\":" $1 ",\"pad\":\"" substr("abcdefghijklmnopqrstuvwxyz0123456789", 1, $1 % 37) "\"}" }' > many.txt
"${tool[@]}" seal --lines --jobs 1 --key-file key.txt many.txt > many-1.hex
"${tool[@]}" seal --lines --jobs 7 --key-file key.txt many.txt > many-7.hex
if cmp -s many-1.hex many-7.hex && (( $(wc -l < many-1.hex) == 40000 )); then pass
else fail "seal --lines --jobs 7" "output differs from --jobs 1"; fi
if cmp -s <(sed -n 12345p many-1.hex) <(one_seal "$(sed -n 12345p many.txt)"); then pass
else fail "seal --lines: line 12345" "not the one-payload seal"; fi
awk 'NR % 5000 == 1 { print "not hex" } { print }' many-1.hex > many-bad.hex   # 8 failing lines among them
for jobs in 1 2 8; do
  "${tool[@]}" open --lines --jobs "$jobs" --key-file key.txt many-bad.hex > out.bin 2> err.txt
  status=$?
  if ((status == 9)) && cmp -s out.bin <(awk 'NR % 5000 == 1 { print "" } { print }' many.txt) &&
     grep -q '^vandrel-payload: many-bad.hex:35008: the sealed text is not hex' err.txt &&
     grep -q '^vandrel-payload: 8 of 40008 lines failed$' err.txt; then pass
  else fail "open --lines --jobs $jobs, 40,008 lines" "status $status, or output or reports differ"; fi
  cat many-bad.hex | "${tool[@]}" open --lines --jobs "$jobs" --key-file key.txt | cmp -s - out.bin ||
    fail "open --lines --jobs $jobs from a pipe" "differs from the file's"
done

# A regular file cut while it is read, as in the report: 4,000 lines of 999
# bytes and a line feed, sealed on one thread, the file cut to 3,000,500
# bytes. The test reads the first result line; the tool is then still
# writing the results of its first batch (256 KiB in, more out than a pipe
# holds), so every later batch is read from the cut file. The run fails
# with status 10 naming the file, the line and the bytes; the 3,000 whole
# lines before the cut are written, in order, and nothing of line 3,001.
awk '{ printf "%06d%s\n", $1, substr(pad, 7) } BEGIN { while (length(pad) < 999) pad = pad "abcdefghij" ; pad = substr(pad, 1, 999) }' \
  <(seq 4000) > cut.txt
head -n 3000 cut.txt | "${tool[@]}" seal --lines --jobs 1 --key-file key.txt > cut-expected.hex
rm -f cut.fifo && mkfifo cut.fifo
"${tool[@]}" seal --lines --jobs 1 --key-file key.txt cut.txt > cut.fifo 2> err.txt &
cut_pid=$!
exec {from_tool}< cut.fifo
if IFS= read -r -t 60 first <&"$from_tool"; then
  truncate -s 3000500 cut.txt
  { printf '%s\n' "$first"; cat <&"$from_tool"; } > out.bin
fi
exec {from_tool}<&-
wait "$cut_pid"
status=$?
if ((status == 10)) && (($(wc -c < cut.txt) == 3000500)) && cmp -s out.bin cut-expected.hex &&
   (($(wc -l < err.txt) == 1)) && grep -q '^vandrel-payload: cut.txt:3001: the input file ended here, after 3000500 of the 4000000 bytes it had at the start (was it cut while being read?); this line and the lines after it are not written$' err.txt
then pass
else fail "seal --lines, a file cut while read" "wanted status 10, the 3000 whole lines and the message"; fi
cmp -s <(sed -n 3000p out.bin) <(one_seal "$(sed -n 3000p cut.txt)") || fail "seal --lines, a file cut while read" "line 3000 is not the one-payload seal"

# Memory stays bounded: a capture of 64 MB is opened in far less than that
# (not measured through an emulator, nor in a sanitizer's build, whose
# shadow memory is counted too).
if [[ -x /usr/bin/time && ${#tool[@]} == 1 ]] && ! grep -q -a -e __asan_init -e __tsan_init "${tool[0]}"; then
  awk 'length < 1000' many-1.hex > short.hex
  for i in $(seq 16); do cat short.hex; done > big.hex
  /usr/bin/time -f '%M' -o rss.txt "${tool[@]}" open --lines --jobs 4 --key-file key.txt big.hex > /dev/null 2> err.txt
  status=$?
  size=$(( $(wc -c < big.hex) / 1024 ))
  if ((status == 0 && $(tail -n1 rss.txt) < size / 3)); then pass
  else fail "open --lines: bounded memory" "status $status, $(tail -n1 rss.txt) KiB resident for $size KiB of input"; fi
  rm -f big.hex
else
  echo "note: no /usr/bin/time, an emulator or a sanitizer's build: the memory bound of lines mode is not checked"
fi

# A live capture's lines come out as they arrive: the first result is there
# before the second line is sent, on one thread and on several.
for jobs in 1 3; do
  coproc live { "${tool[@]}" open --lines --jobs "$jobs" --key-file key.txt 2> err.txt; }
  printf '%s\n' "$sealed_a1" >&"${live[1]}"
  if read -r -t 20 first <&"${live[0]}" && [[ $first == '{"a":1}' ]]; then pass
  else fail "open --lines --jobs $jobs, a live capture" "no first line within 20 s"; fi
  printf '%s\n' "$sealed_empty" >&"${live[1]}"
  eval "exec ${live[1]}>&-"
  read -r -t 20 second <&"${live[0]}"
  wait "$live_PID"
  status=$?
  ((status == 0)) && [[ -z $second ]] || fail "open --lines --jobs $jobs, a live capture's end" "status $status"
done

# No progress line when standard error is not a terminal, however long the
# work (the input trickles in for 1.5 s).
{ head -n 100 many-1.hex; sleep 1.5; tail -n 100 many-1.hex; } |
  "${tool[@]}" open --lines --key-file key.txt > out.bin 2> err.txt
status=$?
if ((status == 0)) && [[ ! -s err.txt ]] && (( $(wc -l < out.bin) == 200 )); then pass
else fail "lines mode: no progress unless on a terminal" "status $status, stderr $(head -c 100 err.txt | od -An -c | head -2)"; fi

# Usage errors and files that cannot be read, before anything is written.
expect_error "--lines: --pretty refused"   2 '--pretty writes a text on several lines' capture.txt open --lines --pretty --key-file key.txt
expect_error "--errors without --lines"    2 '--errors is for --lines' capture.txt open --errors=json --key-file key.txt
expect_error "--jobs without --lines"      2 '--jobs is for --lines'   capture.txt open --jobs 2 --key-file key.txt
expect_error "--errors=xml"                2 "--errors is json or empty, not 'xml'" capture.txt open --lines --errors=xml --key-file key.txt
for jobs in 0 -1 x 1025 99999; do
  expect_error "--jobs $jobs"              2 '--jobs needs a number from 1 to 1024' capture.txt open --lines --jobs "$jobs" --key-file key.txt
done
expect_error "--lines: key and text both stdin" 2 'and so is the text' capture.txt open --lines --key-file - capture.txt -
expect_error "--lines: a missing file"     1 'cannot open input file no-such-file' /dev/null open --lines --key-file key.txt capture.txt no-such-file
expect_error "--lines: a folder"           1 'cannot read input file .: Is a directory' /dev/null open --lines --key-file key.txt .
expect_ok "--lines --jobs=2 --quiet"       "{\"a\":1}$nl" "$(input '%s\n' "$sealed_a1")" open --lines --jobs=2 --quiet --key-file key.txt

# --- the worked example of docs/payload-format.md, taken from the page ---
# doc_block NAME: the fenced block after "<!-- example: NAME -->".
doc_block() {
  awk -v marker="<!-- example: $1 -->" '
    $0 == marker { armed = 1; next }
    armed && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }
  ' "$VANDREL_PAYLOAD_DOC"
}
if [[ -n ${VANDREL_PAYLOAD_DOC:-} ]]; then
  doc_block capture.txt > capture.txt
  doc_block stderr > doc-stderr.txt
  doc_block opened.txt > doc-opened.txt
  doc_block errors.json > doc-errors.json
  "${tool[@]}" open --lines --envelope --key-file key.txt capture.txt > opened.txt 2> err.txt
  status=$?
  if ((status == 9)) && [[ -s capture.txt ]] && cmp -s opened.txt doc-opened.txt && cmp -s err.txt doc-stderr.txt; then pass
  else fail "the page's example" "status $status; output or stderr differ from the page"; diff err.txt doc-stderr.txt; fi
  "${tool[@]}" open --lines --envelope --errors=json --key-file key.txt capture.txt > opened.txt 2> /dev/null
  cmp -s opened.txt doc-errors.json && pass || fail "the page's example, --errors=json" "differs from the page"
else
  echo "note: VANDREL_PAYLOAD_DOC is not set, so the example of docs/payload-format.md is not run"
fi

echo "$passed passed, $failed failed"
((failed == 0))
