#!/usr/bin/env bash
# Installs the Debian 12 packages vandrel needs that are not there yet.
#   scripts/install-deps.sh demo   what building the library and the demo needs
#   scripts/install-deps.sh test   that, plus everything the test suites use
#   scripts/install-deps.sh bench  the demo's, plus what the benchmarks use
#   scripts/install-deps.sh cross  the cross compilers, qemu and the arm64
#                                  libraries of the cross builds (test has them too)
# This is the one list of the packages: scripts, CMake messages and docs
# name the mode, not the packages.
# Runs as root (apt-get); asks the mirrors only when something is missing.
set -euo pipefail

mode=${1:-test}

demo_packages=(
  build-essential cmake ninja-build pkg-config
  libjsoncpp-dev openjdk-17-jdk-headless
)
test_packages=(
  "${demo_packages[@]}"
  googletest libgtest-dev junit5 libssl-dev openssl xxd
  valgrind clang libclang-rt-14-dev lld llvm
  libbenchmark-dev libandroid-json-java
  python3 python3-cryptography tmux
  mono-mcs mono-runtime
)
bench_packages=("${demo_packages[@]}" libbenchmark-dev libssl-dev libandroid-json-java)
# 64-bit ARM: the compiler, qemu-aarch64 and the arm64 multiarch libraries
# (cmake/toolchains/aarch64-linux-gnu.cmake); 32-bit ARM: the compiler and
# qemu-arm (arm-linux-gnueabihf.cmake); the Android stand-in's 32-bit x86
# sysroot (android-standin.cmake).
cross_packages=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu qemu-user libjsoncpp-dev:arm64 libgtest-dev:arm64 libssl-dev:arm64)

case "$mode" in
  demo) wanted=("${demo_packages[@]}") ;;
  test) wanted=("${test_packages[@]}" "${cross_packages[@]}") ;;
  bench) wanted=("${bench_packages[@]}") ;;
  cross) wanted=("${cross_packages[@]}") ;;
  *) echo "usage: $0 demo|test|bench|cross" >&2; exit 2 ;;
esac

if [[ " ${wanted[*]} " == *":arm64 "* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64
  need_update=1
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: all ${#wanted[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
