#!/bin/sh
# Renders the demo page for the README into docs/: one screenshot per width class, one in Arabic, the
# keypad with a refused value and the bounds dialog (at 800 and 1280, in German, English and Arabic), and the
# panel's login dialog and alarm list.
# Usage: demo/tools/make-screenshots.sh [BUILD_DIR]   (default: build)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
panel="$build/apps/panel/pressidor-panel"
e2e="$build/tests/panel/pressidor_panel_e2e_test"
[ -x "$panel" ] && [ -x "$e2e" ] || { echo "no $panel or $e2e: build first" >&2; exit 1; }

"$panel" --width 800 --language de --screenshot "$root/docs/panel-800.png"
"$panel" --width 1024 --language en --screenshot "$root/docs/panel-1024.png"
"$panel" --width 1280 --language de --screenshot "$root/docs/panel-1280.png"
"$panel" --width 1280 --language ar --screenshot "$root/docs/panel-1280-ar.png"
# The dialogs need an operator's clicks: the end-to-end test makes them on a copy of the demo.
QT_QPA_PLATFORM=offscreen PRESSIDOR_SCREENSHOT_DIR="$root/docs" "$e2e" --gtest_filter='*ScreenshotsOfTheDialogs' >/dev/null

# The panel's own dialogs: the login, and the alarm list with gauge 2 of machine A above its limit of 600
# (in a copy of the demo whose actual value and setpoint there are raised to 655 and 650).
"$panel" --width 1024 --language en --open login --screenshot "$root/docs/login-1024.png"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$root/demo/." "$copy/"
rm -f "$copy/Pressidor/audit.db"
sed -i -e 's/\("Ch1.A_T_pressidor<.mA_druk_ist>": \[612\), 388,/\1, 655,/' \
       -e 's/\("Ch1.A_T_pressidor<.mA_druk_soll>": \[600\), 400,/\1, 650,/' "$copy/variables.json"
"$panel" --project "$copy" --width 1024 --language en --open alarms --screenshot "$root/docs/alarms-1024.png"
echo "screenshots written to $root/docs"
