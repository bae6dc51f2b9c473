#!/usr/bin/env bash
# Sourced by the run and test scripts: a 32-bit Wine prefix inside the build folder, an Xvfb
# display and a persistent wineserver. As root, Wine runs as the unprivileged user velmora-test,
# since root ignores read-only files and access rights under Wine.
#   velmora_wine_vars BUILD_DIR [NAME]   exports the variables only
#   velmora_wine_start BUILD_DIR [NAME]  prepares and starts everything, exports the variables
#   velmora_wine_stop                    ends the wineserver and Xvfb it started
#   velmora_wine CMD...                  runs a command (wine, wineserver, ...) in that environment
#   velmora_wine_reachable FOLDER...     stops with the folder and the fix when the Wine user
#                                        cannot reach one of them
#   velmora_wine_desktop_gone            waits until the prefix's desktop process has ended
#   velmora_desktops_start BUILD_DIR N   after velmora_wine_start: N desktops for the GUI tests,
#                                        each a copy of the prefix with its own display
#   velmora_desktops_stop BUILD_DIR N    ends them
# NAME (default wine) is the folder under BUILD_DIR that holds the prefix: each name has its own
# prefix, wineserver and display. With VELMORA_OWN_DISPLAY set to a display, the programs show
# there as ordinary windows (no Xvfb, no virtual desktop).
# With VELMORA_WINE_SYSTEM_FONTS=1 the prefix keeps Wine's own fonts, as a player's prefix has
# them (no font replacements, no WindowMetrics fonts): give it a NAME of its own.
# With VELMORA_WINE=10 (set by velmora_wine10_run, scripts/wine10-env.sh) the commands are
# Wine 10's and NAME gets a "10".

velmora_wine_user() { if [ "$(id -u)" = 0 ]; then echo velmora-test; else id -un; fi; }

velmora_wine() {
  # Wine's menu builder makes Linux launchers of the shortcuts a program saves: off, but for the
  # check that a player's Wine gets one (VELMORA_WINE_MENU_BUILDER=1).
  local overrides="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
  [ "${VELMORA_WINE_MENU_BUILDER:-}" = 1 ] && overrides="mscoree,mshtml=;winedbg.exe=d"
  local env=(env HOME="$VELMORA_WINE_HOME" WINEPREFIX="$WINEPREFIX" WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}"
             WINEDLLOVERRIDES="$overrides" DISPLAY="$DISPLAY" TZ="${TZ:-Asia/Shanghai}"
             LANG="${LANG:-C.UTF-8}" USER="$(velmora_wine_user)" PATH=/usr/bin:/bin:/usr/lib/wine)
  [ -n "${VELMORA_XAUTHORITY:-}" ] && env+=(XAUTHORITY="$VELMORA_XAUTHORITY")
  [ -n "${VELMORA_SCREEN_FILE:-}" ] && env+=(VELMORA_SCREEN_FILE="$VELMORA_SCREEN_FILE")
  [ -n "${VELMORA_ARTIFACTS_DIR:-}" ] && env+=(VELMORA_ARTIFACTS_DIR="$VELMORA_ARTIFACTS_DIR")
  # A test's expectations about its environment travel with it.
  [ -n "${VELMORA_EXPECTED_ACP:-}" ] && env+=(VELMORA_EXPECTED_ACP="$VELMORA_EXPECTED_ACP")
  # With VELMORA_WINE=10 the command is the Wine 10 root's, run from the same folder
  # (scripts/wine10-env.sh; chroot itself starts in the root's /).
  local root=()
  [ "${VELMORA_WINE:-}" = 10 ] &&
    root=(chroot "$VELMORA_WINE10_ROOT" /bin/sh -c 'cd "$1" 2>/dev/null || cd /; shift; exec "$@"' sh "$PWD")
  if [ "$(id -u)" = 0 ]; then
    "${root[@]}" setpriv --reuid=velmora-test --regid=velmora-test --init-groups --reset-env "${env[@]}" "$@"
  else
    "${env[@]}" "$@"
  fi
}

