#!/usr/bin/env python3
"""Reads an iCalendar file with python3-icalendar, as calendar programs read it, and
prints each event on a line: UID, start day, end day, summary and description,
separated by tabs. A file that the parser rejects, or an event without UID or DTSTAMP,
ends with exit status 2."""
import sys

import icalendar

with open(sys.argv[1], "rb") as f:
    calendar = icalendar.Calendar.from_ical(f.read())
if str(calendar.get("VERSION")) != "2.0" or not calendar.get("PRODID"):
    print("VERSION or PRODID missing", file=sys.stderr)
    sys.exit(2)
for event in calendar.walk("VEVENT"):
    if not event.get("UID") or not event.get("DTSTAMP"):
        print("an event without UID or DTSTAMP", file=sys.stderr)
        sys.exit(2)
    start = event.decoded("DTSTART")
    end = event.decoded("DTEND")
    fields = [str(event["UID"]), start.isoformat(), end.isoformat(), str(event["SUMMARY"]),
              str(event.get("DESCRIPTION", ""))]
    print("\t".join(f.replace("\n", "\\n") for f in fields))
