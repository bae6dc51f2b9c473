#!/bin/sh
# Stands in for the web browser while the GUI tests run: Wine's winebrowser starts it with the
# address the installer handed to the shell, and it appends that address as one line to
# C:\forum-url.log, in the prefix: each GUI test's desktop has a prefix of its own, so tests
# running side by side never read each other's addresses.
printf '%s\n' "$1" >>"$WINEPREFIX/drive_c/forum-url.log"
