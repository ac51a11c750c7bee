"""Messages: a stored text opens as the same text, and what the handset holds is read as an
independent PDU decoder reads it."""

import os
import pathlib
import re
import struct
import tempfile
import termios
import time
import tty

import gammu
import pytest
from hypothesis import assume, example, given, strategies as st

import models
import strategies as hs
from conftest import Sim, ok, run_cli, spread

MODELS = models.representatives("message", "message_format")
SMSC = "+79168999100"

# The GSM default alphabet (with the characters that take an escape) and UCS2 beyond it.
GSM7 = ("@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§"
        "¿abcdefghijklmnopqrstuvwxyzäöñüà")
GSM7_EXT = "{}[]~\\|^€"


def message_texts():
    return st.one_of(
        hs.hostile_text(1, 200, pieces=NO_BREAKS),
        st.text(alphabet=GSM7.replace("\n", "").replace("\r", "") + GSM7_EXT, min_size=1, max_size=400),
        # one part and one character over, in both codings
        hs.sized_text(160, "a"), hs.sized_text(153 * 2, "b"), hs.sized_text(70, "ж"), hs.sized_text(67 * 2, "я"),
        hs.sized_text(80, GSM7_EXT),
        st.text(alphabet=hs.CYRILLIC + "😀漢\"", min_size=1, max_size=150),
    )


NO_BREAKS = [p for p in hs.HOSTILE_PIECES if "\n" not in p and "\r" not in p]


def texts_with_breaks():
    return st.tuples(message_texts(), st.sampled_from(["\n", "\r\n", "\r"]), message_texts()).map("".join)


def stored(sim, memory="ME"):
    return ok(sim.cli("sms", "read", "--memory", memory))


def sent_text(text):
    """The composer sends a line break as CR LF (its length counter counts both), so a lone LF
    comes back as CR LF and nothing else changes."""
    return re.sub(r"(?<!\r)\n", "\r\n", text)


def store_then_open(model, text):
    with Sim(model, {"messages": {"ME": {"size": 50, "items": []}, "SM": {"size": 10, "items": []}}}) as sim:
        result = sim.cli("sms", "send", "--smsc", SMSC, "--to", "+79031112233", "--text", text, "--store",
                         "--memory", "ME")
        if result.code != 0:
            assert result.err.strip()
            assert stored(sim) == [], "a refused message left parts behind"
            return
        parts = stored(sim)
        assert len(parts) == ok(result)["parts"]
        if models.row(model)["message"] in (4, 5) and len(parts) > 1 and not any(p["isEms"] for p in parts):
            # These handsets decode a stored part themselves and give it without its header, so
            # the parts no longer know each other: each reads as a message of its own.
            assert "".join(p["body"] for p in sorted(parts, key=lambda p: p["index"])) == sent_text(text)
            return
        opened = ok(sim.cli("sms", "open", "--memory", "ME", "--index", parts[0]["index"]))
        assert opened["missing"] == []
        assert opened["text"] == sent_text(text)


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(text=message_texts())
@example(text="ends OK and +CMS ERROR: 321 inside")
@example(text="😀 outside sixteen bits")
@example(text="a" * 161)
def test_store_then_open(model, text):
    store_then_open(model, text)


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(text=texts_with_breaks())
@example(text="line one\nline two")
@example(text="ends\r\nOK\r\n and +CMS ERROR: 321 inside")
# A part ending in the CR of a line break on an octet boundary lost it (taken for padding).
@example(text="b" * 305 + "\n=")
def test_store_then_open_with_line_breaks(model, text):
    store_then_open(model, text)


