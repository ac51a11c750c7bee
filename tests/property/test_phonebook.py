"""Phonebook: what is added, edited, copied, moved or deleted reads back as expected, or is refused
with nothing changed on the phone."""

import re

import pytest
from hypothesis import example, given, strategies as st

import models
import strategies as hs
from conftest import Sim, ok, spread

MODELS = models.representatives("generation", "phonebook", "text_encoding", "phonebook_write")
TEXT_KINDS = (3, 6)
STORED_NUMBER = re.compile(r"\+?[0-9*#]{1,40}")
DIAL_KINDS = (0, 1, 2, 4, 5)


def newer(model):
    return models.row(model)["generation"] == 1


def phone_data(me_cells=(), sm_cells=()):
    return {"phonebook": {"SM": {"size": 20, "textLength": 14, "numberLength": 40, "cells": list(sm_cells)},
                          "ME": {"size": 20, "textLength": 30, "numberLength": 40, "cells": list(me_cells)}}}


def snapshot(sim):
    """Every contact of both memories as comparable values."""
    contacts = ok(sim.cli("phonebook", "read"))
    return sorted((c["memory"], c["name"], tuple(sorted((n["kind"], n["number"]) for n in c["numbers"])))
                  for c in contacts)


def refused(result, before, sim):
    """A refusal: an error code, a message on stderr, and the phone as it was."""
    assert result.code != 0
    assert result.err.strip(), "refused without a message"
    assert snapshot(sim) == before, "a refused command changed the phone"


def names():
    return st.one_of(hs.hostile_text(max_size=34), hs.sized_text(14, hs.CYRILLIC), hs.sized_text(30, "abc"),
                     hs.sized_text(14, "日本"))


def entry_value(kind):
    if kind in TEXT_KINDS:
        return st.one_of(hs.hostile_text(1, 60), st.just("ivanov@example.ru"), st.just("http://example.ru/a?b=c,d"))
    return st.one_of(hs.clean_number(), hs.dial_number(), hs.sized_text(40, "0123456789"))


def kept_name(model, memory, name, editor=False):
    """The name as the phonebook keeps it: trailing blanks dropped (the handset's answers lose
    them), with the editor blanks and line ends around it too; on UTF-8 handsets that ask for it,
    shortened by whole characters until it fits the memory's text length in bytes."""
    name = name.strip() if editor else name.rstrip(" ")
    if models.row(model)["phonebook_write"] and models.row(model)["text_encoding"] == 2:
        limit = 14 if memory == "SM" else 30
        while len(name.encode("utf-8")) > limit:
            name = name[:-1]
        name = name.rstrip()
    return name


def add_reads_back(model, memory, name, kind, value):
    with Sim(model, phone_data()) as sim:
        before = snapshot(sim)
        result = sim.cli("phonebook", "add", "--memory", memory, "--name", name, "--number", value, "--kind", kind)
        if result.code != 0:
            refused(result, before, sim)
            return
        after = snapshot(sim)
        # Blanks and line ends around a number, an e-mail or a web address are dropped, as the
        # editor drops them around a name; the command's answer shows the value kept.
        want = [(memory, kept_name(model, memory, name), ((kind, value.strip()),))]
        assert ok(result)["numbers"][0]["number"] == value.strip()
        assert after == want, f"added {name!r} {kind}:{value!r} as {after!r}"


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(memory=st.sampled_from(["ME", "SM"]), name=names(),
       kind_value=st.integers(0, 5).flatmap(lambda k: st.tuples(st.just(k), entry_value(k))))
@example(memory="ME", name=" Anna ", kind_value=(1, "8-495-123"))
@example(memory="ME", name='Ann "Boss", OK', kind_value=(0, "+79161234567"))
@example(memory="SM", name="Line\nbreak", kind_value=(0, "123"))
@example(memory="ME", name="Mail", kind_value=(3, "+CMS ERROR: 321"))
def test_add_reads_back(model, memory, name, kind_value):
    if memory == "SM" and kind_value[0] != 0:
        memory = "ME"  # test_add_number_kind_to_sim
    add_reads_back(model, memory, name, *kind_value)


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(name=names(), kind_value=st.integers(1, 5).flatmap(lambda k: st.tuples(st.just(k), entry_value(k))))
@example(name="Work", kind_value=(1, "84951234567"))
def test_add_number_kind_to_sim(model, name, kind_value):
    add_reads_back(model, "SM", name, *kind_value)


@pytest.mark.parametrize("model", MODELS)
def test_kind_refused_before_writing_to_a_sim_read_without_kinds(model):
    # Once a SIM cell came back without a kind, the add is refused before anything is written.
    with Sim(model, phone_data(sm_cells=[{"index": 1, "name": "Plain", "number": "123", "type": 129}])) as sim:
        before = snapshot(sim)
        result = sim.cli("--log", sim.dir / "exchange.log", "phonebook", "add", "--memory", "SM", "--name", "Work",
                         "--number", "84951234567", "--kind", 1)
        refused(result, before, sim)
        assert "AT+CPBW" not in (sim.dir / "exchange.log").read_text(encoding="latin-1")


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(name=names(), value=entry_value(6))
@example(name="Web", value="http://example.ru/?a=1,b=2")
# Line ends inside a web address were dropped on the way out on older handsets.
@example(name="", value="http://a\r\nOK\r\nb")
# A blank one was written as an empty address and read back as none.
@example(name="W", value=" ")
def test_add_web_address_reads_back(model, name, value):
    add_reads_back(model, "ME", name, 6, value)


