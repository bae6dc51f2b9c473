#!/usr/bin/env python3
"""Prints how much of the program file is the installer's own code and libraries.
Usage: report_size.py PROGRAM PAYLOAD_FOLDER NAME... (the payload inputs' file names)"""
import os
import sys

program, payload, names = sys.argv[1], sys.argv[2], sys.argv[3:]
total = os.path.getsize(program)
entries = sum(os.path.getsize(os.path.join(payload, name)) for name in names)
own = total - entries
print(f"VelmoraPatch.exe: {total} bytes; the installer's own code, libraries and art: {own / 1024:.0f} KB"
      f" ({own} bytes) besides the {entries}-byte payload")
