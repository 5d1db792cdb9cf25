#!/usr/bin/env bash
# Installs what is needed, builds Pressidor and opens the panel on the bundled demo project.
# Without a display it renders offscreen and saves a screenshot. Extra arguments go to pressidor-panel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRESSIDOR_ONLY_DIRS= >/dev/null
cmake --build build -j "$(nproc)" --target pressidor-panel pressidor-presets pressidor-users pressidor-audit pressidor-history \
  pressidor-mqtt
# A clone leaves the demo's users file readable by all; the panel warns of that in a real project.
chmod 600 demo/users.json 2>/dev/null || true
exec build/apps/panel/pressidor-panel --project demo "$@"
