#!/usr/bin/python3
"""Prints a workbook's first sheet as read by a real reader: xlrd for .xls,
openpyxl for .xlsx. Output: the sheet name, then one line per row with the cells
separated by the unit separator (0x1F); an empty cell is an empty text."""
import sys


def rows_xls(path):
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    return sheet.name, [[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]


def rows_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[0]
    rows = [["" if v is None else str(v) for v in row] for row in sheet.iter_rows(values_only=True)]
    return sheet.title, rows


def main():
    path = sys.argv[1]
    name, rows = rows_xlsx(path) if path.endswith(".xlsx") else rows_xls(path)
    out = sys.stdout.buffer
    out.write(name.encode("utf-8") + b"\n")
    for row in rows:
        out.write("\x1f".join(row).encode("utf-8") + b"\n")


if __name__ == "__main__":
    main()
