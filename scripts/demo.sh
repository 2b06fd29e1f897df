#!/usr/bin/env bash
# Builds libvandrel.so and runs the demo: a JVM that loads it with stand-in
# host classes and walks a request through it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh demo
# The tree of configure preset demo (CMakePresets.json).
echo "Building libvandrel.so (log: build-demo/build.log)"
mkdir -p build-demo
if ! { cmake --preset demo && cmake --build --preset demo; } > build-demo/build.log 2>&1; then
  cat build-demo/build.log
  exit 1
fi

classes=build-demo/demo-classes
rm -rf "$classes"
javac -encoding UTF-8 -d "$classes" \
  $(find tests/jvm/host -name '*.java') $(find demo/src -name '*.java')
printf 'ro.build.version.release=14\nro.product.model=Pixel 8\nro.product.manufacturer=Google\nro.product.brand=google\n' \
  > build-demo/build.prop
VANDREL_BUILD_PROP=build-demo/build.prop \
  java -Djava.library.path=build-demo -cp "$classes" cn.qbex.vandrel.demo.Demo
