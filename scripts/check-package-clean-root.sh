#!/usr/bin/env bash
# The package on a fresh Debian: debootstrap a minimal bookworm root, install out/pressidor_*.deb there with
# apt and let the installed panel render the installed demo, as root and as an unprivileged user, to whom the
# demo is read-only. Run by hand, as root or through sudo (it fetches a few hundred packages from the Debian
# mirror and takes some minutes); scripts/package-debian.sh makes the package first.
#   scripts/check-package-clean-root.sh [ROOT_DIR]
set -euo pipefail
# debootstrap, mount and chroot need root: an unprivileged user runs it through sudo.
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null && exec sudo "$0" "$@"
  echo "Run as root, or through sudo: debootstrap, mount and chroot need it." >&2
  exit 1
fi
cd "$(dirname "$0")/.."
deb="$(ls -1 out/pressidor_*.deb | head -n 1)"
root="${1:-$(mktemp -d /tmp/pressidor-clean-root-XXXXXX)}"
# mktemp makes it for root alone; as the root of a system it must be open to the unprivileged user below.
chmod 755 "$root"
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
[ -x "$root/usr/bin/apt-get" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
cp "$deb" "$root/tmp/"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./tmp/$(basename "$deb")"
# Runs the command in the root, shows what it said, and fails when its status is not the expected one, when
# it warned, or when a run that should succeed reported an error.
expect() {
  local status="$1" out rc=0
  shift
  out="$(chroot "$root" "$@" 2>&1)" || rc=$?
  printf '%s\n' "$out"
  if [ "$rc" -ne "$status" ]; then echo "exit status $rc, not $status: $*" >&2; exit 1; fi
  if grep -q 'warning:' <<<"$out"; then echo "it warned: $*" >&2; exit 1; fi
  if [ "$status" -eq 0 ] && grep -qi 'error' <<<"$out"; then echo "it reported an error: $*" >&2; exit 1; fi
  last_output="$out"
}
expect 0 sh -c 'cd /tmp && HOME=/tmp pressidor-panel --project /usr/share/pressidor/demo --screenshot x.png'
# A user to whom the installed demo is read-only: the screenshot changes nothing and works; the panel itself
# cannot keep its audit trail there, so it does not start (a display to run on, and a guard should it start
# after all) and says how to copy the demo.
chroot "$root" sh -c 'rm -rf /tmp/nobody && mkdir /tmp/nobody && chown 65534:65534 /tmp/nobody'
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp/nobody)
expect 0 "${nobody[@]}" sh -c 'cd /tmp/nobody && pressidor-panel --project /usr/share/pressidor/demo --screenshot x.png'
# Arabic with the fonts the package depends on alone: Noto is only suggested.
expect 0 "${nobody[@]}" sh -c 'cd /tmp/nobody && pressidor-panel --language ar --screenshot ar.png'
expect 1 "${nobody[@]}" DISPLAY=:none QT_QPA_PLATFORM=offscreen timeout 60 pressidor-panel
grep -q 'cp -r /usr/share/pressidor/demo ~/pressidor-demo' <<<"$last_output" ||
  { echo "the refusal does not say how to copy the demo" >&2; exit 1; }
chroot "$root" sh -c 'man -w pressidor-panel 2>/dev/null || ls /usr/share/man/man1/pressidor-panel.1.gz'
cp "$root/tmp/x.png" out/clean-root-panel.png
cp "$root/tmp/nobody/ar.png" out/clean-root-panel-ar.png
echo "The panel ran in the clean root $root, as root and as nobody; its screenshots are out/clean-root-panel.png" \
  "and out/clean-root-panel-ar.png"
