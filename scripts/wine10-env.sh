#!/usr/bin/env bash
# A second Wine for the tests: Debian 13's Wine 10 (the base of current Proton) in a Debian 13
# root of its own, beside the machine's Wine 8. Sourced by scripts/wine-env.sh; only for root,
# since the root is entered with chroot.
#   velmora_wine10_root                  the folder of the root: VELMORA_WINE10_ROOT, else
#                                        /var/cache/velmora-wine10, kept between clones and runs
#   velmora_wine10_make                  makes the root when it is missing (debootstrap, then
#                                        Wine and what the tests use), adds packages it lacks
#   velmora_wine10_run FOLDER... -- CMD  runs CMD in a mount namespace of its own in which the
#                                        root has /proc, /sys, /dev and each FOLDER at its own path
# With VELMORA_WINE=10, velmora_wine runs its command inside the root: the folders are then the
# same paths inside and outside, and the root's Wine uses the Xvfb started outside (X11's
# sockets are abstract, shared by both).
#
# Every mount lives in velmora_wine10_run's namespace only: whatever happens to the run, none is
# left behind in the machine's own mount table (rm -rf of the build or of the root stays safe).

velmora_wine10_packages=(wine wine32:i386 wine64 fonts-wine xvfb xauth x11-utils x11-apps fonts-wqy-microhei
                         python3 locales imagemagick)
velmora_wine10_locales=(zh_CN ja_JP en_US)

velmora_wine10_root() { echo "${VELMORA_WINE10_ROOT:-/var/cache/velmora-wine10}"; }

velmora_wine10_log() { printf '[wine10] %s\n' "$*" >&2; }

# What the root was made with: a change of the lists installs what is new.
velmora_wine10_stamp() { echo "${velmora_wine10_packages[*]}; ${velmora_wine10_locales[*]}"; }

# Runs CMD in ROOT with /proc, /sys and /dev mounted, in a mount namespace of its own.
velmora_wine10_chroot_in() { # ROOT CMD...
  local root=$1; shift
  unshare --mount --propagation private /bin/sh -ec '
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    exec chroot "$root" "$@"' sh "$root" "$@"
}

velmora_wine10_make() {
  local root; root=$(velmora_wine10_root)
  [ "$(cat "$root/.velmora-packages" 2>/dev/null)" = "$(velmora_wine10_stamp)" ] && return 0
  mkdir -p "$(dirname "$root")"
  # One maker at a time: a second run on the same machine waits and then finds the root made.
  exec 9>"$root.lock"
  flock 9
  if [ "$(cat "$root/.velmora-packages" 2>/dev/null)" != "$(velmora_wine10_stamp)" ]; then
    velmora_wine10_build "$root" || { exec 9>&-; return 1; }
  fi
  exec 9>&-
}

# The mirror the machine's own apt sources use for Debian's packages (the first deb entry whose
# suite is a release of Debian, not its security archive), so the root comes from the same place
# as the machine's packages; VELMORA_DEBIAN_MIRROR names another.
velmora_debian_mirror() {
  if [ -n "${VELMORA_DEBIAN_MIRROR:-}" ]; then echo "$VELMORA_DEBIAN_MIRROR"; return; fi
  local found
  found=$({
    [ -f /etc/apt/sources.list.d/debian.sources ] &&
      awk 'BEGIN { RS = ""; FS = "\n" }
           /(^|\n)Types:[^\n]*deb( |$|\n)/ && !/Suites:[^\n]*-security/ {
             for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { split($i, u, " "); print u[2]; exit } }' \
        /etc/apt/sources.list.d/debian.sources
    [ -f /etc/apt/sources.list ] &&
      awk '$1 == "deb" && $0 !~ /-security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
        /etc/apt/sources.list
  } | head -n1)
  [ -n "$found" ] && echo "$found"
}

