#!/usr/bin/python3
"""Prints the tables of an HTML page as a browser builds them.

    read_page.py FILE

Chromium, headless and with a fresh profile, loads the page and hands over the
document it built; every table without a table inside it is printed, one line per
row with the cells separated by the unit separator (0x1F), and an empty line after
each table. A cell is its text with blanks collapsed as the browser shows them."""
import html.parser
import os
import subprocess
import sys
import tempfile


class Tables(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.open = []  # the tables being read, innermost last: [rows, holds_a_table]
        self.done = []

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            if self.open:
                self.open[-1][1] = True
            self.open.append([[], False])
        elif tag == "tr" and self.open:
            self.open[-1][0].append([])
        elif tag in ("td", "th") and self.open and self.open[-1][0]:
            self.open[-1][0][-1].append("")

    def handle_endtag(self, tag):
        if tag == "table" and self.open:
            rows, holds_a_table = self.open.pop()
            if not holds_a_table:
                self.done.append(rows)

    def handle_data(self, data):
        if self.open and self.open[-1][0] and self.open[-1][0][-1]:
            self.open[-1][0][-1][-1] += data


def rendered_document(path):
    with tempfile.TemporaryDirectory() as profile:
        command = ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--user-data-dir=" + profile, "--dump-dom", "file://" + os.path.abspath(path)]
        return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


def main():
    parser = Tables()
    parser.feed(rendered_document(sys.argv[1]).decode("utf-8"))
    out = sys.stdout.buffer
    for rows in parser.done:
        for row in rows:
            out.write("\x1f".join(" ".join(cell.split()) for cell in row).encode("utf-8") + b"\n")
        out.write(b"\n")


if __name__ == "__main__":
    main()
