"""Reads an archive folder with Python's own readers and prints what they found as JSON.

Usage: /usr/bin/python3 archive_reader.py DIR
"""
import csv
import hashlib
import html.parser
import json
import os
import sys
import urllib.parse
import xml.etree.ElementTree as ET

import icalendar
import vobject


class PageReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links = []
        self.tags = set()
        self.text = []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        for name, value in attrs:
            if name == "href":
                self.links.append(value)

    def handle_data(self, data):
        self.text.append(data)


def read_page(path):
    reader = PageReader()
    with open(path, encoding="utf-8") as f:
        reader.feed(f.read())
    reader.close()
    return reader


def csv_rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


def main(folder):
    out = {}
    with open(os.path.join(folder, "archive.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    out["manifest"] = manifest

    bad = []
    for name, entry in manifest["files"].items():
        path = os.path.join(folder, name)
        real = os.path.realpath(path)
        if not real.startswith(os.path.realpath(folder) + os.sep):
            bad.append(name)
            continue
        with open(path, "rb") as f:
            data = f.read()
        if hashlib.sha256(data).hexdigest() != entry["sha256"] or len(data) != entry["bytes"]:
            bad.append(name)
    out["badFiles"] = bad

    def exists(name):
        return os.path.isfile(os.path.join(folder, name))

    if exists("contacts.vcf"):
        with open(os.path.join(folder, "contacts.vcf"), encoding="utf-8") as f:
            cards = list(vobject.readComponents(f.read()))
        out["vcards"] = len(cards)
        out["vcardNames"] = sorted(c.fn.value for c in cards)
        out["vcardVersions"] = sorted({c.version.value for c in cards})
    if exists("messages.xml"):
        root = ET.parse(os.path.join(folder, "messages.xml")).getroot()
        out["xmlCount"] = int(root.get("count"))
        out["xmlBodies"] = [sms.get("body") for sms in root.iter("sms")]
    if exists("messages.csv"):
        out["csvMessages"] = len(csv_rows(os.path.join(folder, "messages.csv")))
    if exists("messages.html"):
        out["htmlMessagesTags"] = sorted(read_page(os.path.join(folder, "messages.html")).tags)
    if exists("calendar.ics"):
        with open(os.path.join(folder, "calendar.ics"), "rb") as f:
            calendar = icalendar.Calendar.from_ical(f.read())
        out["events"] = [str(e.get("summary", e.get("description", ""))) for e in calendar.walk("VEVENT")]
    if exists("calls.csv"):
        # A spreadsheet hides the apostrophe that keeps "+7..." and "=..." as text.
        unguard = lambda v: v[1:] if v[:2] in ("'=", "'+", "'-", "'@") else v
        out["calls"] = [{"list": int(r["list"]), "number": unguard(r["number"]), "name": unguard(r["name"])}
                        for r in csv_rows(os.path.join(folder, "calls.csv"))]
    media = os.path.join(folder, "media")
    out["media"] = sorted(os.listdir(media)) if os.path.isdir(media) else []

    page = read_page(os.path.join(folder, "index.html"))
    out["indexTags"] = sorted(page.tags)
    out["indexText"] = " ".join(page.text)
    missing = []
    for link in page.links:
        if link.startswith("#"):
            continue
        target = urllib.parse.unquote(urllib.parse.urlsplit(link).path)
        if urllib.parse.urlsplit(link).scheme or not exists(target):
            missing.append(link)
    out["indexLinks"] = len(page.links)
    out["brokenLinks"] = missing
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
