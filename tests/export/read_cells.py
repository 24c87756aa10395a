#!/usr/bin/env python3
"""Prints the cells of a CSV file as python's csv module reads it (";" between cells,
UTF-8 with a byte-order mark), or of the first sheet of an .xlsx workbook as openpyxl
reads it: one row a line, each cell as the hex digits of its UTF-8 bytes, cells
separated by commas. A workbook cell that holds a formula is an error (exit status 2):
an export must never make a spreadsheet run one."""
import csv
import sys


def show(rows):
    for row in rows:
        print(",".join(("" if cell is None else str(cell)).encode("utf-8").hex() for cell in row))


path = sys.argv[1]
if path.endswith(".xlsx"):
    import openpyxl

    sheet = openpyxl.load_workbook(path).worksheets[0]
    formulas = [f"{c.coordinate}: {c.value}" for row in sheet.iter_rows() for c in row if c.data_type == "f"]
    if formulas:
        print("formulas in " + path + ": " + ", ".join(formulas), file=sys.stderr)
        sys.exit(2)
    show(sheet.iter_rows(values_only=True))
else:
    with open(path, encoding="utf-8-sig", newline="") as f:
        show(csv.reader(f, delimiter=";", strict=True))
