#!/bin/sh
# Renders the demo page for the README into docs/: one screenshot per width class and one in Arabic.
# Usage: demo/tools/make-screenshots.sh [BUILD_DIR]   (default: build)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
panel="$build/apps/panel/pressidor-panel"
[ -x "$panel" ] || { echo "no $panel: build first" >&2; exit 1; }

"$panel" --width 800 --language de --screenshot "$root/docs/panel-800.png"
"$panel" --width 1024 --language en --screenshot "$root/docs/panel-1024.png"
"$panel" --width 1280 --language de --screenshot "$root/docs/panel-1280.png"
"$panel" --width 1280 --language ar --screenshot "$root/docs/panel-1280-ar.png"
