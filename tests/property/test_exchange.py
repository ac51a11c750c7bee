"""Files the program writes and reads: phonebook files, vCard 3.0, schedule files, iCalendar and
the Android message backup, each read back by the program or by an independent reader."""

import datetime
import json
import xml.etree.ElementTree as ET

import icalendar
import pytest
import vobject
from hypothesis import example, given, strategies as st

import models
import strategies as hs
import test_organizer as org
import test_phonebook as pb
from conftest import Sim, ok, run_cli, spread

NEWER = "SGH-E700"  # UTF-8, seven numbers per phone-memory cell
CP1251 = hs.CYRILLIC + hs.LATIN + "№«»—–‰€"

TEL_KINDS = {"CELL": 0, "WORK": 1, "HOME": 2, "FAX": 4, "VOICE": 5}


def qtx_text():
    return st.one_of(hs.hostile_text(0, 40), st.text(alphabet=CP1251, max_size=99), hs.sized_text(99, "ж"),
                     hs.sized_text(99, "w"))


@st.composite
def qtx_books(draw):
    contacts = []
    for i in range(draw(st.sampled_from([0, 1, 3, 256]) if draw(st.booleans()) else st.integers(0, 5))):
        memory = draw(st.sampled_from(["ME", "SM"])) if i < 8 else "ME"
        numbers = []
        for j in range(draw(st.integers(1, 3)) if i < 8 else 1):
            kind = draw(st.integers(0, 6)) if i < 8 else 0
            value = draw(qtx_text() if kind in (3, 6) else hs.clean_number()) if i < 8 else str(1000 + i)
            numbers.append({"index": i * 3 + j + 1, "kind": kind, "number": value,
                            "type": 145 if value.startswith("+") else 129})
        contacts.append({"memory": memory, "index": i * 3 + 1, "name": draw(qtx_text()) if i < 8 else f"n{i}",
                         "numbers": numbers})
    return {"model": draw(st.integers(0, 34)), "contacts": contacts}


# The placeholder name the phonebook shows for a contact without one, in the interface language
# (English from the language file; the built-in texts are Russian).
NO_NAME = ("No name", "Нет имени")


def comparable(book):
    # A contact without a name is written with the placeholder name.
    return sorted((c["memory"], c["name"] if c["name"] not in NO_NAME else "", tuple(sorted(
        (n["kind"], n["number"], n["index"]) for n in c["numbers"]))) for c in book["contacts"])


@given(book=qtx_books())
@example(book={"model": 4, "contacts": [{"memory": "ME", "index": 1, "name": "Мама\r\n\"OK\"",
                                        "numbers": [{"index": 1, "kind": 0, "number": "+7916", "type": 145}]}]})
@example(book={"model": 0, "contacts": [{"memory": "ME", "index": 1, "name": "",
                                        "numbers": [{"index": 1, "kind": 3, "number": "é", "type": 129}]}]})
def test_qtx_write_then_dump(tmp_path, book):
    path = tmp_path / "book.qtx"
    path.write_bytes(b"previous")
    result = run_cli("qtx", "write", str(path), stdin=json.dumps(book, ensure_ascii=False))
    if result.code != 0:
        assert result.err.strip()
        assert path.read_bytes() == b"previous", "a refused write touched the old file"
        return
    dumped = ok(run_cli("qtx", "dump", str(path)))
    assert dumped["model"] == book["model"]
    assert comparable(dumped) == comparable(book)


@given(data=st.data())
def test_vcf3_export_reads_in_vobject_and_imports_into_an_empty_phone(data):
    name, numbers = data.draw(pb.stored_contact(NEWER))
    with Sim(NEWER, pb.phone_data(me_cells=pb.cells_of(name, numbers, True))) as sim:
        before = pb.snapshot(sim)
        ok(sim.cli("export", "vcf3", "--out", str(sim.dir / "all.vcf")))
        text = (sim.dir / "all.vcf").read_text(encoding="utf-8")
    cards = list(vobject.readComponents(text))
    assert len(cards) == 1 and cards[0].fn.value == name
    seen = []
    for line in cards[0].getChildren():
        if line.name == "TEL":
            seen.append((TEL_KINDS[line.params["TYPE"][0].upper()], line.value))
        elif line.name == "EMAIL":
            seen.append((3, line.value))
        elif line.name == "URL":
            seen.append((6, line.value))
    assert sorted(seen) == sorted(numbers)
    with Sim(NEWER, pb.phone_data()) as empty:
        (empty.dir / "all.vcf").write_text(text, encoding="utf-8")
        result = empty.cli("import", "vcf", str(empty.dir / "all.vcf"), "--to", "ME")
        ok(result)
        assert pb.snapshot(empty) == before


