#!/usr/bin/python3
"""An HTTP proxy on the loopback address that passes requests to a server and, after a number of
PUT requests, drops the connection of every further PUT without an answer: a server that goes
away half-way through an export. Prints its port on the first line."""
import socket
import socketserver
import sys

UPSTREAM = int(sys.argv[1])
ALLOWED_PUTS = int(sys.argv[2])
puts = 0


def read_request(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        body += chunk
    return head, body


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        global puts
        while True:
            request = read_request(self.request)
            if request is None:
                return
            head, body = request
            if head.startswith(b"PUT "):
                puts += 1
                if puts > ALLOWED_PUTS:
                    self.request.shutdown(socket.SHUT_RDWR)
                    return
            lines = [l for l in head.split(b"\r\n") if not l.lower().startswith(b"connection:")]
            upstream = socket.create_connection(("127.0.0.1", UPSTREAM))
            upstream.sendall(b"\r\n".join(lines) + b"\r\nConnection: close\r\n\r\n" + body)
            answer = b""
            while True:
                chunk = upstream.recv(65536)
                if not chunk:
                    break
                answer += chunk
            upstream.close()
            top, _, rest = answer.partition(b"\r\n\r\n")
            top = b"\r\n".join(l for l in top.split(b"\r\n") if not l.lower().startswith(b"connection:"))
            self.request.sendall(top + b"\r\nConnection: close\r\n\r\n" + rest)
            return


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


with Server(("127.0.0.1", 0), Handler) as server:
    print(server.server_address[1], flush=True)
    server.serve_forever()
