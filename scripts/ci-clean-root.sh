#!/usr/bin/env bash
# CI on a fresh Debian: copies a pristine bookworm root (made with debootstrap on the first run), clones the
# repository's main into the copy and runs `bash .ci/run` there as root, timed, with no standard input and a
# bare environment, so that a missing install step shows. Run as root, by hand; one run takes some tens of
# minutes and several GB of disk.
#   scripts/ci-clean-root.sh ROOT_BASE [REPOSITORY [BRANCH]]
# ROOT_BASE is kept untouched; each run works in a copy beside it, removed afterwards unless KEEP=1. The log
# and the time go to ROOT_BASE-runs/.
set -euo pipefail
base="$(realpath -m "${1:?usage: $0 ROOT_BASE [REPOSITORY [BRANCH]]}")"
repo="$(realpath "${2:-$(dirname "$0")/..}")"
branch="${3:-main}"
[ "$(id -u)" -eq 0 ] || { echo "Run as root: debootstrap, mount and chroot need it." >&2; exit 1; }

if [ ! -x "$base/usr/bin/apt-get" ]; then
  command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
  echo "Making the base root $base with debootstrap"
  debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian >"$base.debootstrap.log" 2>&1 ||
    { tail -n 20 "$base.debootstrap.log" >&2; exit 1; }
  # What an installed Debian machine has and debootstrap leaves out: the updates and the security suite,
  # and a hosts file that names localhost.
  rm -f "$base/etc/apt/sources.list"
  cat >"$base/etc/apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$base/etc/hosts"
fi

runs="$base-runs"
mkdir -p "$runs"
stamp="$(date +%Y%m%d-%H%M%S)"
root="$runs/root-$stamp"
log="$runs/ci-$stamp.log"
cp -a "$base" "$root"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf --one-file-system "$root"' EXIT
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The clone is made from outside, since the root has no git until the project installs it.
git clone -q --no-local --branch "$branch" "$repo" "$root/src/pressidor"
commit="$(git -C "$root/src/pressidor" rev-parse HEAD)"
echo "Running .ci/run on $commit in $root; the log is $log"

# A mount and PID namespace of its own: the mounts go with it, and so does every process the run leaves
# behind (a broker, a panel), when its last command ends. The loopback is the host's.
set +e
start=$(date +%s)
unshare --mount --pid --fork --propagation private bash -c '
  set -e
  root="$1"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --bind /dev "$root/dev"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  exec chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CI=true /bin/bash -c "cd /src/pressidor && exec bash .ci/run"
' ci-clean-root "$root" </dev/null >"$log" 2>&1
rc=$?
seconds=$(($(date +%s) - start))
set -e
printf '%s rc=%d seconds=%d\n' "$commit" "$rc" "$seconds" | tee -a "$runs/times"
grep -E '^[0-9]+% tests passed|^Total Test time' "$log" || true
[ "$rc" -eq 0 ] || tail -n 40 "$log"
exit "$rc"
