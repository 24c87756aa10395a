#!/usr/bin/python3
"""Prints a sheet as a real reader finds it.

    read_workbook.py [--reader python|libreoffice|gnumeric] [--profile DIR] FILE

python: xlrd for .xls, openpyxl for .xlsx; libreoffice: LibreOffice Calc headless
(DIF files as Windows-1252), with its user profile in DIR; gnumeric: ssconvert.
Output: the sheet name ("?" where the reader does not tell), then one line per row
with the cells separated by the unit separator (0x1F), without the empty cells at
its end. A cell is its kind and its text: "s" text, "n" number, "?" not told; an
empty cell is empty."""
import argparse
import csv
import os
import re
import subprocess
import sys
import tempfile


def without_trailing_empty_cells(cells):
    while cells and cells[-1] == "":
        cells = cells[:-1]
    return cells


def number_text(value):
    return str(int(value)) if float(value).is_integer() else repr(value)


def rows_xls(path):
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)

    def cell(r, c):
        kind, value = sheet.cell_type(r, c), sheet.cell_value(r, c)
        if kind == xlrd.XL_CELL_NUMBER:
            return "n" + number_text(value)
        if kind == xlrd.XL_CELL_TEXT:
            return "s" + value
        return ""

    return sheet.name, [[cell(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)]


# openpyxl 3.0 hands inline strings over without decoding the "_xHHHH_" character
# codes of the file format; decode them as the format prescribes.
CHARACTER_CODE = re.compile("_x([0-9A-Fa-f]{4})_")


def rows_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[0]

    def cell(value):
        if value is None:
            return ""
        if isinstance(value, str):
            return "s" + CHARACTER_CODE.sub(lambda m: chr(int(m.group(1), 16)), value)
        return "n" + number_text(value)

    return sheet.title, [[cell(v) for v in row] for row in sheet.iter_rows(values_only=True)]


ODF_TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
ODF_OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
ODF_TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"


def odf(namespace, name):
    return "{%s}%s" % (namespace, name)


def odf_text(element):
    """The text of an element of a cell: blanks, tabs and line breaks written out."""
    text = element.text or ""
    for child in element:
        if child.tag == odf(ODF_TEXT, "s"):
            text += " " * int(child.get(odf(ODF_TEXT, "c"), "1"))
        elif child.tag == odf(ODF_TEXT, "tab"):
            text += "\t"
        elif child.tag == odf(ODF_TEXT, "line-break"):
            text += "\n"
        else:
            text += odf_text(child)
        text += child.tail or ""
    return text


def odf_cell(cell):
    kind = cell.get(odf(ODF_OFFICE, "value-type"))
    if kind is None:
        return ""
    if kind == "string":
        return "s" + "\n".join(odf_text(p) for p in cell.iter(odf(ODF_TEXT, "p")))
    return "n" + number_text(float(cell.get(odf(ODF_OFFICE, "value"))))


def rows_flat_ods(path):
    """The first sheet of a flat OpenDocument spreadsheet, with the kinds LibreOffice gave its cells."""
    import xml.etree.ElementTree as ElementTree
    table = next(ElementTree.parse(path).getroot().iter(odf(ODF_TABLE, "table")))
    rows, empty_rows = [], 0
    for row in table.iter(odf(ODF_TABLE, "table-row")):
        cells = []
        for cell in row:
            if cell.tag in (odf(ODF_TABLE, "table-cell"), odf(ODF_TABLE, "covered-table-cell")):
                cells += [odf_cell(cell)] * int(cell.get(odf(ODF_TABLE, "number-columns-repeated"), "1"))
        cells = without_trailing_empty_cells(cells)
        repeat = int(row.get(odf(ODF_TABLE, "number-rows-repeated"), "1"))
        if not cells:
            empty_rows += repeat  # written only when a row with cells follows
            continue
        rows += [[]] * empty_rows + [cells] * repeat
        empty_rows = 0
    return table.get(odf(ODF_TABLE, "name")), rows


def rows_libreoffice(path, profile):
    with tempfile.TemporaryDirectory() as out:
        command = ["soffice", "-env:UserInstallation=file://" + os.path.abspath(profile), "--headless",
                   "--norestore", "--nolockcheck"]
        if path.lower().endswith(".dif"):
            command.append("--infilter=DIF:ANSI")  # the character set Windows-1252
        command += ["--convert-to", "fods", "--outdir", out, path]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return rows_flat_ods(os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".fods"))


def rows_gnumeric(path):
    with tempfile.TemporaryDirectory() as out:
        target = os.path.join(out, "sheet.csv")
        subprocess.run(["ssconvert", "--export-type=Gnumeric_stf:stf_csv", path, target], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(target, encoding="utf-8", newline="") as f:
            return "?", [["?" + cell if cell else "" for cell in row] for row in csv.reader(f)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reader", default="python", choices=["python", "libreoffice", "gnumeric"])
    parser.add_argument("--profile")
    parser.add_argument("path")
    args = parser.parse_args()
    if args.reader == "libreoffice":
        name, rows = rows_libreoffice(args.path, args.profile)
    elif args.reader == "gnumeric":
        name, rows = rows_gnumeric(args.path)
    elif args.path.endswith(".xlsx"):
        name, rows = rows_xlsx(args.path)
    else:
        name, rows = rows_xls(args.path)
    out = sys.stdout.buffer
    out.write(name.encode("utf-8") + b"\n")
    for row in rows:
        out.write("\x1f".join(without_trailing_empty_cells(row)).encode("utf-8") + b"\n")


if __name__ == "__main__":
    main()