class Terminal:
    """A plain AT client on the simulator's pseudo-terminal, to read the PDUs as they are stored."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        termios.tcflush(self.fd, termios.TCIOFLUSH)

    def command(self, line, timeout=10.0):
        os.write(self.fd, line.encode() + b"\r")
        answer = b""
        deadline = time.monotonic() + timeout
        while not re.search(rb"\r\n(OK|ERROR|\+CMS ERROR: \d+|\+CME ERROR: \d+)\r\n$", answer):
            assert time.monotonic() < deadline, f"no final line after {line!r}: {answer!r}"
            os.set_blocking(self.fd, False)
            try:
                answer += os.read(self.fd, 4096)
            except BlockingIOError:
                time.sleep(0.01)
        return answer.decode("latin-1")

    def close(self):
        os.close(self.fd)


def decode_with_gammu(pdu_hex):
    pdu = bytes.fromhex(pdu_hex)
    sms = gammu.DecodePDU(pdu)
    if sms["Coding"] == "Unicode_No_Compression":
        # gammu doubles "~" in a UCS2 text and cuts the result at the length: the units are
        # read here instead, as the PDU's own layout gives them.
        sms["Text"] = ucs2_text(pdu)
    elif sms["Coding"] == "Default_No_Compression":
        # gammu takes a 7-bit text as one character per septet, so each escape pair ("{" takes
        # two septets) leaves one more character at the end: a NUL, or whatever its buffer held.
        # The text has as many characters as septets that are not escapes.
        values = septets(pdu)
        sms["Text"] = sms["Text"][:len(values) - values.count(0x1B)].replace("\x00", "")
    return sms


def user_data(pdu):
    """The first octet, the user data length and the user data of a deliver or submit PDU."""
    at = 1 + pdu[0]  # service centre
    first = pdu[at]
    at += 1
    if first & 3 == 1:
        at += 1  # message reference
    at += 2 + (pdu[at] + 1) // 2  # address: digit count, type, digits
    at += 2  # protocol identifier, coding
    if first & 3 == 0:
        at += 7  # service centre time stamp
    else:
        at += {0: 0, 2: 1}.get((first >> 3) & 3, 7)  # validity period
    return first, pdu[at], pdu[at + 1:]


def ucs2_text(pdu):
    """The text of a deliver or submit PDU whose user data are UCS2 (header skipped)."""
    first, length, data = user_data(pdu)
    data = data[:length]
    if first & 0x40:
        data = data[1 + data[0]:]
    return data.decode("utf-16-be")


def septets(pdu):
    """The septet values of a 7-bit deliver or submit PDU without a header."""
    _, count, data = user_data(pdu)
    bits = int.from_bytes(data, "little")
    return [(bits >> (7 * i)) & 0x7F for i in range(count)]


@st.composite
def stored_messages(draw):
    items = []
    for index in range(1, draw(st.integers(1, 4)) + 1):
        text = draw(st.one_of(hs.hostile_text(1, 60, pieces=NO_BREAKS),
                              st.text(alphabet=GSM7.replace("\n", "").replace("\r", ""), min_size=1, max_size=160),
                              st.text(alphabet=hs.CYRILLIC + "😀", min_size=1, max_size=70)))
        coding = draw(st.sampled_from(["", "ucs2", "7bit"]))
        if coding == "7bit":
            text = "".join(c for c in text if c in GSM7)[:160] or "x"
        elif coding == "" and all(ord(c) <= 127 for c in text):
            # The handset keeps such a text in 7 bits: only what the GSM alphabet has (no tab).
            text = "".join(c for c in text if c in GSM7 + GSM7_EXT)[:80] or "x"
        if coding == "ucs2" or (coding == "" and any(ord(c) > 127 for c in text)):
            text = text[:70]
            if sum(2 if ord(c) > 0xFFFF else 1 for c in text) > 70:
                text = text[:35]
        status = draw(st.sampled_from(["REC READ", "REC UNREAD", "STO SENT", "STO UNSENT"]))
        number = draw(st.tuples(st.sampled_from(["", "+"]), st.text("0123456789", min_size=1, max_size=15)).map("".join))
        item = {"index": index, "status": status, "number": number, "text": text}
        if status.startswith("REC"):
            item["date"] = "06/03/08,09:15:00+12"
        if coding:
            item["coding"] = coding
        items.append(item)
    return items


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(items=stored_messages())
@example(items=[{"index": 1, "status": "REC READ", "number": "+7916", "date": "06/03/08,09:15:00+12",
                 "text": "ends OK and +CMS ERROR: 321 inside"}])
@example(items=[{"index": 1, "status": "STO SENT", "number": "0", "text": "~OK", "coding": "ucs2"}])
# gammu read a character past the end of a text of escape pairs (a harness fault, not ours).
@example(items=[{"index": 1, "status": "REC READ", "number": "0", "date": "06/03/08,09:15:00+12", "text": "{{",
                 "coding": "7bit"}])
def test_read_equals_independent_decoding(model, items):
    read_equals_independent_decoding(model, items)


@pytest.mark.parametrize("model", MODELS)
@spread(MODELS)
@given(status=st.sampled_from(["REC READ", "STO UNSENT"]))
def test_empty_message_reads_empty(model, status):
    item = {"index": 1, "status": status, "number": "+7916", "text": ""}
    if status == "REC READ":
        item["date"] = "06/03/08,09:15:00+12"
    read_equals_independent_decoding(model, [item])


def read_equals_independent_decoding(model, items):
    with Sim(model, {"messages": {"ME": {"size": 50, "items": items}, "SM": {"size": 10, "items": []}}}) as sim:
        parts = {p["index"]: p for p in stored(sim)}
        terminal = Terminal(sim.port)
        try:
            assume("OK" in terminal.command("AT+CMGF=0"))
            terminal.command('AT+CPMS="ME","ME","ME"')
            listing = terminal.command("AT+CMGL=4")
        finally:
            terminal.close()
        pdus = re.findall(r"\+CMGL: (\d+),[^\r]*\r\n(?:\r\n)?([0-9A-Fa-f]+)\r\n", listing)
        assert sorted(int(i) for i, _ in pdus) == sorted(parts)
        for index, pdu in pdus:
            decoded = decode_with_gammu(pdu)
            part = parts[int(index)]
            assert part["body"] == decoded["Text"], f"part {index}: {part!r} vs {decoded!r}"
            assert part["number"] == decoded["Number"]


def write_bmp(path, rows):
    """A 24-bit BMP of black (True) and white pixels, rows top to bottom."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) // 4 * 4
    data = b"".join(b"".join(b"\0\0\0" if p else b"\xff\xff\xff" for p in row).ljust(stride, b"\0")
                    for row in reversed(rows))
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54) + \
        struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    path.write_bytes(header + data)


