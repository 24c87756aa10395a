#!/usr/bin/env python3
"""Exits 0 when two .xlsx workbooks hold the same parts with the same bytes, apart
from the creation and change times in docProps/core.xml; else names the first
difference and exits 1."""
import re
import sys
import zipfile

TIMES = re.compile(rb"(<dcterms:(created|modified)[^>]*>)[^<]*(</dcterms:\2>)")


def parts(path):
    with zipfile.ZipFile(path) as book:
        return {name: TIMES.sub(rb"\1\3", book.read(name)) for name in book.namelist()}


first, second = parts(sys.argv[1]), parts(sys.argv[2])
if sorted(first) != sorted(second):
    sys.exit("different parts: %s / %s" % (sorted(first), sorted(second)))
for name in first:
    if first[name] != second[name]:
        sys.exit("different part: " + name)
