#!/usr/bin/env bash
# The package on a fresh Debian: debootstrap a minimal bookworm root, install out/pressidor_*.deb there with
# apt and let the installed panel render the installed demo. Run as root, by hand (it fetches a few hundred
# packages from the Debian mirror and takes some minutes); scripts/package-debian.sh makes the package first.
#   scripts/check-package-clean-root.sh [ROOT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
deb="$(ls -1 out/pressidor_*.deb | head -n 1)"
root="${1:-$(mktemp -d /tmp/pressidor-clean-root-XXXXXX)}"
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
[ -x "$root/usr/bin/apt-get" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
cp "$deb" "$root/tmp/"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./tmp/$(basename "$deb")"
chroot "$root" sh -c 'cd /tmp && HOME=/tmp pressidor-panel --project /usr/share/pressidor/demo --screenshot x.png'
chroot "$root" sh -c 'man -w pressidor-panel 2>/dev/null || ls /usr/share/man/man1/pressidor-panel.1.gz'
cp "$root/tmp/x.png" out/clean-root-panel.png
echo "The panel ran in the clean root $root; its screenshot is out/clean-root-panel.png"
