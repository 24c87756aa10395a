"""Walks every window of the running program by keyboard, with real key events (xdotool),
and listens on the AT-SPI bus as a screen reader does. Prints what is read for the first
three Tab stops of each window, and checks that the filter's count, a changed combo box
value in the import window and the entry chosen in the search are announced.
Argument: the text file the import window is opened with. Exits 1 with the differences."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

focused = []  # every object that took the focus, in order
focus_readings = []  # what was read of each as it took the focus
changes = []  # (event type, role, name, description) of the announced changes


def on_event(event):
    try:
        if event.type.startswith("object:state-changed:focused"):
            if event.detail1:
                focused.append(event.source)
                top = window_of(event.source)
                focus_readings.append(reading(event.source) + ((top.name or "") if top else "",))
            return
        source = event.source
        changes.append((event.type, source.getRoleName(), source.name or "", source.description or ""))
    except Exception:  # an object that is gone by the time it is read
        pass


def pump(seconds, done=lambda: False):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if done() or time.monotonic() > end:
            return done()
        time.sleep(0.05)


def press(*keys):
    subprocess.run(["xdotool", "key", "--delay", "120", *keys], check=True, timeout=20)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True, timeout=20)


def focus_after(action, seconds=12):
    """The object that has the focus once the action's focus events have settled."""
    before = len(focused)
    action()
    if not pump(seconds, lambda: len(focused) > before):
        return None
    pump(0.6)
    return focused[-1]


def texts_in(node, depth=0):
    """The labels of a window, to tell which one it is."""
    if node is None or depth > 40:
        return []
    found = [node.name] if node.getRoleName() == "label" and node.name else []
    for i in range(node.childCount):
        found += texts_in(node.getChildAtIndex(i), depth + 1)
    return found


def window_of(node):
    for _ in range(40):
        if node is None or node.getRoleName() in ("frame", "dialog", "alert", "window", "file chooser"):
            return node
        node = node.parent
    return None


def value_of(node):
    """The value a reader adds to the name: a number, the text, or a list's chosen entry."""
    if node.getRoleName() in ("list", "table", "tree"):
        for state in (pyatspi.STATE_FOCUSED, pyatspi.STATE_SELECTED):
            for i in range(min(node.childCount, 100)):
                child = node.getChildAtIndex(i)
                if child is not None and child.getState().contains(state):
                    return child.name
        return None
    try:
        return str(node.queryValue().currentValue)
    except NotImplementedError:
        pass
    try:
        text = node.queryText()
        return text.getText(0, min(text.characterCount, 40))
    except NotImplementedError:
        return None


