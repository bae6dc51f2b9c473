#!/usr/bin/env bash
# The release on a fresh Debian 12, as docs/releasing.md tells a translator to make it: in a
# `debootstrap --variant=minbase bookworm` root, the page's steps typed on a terminal, three ways:
#   root         as root (no sudo)
#   sudo-at-once as a user with sudo, the release in the terminal where sudo just had its password:
#                setup installs through sudo
#   sudo-later   as that user in a new terminal: the release stops with the list and one line,
#                which is run with sudo in front of it, then the release again
# Each must write a program byte for byte the one scripts/release.sh writes here from the same
# commit and payload (the sample payload of build/, made by scripts/test.sh or scripts/run.sh).
# Needs root (debootstrap, chroot, mounts) and the Debian mirror of this machine's apt sources
# (VELMORA_DEBIAN_MIRROR names another); about 2 minutes, and 2 GB of disk while a root is tried
# (the minbase root, 200 MB, is kept in WORK_DIR for the next run, with each way's terminal log).
#
#   tests/fresh_debian/check.sh [WORK_DIR]     (default /var/tmp/velmora-fresh-debian)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-/var/tmp/velmora-fresh-debian}
here="$top/tests/fresh_debian"
log() { printf '[fresh-debian] %s\n' "$*" >&2; }
[ "$(id -u)" = 0 ] || { echo "fresh-debian: needs root (debootstrap, chroot)" >&2; exit 2; }
payload="$top/build/sample-payload"
[ -f "$payload/translated/g00.zip" ] || { echo "fresh-debian: no $payload: run scripts/test.sh first" >&2; exit 2; }
. "$top/scripts/wine10-env.sh"
mirror=$(velmora_debian_mirror) || { echo "fresh-debian: no Debian mirror among the apt sources; set VELMORA_DEBIAN_MIRROR" >&2; exit 2; }

mkdir -p "$work"
if [ ! -x "$work/minbase/usr/bin/apt-get" ]; then
  log "debootstrap --variant=minbase bookworm from $mirror"
  rm -rf "$work/minbase"
  debootstrap --variant=minbase bookworm "$work/minbase" "$mirror" >"$work/debootstrap.log" 2>&1
fi
# The repository the translator clones: this commit.
rm -rf "$work/origin.git"
git clone -q --bare "$top" "$work/origin.git"
log "the program from here: scripts/release.sh on this commit"
rm -rf "$work/here"
git clone -q "$work/origin.git" "$work/here"
mkdir -p "$work/here/build" && cp -a "$top/build/deps" "$work/here/build/deps"
bash "$work/here/scripts/release.sh" "$payload" --out "$work/here/release" >"$work/here.log" 2>&1 ||
  { cat "$work/here.log"; exit 1; }
want=$(sha256sum <"$work/here/release/VelmoraPatch.exe" | cut -d' ' -f1)

mounted=()
release_mounts() { local m; for m in ${mounted[@]+"${mounted[@]}"}; do umount -R "$m" 2>/dev/null || umount -l "$m"; done; mounted=(); }
trap release_mounts EXIT
as_user=(--userspec=translator:translator --groups=translator,sudo)
user_shell=(env -i HOME=/home/translator USER=translator LOGNAME=translator TERM=dumb PATH=/usr/local/bin:/usr/bin:/bin
            "PS1=READY\$ " bash --norc -i)
root_shell=(env -i HOME=/root TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
            "PS1=READY\$ " bash --norc -i)
type_into() { # ROOT LOG USER|root  (lines on standard input)
  if [ "$3" = root ]; then
    python3 "$here/terminal.py" - "$2" -- chroot "$1" "${root_shell[@]}"
  else
    python3 "$here/terminal.py" pw-translator "$2" -- chroot "${as_user[@]}" "$1" "${user_shell[@]}"
  fi
}

failed=0
for way in root sudo-at-once sudo-later; do
  r="$work/$way"
  out="$work/$way.log"
  : >"$out"
  rm -rf "$r"
  cp -a "$work/minbase" "$r"
  cp /etc/resolv.conf "$r/etc/resolv.conf"
  echo "127.0.1.1 $(hostname)" >>"$r/etc/hosts"
  mount -t proc proc "$r/proc"; mount --rbind /dev "$r/dev"; mount --make-rslave "$r/dev"
  mounted=("$r/proc" "$r/dev")
  cp -a "$work/origin.git" "$r/srv/velmora.git"
  started=$SECONDS
  if [ $way = root ]; then
    home=/root
    cp -a "$payload" "$r$home/velmora-payload"
    type_into "$r" "$out" root <<'L'
cd
apt-get update && apt-get install -y git
git clone /srv/velmora.git ~/velmora && cd ~/velmora
scripts/release.sh ~/velmora-payload --out ~/release; echo "release status $?"
L
  else
    home=/home/translator
    # What WSL's Debian has and minbase has not: sudo, and a first user with a password.
    chroot "$r" sh -c 'export DEBIAN_FRONTEND=noninteractive; apt-get update -qq && apt-get install -y -qq sudo >/dev/null 2>&1 &&
                       useradd -m -s /bin/bash -G sudo translator && echo translator:pw-translator | chpasswd'
    cp -a "$payload" "$r$home/velmora-payload"
    chroot "$r" chown -R translator: "$home/velmora-payload" /srv/velmora.git
    if [ $way = sudo-at-once ]; then
      type_into "$r" "$out" user <<'L'
sudo apt-get update && sudo apt-get install -y git
git clone /srv/velmora.git ~/velmora && cd ~/velmora
scripts/release.sh ~/velmora-payload --out ~/release; echo "release status $?"
L
    else
      type_into "$r" "$out" user <<'L'
sudo apt-get update && sudo apt-get install -y git
git clone /srv/velmora.git ~/velmora
L
      # A new terminal: sudo asks again, so setup does not use it.
      type_into "$r" "$out" user <<'L'
cd ~/velmora && scripts/release.sh ~/velmora-payload --out ~/release; echo "release status $?"
L
      line=$(tr -d '\r' <"$out" | grep "^sh -c '" | tail -n1) || true
      if [ -z "$line" ]; then
        log "$way: the first release printed no line to run as root ($out)"; failed=1
      else
        type_into "$r" "$out" user <<L
sudo $line
cd ~/velmora && scripts/release.sh ~/velmora-payload --out ~/release; echo "release status \$?"
L
      fi
    fi
  fi
  release_mounts
  # The way the first run went: through sudo at once, or the list and its line.
  case $way in
    sudo-at-once) grep -q "adding, as root through sudo" "$out" || { log "$way: setup did not install through sudo"; failed=1; } ;;
    sudo-later) grep -q "cannot be used without a password prompt" "$out" || { log "$way: the first run did not stop with the list"; failed=1; } ;;
  esac
  got=$(sha256sum <"$r$home/release/VelmoraPatch.exe" 2>/dev/null | cut -d' ' -f1) || got=""
  if [ "$got" = "$want" ]; then
    log "$way: the release's program is the one made here, byte for byte ($((SECONDS - started)) s)"
  else
    log "$way: FAILED: ${got:+a program of SHA-256 $got, not $want}${got:-no program} (the terminal: $out)"
    failed=1
  fi
  # A root with the toolchain holds about 2 GB: only the terminal's log is kept.
  rm -rf "$r"
done
rm -rf "$work/here" "$work/origin.git"
exit $failed
