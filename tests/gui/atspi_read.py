#!/usr/bin/python3
"""Reads the running quorvel through AT-SPI with pyatspi, as a screen reader does: the
named text fields, the four links and their action, and the worked example's best row
after Calculate. Prints what it finds; exits 1 on the first thing that is not there.
usage: atspi_read.py OPENED_FILE  (where the stand-in xdg-open notes what it opens)"""
import os
import sys
import time

import pyatspi
from gi.repository import GLib

from atspi_find import fail, walk

opened = sys.argv[1]


def find_app():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name.lower().startswith("quorvel"):
                return app
        time.sleep(0.1)
    fail("no application 'quorvel' on the accessibility bus")


def everything(app):
    return [n for n in walk(app)]


app = find_app()
print("application:", app.name)
nodes = everything(app)
fields = {n.name: n for n in nodes if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)}
for name in ("Metastable", "Molecular Ion"):
    if name not in fields:
        fail(f"no text field named {name!r}: {sorted(fields)}")
    print(f"text field {name!r}: {fields[name].description!r}")

buttons = sorted(n.name for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
if buttons != ["Calculate", "Export (TAB)", "Help", "Quit"]:
    fail(f"the buttons are {buttons}")
print("buttons:", buttons)
named = {(pyatspi.ROLE_IMAGE, "Quorvel"), (pyatspi.ROLE_STATUS_BAR, "Status"),
         (pyatspi.ROLE_LIST, "Results")}
found = {(n.getRole(), n.name) for n in nodes}
for role, name in sorted(named):
    if (role, name) not in found:
        fail(f"no accessible of role {role} named {name!r}: {sorted(found, key=str)[:40]}")
print("the picture, the status bar and the list are named")

links = [n for n in nodes if n.getRole() == pyatspi.ROLE_LINK]
if len(links) != 4:
    fail(f"{len(links)} links, not 4: {[l.name for l in links]}")
for link in links:
    action = link.queryAction()
    print(f"link {link.name!r} -> {link.description!r}, action {action.getName(0)!r}")
home = next(l for l in links if l.name == "Homepage Pravix")
home.queryAction().doAction(0)
for _ in range(50):
    if os.path.exists(opened) and open(opened).read().strip():
        break
    time.sleep(0.1)
got = open(opened).read().strip() if os.path.exists(opened) else ""
if not got.startswith("file://") or not got.endswith("guide.html"):
    fail(f"the home page link's action opened {got!r}")
print("the home page link's action opened", got)

calculate = next((n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Calculate"), None)
if calculate is None:
    fail("no button 'Calculate'")
calculate.queryAction().doAction(0)
expected = "error 0.002, M1 386, M2 371, loss 15, m* 356.583"
for _ in range(50):
    # The list is walked while Calculate replaces its lines: an object that went away in
    # the meantime is looked for again.
    try:
        lists = [n for n in everything(app) if n.getRole() == pyatspi.ROLE_LIST and n.name == "Results"]
        # A row replaced while it is read comes back as None: looked for again too.
        rows = [c.name for c in lists[0] if c is not None] if lists else []
    except (GLib.GError, AttributeError):
        lists, rows = [], []
    if rows and rows[0] == expected:
        break
    time.sleep(0.1)
else:
    fail(f"the list 'Results' reads {rows[:3]!r}")
try:
    description = lists[0][0].description
except (GLib.GError, AttributeError):
    description = "(replaced while read)"
print("the best row reads:", rows[0], "|", description)
