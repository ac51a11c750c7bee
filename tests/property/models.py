"""The handset model table, read from the client's own source so the properties follow it."""

import pathlib
import re

_SOURCE = pathlib.Path(__file__).resolve().parents[2] / "src" / "phone" / "ModelTable.cpp"

COLUMNS = (
    "code generation phonebook organizer message message_format call_log upload_flags picture_type "
    "gif_type animation_type melody_parameter settle picture file_manager file_system melody_kinds "
    "picture_kinds text_encoding firmware_query media_read phonebook_write screen_width screen_height"
).split()


def _rows():
    rows = []
    for line in _SOURCE.read_text(encoding="utf-8").splitlines():
        m = re.match(r'\s*\{"([^"]+)",\s*(.*)\},\s*$', line)
        if not m:
            continue
        rest = m.group(2)
        arrays = [[int(v, 0) for v in a.split(",")] for a in re.findall(r"\{([^}]*)\}", rest)]
        scalars = [int(v.strip(), 0) for v in re.sub(r"\{[^}]*\}", "@", rest).split(",") if v.strip() != "@"]
        values = [m.group(1)] + scalars[:15] + arrays + scalars[15:]
        rows.append(dict(zip(COLUMNS, values)))
    return rows


ROWS = _rows()
assert len(ROWS) == 35, "the model table changed shape"


def _row_of(text):
    for i, row in enumerate(ROWS[1:], start=1):
        if row["code"] in text:
            return i
    return 0


def model_text(row_index):
    """A model text the handset would report that selects this row."""
    code = ROWS[row_index]["code"]
    for text in ("SGH-" + code + "0", "SGH-" + code + "00", "SGH-" + code):
        if _row_of(text) == row_index:
            return text
    raise AssertionError("no model text selects row " + code)


def representatives(*columns):
    """One model text per distinct combination of the given columns (the first row that has it)."""
    seen = {}
    for i, row in enumerate(ROWS[1:], start=1):
        key = tuple(row[c] if not isinstance(row[c], list) else tuple(row[c]) for c in columns)
        seen.setdefault(key, model_text(i))
    return list(seen.values())


def row(model):
    return ROWS[_row_of(model)]