# The variables for a build folder: its prefix, home and display number (one per prefix, so
# parallel build folders and the run and test commands do not share a display).
velmora_wine_vars() {
  local build; build=$(cd "$1" && pwd)
  export VELMORA_BUILD_DIR="$build"
  # Each Wine has prefixes of its own: a prefix Wine 10 made is not for Wine 8.
  local wine10=""; [ "${VELMORA_WINE:-}" = 10 ] && wine10=10
  export VELMORA_WINE_ROOT="$build/${2:-wine}$wine10"
  export WINEPREFIX="$VELMORA_WINE_ROOT/prefix"
  export VELMORA_WINE_HOME="$VELMORA_WINE_ROOT/home"
  # The GUI tests' pictures: build/artifacts, under Wine 10 build/artifacts10.
  export VELMORA_ARTIFACTS_DIR="$build/artifacts$wine10"
  export VELMORA_DISPLAY_NUMBER=$(( 100 + $(printf '%s' "$VELMORA_WINE_ROOT" | cksum | cut -d' ' -f1) % 800 ))
  export DISPLAY="${VELMORA_OWN_DISPLAY:-:$VELMORA_DISPLAY_NUMBER}"
  # A desktop of the GUI tests took a free display when it started and wrote it down.
  if [ -z "${VELMORA_OWN_DISPLAY:-}" ] && [ -f "$VELMORA_WINE_ROOT/display" ]; then
    VELMORA_DISPLAY_NUMBER=$(cat "$VELMORA_WINE_ROOT/display")
    DISPLAY=:$VELMORA_DISPLAY_NUMBER
  fi
}

# As root, Wine runs as velmora-test, which must be able to enter every folder above the build
# (a clone under /root, mode 700, is the usual case it cannot): stop before any test runs.
velmora_wine_reachable() {
  [ "$(id -u)" = 0 ] && id velmora-test >/dev/null 2>&1 || return 0
  local folder part path
  for folder in "$@"; do
    path=""
    for part in $(printf '%s' "$folder" | tr '/' ' '); do
      path="$path/$part"
      [ -d "$path" ] || break
      if ! setpriv --reuid=velmora-test --regid=velmora-test --init-groups test -x "$path" 2>/dev/null; then
        printf 'The Wine user velmora-test cannot enter %s (%s, owner %s), so Wine cannot reach %s.\n' \
          "$path" "$(stat -c %A "$path")" "$(stat -c %U "$path")" "$folder" >&2
        printf 'Move the checkout to a folder other users may enter (such as /srv or /opt), or allow it: chmod o+x %s\n' \
          "$path" >&2
        return 1
      fi
    done
  done
}

# The prefix's settings. Unmanaged windows in Wine's virtual desktop on the private Xvfb (no
# window manager there); ordinary managed windows on the person's own display. Wine draws
# window and box titles with the caption and message fonts of WindowMetrics, which the font
# replacements do not reach: they name the CJK font too, so Chinese titles are not boxes.
velmora_wine_settings() {
  local managed=N desktop='"Default"'
  [ -n "${VELMORA_OWN_DISPLAY:-}" ] && managed=Y desktop=-
  local caption message
  caption=$(velmora_logfont 700) message=$(velmora_logfont 400)
  cat <<REG
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="$managed"
"Decorated"="Y"

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"=$desktop

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"
REG
  [ "${VELMORA_WINE_SYSTEM_FONTS:-}" = 1 ] || cat <<REG

[HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics]
"CaptionFont"=hex:$caption
"SmCaptionFont"=hex:$caption
"MessageFont"=hex:$message
"MenuFont"=hex:$message
"StatusFont"=hex:$message
"IconFont"=hex:$message
REG
  cat <<'REG'

[HKEY_CURRENT_USER\Software\Wine\Fonts]
"Path"="Z:\\usr\\share\\wine\\fonts"
REG
  [ "${VELMORA_WINE_SYSTEM_FONTS:-}" = 1 ] && return 0
  cat <<'REG'

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"SimSun"="WenQuanYi Micro Hei"
"NSimSun"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"
"Tahoma"="WenQuanYi Micro Hei"
"MS Shell Dlg"="WenQuanYi Micro Hei"
"MS Shell Dlg 2"="WenQuanYi Micro Hei"
"MS UI Gothic"="WenQuanYi Micro Hei"
"MS Gothic"="WenQuanYi Micro Hei"
"Segoe UI"="WenQuanYi Micro Hei"
REG
}

# A LOGFONTW of "WenQuanYi Micro Hei", 12 pixels high, of the given weight, as regedit's hex list.
velmora_logfont() {
  /usr/bin/python3 - "$1" <<'PY'
import struct, sys
face = "WenQuanYi Micro Hei".encode("utf-16-le").ljust(64, b"\0")
font = struct.pack("<5l8B", -12, 0, 0, 0, int(sys.argv[1]), 0, 0, 0, 1, 0, 0, 0, 0) + face
print(",".join(f"{b:02x}" for b in font))
PY
}

