"""Organizer and call log: an added item reads back with its values, a deleted one goes and nothing
else does; the call lists read as the handset keeps them."""

import datetime
import re

import pytest
from hypothesis import example, given, strategies as st

import models
import strategies as hs
from conftest import Sim, ok, spread

MODELS = models.representatives("organizer", "generation", "text_encoding")
CALL_MODELS = models.representatives("call_log")


def older(model):
    return models.row(model)["organizer"] == 1


def item_texts():
    return st.one_of(hs.hostile_text(1, 80), hs.sized_text(255, "ф"), hs.sized_text(255, "z"),
                     hs.sized_text(100, "😀"))


@st.composite
def new_items(draw):
    kind = draw(st.sampled_from([1, 2]))
    date = draw(hs.dates(1970, 2037) if kind == 1 else hs.dates(1900, 2037))
    hour, minute = draw(hs.times())
    alarm = draw(st.one_of(st.none(), hs.times()))
    return {"kind": kind, "date": date.isoformat(), "time": f"{hour:02d}:{minute:02d}",
            "alarm": None if alarm is None else f"{alarm[0]:02d}:{alarm[1]:02d}", "text": draw(item_texts())}


def seed_items(texts):
    return [{"kind": 1, "date": "2026-12-15", "time": "10:30", "alarm": False, "text": t, "created": "2026-12-01"}
            for t in texts]


def key(item):
    return (item["kind"], item["date"], item["time"], item["alarm"], item["alarmTime"] if item["alarm"] else "",
            item["text"])


def eight_bit(model):
    return models.row(model)["text_encoding"] == 1


def expected_key(model, item):
    """The item as the handset keeps it: one time per item on the older list (the alarm's), a
    task's alarm at the task's own time, a birthday's time the alarm's."""
    alarm = item["alarm"] is not None
    time, alarm_time = item["time"], item["alarm"] if alarm else ""
    if older(model) and alarm:
        time = item["alarm"]
    elif not older(model) and item["kind"] == 1 and alarm:
        alarm_time = item["time"]
    elif item["kind"] == 2:
        time = item["alarm"] if alarm else None
    return (item["kind"], item["date"], time, alarm, alarm_time, item["text"])


def matches(model, got, item):
    want = expected_key(model, item)
    have = key(got)
    return have == want if want[2] is not None else have[:2] + have[3:] == want[:2] + want[3:]


def holdable(model, item):
    """An item as a handset can hold it in its own list: no control characters, and no double
    quote in the older list (its layout ends the text at one)."""
    text = re.sub(r"[\x00-\x1f]", "", item["text"])
    if older(model):
        text = text.replace('"', "")
    return dict(item, text=text if text.strip() else "x")


def for_model(model, item):
    """On 8-bit handsets the text goes through the translation table, and the editor shows what
    the handset keeps: only characters of the code page are tried there."""
    if eight_bit(model):
        text = item["text"].encode("cp1251", errors="ignore").decode("cp1251")
        item = dict(item, text=text if text.strip() else "x")
    return item


def read(sim):
    return ok(sim.cli("organizer", "read"))


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(item=new_items(), existing=st.lists(st.text(alphabet=hs.LATIN, min_size=1, max_size=10), max_size=3))
@example(item={"kind": 1, "date": "2008-02-29", "time": "00:00", "alarm": None, "text": "first\nsecond"},
         existing=["a"])
@example(item={"kind": 2, "date": "1970-01-01", "time": "23:59", "alarm": "23:59", "text": 'say "hi", OK'},
         existing=[])
def test_add_reads_back_and_delete_removes_it(model, item, existing):
    item = for_model(model, item)
    with Sim(model, {"organizer": {"items": seed_items(existing)}}) as sim:
        before = read(sim)
        args = ["organizer", "add", "--kind", item["kind"], "--date", item["date"], "--time", item["time"],
                "--text", item["text"]]
        if item["alarm"]:
            args += ["--alarm", item["alarm"]]
        result = sim.cli(*args)
        if result.code != 0:
            assert result.err.strip()
            assert read(sim) == before, "a refused item changed the organizer"
            return
        after = read(sim)
        new = [i for i in after if key(i) not in {key(b) for b in before}]
        assert len(after) == len(before) + 1 and len(new) == 1, (before, after)
        assert matches(model, new[0], item), f"wrote {item!r}, read {new[0]!r}"
        ok(sim.cli("organizer", "delete", "--index", new[0]["index"], "--kind", new[0]["kind"]))
        assert sorted(map(key, read(sim))) == sorted(map(key, before))


@st.composite
def call_lists(draw):
    base = datetime.datetime(2026, 12, 13, 23, 59, 59)
    lists = {}
    for name in ("missed", "received", "dialled"):
        count = draw(st.sampled_from([0, 1, 2, 20]))
        entries = []
        for i in range(count):
            when = base - datetime.timedelta(minutes=draw(st.integers(0, 60 * 24 * 400)) + i)
            entries.append({"number": draw(hs.clean_number(15)), "date": when.strftime("%Y-%m-%d %H:%M:%S")})
        lists[name] = entries
    return lists


@pytest.mark.parametrize("model", CALL_MODELS)
@spread(CALL_MODELS)
@given(calls=call_lists(), data=st.data())
def test_call_lists_read_and_delete(model, calls, data):
    with Sim(model, {"calls": calls}) as sim:
        read_calls = ok(sim.cli("calls", "read", "--no-names"))
        for list_no, name in enumerate(("missed", "received", "dialled"), start=1):
            got = [c for c in read_calls if c["list"] == list_no]
            assert [c["number"] for c in sorted(got, key=lambda c: c["position"])] == \
                   [e["number"] for e in calls[name]], name
        lists = [n for n, name in enumerate(("missed", "received", "dialled"), start=1) if calls[name]]
        if not lists:
            return
        list_no = data.draw(st.sampled_from(lists))
        entries = calls[("missed", "received", "dialled")[list_no - 1]]
        position = data.draw(st.integers(1, len(entries)))
        ok(sim.cli("calls", "delete", "--list", list_no, "--position", position))
        left = [c["number"] for c in sorted(ok(sim.cli("calls", "read", "--no-names", "--list", list_no)),
                                            key=lambda c: c["position"])]
        assert left == [e["number"] for i, e in enumerate(entries, start=1) if i != position]
