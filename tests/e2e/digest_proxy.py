#!/usr/bin/python3
"""A CardDAV/CalDAV server behind HTTP Digest authentication (RFC 7616: MD5, qop=auth) on the
loopback address: every request must carry a Digest answer to a nonce this proxy gave, for the one
user and password it knows; Basic and missing credentials get a fresh challenge (401). A request
that passes goes to the server behind (which knows only Basic) with the same credentials.
Arguments: the server's port, the user, the password. Prints its port on the first line."""
import base64
import hashlib
import os
import re
import socketserver
import sys
import threading

from loopback_proxy import forward, read_request, serve

UPSTREAM = int(sys.argv[1])
USER = sys.argv[2]
PASSWORD = sys.argv[3]
REALM = "HandsetDesk test"
OPAQUE = os.urandom(8).hex()
nonces = {}  # nonce -> the highest nonce count used with it
lock = threading.Lock()


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def digest_fields(header):
    fields = {}
    for m in re.finditer(r'(\w+)\s*=\s*(?:"((?:[^"\\]|\\.)*)"|([^\s,]+))', header):
        fields[m.group(1).lower()] = m.group(2) if m.group(2) is not None else m.group(3)
    return fields


def authorised(method, target, header):
    if not header.lower().startswith("digest "):
        return False
    f = digest_fields(header[7:])
    if f.get("username") != USER or f.get("realm") != REALM or f.get("uri") != target:
        return False
    if f.get("qop") != "auth" or f.get("algorithm", "MD5").upper() != "MD5" or f.get("opaque") != OPAQUE:
        return False
    nonce, nc, cnonce = f.get("nonce", ""), f.get("nc", ""), f.get("cnonce", "")
    if not re.fullmatch(r"[0-9a-fA-F]{8}", nc) or not cnonce:
        return False
    ha1 = md5(f"{USER}:{REALM}:{PASSWORD}")
    ha2 = md5(f"{method}:{target}")
    if f.get("response", "").lower() != md5(f"{ha1}:{nonce}:{nc}:{cnonce}:auth:{ha2}"):
        return False
    with lock:
        # A nonce of ours, and a count never used with it before: no replay.
        if nonce not in nonces or int(nc, 16) <= nonces[nonce]:
            return False
        nonces[nonce] = int(nc, 16)
    return True


def challenge():
    nonce = os.urandom(16).hex()
    with lock:
        nonces[nonce] = 0
    return (f'HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm="{REALM}", qop="auth", '
            f'algorithm=MD5, nonce="{nonce}", opaque="{OPAQUE}"\r\nContent-Type: text/plain\r\n'
            "Content-Length: 12\r\nConnection: close\r\n\r\nUnauthorized").encode()


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        request = read_request(self.request)
        if request is None:
            return
        head, body = request
        lines = head.split(b"\r\n")
        method, target = lines[0].decode("latin-1").split(" ")[:2]
        header = ""
        for line in lines[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"authorization":
                header = value.strip().decode("latin-1")
        if not authorised(method, target, header):
            self.request.sendall(challenge())
            return
        basic = base64.b64encode(f"{USER}:{PASSWORD}".encode("utf-8"))
        kept = [l for l in lines if not l.lower().startswith(b"authorization:")]
        forward(self.request, UPSTREAM, kept, body, b"\r\nAuthorization: Basic " + basic)


serve(Handler)
