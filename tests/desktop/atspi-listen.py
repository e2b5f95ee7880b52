#!/usr/bin/python3
# Hears the events a screen reader hears through AT-SPI and prints one line for each,
# "event | role | name" of what it is about (for a child that was added or removed, of the child),
# after a first line "listening" once it is registered. Runs until it is ended.
import sys

import pyatspi
from gi.repository import GLib


def describe(node):
    if node is None:
        return "none | "
    try:
        return node.getRoleName() + " | " + node.name
    except Exception:  # gone by now: the event still counts
        return "gone | "


def heard(event):
    about = event.any_data if event.type.startswith("object:children-changed") else event.source
    print(event.type + " | " + describe(about), flush=True)


pyatspi.Registry.registerEventListener(heard, "object:", "focus:")
GLib.idle_add(lambda: print("listening", flush=True) and False)
pyatspi.Registry.start()