def contact_numbers(multi):
    """Numbers of one contact: one per kind on a multi-number cell, any kinds otherwise."""
    if multi:
        # What a cell holds: numbers as the handset keeps them (digits, "+", "*", "#", within the
        # memory's number length of 40), texts as our writes leave them (no blanks around them,
        # no control character such as a line end, no double quote: the handset's
        # answer cannot carry them, and our writes refuse them; a cell that holds one anyway is
        # reported as unread).
        return st.lists(st.integers(0, 6), min_size=1, max_size=7, unique=True).flatmap(
            lambda kinds: st.tuples(*[st.tuples(st.just(k), entry_value(k).filter(
                lambda v, k=k: v.strip() == v != "" and not any(c == '"' or c < " " for c in v) if k in TEXT_KINDS
                else STORED_NUMBER.fullmatch(v)))
                for k in kinds]))
    return st.lists(st.sampled_from(DIAL_KINDS).flatmap(lambda k: st.tuples(st.just(k), hs.clean_number())),
                    min_size=1, max_size=3)


def cells_of(name, numbers, multi):
    if multi:
        return [{"index": 1, "name": name,
                 "numbers": [{"kind": k, "number": v, "type": 145 if v.startswith("+") else 129} for k, v in numbers]}]
    return [{"index": i + 1, "name": name, "number": v, "kind": k, "type": 145 if v.startswith("+") else 129}
            for i, (k, v) in enumerate(numbers)]


@st.composite
def stored_contact(draw, model):
    multi = newer(model)
    name = draw(st.text(alphabet=hs.LATIN + hs.CYRILLIC, min_size=1, max_size=12).map(str.strip).filter(bool))
    numbers = list(draw(contact_numbers(multi)))
    numbers = list({v: (k, v) for k, v in numbers}.values())  # one cell per distinct number
    return name, numbers


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(data=st.data(), new_name=names())
@example(data=None, new_name="日日日日日日日日日日日日日")
def test_rename_keeps_every_number(model, data, new_name):
    # The fixed example: a name too long for the cells of the older memory; the handset refused
    # it, and the edit still reported success.
    name, numbers = data.draw(stored_contact(model)) if data else ("0", [(0, "0")])
    with Sim(model, phone_data(me_cells=cells_of(name, numbers, newer(model)))) as sim:
        before = snapshot(sim)
        assert before == [("ME", name, tuple(sorted(numbers)))], "the contact did not read as the phone holds it"
        result = sim.cli("phonebook", "edit", "--memory", "ME", "--index", 1, "--name", new_name)
        if result.code != 0:
            refused(result, before, sim)
            return
        assert snapshot(sim) == [("ME", kept_name(model, "ME", new_name, editor=True), before[0][2])]


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(data=st.data(), move=st.booleans())
def test_copy_and_move_to_sim(model, data, move):
    name, numbers = data.draw(stored_contact(model))
    with Sim(model, phone_data(me_cells=cells_of(name, numbers, newer(model)))) as sim:
        before = snapshot(sim)
        result = sim.cli("phonebook", "move" if move else "copy", "--memory", "ME", "--index", 1, "--to", "SM")
        if result.code != 0:
            refused(result, before, sim)
            return
        after = snapshot(sim)
        source = [c for c in after if c[0] == "ME"]
        target = [c for c in after if c[0] == "SM"]
        # A SIM cell holds dialling numbers only: e-mail and web texts stay behind, named in
        # the answer, and a move keeps the contact that still holds them.
        dialled = [v for k, v in before[0][2] if k not in TEXT_KINDS]
        texts = [(k, v) for k, v in before[0][2] if k in TEXT_KINDS]
        assert len(ok(result).get("leftOut", [])) == len(texts)
        if move and texts:
            assert len(source) == 1 and set(texts) <= set(source[0][2]) <= set(before[0][2])
        else:
            assert source == ([] if move else [before[0]])
        # The SIM keeps no kinds here: the numbers themselves must all be there. A name too long
        # for the SIM is shortened after a question (--yes answers it).
        assert len(target) == 1 and target[0][1] == kept_name(model, "SM", name)
        assert sorted(v for _, v in target[0][2]) == sorted(dialled)


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(data=st.data())
def test_delete_removes_exactly_that_contact(model, data):
    first = data.draw(stored_contact(model))
    second = data.draw(stored_contact(model).filter(lambda c: c[0] != first[0]))
    multi = newer(model)
    cells = cells_of(*first, multi)
    other = cells_of(*second, multi)
    for i, cell in enumerate(other):
        cell["index"] = 10 + i
    with Sim(model, phone_data(me_cells=cells + other)) as sim:
        before = snapshot(sim)
        ok(sim.cli("phonebook", "delete", "--memory", "ME", "--index", 1))
        assert snapshot(sim) == [c for c in before if c[1] != first[0]]


def test_found_rename_one_over_the_text_length():
    """Found by the long run."""
    test_rename_keeps_every_number.hypothesis.inner_test("SGH-X450", None, "a" * 31)