# Waits (up to a minute) until the prefix's desktop process (explorer.exe /desktop) has ended:
# it keeps what it took at its start, the DPI among them, for every program started meanwhile.
velmora_wine_desktop_gone() {
  local pid _
  for _ in $(seq 600); do
    local running=no
    for pid in $(pgrep -x explorer.exe); do
      # A process that ends meanwhile has no environ left: the redirection fails quietly.
      tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && running=yes
    done
    [ $running = no ] && return 0
    sleep 0.1
  done
  return 1
}

# Under Wine 10 the desktop process ends once no program uses it, and the test programs CTest
# starts side by side would each start one: those that took the one that lost the race die at
# their first window (X BadWindow). One hidden window of a keeper program holds the desktop up
# for the whole pass; it ends with the Wine session. Under Wine 8 nothing is started.
velmora_keep_desktop() {
  [ "${VELMORA_WINE:-}" = 10 ] || return 0
  local keeper="$VELMORA_BUILD_DIR/tests/wrapper/velmora_desktop_keeper.exe" pid _
  [ -f "$keeper" ] || return 0
  # It outlives the command that starts it (a test of CTest's, after a DPI test's session):
  # it must hold none of that command's files open, or CTest would wait for it.
  (
    for fd in /proc/"$BASHPID"/fd/*; do
      fd=${fd##*/}
      [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    velmora_wine wine "$keeper"
  ) </dev/null >/dev/null 2>&1 &
  for _ in $(seq 100); do
    for pid in $(pgrep -x explorer.exe); do
      tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
    done
    sleep 0.1
  done
  echo "[wine] the desktop did not start for $WINEPREFIX" >&2
}

# The private display: an Xvfb of the prefix's own number, or with VELMORA_FREE_DISPLAY=1 one
# that Xvfb finds free itself (-displayfd), written to the prefix folder's file "display".
velmora_start_xvfb() {
  [ "${VELMORA_FREE_DISPLAY:-}" = 1 ] && { velmora_start_free_xvfb; return; }
  # A display left by an Xvfb that was killed outright has a socket but no server: clear it.
  local n=$VELMORA_DISPLAY_NUMBER xpid
  xpid=$({ tr -dc '0-9' <"/tmp/.X$n-lock"; } 2>/dev/null || true)
  if [ -z "$xpid" ] || ! kill -0 "$xpid" 2>/dev/null; then
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
  elif ! tr '\0' ' ' <"/proc/$xpid/cmdline" 2>/dev/null | grep -qF -- "$VELMORA_WINE_ROOT/screen"; then
    # The number is another prefix's display (a desktop of another clone's tests took it as a
    # free one): this prefix takes a free one of its own instead of sharing that server.
    velmora_start_free_xvfb
    return
  fi
  # The screen's memory is a file as well (-fbdir): the GUI tests read what the display shows
  # from it (tests/gui/x-screen.sh).
  export VELMORA_SCREEN_FILE="$VELMORA_WINE_ROOT/screen/Xvfb_screen0"
  if [ ! -S "/tmp/.X11-unix/X$n" ]; then
    mkdir -p "$VELMORA_WINE_ROOT/screen"
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp -ac -fbdir "$VELMORA_WINE_ROOT/screen" >/dev/null 2>&1 &
    export VELMORA_XVFB_PID=$!
    for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    [ -S "/tmp/.X11-unix/X$n" ] || { echo "[wine] Xvfb did not start on display $DISPLAY" >&2; return 1; }
  fi
}

# The desktops of the GUI tests number many more displays than a display number from the
# folder's name could keep apart, on a machine with several clones: Xvfb takes the first free
# number below those (it counts up from 0) and says which once it accepts connections.
velmora_start_free_xvfb() {
  local root=$VELMORA_WINE_ROOT number=""
  rm -f "$root/display" "$root/display.new"
  mkdir -p "$root/screen"
  export VELMORA_SCREEN_FILE="$root/screen/Xvfb_screen0"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ac -fbdir "$root/screen" 3>"$root/display.new" \
    </dev/null >/dev/null 2>&1 &
  export VELMORA_XVFB_PID=$!
  for _ in $(seq 100); do
    number=$(tr -dc '0-9' <"$root/display.new")
    [ -n "$number" ] && break
    kill -0 "$VELMORA_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$number" ] || { echo "[wine] Xvfb found no free display for $root" >&2; return 1; }
  echo "$number" >"$root/display"
  rm -f "$root/display.new"
  export VELMORA_DISPLAY_NUMBER=$number DISPLAY=:$number
}

