#!/usr/bin/env bash
# Prepares a Debian 12 machine to build and test the installer: apt packages, the i386
# architecture for 32-bit Wine, Debian's sources of zlib and libjpeg-turbo, and static
# cross-builds of both into build/deps. Every step is skipped when its result is there,
# so a second run takes a second or two.
#
#   scripts/setup.sh             what the build, the tests and the run command need
#   scripts/setup.sh --release   what the release command needs: the build and the signing tools,
#                                no Wine, Xvfb, i386 architecture, locales or test user
#   scripts/setup.sh [--release] --list   prints the packages it needs, one a line, and does nothing
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
deps="$top/build/deps"
prefix="$deps/i686"
log() { printf '[setup] %s\n' "$*" >&2; }
for_tests=yes list=no
for arg in "$@"; do
  case $arg in
    --release) for_tests=no ;;
    --list) list=yes ;;
    *) echo "usage: scripts/setup.sh [--release] [--list]" >&2; exit 2 ;;
  esac
done

# The build (the release's too): the cross toolchain, CMake, GoogleTest's sources (the build
# configures the test programs as well), Python for the payload tools, and the signing tools.
packages=(mingw-w64 gcc-mingw-w64-i686 g++-mingw-w64-i686 binutils-mingw-w64-i686 cmake ninja-build
          nasm dpkg-dev googletest python3 openssl osslsigncode)
locales=()
if [ $for_tests = yes ]; then
  # The tests and the run command: Wine and its display, fonts and locales, the X and picture
  # tools, setpriv and script (util-linux), debootstrap for the Debian 13 root that holds the
  # tests' second Wine (scripts/wine10-env.sh), and the archivers whose picture archives the
  # release is tried with (tests/build/release_archives.py); clang-format (Debian 12's, 14) is the
  # one the sources' format check and scripts/format.sh use.
  packages+=(wine wine32:i386 wine64 fonts-wine xvfb xauth x11-utils x11-apps fonts-wqy-microhei locales
             libjpeg-turbo-progs util-linux imagemagick debootstrap zip 7zip libarchive-tools fastjar clang-format)
  locales=(zh_CN ja_JP en_US)