def read_bmp(path):
    """Black (True) and white pixels of an uncompressed 1- or 24-bit BMP, rows top to bottom."""
    raw = path.read_bytes()
    offset, = struct.unpack_from("<I", raw, 10)
    _, width, height, _, bits = struct.unpack_from("<IiiHH", raw, 14)
    stride = (width * bits + 31) // 32 * 4
    palette = [raw[54 + 4 * i:57 + 4 * i] for i in range(2)] if bits == 1 else []
    rows = []
    for y in range(abs(height)):
        line = raw[offset + y * stride:offset + (y + 1) * stride]
        if bits == 1:
            rows.append([sum(palette[(line[x // 8] >> (7 - x % 8)) & 1]) < 384 for x in range(width)])
        else:
            rows.append([sum(line[3 * x:3 * x + 3]) < 384 for x in range(width)])
    return rows[::-1] if height > 0 else rows


@st.composite
def pictures(draw):
    """Black-and-white pictures an EMS picture carries: up to 1024 pixels, rows of whole octets."""
    width = draw(st.sampled_from([8, 16, 32, 64, 72, 128, 256]))
    height = draw(st.integers(1, 1024 // width))
    return [draw(st.lists(st.booleans(), min_size=width, max_size=width)) for _ in range(height)]


@given(rows=pictures())
@example(rows=[[True, False] * 128] * 4)
@example(rows=[[x % 3 == 0 for x in range(16)] for _ in range(16)])
def test_ems_picture_builds_and_views_the_same_pixels(rows):
    with tempfile.TemporaryDirectory(prefix="hdprop") as folder:
        folder = pathlib.Path(folder)
        (folder / "out").mkdir()
        write_bmp(folder / "in.bmp", rows)
        built = run_cli("ems", "build", "--kind", "picture", str(folder / "in.bmp"))
        if built.code != 0:
            assert built.err.strip()
            return
        view = ok(run_cli("ems", "view", ok(built)["ud"], "--save-dir", str(folder / "out")))
        [picture] = [o for o in view["objects"] if o["kind"] == "picture"]
        assert (picture["width"], picture["height"]) == (len(rows[0]), len(rows))
        assert read_bmp(pathlib.Path(picture["file"])) == rows


# Inputs the long runs found. On SGH-C100 (an 8-bit handset read in text mode) the handset gives
# "¡" as "?", its code page lacking it; the slot is read again in PDU mode.
FOUND = [
    ("SGH-E710", [{"index": 1, "status": "REC READ", "number": "0", "date": "06/03/08,09:15:00+12", "text": "OK"}]),
    ("SGH-C100", [{"index": 1, "status": "REC READ", "number": "0", "date": "06/03/08,09:15:00+12", "text": "¡",
                   "coding": "7bit"}]),
    ("SGH-A800", [{"index": 1, "status": "REC READ", "number": "0", "date": "06/03/08,09:15:00+12", "text": "{",
                   "coding": "7bit"}]),
]


@pytest.mark.parametrize("model,items", FOUND, ids=[m for m, _ in FOUND])
def test_found_read_faults(model, items):
    read_equals_independent_decoding(model, items)


def test_found_long_ucs2_on_part_dropping_handset():
    store_then_open("SGH-E710", "ж" * 73)
