#!/usr/bin/env bash
# Builds the Debian packages from a Release build of its own: out/pressidor_VERSION_ARCH.deb (the panel, the
# tools, the component, the demo project, the man pages) and out/pressidor-dev_VERSION_ARCH.deb (for hosts).
#   scripts/package-debian.sh            BUILD_DIR (default build-package) and extra cmake options may be given
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
build="${BUILD_DIR:-build-package}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRESSIDOR_BENCHMARKS=OFF -DPRESSIDOR_ONLY_DIRS= \
  "${launcher[@]}" "$@"
cmake --build "$build" -j "$(nproc)"
mkdir -p out
cpack --config "$build/CPackConfig.cmake" -B out/cpack
mv -f out/cpack/*.deb out/
rm -rf out/cpack
ls -1 out/*.deb
