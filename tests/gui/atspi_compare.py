#!/usr/bin/python3
"""Reads a library search through AT-SPI with pyatspi, as a screen reader does: the
spectrum window's "Search Library..." button pressed by its action, then the table
"Search hits" of the compare window read cell by cell, a hit chosen through the table's
selection, and the scores read from the window's labels. Exits 1 on the first thing not
there.
usage: atspi_compare.py"""
import time

import pyatspi
from gi.repository import GLib

from atspi_find import fail, find

button = find(lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Search Library...",
              "button 'Search Library...'")
print("button:", button.name, "|", button.description)
button.queryAction().doAction(0)
hits = find(lambda n: n.getRole() == pyatspi.ROLE_TABLE and n.name == "Search hits",
            "table 'Search hits'")
rows = []
for _ in range(50):
    try:
        table = hits.queryTable()
        rows = [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)]
                for r in range(table.nRows)]
    except GLib.GError:
        rows = []
    if rows:
        break
    time.sleep(0.1)
for row in rows:
    print("hit:", " | ".join(row))
if not rows or rows[0][:3] != ["1", "Made-up toluene", "999"]:
    fail(f"the first hit does not read as toluene at 999: {rows[:1]}")
if [row[1] for row in rows[1:3]] != ["Made-up xylene", "Made-up ethylbenzene"]:
    fail(f"the next hits do not read as xylene and ethylbenzene: {rows[1:3]}")
# The second hit chosen as a screen reader's user does, through the table's selection.
if not hits.queryTable().addRowSelection(1):
    fail("the table 'Search hits' refuses a row's selection")
scores = find(lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name.startswith("Match factor"),
              "label with the scores")
print("scores:", scores.name.replace("\n", " / "))
for expected in ("Match factor " + rows[1][2], "Cosine ", "Analogue score (modified cosine)"):
    if expected not in scores.name:
        fail(f"the scores do not read {expected!r}: {scores.name!r}")
print("the hits and the scores read as they are shown")
