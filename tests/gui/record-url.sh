#!/bin/sh
# Stands in for the web browser while the GUI tests run: Wine's winebrowser starts it with the
# address the installer handed to the shell, and it appends that address as one line to
# forum-url.log in the build's artifacts folder (the Wine prefix is BUILD/wine/prefix).
printf '%s\n' "$1" >>"$WINEPREFIX/../../artifacts/forum-url.log"
