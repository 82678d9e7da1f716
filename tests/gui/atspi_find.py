"""What the AT-SPI readers share: fail, a walk through an accessible's tree, and find,
which waits for the first accessible of the running quorvel that a predicate takes."""
import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def walk(node, depth=0):
    yield node
    if depth > 14:
        return
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def find(predicate, what):
    for _ in range(100):
        try:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name.lower().startswith("quorvel"):
                    for node in walk(app):
                        if predicate(node):
                            return node
        except GLib.GError:
            pass
        time.sleep(0.1)
    fail(f"no {what} on the accessibility bus")
