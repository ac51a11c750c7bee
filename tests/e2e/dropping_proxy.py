#!/usr/bin/python3
"""An HTTP proxy on the loopback address that passes requests to a server and, after a number of
PUT requests, drops the connection of every further PUT without an answer: a server that goes
away half-way through an export. Prints its port on the first line."""
import socket
import socketserver
import sys

from loopback_proxy import forward, read_request, serve

UPSTREAM = int(sys.argv[1])
ALLOWED_PUTS = int(sys.argv[2])
puts = 0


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
            forward(self.request, UPSTREAM, head.split(b"\r\n"), body)
            return


serve(Handler)
