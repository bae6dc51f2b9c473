#!/bin/sh
# x-screen.sh OUT: the X display's own picture of the whole screen as a PPM file OUT, taken with
# ImageMagick's import (one GetImage of the root window, which is what the display shows; it agrees
# with Xvfb's own framebuffer). Not xwd -root: its picture has a box that lies wholly over another
# window of the program as a black rectangle, while the display shows the box.
# Started by the GUI tests from inside Wine; a Unix program started that way gives no exit code
# back, so the outcome is a file: OUT when it worked, OUT.failed with the reason when not.
out=$1
rm -f "$out" "$out.failed"
if import -silent -display "$DISPLAY" -window root -depth 8 "ppm:$out.part" 2>"$out.log"; then
  mv "$out.part" "$out"
else
  { echo "import failed on display $DISPLAY:"; cat "$out.log"; } >"$out.failed.part"
  mv "$out.failed.part" "$out.failed"
fi
rm -f "$out.log" "$out.part"
