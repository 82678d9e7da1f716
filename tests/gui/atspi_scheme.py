#!/usr/bin/python3
"""Reads the spectrum window's fragmentation scheme through AT-SPI with pyatspi, as a
screen reader does: the "Scheme..." button pressed by its action, then the list "Steps" of
the scheme's window, each step read as a line. Exits 1 on the first thing not there.
usage: atspi_scheme.py"""
import time

import pyatspi
from gi.repository import GLib

from atspi_find import fail, find

button = find(lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Scheme...",
              "button 'Scheme...'")
print("button:", button.name, "|", button.description)
button.queryAction().doAction(0)
steps = find(lambda n: n.getRole() == pyatspi.ROLE_LIST and n.name == "Steps", "list 'Steps'")
for _ in range(50):
    try:
        read = [child.name for child in steps]
    except GLib.GError:
        read = []
    if read:
        break
    time.sleep(0.1)
for line in read:
    print("step:", line)
for expected in ("136 \u2192 105, loss 31 OCH3, m* 81.07, confirmed",
                 "105 \u2192 77, loss 28 C2H4 or CO, m* 56.47, confirmed",
                 "77 \u2192 51, loss 26 C2H2, m* 33.78, confirmed"):
    if expected not in read:
        fail(f"the list 'Steps' does not read {expected!r}: {read}")
print("the scheme reads as its steps")
