"""Hostile data shared by every area: texts with the characters and words that break parsers,
dialling numbers with every sign a handset keeps, dates and counts at their edges."""

import datetime

from hypothesis import strategies as st

# Pieces each chosen for a reason: the framing of answers ("OK", "ERROR", a result code inside a
# value), the quoting and separators of command lines and files, line breaks, characters of every
# script and of the planes above 16 bits, and spreadsheet-formula starters.
HOSTILE_PIECES = [
    "OK", "ERROR", "+CMS ERROR: 321", "+CME ERROR: 20", "\r\nOK\r\n", "\n", "\r\n", "\r", '"', '",', "\\",
    ",", ";", ":", "=", "+", "-", "@", "#", "*", "'", "<b>", "&amp;", " ", "  ", "\t",
    "Привет", "Ёж", "é", "ñ", "ß", "Ω", "λόγος", "漢字", "한국", "😀", "👍🏽", "𝄞", "€", "{", "}", "[", "]", "~", "^", "|",
    "$", "_", "¤", "£", "¥", "§",
]

CYRILLIC = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"
LATIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .!?()"


def alphabet_text(alphabet, min_size=0, max_size=40):
    return st.text(alphabet=alphabet, min_size=min_size, max_size=max_size)


def hostile_text(min_size=0, max_size=60, pieces=HOSTILE_PIECES, plain=LATIN + CYRILLIC):
    """Text built of hostile pieces and plain letters, with a formula starter in front now and then."""
    piece = st.one_of(st.sampled_from(pieces), alphabet_text(plain, 1, 8))
    body = st.lists(piece, max_size=12).map("".join)
    lead = st.sampled_from(["", "", "", "=", "+", "-", "@"])
    return st.tuples(lead, body).map("".join).filter(lambda s: min_size <= len(s) <= max_size)


def sized_text(limit, alphabet):
    """Texts of a length at, just under and just over `limit` characters of `alphabet`."""
    return st.sampled_from([limit - 1, limit, limit + 1]).flatmap(
        lambda n: st.text(alphabet=alphabet, min_size=max(n, 0), max_size=max(n, 0)))


# Dialling numbers as users type them: a leading "+", "*" and "#" service codes, spaces and dashes.
def dial_number(max_digits=20):
    return st.tuples(st.sampled_from(["", "+", "*", "#", "+7 ", "8-"]),
                     st.lists(st.sampled_from("0123456789"), min_size=1, max_size=max_digits).map("".join),
                     st.sampled_from(["", "#", "*", " 12", "-34", "*#"])).map("".join)


def clean_number(max_digits=20):
    """A number a handset stores as it is: an optional "+", then digits, "*" and "#"."""
    return st.tuples(st.sampled_from(["", "+"]),
                     st.text(alphabet="0123456789*#", min_size=1, max_size=max_digits)).map("".join)


EDGE_DATES = [datetime.date(y, m, d) for (y, m, d) in [
    (2000, 2, 29), (2004, 2, 29), (2008, 2, 29), (1999, 12, 31), (2000, 1, 1), (2005, 12, 31), (2006, 1, 1),
    (1970, 1, 1), (2037, 12, 31), (2038, 1, 19), (2038, 1, 20), (1980, 1, 1), (2030, 6, 15)]]
EDGE_TIMES = [(0, 0), (23, 59), (12, 0), (0, 1), (9, 5)]


def dates(min_year=1970, max_year=2038):
    return st.one_of(st.sampled_from([d for d in EDGE_DATES if min_year <= d.year <= max_year]),
                     st.dates(datetime.date(min_year, 1, 1), datetime.date(max_year, 12, 31)))


def times():
    return st.one_of(st.sampled_from(EDGE_TIMES), st.tuples(st.integers(0, 23), st.integers(0, 59)))


COUNT_EDGES = [0, 1, 2, 255, 256, 257]