# The person's own display: as root, Wine's user gets a copy of the display's cookie.
velmora_share_display() {
  [ "$(id -u)" = 0 ] || return 0
  local cookie="$VELMORA_WINE_HOME/.Xauthority"
  rm -f "$cookie"
  touch "$cookie"
  xauth extract - "$DISPLAY" 2>/dev/null | xauth -f "$cookie" merge - 2>/dev/null || true
  chown "$1:" "$cookie"
  export VELMORA_XAUTHORITY="$cookie"
}

velmora_wine_start() {
  velmora_wine_vars "$@"
  local build=$VELMORA_BUILD_DIR
  local user; user=$(velmora_wine_user)
  velmora_wine_reachable "$build" || return 1
  mkdir -p "$VELMORA_WINE_ROOT/home/Desktop" "$VELMORA_ARTIFACTS_DIR"
  [ "$(id -u)" = 0 ] && chown "$user:" "$VELMORA_WINE_ROOT" "$VELMORA_WINE_ROOT/home" "$VELMORA_WINE_ROOT/home/Desktop" \
    "$VELMORA_ARTIFACTS_DIR"

  if [ -n "${VELMORA_OWN_DISPLAY:-}" ]; then
    velmora_share_display "$user"
  else
    velmora_start_xvfb || return 1
  fi

  if [ ! -f "$WINEPREFIX/.velmora-ready" ]; then
    echo "[wine] creating the 32-bit prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX" "$VELMORA_WINE_ROOT/settings.reg"
    velmora_wine wineboot -i >/dev/null 2>&1 || { echo "[wine] wineboot could not create $WINEPREFIX" >&2; return 1; }
    velmora_wine wineserver -w
    # Real folders instead of the links into the home folder, so tests never write outside the build.
    local profile="$WINEPREFIX/drive_c/users/$user"
    for d in Desktop Documents Downloads Music Pictures Videos Templates; do
      if [ -L "$profile/$d" ]; then rm -f "$profile/$d"; mkdir -p "$profile/$d"; fi
    done
    [ "$(id -u)" = 0 ] && chown -R "$user:" "$profile"
    touch "$WINEPREFIX/.velmora-ready"
  fi
  # Settings are imported again whenever they differ from the ones the prefix has.
  local settings="$VELMORA_WINE_ROOT/settings.reg"
  velmora_wine_settings >"$settings.new"
  if ! cmp -s "$settings.new" "$settings"; then
    mv "$settings.new" "$settings"
    [ "$(id -u)" = 0 ] && chown "$user:" "$settings"
    velmora_wine wine regedit "$settings" >/dev/null 2>&1
    velmora_wine wineserver -w
  else
    rm -f "$settings.new"
  fi
  # Drives R: (GUI tests) and Q: (in-process tests) are plain folders, for running the installer
  # at the root of a drive; drive S: is a
  # small RAM disk (root only), for writes that run out of room part way.
  # Drive T: is a larger RAM disk that a test fills itself, so a write runs out of room after
  # the install's own check.
  mkdir -p "$VELMORA_WINE_ROOT/drive-q" "$VELMORA_WINE_ROOT/drive-r" "$VELMORA_WINE_ROOT/drive-s" "$VELMORA_WINE_ROOT/drive-t"
  if [ "$(id -u)" = 0 ]; then
    mountpoint -q "$VELMORA_WINE_ROOT/drive-s" ||
      mount -t tmpfs -o size=4m,mode=0755 velmora-small "$VELMORA_WINE_ROOT/drive-s" 2>/dev/null || true
    mountpoint -q "$VELMORA_WINE_ROOT/drive-t" ||
      mount -t tmpfs -o size=24m,mode=0755 velmora-fill "$VELMORA_WINE_ROOT/drive-t" 2>/dev/null || true
    chown "$user:" "$VELMORA_WINE_ROOT"/drive-[qrst]
  fi
  local d
  for d in q r s t; do ln -sfn "$VELMORA_WINE_ROOT/drive-$d" "$WINEPREFIX/dosdevices/$d:"; done
  # Drive M: is C:\users mapped to a drive letter (as "subst M: C:\users" would): a second
  # spelling of every test folder, for the one-copy-per-folder lock.
  ln -sfn "$WINEPREFIX/drive_c/users" "$WINEPREFIX/dosdevices/m:"
  # A persistent server: otherwise every test waits for the last one's server to go away.
  # (It refuses when a server of this prefix is already up, which is just as good.)
  velmora_wine wineserver -p >/dev/null 2>&1 || true
  # Start Wine's own services now, with no terminal or pipe attached: started by the first test,
  # they would keep CTest's output pipe open and CTest would wait for them.
  velmora_wine wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

velmora_wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && velmora_wine wineserver -k >/dev/null 2>&1
  local d
  for d in s t; do
    [ -n "${VELMORA_WINE_ROOT:-}" ] && mountpoint -q "$VELMORA_WINE_ROOT/drive-$d" && umount "$VELMORA_WINE_ROOT/drive-$d"
  done
  [ -n "${VELMORA_XVFB_PID:-}" ] && kill "$VELMORA_XVFB_PID" 2>/dev/null
  return 0
}

