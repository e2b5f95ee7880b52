#!/usr/bin/python3
# Prints what a screen reader reads through AT-SPI of one window of a program: for each
# accessible object of the window, one line "role | name | text", indented by its depth, with
# "| focused" on the one that has the focus. Exits 1 while the program or the window is not there.
import sys

import pyatspi


def line(node, depth):
    parts = [node.getRoleName(), node.name]
    try:
        text = node.queryText()
        parts.append(text.getText(0, -1))
    except NotImplementedError:
        parts.append("")
    if node.getState().contains(pyatspi.STATE_FOCUSED):
        parts.append("focused")
    return "  " * depth + " | ".join(parts)


def walk(node, depth, out):
    out.append(line(node, depth))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


program, window = sys.argv[1], sys.argv[2]
for application in pyatspi.Registry.getDesktop(0):
    if application is None or application.name != program:
        continue
    for top in application:
        if top is not None and top.name == window:
            out = []
            walk(top, 0, out)
            print("\n".join(out))
            sys.exit(0)
sys.exit(1)
