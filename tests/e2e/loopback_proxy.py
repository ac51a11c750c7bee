"""What the test proxies in front of a DAV server share: reading one HTTP request, passing it on
to the server on the loopback address and its answer back, and a threaded server that prints its
port on the first line."""
import socket
import socketserver


def read_request(sock):
    """(head, body) of the next request on `sock`, or None when the peer closed it."""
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


def forward(client, port, head_lines, body, extra=b""):
    """Sends the request to the server on `port` (its own Connection header replaced, `extra`
    header lines added) and its whole answer back to `client`, both ends closing afterwards."""
    kept = [l for l in head_lines if not l.lower().startswith(b"connection:")]
    upstream = socket.create_connection(("127.0.0.1", port))
    upstream.sendall(b"\r\n".join(kept) + extra + b"\r\nConnection: close\r\n\r\n" + body)
    answer = b""
    while True:
        chunk = upstream.recv(65536)
        if not chunk:
            break
        answer += chunk
    upstream.close()
    top, _, rest = answer.partition(b"\r\n\r\n")
    top = b"\r\n".join(l for l in top.split(b"\r\n") if not l.lower().startswith(b"connection:"))
    client.sendall(top + b"\r\nConnection: close\r\n\r\n" + rest)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(handler):
    """Serves `handler` on a free loopback port, printed on the first line, until killed."""
    with Server(("127.0.0.1", 0), handler) as server:
        print(server.server_address[1], flush=True)
        server.serve_forever()