# The desktops of the GUI tests: while a GUI test runs it has a desktop to itself, a copy of the
# pass's prefix with its own display, wineserver, drives and (under Wine 10) desktop keeper, so
# the GUI tests run side by side and nothing one does (focus, mouse, the screen's pixels, the DPI
# and the session it restarts) reaches another. CTest hands them out as resources
# (the list of desktops scripts/test-pass.sh hands to ctest); tests/wine-run.sh runs a test in the
# one it got.
velmora_desktop_name() { echo "wine-desktop-$1"; }

# A desktop's prefix is copied from the pass's own, made once, at every pass: each pass starts
# from the same prefix. Wine's DLLs in system32 and winsxs (over 550 MB under Wine 8) are never
# written, so the copy links them; the rest (registry, profile, about 25 MB) is copied. The
# prefix's "wineserver" file names the server's folder under /tmp: the copy makes its own.
velmora_copy_prefix() { # FROM TO
  local from=$1 to=$2 linked=(drive_c/windows/system32 drive_c/windows/winsxs) l
  rm -rf "$to"
  mkdir -p "$to"
  tar -C "$from" "${linked[@]/#/--exclude=./}" --exclude=./wineserver -cf - . | tar -C "$to" -xpf - || return 1
  for l in "${linked[@]}"; do
    [ ! -d "$from/$l" ] || cp -al "$from/$l" "$to/$l" || return 1
  done
}

velmora_desktop_start() { # BUILD_DIR ID: in a subshell of its own, which keeps the variables
  local build=$1 id=$2 source=$VELMORA_WINE_ROOT
  velmora_wine_vars "$build" "$(velmora_desktop_name "$id")"
  local root=$VELMORA_WINE_ROOT
  rm -f "$root/display" "$root/xvfb.pid"
  mkdir -p "$root"
  velmora_copy_prefix "$source/prefix" "$root/prefix" || { echo "[wine] could not copy the prefix to $root" >&2; return 1; }
  cp -p "$source/settings.reg" "$root/settings.reg"
  VELMORA_FREE_DISPLAY=1 velmora_wine_start "$build" "$(velmora_desktop_name "$id")" || return 1
  echo "$VELMORA_XVFB_PID" >"$root/xvfb.pid"
  velmora_keep_desktop
}

velmora_desktops_start() { # BUILD_DIR COUNT
  local id pids=() failed=0 pid
  for id in $(seq "$2"); do
    ( velmora_desktop_start "$1" "$id" ) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return $failed
}

velmora_desktops_stop() { # BUILD_DIR COUNT
  local id pids=() pid
  for id in $(seq "$2"); do
    (
      velmora_wine_vars "$1" "$(velmora_desktop_name "$id")"
      VELMORA_XVFB_PID=$(cat "$VELMORA_WINE_ROOT/xvfb.pid" 2>/dev/null)
      velmora_wine_stop
      rm -f "$VELMORA_WINE_ROOT/display" "$VELMORA_WINE_ROOT/xvfb.pid"
    ) &
    pids+=($!)
  done
  # Only these: the pass's own Xvfb and desktop keeper are background jobs of the same shell.
  for pid in "${pids[@]}"; do wait "$pid"; done
  return 0
}

# The second Wine, Wine 10 in a Debian 13 root.
. "$(dirname "${BASH_SOURCE[0]}")/wine10-env.sh"
