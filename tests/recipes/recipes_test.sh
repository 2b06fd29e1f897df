#!/usr/bin/env bash
# Runs the recipes of docs/payload-format.md against vandrel-payload, taking
# each recipe from the page itself (the fenced block after its
# "<!-- recipe: NAME -->" line), so page and test cannot drift apart.
#   recipes_test.sh openssl|java|python DOC TOOL
# Every text is sealed by the library and by the recipe: the two sealed texts
# must be equal, and each side must open the other's to the same bytes.
# Exit status 77 (skipped) when the recipe's own tools are missing.
set -u
kind=$1
doc=$2
tool=$3
[[ $doc == /* ]] || doc=$PWD/$doc
[[ $tool == /* ]] || tool=$PWD/$tool

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0
failed=0
fail() { echo "FAIL $1"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

# The page names exactly these recipes; a new one needs a test here.
known='PayloadCipher.java openssl-open.sh openssl-seal.sh payload_cipher.py'
found=$(sed -n 's/^<!-- recipe: \(.*\) -->$/\1/p' "$doc" | sort | tr '\n' ' ')
if [[ "$found" != "$known " ]]; then
  echo "FAIL the page's recipes are [$found], this test knows [$known]"
  exit 1
fi

# extract NAME: writes the recipe's block to the file NAME.
extract() {
  awk -v marker="<!-- recipe: $1 -->" '
    $0 == marker { armed = 1; next }
    armed && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }
  ' "$doc" > "$1"
  [[ -s $1 ]] || { echo "FAIL no recipe $1 in $doc"; exit 1; }
}

case $kind in
  openssl)
    for program in openssl xxd tac; do
      command -v "$program" > /dev/null || { echo "skipped: no $program"; exit 77; }
    done
    extract openssl-seal.sh
    extract openssl-open.sh
    recipe_seal() { sh openssl-seal.sh "$1"; }
    recipe_open() { sh openssl-open.sh "$1"; }
    ;;
  java)
    java=${JAVA:-$(command -v java)}
    javac=${JAVAC:-$(command -v javac)}
    [[ -x $java && -x $javac ]] || { echo "skipped: no JDK"; exit 77; }
    extract PayloadCipher.java
    "$javac" -Xlint:all -Werror -d classes PayloadCipher.java || { echo "FAIL PayloadCipher.java does not compile"; exit 1; }
    recipe_seal() { "$java" -cp classes PayloadCipher seal "$1"; }
    recipe_open() { "$java" -cp classes PayloadCipher open "$1"; }
    ;;
  python)
    python=${PYTHON:-/usr/bin/python3}
    "$python" -c 'import cryptography' 2> /dev/null || { echo "skipped: $python lacks cryptography"; exit 77; }
    extract payload_cipher.py
    recipe_seal() { "$python" payload_cipher.py seal "$1"; }
    recipe_open() { "$python" payload_cipher.py open "$1"; }
    ;;
  *)
    echo "usage: $0 openssl|java|python DOC TOOL" >&2
    exit 2
    ;;
esac

printf '0123456789abcdef\n' > key16.txt
printf 'k3j9x0m2p8q1w7e51734567890' > key26.txt   # as GetRawKey makes them
printf 'k3j9x0m2p8q1w7e5\n' > key26-first16.txt
printf 'fedcba9876543210\n' > wrong-key.txt
printf '0123456789abcde\n' > short-key.txt

# name | printf format and arguments
texts=(
  'json|{"a":1}'
  'empty|'
  '15 bytes|0123456789abcde'
  '16 bytes|0123456789abcdef'
  '17 bytes|0123456789abcdefg'
  'a request|{"common":{"game_name":"Demo","network":1,"os":1},"uid":"42"}'
  'a line feed inside|ab\ncd'
  'a final line feed|{"a":1}\n'
  'UTF-8|\xe4\xb8\xad\xe6\x96\x87 \xc3\xa9'
  '1000 bytes|%01000d'
)

for key in key16.txt key26.txt; do
  for row in "${texts[@]}"; do
    name="${row%%|*} under $key"
    # shellcheck disable=SC2059
    printf "${row#*|}" 0 > plain.bin
    "$tool" seal --key-file "$key" < plain.bin > library.hex || { fail "$name: vandrel-payload seal"; continue; }
    if ! recipe_seal "$key" < plain.bin > recipe.hex; then fail "$name: the recipe does not seal"
    elif ! cmp -s library.hex recipe.hex; then fail "$name: the recipe seals $(cat recipe.hex), the library $(cat library.hex)"
    else pass; fi
    if ! recipe_open "$key" < library.hex > opened.bin; then fail "$name: the recipe does not open the library's text"
    elif ! cmp -s plain.bin opened.bin; then fail "$name: the recipe opens the library's text to other bytes"
    else pass; fi
    if ! "$tool" open --key-file "$key" < recipe.hex > opened.bin; then fail "$name: vandrel-payload does not open the recipe's text"
    elif ! cmp -s plain.bin opened.bin; then fail "$name: vandrel-payload opens the recipe's text to other bytes"
    else pass; fi
  done
done

# Only the first 16 bytes of a key text count, in the recipe as in the library.
printf '{"a":1}' > plain.bin
recipe_seal key26.txt < plain.bin > long.hex
recipe_seal key26-first16.txt < plain.bin > first16.hex
if cmp -s long.hex first16.hex; then pass; else fail "the recipe uses more than 16 key bytes"; fi

# The recipe refuses what does not open cleanly.
"$tool" seal --key-file key16.txt < plain.bin > library.hex
if recipe_open wrong-key.txt < library.hex > /dev/null 2>&1; then fail "the recipe opens under a wrong key"; else pass; fi
if recipe_open short-key.txt < library.hex > /dev/null 2>&1; then fail "the recipe takes a short key"; else pass; fi
printf 'not hex' > bad.hex
if recipe_open key16.txt < bad.hex > /dev/null 2>&1; then fail "the recipe opens text that is not hex"; else pass; fi
printf '9d5688b6f68336e7' > half.hex
if recipe_open key16.txt < half.hex > /dev/null 2>&1; then fail "the recipe opens half a block"; else pass; fi

# Envelopes, both ways (the Python recipe has them).
if [[ $kind == python ]]; then
  printf '{"common":{"os":1},"uid":"\xc3\xa9"}' > plain.bin
  "$tool" seal --envelope --key-file key16.txt < plain.bin > library.json
  "$python" payload_cipher.py seal-envelope key16.txt < plain.bin > recipe.json
  if cmp -s library.json recipe.json; then pass; else fail "envelopes differ: $(cat recipe.json) / $(cat library.json)"; fi
  if "$python" payload_cipher.py open-envelope key16.txt < library.json > opened.bin && cmp -s plain.bin opened.bin
  then pass; else fail "the recipe does not open the library's envelope"; fi
  "$tool" seal --key-file key16.txt < plain.bin > library.hex
  printf '{"t":1,"p":"%s","z":[]}' "$(tr -d '\n' < library.hex)" > other.json
  if "$tool" open --envelope --key-file key16.txt < recipe.json > opened.bin && cmp -s plain.bin opened.bin
  then pass; else fail "vandrel-payload does not open the recipe's envelope"; fi
  if "$python" payload_cipher.py open-envelope key16.txt < other.json > opened.bin && cmp -s plain.bin opened.bin
  then pass; else fail "the recipe does not open an envelope with other members"; fi
fi

echo "$passed passed, $failed failed"
((failed == 0))