@given(data=st.data(), line_end=st.sampled_from(["\r\n", "\n"]))
def test_vcf_with_byte_order_mark_imports_every_contact(data, line_end):
    """Files from other programs often start with a byte-order mark and end lines either way."""
    contacts = {}
    for _ in range(data.draw(st.integers(1, 3))):
        name, numbers = data.draw(pb.stored_contact(NEWER))
        contacts.setdefault(name, [(k, v) for k, v in numbers if k in (0, 1, 2)][:1] or [(0, "123")])
    cards = "".join(f"BEGIN:VCARD{line_end}VERSION:3.0{line_end}FN:{name}{line_end}" +
                    "".join(f"TEL;TYPE={['CELL', 'WORK', 'HOME'][k]}:{v}{line_end}" for k, v in numbers) +
                    f"END:VCARD{line_end}" for name, numbers in contacts.items())
    with Sim(NEWER, pb.phone_data()) as sim:
        (sim.dir / "in.vcf").write_bytes(("\ufeff" + cards).encode("utf-8"))
        ok(sim.cli("import", "vcf", str(sim.dir / "in.vcf"), "--to", "ME"))
        assert pb.snapshot(sim) == sorted(("ME", n, tuple(sorted(v))) for n, v in contacts.items())


@pytest.mark.parametrize("model", org.MODELS)
@spread(org.MODELS)
@given(items=st.lists(org.new_items(), min_size=1, max_size=4))
def test_sch_export_then_import_into_an_empty_organizer(model, items):
    # The schedule file keeps its texts in the system code page.
    items = [dict(i, text=i["text"].encode("cp1251", errors="ignore").decode("cp1251") or "x") for i in items]
    seeded = [{"kind": i["kind"] if not org.older(model) else 1, "date": i["date"], "time": i["time"],
               "alarm": i["alarm"] is not None, "alarmTime": i["alarm"] or i["time"], "text": i["text"],
               "created": "2026-12-01"} for i in (org.holdable(model, org.for_model(model, i)) for i in items)]
    with Sim(model, {"organizer": {"items": seeded}}) as sim:
        before = org.read(sim)
        ok(sim.cli("export", "sch", "--out", str(sim.dir / "plan.sch")))
        plan = (sim.dir / "plan.sch").read_bytes()
    with Sim(model, {"organizer": {"items": []}}) as empty:
        (empty.dir / "plan.sch").write_bytes(plan)
        result = empty.cli("import", "sch", str(empty.dir / "plan.sch"), "--mode", "3")
        if result.code != 0:
            assert result.err.strip()
        got = org.read(empty)
    # The import takes each text trimmed.
    trimmed = [dict(i, text=i["text"].strip(" ")) for i in before]
    assert sorted(map(org.key, got)) == sorted(map(org.key, trimmed))


@pytest.mark.parametrize("model", org.MODELS)
@spread(org.MODELS)
@given(items=st.lists(org.new_items(), min_size=1, max_size=4))
def test_ics_export_reads_in_icalendar(model, items):
    seeded = [{"kind": i["kind"] if not org.older(model) else 1, "date": i["date"], "time": i["time"],
               "alarm": i["alarm"] is not None, "alarmTime": i["alarm"] or i["time"], "text": i["text"],
               "created": "2026-12-01"} for i in (org.holdable(model, org.for_model(model, i)) for i in items)]
    with Sim(model, {"organizer": {"items": seeded}}) as sim:
        before = org.read(sim)
        ok(sim.cli("export", "ics", "--out", str(sim.dir / "plan.ics")))
        calendar = icalendar.Calendar.from_ical((sim.dir / "plan.ics").read_bytes())
    events = []
    for event in calendar.walk("VEVENT"):
        start = event.decoded("DTSTART")
        date = start if not isinstance(start, datetime.datetime) else start.date()
        events.append((str(event.get("SUMMARY")), date.isoformat()))
    assert sorted(events) == sorted((i["text"], i["date"]) for i in before)


NO_BREAKS = [p for p in hs.HOSTILE_PIECES if "\n" not in p and "\r" not in p]


@pytest.mark.parametrize("model", ["SGH-E700", "SGH-C100"])
@spread(["SGH-E700", "SGH-C100"])
@given(texts=st.lists(hs.hostile_text(1, 120, pieces=NO_BREAKS), min_size=1, max_size=4))
@example(texts=['<b>"&amp;"</b>', "]]>", "😀 -->"])
def test_android_xml_export_reads_in_python_xml(model, texts):
    android_xml(model, texts)


@pytest.mark.parametrize("model", ["SGH-E700"])
@spread(["SGH-E700"])
@given(texts=st.lists(hs.hostile_text(1, 120), min_size=1, max_size=4))
@example(texts=["😀\r\n", "a\nb"])
def test_android_xml_export_keeps_line_breaks(model, texts):
    android_xml(model, texts)


def android_xml(model, texts):
    items = [{"index": i + 1, "status": "REC READ", "number": "+7903111223" + str(i), "date": "06/03/08,09:15:00+12",
              "text": t, "coding": "ucs2"} for i, t in enumerate(texts)]
    items = [i for i in items if sum(2 if ord(c) > 0xFFFF else 1 for c in i["text"]) <= 70]
    with Sim(model, {"messages": {"ME": {"size": 50, "items": items}, "SM": {"size": 10, "items": []}}}) as sim:
        ok(sim.cli("sms", "export", "--format", "android-xml", "--out", str(sim.dir / "sms.xml")))
        root = ET.parse(sim.dir / "sms.xml").getroot()
    got = sorted((s.get("address"), s.get("body")) for s in root.iter("sms"))
    assert got == sorted((i["number"], i["text"]) for i in items)
    assert int(root.get("count")) == len(items)
