#!/bin/sh
# Renders the demo page for the README into docs/: one screenshot per width class, one in Arabic, the
# keypad with a refused value and the bounds dialog (at 800 and 1280, in German, English and Arabic), the
# panel's login dialog, its alarms on the page and in their list (German and Arabic), the operator's panel
# at 800 in German and Arabic: the keyboard's focus, a setpoint not yet sent, service mode, the bounds dialog's
# keypad, the Arabic setpoint row and the two pages of a print, and a gauge's trend with its changes (800 and
# 1280, German and Arabic) and the eight trends.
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
# So do the alarms: the alarm key lit, the header's alarm line and the list, in German and Arabic; and the trends.
QT_QPA_PLATFORM=offscreen PRESSIDOR_SCREENSHOT_DIR="$root/docs" "$e2e" \
  --gtest_filter='*ScreenshotsOfTheDialogs:*ScreenshotsOfTheAlarms:*ScreenshotsOfTheOperatorsPanel:*ScreenshotsOfTheTrend' >/dev/null

# The panel's own login dialog.
"$panel" --width 1024 --language en --open login --screenshot "$root/docs/login-1024.png"
echo "screenshots written to $root/docs"