fi
if [ $list = yes ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

# --- What is missing is found out first; only then, and only for that, are root's rights used:
# directly as root, through sudo otherwise. Without sudo the setup stops with the list.
missing_packages() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || echo "$p"
  done
}
missing_locales() {
  local l
  for l in ${locales[@]+"${locales[@]}"}; do locale -a 2>/dev/null | grep -qix "$l.utf8" || echo "$l"; done
}
need_i386() { [ $for_tests = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; }
# Sources are needed only while the dependencies are not built; apt-cache knows them once a
# deb-src entry is configured and its lists are fetched.
deps_built() { [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/lib/libminizip.a" ] && [ -f "$prefix/lib/libjpeg.a" ]; }
need_sources() { ! deps_built && [ -z "$(apt-cache showsrc zlib 2>/dev/null | head -n1)" ]; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# The deb-src entry is derived from the configured deb entries, so it names the same mirrors.
# deb_src_command prints the command that writes it, for root to run (here or by hand).
deb_src_command() {
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    printf '%s' "awk 'BEGIN{RS=\"\"; ORS=\"\\n\\n\"} /Types:[^\\n]*deb/ && /bookworm/" \
      " { sub(/Types:[^\\n]*/, \"Types: deb-src\"); print }' /etc/apt/sources.list.d/debian.sources" \
      " >/etc/apt/sources.list.d/velmora-deb-src.sources"
  else
    printf '%s' "sed -n 's/^deb \\(.*bookworm.*\\)/deb-src \\1/p' /etc/apt/sources.list" \
      " >/etc/apt/sources.list.d/velmora-deb-src.list"
  fi
}
has_deb_src() { grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src' /etc/apt/sources.list; }

# What is missing as one line for root to run, with only the steps that are needed, as one
# sh -c '...' so that sudo in front of it covers every step:
#   root_line I386 SOURCES PACKAGE... (I386 and SOURCES are yes or no; the locales are in langs)
root_line() {
  local i386=$1 sources=$2 steps=() l
  shift 2
  [ "$i386" = yes ] && steps+=("dpkg --add-architecture i386")
  [ "$sources" = yes ] && ! has_deb_src && steps+=("$(deb_src_command)")
  if [ "$i386" = yes ] || [ "$sources" = yes ] || [ $# -gt 0 ]; then steps+=("apt-get update"); fi
  [ $# -gt 0 ] && steps+=("apt-get install -y --no-install-recommends $*")
  for l in ${langs[@]+"${langs[@]}"}; do steps+=("localedef -i $l -f UTF-8 $l.UTF-8"); done
  local chain="${steps[0]}"
  for l in "${steps[@]:1}"; do chain+=" && $l"; done
  printf "sh -c '%s'\n" "${chain//\'/\'\\\'\'}"
}

install_packages() {
  local i386=no sources=no missing=()
  langs=()
  need_i386 && i386=yes
  need_sources && sources=yes
  mapfile -t missing < <(missing_packages)
  mapfile -t langs < <(missing_locales)
  [ $i386 = no ] && [ $sources = no ] && [ ${#missing[@]} = 0 ] && [ ${#langs[@]} = 0 ] && return

  local todo=()
  [ $i386 = yes ] && todo+=("the i386 architecture")
  [ $sources = yes ] && todo+=("Debian's source lists (deb-src)")
  [ ${#missing[@]} -gt 0 ] && todo+=("packages: ${missing[*]}")
  [ ${#langs[@]} -gt 0 ] && todo+=("locales: ${langs[*]/%/.UTF-8}")
  # Root's rights directly, or through sudo only when it works without a prompt: setup runs
  # from the release and test commands and from tests, where no one may be there to type.
  local why=""
  if [ "$(id -u)" != 0 ]; then
    if ! command -v sudo >/dev/null; then
      why="there is no sudo"
    elif ! sudo -n true >/dev/null 2>&1; then
      why="sudo is here but cannot be used without a password prompt (\"sudo -n true\" failed)"
    fi
  fi
  if [ -n "$why" ]; then
    printf 'setup: this machine lacks what the build and tests need, and %s, so setup cannot add it:\n' "$why" >&2
    printf 'setup:   - %s\n' "${todo[@]}" >&2
    printf 'setup: as root (su -, or sudo in a terminal), run this one line, then run the command again:\n' >&2
    root_line $i386 $sources "${missing[@]}" >&2
    exit 1
  fi
  log "adding, as root$([ "$(id -u)" = 0 ] || echo " through sudo"): $(IFS=';'; echo "${todo[*]}")"
  [ $i386 = yes ] && as_root dpkg --add-architecture i386
  if [ $sources = yes ] && ! has_deb_src; then
    log "adding deb-src entries mirroring the configured deb entries"
    as_root sh -c "$(deb_src_command)"
  fi
  if [ $i386 = yes ] || [ $sources = yes ] || [ ${#missing[@]} -gt 0 ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  fi
  [ ${#missing[@]} -gt 0 ] &&
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  local l
  for l in ${langs[@]+"${langs[@]}"}; do as_root localedef -i "$l" -f UTF-8 "$l.UTF-8" || true; done
}

# --- Debian source packages, unpacked with Debian's patches applied.
fetch_source() { # name -> prints the unpacked folder
  local name=$1 dir
  mkdir -p "$deps/src"
  dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$name-[0-9]*" | head -n1)
  if [ -z "$dir" ]; then
    # Newest version first; a mirror may list a security update whose source it does not carry.
    local v
    for v in $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -u |
               while read -r a; do echo "$a"; done | sort -r -V); do
      if ( cd "$deps/src" && apt-get source --download-only -qq "$name=$v" >/dev/null 2>&1 ); then
        log "source of $name: version $v"
        break
      fi
    done
    ( cd "$deps/src" && dpkg-source -x --no-check "$(ls -t ${name}_*.dsc | head -n1)" >/dev/null )
    dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$name-[0-9]*" | head -n1)
  fi
  [ -n "$dir" ] || { echo "setup: could not get the Debian source of $name" >&2; exit 1; }
  echo "$dir"
}

# C libraries for a small program: sections the linker can drop, and no unwind tables (C code
# throws nothing).
c_flags="-Os -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables"
# zlib itself is built for speed: it inflates every picture and sums the CRC-32 of every byte
# written and read back. At -O3 its braided CRC-32 (the default of this zlib on i686) runs at
# about 2.8 GB/s under Wine, 1.25 at -O2 and 0.96 at -Os, and inflate takes 20 ms for the 6.5 MB
# of pictures instead of 35 at -Os; it costs about 14 KB of program size. minizip stays small.
zlib_flags="-O3 -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables"

build_zlib() {
  [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/lib/libminizip.a" ] &&
    [ "$(cat "$prefix/.zlib-options" 2>/dev/null)" = "$zlib_flags; $c_flags" ] && return
  local src; src=$(fetch_source zlib)
  log "building zlib and minizip from $(basename "$src")"
  local b="$deps/build-zlib"; rm -rf "$b"; cp -a "$src" "$b"
  # The dfsg source has no win32 makefile: compile the library sources directly.
  local zo=()
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
           trees uncompr zutil; do
    i686-w64-mingw32-gcc-posix $zlib_flags -D_LARGEFILE64_SOURCE=1 -c "$b/$f.c" -o "$b/$f.o"
    zo+=("$b/$f.o")
  done
  mkdir -p "$prefix/lib" "$prefix/include/minizip"
  i686-w64-mingw32-ar rcs "$prefix/lib/libz.a" "${zo[@]}"
  cp "$b/zlib.h" "$b/zconf.h" "$prefix/include/"
  local mz="$b/contrib/minizip" o=()
  for f in ioapi unzip iowin32; do
    i686-w64-mingw32-gcc-posix $c_flags -DUNICODE -D_UNICODE -I"$b" -c "$mz/$f.c" -o "$mz/$f.o"
    o+=("$mz/$f.o")
  done
  i686-w64-mingw32-ar rcs "$prefix/lib/libminizip.a" "${o[@]}"
  cp "$mz/ioapi.h" "$mz/unzip.h" "$mz/iowin32.h" "$prefix/include/minizip/"
  echo "$zlib_flags; $c_flags" >"$prefix/.zlib-options"
}

# The decoder runs once per window, on one picture: the SIMD code would cost about 180 KB of
# program size for a few milliseconds, so it is left out.
jpeg_options="-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF"

build_jpeg() {
  [ -f "$prefix/lib/libjpeg.a" ] && [ "$(cat "$prefix/.jpeg-options" 2>/dev/null)" = "$jpeg_options $c_flags" ] && return
  local src; src=$(fetch_source libjpeg-turbo)
  log "building libjpeg-turbo from $(basename "$src")"
  local b="$deps/build-jpeg"; rm -rf "$b"
  # -Wno-dev: the library's own CMake files draw developer warnings (CMP0058) that are not ours.
  cmake -Wno-dev -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_C_FLAGS_MINSIZEREL="$c_flags -DNDEBUG" $jpeg_options \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
  cmake --build "$b" --target jpeg-static >/dev/null
  mkdir -p "$prefix/include"
  cp "$b/libjpeg.a" "$prefix/lib/libjpeg.a"
  cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$b/jconfig.h" "$prefix/include/"
  echo "$jpeg_options $c_flags" >"$prefix/.jpeg-options"
}

# --- the unprivileged user that runs Wine in the tests (root ignores read-only files under Wine).
# A normal user's Wine already runs unprivileged: the user is made only for root.
add_test_user() {
  [ "$(id -u)" = 0 ] && [ $for_tests = yes ] || return 0
  id velmora-test >/dev/null 2>&1 || useradd --create-home --shell /usr/sbin/nologin velmora-test
}

# The user first, so a checkout it cannot reach stops the run and test commands (they set
# VELMORA_SETUP_FOR_WINE) before anything is installed or built.
add_test_user
if [ -n "${VELMORA_SETUP_FOR_WINE:-}" ]; then
  . "$top/scripts/wine-env.sh"
  velmora_wine_reachable "$top" || exit 1
fi
install_packages
build_zlib
build_jpeg
log "ready: dependencies in $prefix"
