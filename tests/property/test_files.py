"""Phone files: bytes put on a directory handset come back the same; a melody uploaded into a slot
lists with its name and size; a camera handset lists every photo it holds."""

import pytest
from hypothesis import example, given, strategies as st

import models
import strategies as hs
from conftest import Sim, ok, spread

# Directory handsets (their folders take the kinds they list) and slot handsets of each file system.
TREE_MODELS = [m for m in models.representatives("file_system") if models.row(m)["file_system"] == 3]
SLOT_MODELS = [m for m in models.representatives("file_system", "media_read") if models.row(m)["file_system"] != 3]
CAMERA_MODEL = "SGH-E300"  # a slot handset whose photos list in a camera folder

MIDI_HEADER = b"MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk"
# Bytes that frame the transfer protocols or the AT answers, to be found inside the data.
NASTY = [b"\x00", b"\r", b"\n", b"\r\n", b"#OK#", b"##>", b"OK\r\n", b"\r\nERROR\r\n", b"\x1a", b"\x1b", b"\xff"]


def payloads(max_size=6000):
    chunk = st.one_of(st.sampled_from(NASTY), st.binary(min_size=1, max_size=64))
    sizes = st.sampled_from([0, 1, 127, 128, 129, 1023, 1024, 1025, 4096])
    exact = sizes.flatmap(lambda n: st.binary(min_size=n, max_size=n))
    return st.one_of(st.lists(chunk, max_size=80).map(b"".join), exact).filter(lambda b: len(b) <= max_size)


def file_names():
    stem = st.one_of(st.text(alphabet=hs.LATIN.replace(" ", "") + "_-", min_size=1, max_size=20),
                     st.text(alphabet=hs.CYRILLIC, min_size=1, max_size=20),
                     hs.hostile_text(1, 20))
    return stem.map(lambda s: s + ".mid")


def tree_data():
    return {"files": {"pageSize": 3, "folders": [
        {"name": "Sounds", "kinds": [302, 303, 306], "maxSize": 204800,
         "files": [{"name": "Keep.mid", "date": "2005/06/01 08:30", "size": 300}]}]}}


def listing(sim, folder):
    return sorted((f["name"], f["size"]) for f in ok(sim.cli("fs", "ls", folder)) if not f["folder"])


@pytest.mark.parametrize("model", TREE_MODELS)
@spread(TREE_MODELS)
@given(body=payloads(), name=file_names())
@example(body=b"#OK#\r\n##>\x00" * 200, name="Мелодия, 1.mid")
@example(body=b"", name="empty.mid")
@example(body=b"OK", name='say "hi".mid')
def test_put_then_get_gives_the_same_bytes(model, body, name):
    with Sim(model, tree_data()) as sim:
        local = sim.dir / "upload.mid"
        local.write_bytes(MIDI_HEADER + body)
        before = listing(sim, "/Sounds")
        result = sim.cli("fs", "put", str(local), "/Sounds", "--name", name)
        if result.code != 0:
            assert result.err.strip()
            assert listing(sim, "/Sounds") == before, "a refused upload changed the folder"
            return
        assert listing(sim, "/Sounds") == sorted(before + [(name, len(MIDI_HEADER) + len(body))])
        target = sim.dir / "down.bin"
        ok(sim.cli("fs", "get", "/Sounds/" + name, str(target)))
        assert target.read_bytes() == MIDI_HEADER + body


def slot_data():
    store = {"slots": 20, "maxSize": 65536, "blockSize": 1024, "storeBytes": 262144, "items": []}
    return {"media": {"melody": dict(store), "picture": dict(store)}}


@pytest.mark.parametrize("model", SLOT_MODELS)
@spread(SLOT_MODELS)
@given(body=payloads(3000), name=st.one_of(st.text(alphabet=hs.LATIN.replace(" ", ""), min_size=1, max_size=12),
                                          hs.hostile_text(1, 20), hs.sized_text(20, "щ")))
@example(body=b"", name="\r\nOK\r\n")
@example(body=b"\r\n", name='say "hi"')
def test_melody_upload_lists_with_its_name_and_size(model, body, name):
    with Sim(model, slot_data()) as sim:
        local = sim.dir / "tune.mid"
        local.write_bytes(MIDI_HEADER + body)
        result = sim.cli("media", "upload", str(local), "--name", name)
        if result.code != 0:
            assert result.err.strip()
            assert ok(sim.cli("media", "list", "--kind", "melody")) == []
            return
        listed = ok(sim.cli("media", "list", "--kind", "melody"))
        assert [(m["name"], m["size"]) for m in listed] == [(name, len(MIDI_HEADER) + len(body))]


def test_found_name_holding_an_error_text():
    """Found by the long run."""
    test_put_then_get_gives_the_same_bytes.hypothesis.inner_test("SGH-E700", b"", "+CME ERROR: 20.mid")


@st.composite
def photos(draw):
    """Photos a camera handset took: its own names (Latin or Cyrillic, the handset's numbering),
    sizes from none to a large picture, dates within the handsets' years."""
    shots = []
    for name in draw(st.lists(st.text(alphabet=hs.LATIN.replace(" ", "") + hs.CYRILLIC + "_-", min_size=1,
                                      max_size=20), max_size=6, unique=True)):
        day = draw(hs.dates(2003, 2037))
        hour, minute = draw(hs.times())
        shots.append({"name": name + ".jpg", "size": draw(st.sampled_from([0, 1, 2048, 65535, 65536, 1 << 20])),
                      "date": f"{day:%Y/%m/%d} {hour:02d}:{minute:02d}"})
    return shots


@given(shots=photos())
@example(shots=[{"name": "Photo001.jpg", "size": 2048, "date": "2005/07/01 10:20"}])
def test_camera_lists_every_photo(shots):
    # Camera handsets have no command to read, write or delete a photo: the round trip there is
    # the list, every photo with its name, size and date.
    with Sim(CAMERA_MODEL, {"files": {"camera": shots}}) as sim:
        listed = ok(sim.cli("fs", "ls", "/Camera"))
        assert [(f["name"], f["size"], f["date"]) for f in listed] == [(s["name"], s["size"], s["date"]) for s in shots]
