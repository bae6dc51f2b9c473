#!/bin/sh
# x-screen.sh OUT: what the X display shows, the whole screen, as a PPM file OUT. Read from the
# private Xvfb's screen memory, which it keeps as a file in xwd's format (VELMORA_SCREEN_FILE,
# Xvfb -fbdir, scripts/wine-env.sh): those are the pixels on the screen, whatever the windows.
# Not xwd -root: it builds its picture window by window, and where two of Wine's windows with the
# same colormap overlap it reads the lower one, which the X server leaves black under the upper
# one, so a box over the program's window comes out as a black rectangle.
# Started by the GUI tests from inside Wine; a Unix program started that way gives no exit code
# back, so the outcome is a file: OUT when it worked, OUT.failed with the reason when not.
out=$1
rm -f "$out" "$out.failed"
if [ ! -r "${VELMORA_SCREEN_FILE:-}" ]; then
  echo "no screen memory file of the display at '${VELMORA_SCREEN_FILE:-}' (an Xvfb started without -fbdir: end it)" \
    >"$out.failed.part"
  mv "$out.failed.part" "$out.failed"
elif convert "xwd:$VELMORA_SCREEN_FILE" -depth 8 "ppm:$out.part" 2>"$out.log"; then
  mv "$out.part" "$out"
else
  { echo "could not read the screen memory file $VELMORA_SCREEN_FILE:"; cat "$out.log"; } >"$out.failed.part"
  mv "$out.failed.part" "$out.failed"
fi
rm -f "$out.log" "$out.part"
