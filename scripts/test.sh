#!/usr/bin/env bash
# Installs what is needed, builds Pressidor and runs its tests. BUILD_DIR and extra cmake options may be given:
#   scripts/test.sh                       the normal build in build/
#   BUILD_DIR=build-asan scripts/test.sh -DPRESSIDOR_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
build="${BUILD_DIR:-build}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DPRESSIDOR_ONLY_DIRS= \
  "${launcher[@]}" "$@"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