def labels_of(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return " ".join(names)


def reading(node):
    """What a screen reader reads of a Tab stop: role, name, label, description, value."""
    if node is None:
        return ("(no focus change)", "", "", "", None)
    return (node.getRoleName(), node.name or "", labels_of(node), node.description or "", value_of(node))


def tab_stops(first, count=3):
    stops = [first]
    for _ in range(count - 1):
        stops.append(focus_after(lambda: press("Tab"), 4))  # a window of one stop keeps it
    return stops


class Walk:
    def __init__(self, home):
        self.home = home
        self.problems = []
        self.notes = []  # what the walk could not read; a busy machine may be slow
        self.table = []

    def wait_focus(self, keys, wanted, what, seconds=20):
        """Presses the keys and waits until the focus is where it is wanted."""
        before = len(focus_readings)
        press(*keys)
        if pump(seconds, lambda: len(focus_readings) > before and wanted(focus_readings[-1])):
            pump(1)  # where the focus ends, not where it passes on the way
            if wanted(focus_readings[-1]):
                return True
        shown = texts_in(window_of(focused[-1])) if focused else []
        self.problems.append(f"{what}: no focus after {keys}; it went to {focus_readings[before:]} in {shown}")
        return False

    def window(self, title, open_keys, close_keys=("Escape",)):
        """Opens a window by its keys (each group waits for the focus it moves), records
        its first Tab stops and closes it again."""
        for keys in open_keys:
            first = focus_after(lambda keys=keys: press(*keys))
        top = window_of(first)
        if first is None or top is None:
            self.notes.append(f"{title}: no focus after {open_keys}")
            self.back_home()
            return
        for number, stop in enumerate(tab_stops(first), 1):
            self.table.append((title, top.name or "", number, *reading(stop)))
        for key in close_keys:
            focus_after(lambda key=key: press(key))
        self.back_home()

    def back_home(self):
        """Escape until the main window has the focus again, so one stuck window does
        not shift the others."""
        for _ in range(3):
            if focused and window_of(focused[-1]) == self.home:
                return
            focus_after(lambda: press("Escape"), 4)

    def announced(self, what, since, wanted):
        pump(15, lambda: any(wanted(change) for change in changes[since:]))
        found = [change for change in changes[since:] if wanted(change)]
        if not found:
            heard = "\n    ".join(map(repr, changes[since:])) or "nothing"
            self.problems.append(f"{what} is not announced; heard:\n    {heard}")
        return found


def find_program(deadline):
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name and "Tessarin" in app.name:
                for window in app:
                    if window is not None and "Tessarin" in (window.name or ""):
                        return window
        time.sleep(0.3)
    return None


def focused_in(node, depth=0):
    if node is None or depth > 40:
        return None
    if node.getState().contains(pyatspi.STATE_FOCUSED):
        return node
    for i in range(node.childCount):
        found = focused_in(node.getChildAtIndex(i), depth + 1)
        if found is not None:
            return found
    return None


def main():
    import_file = sys.argv[1]
    main_window = find_program(time.monotonic() + 40)
    if main_window is None:
        print("the main window did not appear on the AT-SPI bus")
        return 1
    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:focused", "object:property-change:accessible-description",
        "object:property-change:accessible-name", "object:property-change:accessible-value",
        "object:selection-changed", "object:text-changed")
    walk = Walk(main_window)

    deadline = time.monotonic() + 20
    start = focused_in(main_window)
    while start is None and time.monotonic() < deadline:
        pump(0.3)
        start = focused_in(main_window)
    if start is None:
        print("nothing in the main window has the focus at start")
        return 1
    for number, stop in enumerate(tab_stops(start), 1):
        walk.table.append(("Hauptfenster", main_window.name, number, *reading(stop)))
    focus_after(lambda: press("shift+Tab", "shift+Tab"))

    # The filter's count describes the filter field and is told as it changes.
    if walk.wait_focus(["ctrl+f"], lambda r: r[0] == "text", "the filter field"):
        since = len(changes)
        type_text("ali")
        count = walk.announced("the filter count", since,
                               lambda c: c[0].endswith("accessible-description") and " von " in c[3])
        for change in count:
            walk.table.append(("Filter", "", "-", change[0], change[1], change[2], change[3], None))
        focus_after(lambda: press("Escape"), 4)  # the filter closes
    walk.back_home()

    # The import window tells a combo box's new value.
    if walk.wait_focus(["alt+d", "i"], lambda r: r[5] == "Datei importieren", "the file dialog"):
        type_text(import_file)
        if walk.wait_focus(["Return"], lambda r: r[5].startswith("Importieren") and r[0] == "combo box",
                           "a combo box of the import window"):
            top = window_of(focused[-1])
            since = len(changes)
            press("Down")
            told = walk.announced("a new value in the import window's combo box", since,
                                  lambda c: c[1] == "combo box")
            for change in told:
                walk.table.append(("Import, Down", "", "-", change[0], change[1], change[2], change[3], None))
            for number, stop in enumerate(tab_stops(focused[-1]), 1):
                walk.table.append(("Import", top.name or "", number, *reading(stop)))
    walk.back_home()

    # Return on a search result leaves the reader on its entry in the list.
    if walk.wait_focus(["F3"], lambda r: r[5] == "Tessarin - Suche" and r[0] == "text", "the search text"):
        type_text("Casablanca")
        # The count of results comes in a message first.
        found = walk.wait_focus(["Return"], lambda r: r[0] == "push button" and r[1] == "OK", "the count found")
        if found and walk.wait_focus(["Return"], lambda r: r[0].startswith("table"), "the search results"):
            if walk.wait_focus(["Return"], lambda r: r[0] == "list item" and "Casablanca" in r[1],
                               "the chosen film in the list"):
                walk.table.append(("Suche, Return", "", "-", *focus_readings[-1][:5]))
    walk.back_home()

    # What is read for the first Tab stops of each window; told, not checked.
    overview = ["alt+a", "a", "f"]
    walk.window("Suche", [["F3"]])
    walk.window("Tabellenübersicht", [overview])
    walk.window("Detailansicht", [overview, ["Down", "Return"]], ["Escape", "Escape"])
    walk.window("Optionen", [["F10"]])
    walk.window("Programminfo", [["F1"]])
    walk.window("Tastaturkürzel", [["alt+i", "Down", "Down", "Return"]])
    walk.window("Druckvorschau", [["ctrl+p"]])
    walk.window("Frühere Versionen", [["alt+d", "f"]])

    for row in walk.table:
        print(" | ".join("" if cell is None else str(cell) for cell in row))
    for problem in walk.notes + walk.problems:
        print(problem)
    return 1 if walk.problems else 0


if __name__ == "__main__":
    sys.exit(main())
