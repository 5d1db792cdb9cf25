#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Pressidor needs.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev libgl-dev
  libsqlite3-dev sqlite3 zlib1g-dev
  mdbtools mdbtools-dev python3
  libspdlog-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libmosquitto-dev mosquitto mosquitto-clients openssl
  chromium
  libsodium-dev
  fonts-dejavu-core fonts-noto-core locales
  clang-format git
  help2man dpkg-dev file util-linux lintian
  xvfb
  clang-14 libclang-rt-14-dev
)
# The web view is built with Node.js and npm (Debian's, unless a newer Node.js with its npm is installed).
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
# env, so that the setting also passes through sudo; the package manager's own output goes to a log.
# mktemp without a directory would use TMPDIR again, which may name none.
log="$(mktemp "${TMPDIR:-/tmp}/pressidor-apt-XXXXXX.log" 2>/dev/null || mktemp -p /tmp pressidor-apt-XXXXXX.log)"
if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >"$log" 2>&1 ||
   ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "Installing the packages failed; the package manager's output is in $log" >&2
  exit 1
fi
rm -f "$log"
echo "Installed."
