"""Finds the running program on the AT-SPI bus and checks what a screen reader is told
about some controls of its main window: their names, descriptions, roles, labels and
the focus at start. Exits 1 with the differences."""
import os
import sys
import time

import pyatspi


def find_program(deadline):
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name and "Tessarin" in app.name:
                for window in app:
                    if window is not None and "Tessarin" in (window.name or ""):
                        return window
        time.sleep(0.3)
    return None


def walk(node, found, depth=0):
    if node is None or depth > 40:
        return
    found.append(node)
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), found, depth + 1)


def main():
    deadline = time.monotonic() + 40
    window = find_program(deadline)
    if window is None:
        print("the main window did not appear on the AT-SPI bus")
        return 1
    # The statistics are filled once the window has been shown.
    while True:
        nodes = []
        walk(window, nodes)
        names = {(n.getRoleName(), n.name) for n in nodes}
        if ("label", "Filme: 0 (0 CDs)") in names or time.monotonic() > deadline:
            break
        time.sleep(0.3)

    def node(role, name):
        return next((n for n in nodes if n.getRoleName() == role and n.name == name), None)

    problems = []
    expected = [
        ("text", "Film :", None),
        ("text", "Kommentar :", None),
        ("list", "Filme", None),
        ("list", "Wunschliste (Spiele)", None),
        ("push button", "Neue Liste", "legt eine neue Datei an"),
        ("push button", "Film nach oben", "verschiebt den markierten Film in der Liste nach oben"),
        ("push button", "Statistik in die Zwischenablage kopieren", "Kopiert die Statistik in die Zwischenablage"),
        ("label", "Filme: 0 (0 CDs)", None),
        ("label", "Verliehen: 0", None),
    ]
    for role, name, description in expected:
        found = node(role, name)
        if found is None:
            problems.append(f"no {role} named {name!r}")
        elif description is not None and found.description != description:
            problems.append(f"{role} {name!r} is described as {found.description!r}, not {description!r}")

    # A combo box is named by the label it is tied to.
    labels = set()
    for n in nodes:
        if n.getRoleName() == "combo box":
            for relation in n.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    labels.update(relation.getTarget(i).name for i in range(relation.getNTargets()))
    for label in ("CD-Format :", "Genre :"):
        if label not in labels:
            problems.append(f"no combo box labelled by {label!r} (found {sorted(labels)})")

    films = node("list", "Filme")
    if films is not None and os.environ.get("TESSARIN_WINDOW_MANAGER"):
        while not films.getState().contains(pyatspi.STATE_FOCUSED) and time.monotonic() < deadline:
            time.sleep(0.3)
        if not films.getState().contains(pyatspi.STATE_FOCUSED):
            problems.append("the film list does not have the focus at start")

    for problem in problems:
        print(problem)
    if not problems:
        print(f"read {len(nodes)} accessible objects of the main window")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
