"""Opens the statistics window with real keys (xdotool: Alt+A, S) and reads its first
table over AT-SPI, as a screen reader does, against the figures of a small collection.
With --write FILE it writes that collection first. Exits 1 with the differences."""
import subprocess
import sys
import time

import pyatspi

ROW_BYTES = 3072
FIELD_BYTES = 256
# The same collection as the C++ tests' figures fixture.
FILMS = [("Alien", "1", "DVD", "Horror", ""), ("Aliens", "2", "dvd ", "horror", ""),
         ("Heat", "abc", "Dvd", " Horror ", ""), ("Up", "", "VCD", "", ""), ("Fargo", " 2", "", "Drama", ""),
         ("Amadeus", "$1", "VCD", "Drama", ""), ("Ronin", "3", "DVD", "Action", "")]
GAMES = [("Doom", "1", "3D-Shooter", ""), ("Quake", "3", "3d-shooter", ""), ("Tetris", "x", "", "")]
LENDING = ["Alien  ( 1 * DVD )", "Hans - Ronin  ( 3 * DVD )", "Eva - Tom - Doom  ( 3D-Shooter )", "Heat",
           "Grete-Quake  ( 3d-shooter )"]
EXPECTED = [["Horror", "3", "42,9 %"], ["Drama", "2", "28,6 %"], ["ohne Angabe", "1", "14,3 %"],
            ["Action", "1", "14,3 %"]]


def field(text):
    data = text.encode("cp1252")
    return bytes([len(data)]) + data + bytes(FIELD_BYTES - 1 - len(data))


def write_collection(path):
    """Rows of films, games, lending lines and wishes; a slot past a list's end holds "x"."""
    rows = max(len(FILMS), len(GAMES), len(LENDING))
    with open(path, "wb") as out:
        for i in range(rows):
            film = FILMS[i] if i < len(FILMS) else ("x",) * 5
            game = GAMES[i] if i < len(GAMES) else ("x",) * 4
            line = LENDING[i] if i < len(LENDING) else "x"
            row = b"".join(field(t) for t in (*film, *game, line, "x", "x"))
            assert len(row) == ROW_BYTES
            out.write(row)


def find_window(wanted, deadline):
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name and "Tessarin" in app.name:
                for window in app:
                    if window is not None and wanted(window.name or ""):
                        return window
        time.sleep(0.3)
    return None


def find(node, role, name, depth=0):
    if node is None or depth > 40:
        return None
    if node.getRoleName() == role and node.name == name:
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), role, name, depth + 1)
        if found is not None:
            return found
    return None


def main():
    if sys.argv[1:2] == ["--write"]:
        write_collection(sys.argv[2])
        return 0
    if find_window(lambda name: "Tessarin" in name, time.monotonic() + 40) is None:
        print("the main window did not appear on the AT-SPI bus")
        return 1
    time.sleep(1)  # the window manager makes the main window active
    subprocess.run(["xdotool", "key", "--delay", "150", "alt+a", "s"], check=True, timeout=20)
    window = find_window(lambda name: name == "Tessarin - Statistik", time.monotonic() + 20)
    if window is None:
        print("Alt+A, S opened no window \"Tessarin - Statistik\"")
        return 1
    table = find(window, "table", "Filme nach Genre")
    if table is None:
        print("the statistics window has no table \"Filme nach Genre\"")
        return 1
    cells = table.queryTable()
    read = [[cells.getAccessibleAt(row, column).name for column in range(cells.nColumns)]
            for row in range(cells.nRows)]
    if read != EXPECTED:
        print(f"the table reads {read}, not {EXPECTED}")
        return 1
    print("Statistik | Filme nach Genre | " + " / ".join(" ".join(row) for row in read))
    return 0


if __name__ == "__main__":
    sys.exit(main())
