#!/usr/bin/env bash
# Prints the path of jsoncpp 1.9.5's release archive, taken from Debian's
# source package (its libjsoncpp_1.9.5.orig.tar.gz is byte for byte the
# upstream release archive the build pins), for building the bundled
# jsoncpp without the upstream host:
#
#   scripts/jsoncpp-source.sh [--dir] [CACHE]
#     cmake ... -DVANDREL_JSONCPP=bundled -DVANDREL_JSONCPP_URL=file://$(scripts/jsoncpp-source.sh)
#     cmake ... -DVANDREL_JSONCPP=bundled -DFETCHCONTENT_SOURCE_DIR_JSONCPP=$(scripts/jsoncpp-source.sh --dir)
#
# --dir prints the extracted source tree instead. CACHE (default
# out/jsoncpp-source) keeps the archive, so apt is asked once; the archive's
# SHA-256 is checked every time. apt gets a source list, list folder and
# cache of its own under CACHE, so the system's package lists stay as they
# are. The mirror is the one the system's sources name for Debian's main
# archive (or VANDREL_DEBIAN_MIRROR).
set -euo pipefail

print_dir=0
if [[ ${1:-} == --dir ]]; then
  print_dir=1
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-$root/out/jsoncpp-source}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

readonly version=1.9.5
readonly package_version=1.9.5-4
readonly suite=bookworm
readonly sha256=f409856e5920c18d0c2fb85276e24ee607d2a09b5e7d5f0a371368903c275da2
readonly archive_name=libjsoncpp_${version}.orig.tar.gz
archive=$cache/$archive_name

fail() {
  echo "jsoncpp-source: $*" >&2
  exit 1
}

verified() {
  [[ -f $1 ]] && echo "$sha256  $1" | sha256sum --check --status
}

# The URI and keyring of the first source of Debian's main archive that the
# system uses for $suite, from one-line (.list) or deb822 (.sources) files:
# "URI KEYRING" (KEYRING may be empty).
system_mirror() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    awk -v suite="$suite" '
      $1 == "deb" || $1 == "deb-src" {
        keyring = ""; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { keyring = $i; sub(/.*signed-by=/, "", keyring); sub(/\]$/, "", keyring) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        if ($(i + 1) == suite && $i !~ /security/) { print $i, keyring; exit }
      }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    awk -v suite="$suite" '
      function flush() {
        if (uri != "" && uri !~ /security/ && (" " suites " ") ~ (" " suite " ")) { print uri, keyring; found = 1; exit }
        uri = ""; suites = ""; keyring = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { $1 = ""; suites = $0 }
      /^Signed-By:/ { keyring = $2 }
      END { if (!found) flush() }' "$file"
  done
}

fetch() {
  local mirror keyring apt_dir options
  if [[ -n ${VANDREL_DEBIAN_MIRROR:-} ]]; then
    mirror=$VANDREL_DEBIAN_MIRROR
    keyring=
  else
    read -r mirror keyring < <(system_mirror | head -n 1) || true
  fi
  [[ -n ${mirror:-} ]] || fail "no source of Debian's $suite archive in /etc/apt; set VANDREL_DEBIAN_MIRROR"

  apt_dir=$cache/apt
  rm -rf "$apt_dir" "$cache/download"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/download"
  if [[ -n $keyring ]]; then
    echo "deb-src [signed-by=$keyring] $mirror $suite main" > "$apt_dir/sources.list"
  else
    echo "deb-src $mirror $suite main" > "$apt_dir/sources.list"
  fi
  options=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=$(id -un)"
  )
  echo "jsoncpp-source: libjsoncpp=$package_version from $mirror" >&2
  apt-get -q "${options[@]}" update >&2 || fail "apt-get update of $apt_dir/sources.list failed"
  (cd "$cache/download" && apt-get -q "${options[@]}" source --download-only "libjsoncpp=$package_version") >&2 ||
    fail "apt-get source libjsoncpp=$package_version failed"
  verified "$cache/download/$archive_name" ||
    fail "$archive_name from $mirror does not have the SHA-256 $sha256"
  mv "$cache/download/$archive_name" "$archive"
  rm -rf "$cache/download" "$apt_dir"
}

verified "$archive" || fetch

if ((print_dir)); then
  tree=$cache/jsoncpp-$version
  if [[ ! -f $tree/.from-verified-archive ]]; then
    rm -rf "$tree" "$tree.part"
    mkdir -p "$tree.part"
    tar -xzf "$archive" -C "$tree.part" --strip-components=1
    touch "$tree.part/.from-verified-archive"
    mv "$tree.part" "$tree"
  fi
  echo "$tree"
else
  echo "$archive"
fi