velmora_wine10_build() { # ROOT
  local root=$1 started=$SECONDS
  if [ ! -x "$root/usr/bin/apt-get" ]; then
    command -v debootstrap >/dev/null || { velmora_wine10_log "debootstrap is missing (scripts/setup.sh installs it)"; return 1; }
    # Made beside and moved into place whole, so a run cut off part way leaves no half root.
    local partial="$root.partial"
    rm -rf "$partial"
    velmora_wine10_log "making a Debian 13 root in $root (debootstrap, about a minute)"
    local mirror
    mirror=$(velmora_debian_mirror) ||
      { velmora_wine10_log "no Debian mirror among the machine's apt sources; set VELMORA_DEBIAN_MIRROR"; return 1; }
    debootstrap --variant=minbase trixie "$partial" "$mirror" >"$root.log" 2>&1 ||
      { velmora_wine10_log "debootstrap failed; its log: $root.log"; return 1; }
    rm -rf "$root"
    mv "$partial" "$root"
  fi
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  velmora_wine10_log "installing in the root: ${velmora_wine10_packages[*]} (a few minutes the first time)"
  velmora_wine10_chroot_in "$root" /usr/bin/env DEBIAN_FRONTEND=noninteractive /bin/sh -ec '
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get -qq -o Dpkg::Use-Pty=0 update
    apt-get -qq -o Dpkg::Use-Pty=0 install -y --no-install-recommends "$@"' sh "${velmora_wine10_packages[@]}" \
    </dev/null >>"$root.log" 2>&1 ||
    { velmora_wine10_log "installing in the root failed; its log: $root.log"; return 1; }
  local l
  for l in "${velmora_wine10_locales[@]}"; do
    chroot "$root" localedef -i "$l" -f UTF-8 "$l.UTF-8" >>"$root.log" 2>&1 || true
  done
  velmora_wine10_stamp >"$root/.velmora-packages"
  velmora_wine10_log "root ready in $((SECONDS - started)) s: $(velmora_wine10_chroot_in "$root" /usr/bin/wine --version 2>&1)"
}

# The Wine user (velmora-test) with the same uid and gid inside the root, so files stay its own
# on both sides.
velmora_wine10_user() { # ROOT
  local root=$1 user=velmora-test line
  id "$user" >/dev/null 2>&1 || return 0
  for db in passwd group; do
    line=$(getent "$db" "$user")
    grep -qxF "$line" "$root/etc/$db" && continue
    sed -i "/^$user:/d" "$root/etc/$db"
    echo "$line" >>"$root/etc/$db"
  done
}

velmora_wine10_run() { # FOLDER... -- CMD...
  local root; root=$(velmora_wine10_root)
  if [ "$(id -u)" != 0 ]; then
    velmora_wine10_log "the Wine 10 root is entered with chroot, which needs root"
    return 1
  fi
  velmora_wine10_make || return 1
  velmora_wine10_user "$root"
  VELMORA_WINE=10 VELMORA_WINE10_ROOT="$root" unshare --mount --propagation private \
    bash "${BASH_SOURCE[0]}" --inside "$@"
}

# Inside the namespace: mounts, runs the command, unmounts (also when it fails or is stopped).
velmora_wine10_inside() { # FOLDER... -- CMD...
  local root=$VELMORA_WINE10_ROOT folders=() folder
  while [ $# -gt 0 ] && [ "$1" != -- ]; do folders+=("$(cd "$1" && pwd)"); shift; done
  shift
  mounted=()
  trap velmora_wine10_unmount EXIT
  trap 'exit 130' INT TERM
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount -t sysfs sys "$root/sys" && mounted+=("$root/sys")
  mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" && mounted+=("$root/dev")
  for folder in "${folders[@]}"; do
    # A folder inside one already there comes along with it.
    local outer inside=no
    for outer in "${folders[@]}"; do
      [ "$outer" != "$folder" ] && [[ "$folder/" == "$outer/"* ]] && inside=yes
    done
    [ $inside = yes ] && continue
    # The folder is made a shared mount (in this namespace) before its copy in the root, so the
    # RAM disks mounted under it later (drives S: and T:) appear inside the root as well.
    mountpoint -q "$folder" || mount --bind "$folder" "$folder"
    mount --make-shared "$folder"
    mkdir -p "$root$folder"
    mount --rbind "$folder" "$root$folder" && mounted+=("$root$folder")
  done
  "$@"
}

velmora_wine10_unmount() {
  local i
  for (( i = ${#mounted[@]} - 1; i >= 0; i-- )); do umount -R "${mounted[i]}" 2>/dev/null || umount -Rl "${mounted[i]}"; done
}

if [ "${1:-}" = --inside ] && [ "${BASH_SOURCE[0]}" = "$0" ]; then
  shift
  velmora_wine10_inside "$@"
fi
