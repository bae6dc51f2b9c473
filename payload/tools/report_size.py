#!/usr/bin/env python3
"""Prints how much of the program file is the installer's own code and libraries."""
import os
import sys

from check_payload import INPUTS

program, payload = sys.argv[1], sys.argv[2]
total = os.path.getsize(program)
entries = sum(os.path.getsize(os.path.join(payload, name)) for name, _, _ in INPUTS)
own = total - entries
print(f"VelmoraPatch.exe: {total} bytes; the installer's own code, libraries and art: {own / 1024:.0f} KB"
      f" ({own} bytes) besides the {entries}-byte payload")
