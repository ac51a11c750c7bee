"""The archive of a generated phone holds every contact, message, organizer item, call and file of
it, with the same values, as independent readers see them."""

import base64
import csv
import datetime
import hashlib
import json
import pathlib
import xml.etree.ElementTree as ET

import icalendar
import vobject
from hypothesis import given, strategies as st

import strategies as hs
import test_files as tf
import test_organizer as org
import test_phonebook as pb
from conftest import Sim, ok

MODEL = "SGH-E700"


@st.composite
def phones(draw):
    contacts = []
    for i in range(draw(st.integers(0, 4))):
        name, numbers = draw(pb.stored_contact(MODEL))
        if name in {c[0] for c in contacts}:
            continue
        contacts.append((name, numbers))
    cells = []
    for i, (name, numbers) in enumerate(contacts):
        cell = pb.cells_of(name, numbers, True)[0]
        cell["index"] = i + 1
        cells.append(cell)
    messages = [{"index": i + 1, "status": "REC READ", "number": draw(hs.clean_number(12)),
                 "date": "06/03/08,09:15:00+12", "text": t, "coding": "ucs2"}
                for i, t in enumerate(draw(st.lists(hs.hostile_text(1, 30), max_size=3)))]
    items = [{"kind": it["kind"], "date": it["date"], "time": it["time"], "alarm": it["alarm"] is not None,
              "alarmTime": it["alarm"] or it["time"], "text": it["text"], "created": "2026-12-01"}
             # what an organizer holds: the handset's editor and ours take no line end
             for it in draw(st.lists(org.new_items().filter(lambda it: not set(it["text"]) & set("\r\n")),
                                     max_size=3))]
    calls = draw(org.call_lists())
    files = [{"name": f"f{i}.mid", "date": "2005/06/01 08:30",
              "data": base64.b64encode(tf.MIDI_HEADER + body).decode()}
             for i, body in enumerate(draw(st.lists(tf.payloads(2000), max_size=3)))]
    return {"phonebook": {"ME": {"size": 20, "cells": cells}, "SM": {"size": 10, "cells": []}},
            "messages": {"ME": {"size": 50, "items": messages}, "SM": {"size": 10, "items": []}},
            "organizer": {"items": items}, "calls": calls,
            "files": {"pageSize": 3, "folders": [{"name": "Sounds", "kinds": [302, 303, 306], "maxSize": 204800,
                                                  "files": files}]}}


@given(phone=phones())
def test_archive_holds_everything(phone):
    with Sim(MODEL, phone) as sim:
        folder = sim.dir / "archive"
        summary = ok(sim.cli("archive", "--out", str(folder)))
        assert summary["complete"]
        contacts = pb.snapshot(sim)
        items = org.read(sim)
        read(folder, phone, contacts, items)


def unguarded(field):
    """A CSV field as it was before the spreadsheet guard: an apostrophe goes before a field that
    begins with "=", "+", "-" or "@" (an international number among them)."""
    return field[1:] if field[:1] == "'" and field[1:2] in ("=", "+", "-", "@") else field


def read(folder, phone, contacts, items):
    manifest = json.loads((folder / "archive.json").read_text(encoding="utf-8"))
    for name, entry in manifest["files"].items():
        data = (folder / name).read_bytes()
        assert hashlib.sha256(data).hexdigest() == entry["sha256"], name

    vcards = folder / "contacts.vcf"
    cards = list(vobject.readComponents(vcards.read_text(encoding="utf-8"))) if vcards.exists() else []
    assert sorted(c.fn.value for c in cards) == sorted(c[1] for c in contacts)

    xml = folder / "messages.xml"
    bodies = [s.get("body") for s in ET.parse(xml).getroot().iter("sms")] if xml.exists() else []
    assert sorted(bodies) == sorted(m["text"] for m in phone["messages"]["ME"]["items"])

    ics = folder / "calendar.ics"
    summaries = [str(e.get("SUMMARY")) for e in icalendar.Calendar.from_ical(ics.read_bytes()).walk("VEVENT")] \
        if ics.exists() else []
    assert sorted(summaries) == sorted(i["text"] for i in items)

    calls_csv = folder / "calls.csv"
    rows = list(csv.DictReader(calls_csv.open(encoding="utf-8", newline=""))) if calls_csv.exists() else []
    assert sorted((int(r["list"]), unguarded(r["number"])) for r in rows) == sorted(
        (n, e["number"]) for n, name in enumerate(("missed", "received", "dialled"), start=1)
        for e in phone["calls"][name])

    media = folder / "media"
    kept = sorted(p.read_bytes() for p in media.iterdir()) if media.is_dir() else []
    want = sorted(base64.b64decode(f["data"]) for folder_ in phone["files"]["folders"] for f in folder_["files"])
    assert [b for b in kept if b in want] == want
