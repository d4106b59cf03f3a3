#!/usr/bin/env python3
"""Local stand-in for the statistics host and the product web host.

One HTTPS server on 127.0.0.1:PORT (certificate for DNS:localhost) answers
"/getpublickey", "/postdata", "/crash_report" and PUT "/product_url"; one
plain-HTTP server on 127.0.0.1:PORT+1 serves downloads. Both record every
request, before answering, as one JSON line in STATE/requests.jsonl:
  {"seq", "server": "https"|"http", "verb", "path", "headers": [[name, value]...],
   "body_b64", "body_len"}
Answers come from STATE/scenario.json, re-read on every request (absent or
empty: the defaults below). Its form:
  {"tls": "trusted" | "untrusted_ca" | "wrong_host" | "expired",
   "routes": {"VERB /path": ANSWER or [ANSWER, ...]},
   "downloads": {"/path": {"file": "name in STATE/files", "no_content_length": true,
                           "claim_length": N, "trickle": {"chunk": N, "pause": seconds}}}}
A download's "claim_length" announces N bytes whatever the file holds (the
connection closes after the file: a short body); "trickle" sends the body in
chunks of N bytes with a pause before each one after the first.
An ANSWER: {"status": 200, "body": "text" | "body_b64": "..." | "body_size": N,
            "json": {...}, "headers": {"Name": "value"}, "delay": seconds,
            "no_answer": true, "no_content_length": true, "match_body": "text",
            "trickle": {"chunk": N, "pause": seconds}, "endless_chunked": seconds,
            "slow_headers": seconds}
"trickle" sends the body as a download's does; "endless_chunked" answers with
a chunked body whose chunks keep coming, that many seconds apart, until the
client goes away; "slow_headers" sends the status line and headers one byte
at a time, that many seconds apart.
A list of answers is served in turn (the last one repeats) unless entries carry
"match_body": then the first entry whose text occurs in the request body (or
that has none) answers. GET and HEAD requests that no route names are served
from STATE/files (the path below the root names the file).
"""
import base64
import http.server
import json
import os
import socket
import ssl
import sys
import threading
import time

DEFAULT_ROUTES = {
    "POST /getpublickey": {"json": {"code": "200", "publickey": "test-public-key"}},
    "POST /postdata": {"json": {"code": "200"}},
    "POST /crash_report": {"json": {"code": "200"}},
    "PUT /product_url": {"json": {"code": "404", "msg": "no update"}},
}


class State:
    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()
        self.seq = 0
        self.counters = {}
        self.scenario_key = None

    def path(self, name):
        return os.path.join(self.folder, name)

    def scenario(self):
        try:
            with open(self.path("scenario.json"), "rb") as f:
                raw = f.read()
        except OSError:
            raw = b""
        with self.lock:
            if raw != self.scenario_key:
                self.scenario_key = raw
                self.counters = {}
        try:
            data = json.loads(raw.decode("utf-8")) if raw.strip() else {}
        except ValueError:
            sys.stderr.write("test_service: scenario.json is not JSON\n")
            data = {}
        return data if isinstance(data, dict) else {}

    def record(self, server, verb, path, headers, body):
        with self.lock:
            self.seq += 1
            line = json.dumps({
                "seq": self.seq, "server": server, "verb": verb, "path": path,
                "headers": [[k, v] for k, v in headers.items()],
                "body_b64": base64.b64encode(body).decode("ascii"),
                "body_len": len(body),
            })
            with open(self.path("requests.jsonl"), "a", encoding="utf-8") as f:
                f.write(line + "\n")
                f.flush()
                os.fsync(f.fileno())

    def next_index(self, route, count):
        with self.lock:
            n = self.counters.get(route, 0)
            self.counters[route] = n + 1
        return min(n, count - 1)


def pick_answer(state, route, answers, body):
    if isinstance(answers, dict):
        return answers
    if not isinstance(answers, list) or not answers:
        return {"status": 500, "body": "bad scenario"}
    if any(isinstance(a, dict) and "match_body" in a for a in answers):
        for a in answers:
            text = a.get("match_body")
            if text is None or text.encode("utf-8") in body:
                return a
        return {"status": 404, "json": {"code": "404"}}
    return answers[state.next_index(route, len(answers))]


def answer_body(answer):
    if "body_b64" in answer:
        return base64.b64decode(answer["body_b64"])
    if "body" in answer:
        return answer["body"].encode("utf-8")
    if "json" in answer:
        return json.dumps(answer["json"], ensure_ascii=False).encode("utf-8")
    if "body_size" in answer:
        pattern = b"0123456789abcdef"
        n = int(answer["body_size"])
        return (pattern * (n // len(pattern) + 1))[:n]
    return b""


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TirvoTestService/1"

    def log_message(self, fmt, *args):
        pass

    def handle_any(self):
        state = self.server.state
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        state.record(self.server.kind, self.command, self.path, self.headers, body)
        scenario = state.scenario()
        route = "%s %s" % (self.command, self.path)
        routes = dict(DEFAULT_ROUTES)
        routes.update(scenario.get("routes") or {})
        answers = routes.get(route)
        if answers is None:
            answers = routes.get("%s %s" % (self.command, self.path.split("?", 1)[0]))
        if answers is None and self.command in ("GET", "HEAD"):
            return self.serve_file(state, scenario)
        if answers is None:
            answers = {"status": 404, "json": {"code": "404", "msg": "unknown path"}}
        answer = pick_answer(state, route, answers, body)
        if answer.get("delay"):
            time.sleep(float(answer["delay"]))
        if answer.get("no_answer"):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if "endless_chunked" in answer:
            return self.send_endless_chunks(float(answer["endless_chunked"]))
        if "slow_headers" in answer:
            return self.send_slow_headers(float(answer["slow_headers"]), answer_body(answer))
        self.send_body(int(answer.get("status", 200)), answer_body(answer),
                       answer.get("headers") or {}, bool(answer.get("no_content_length")),
                       trickle=answer.get("trickle"))

    # A client that waits for the end of such a body waits for ever; the
    # service stops when the client closes (the write then fails) or after
    # an hour, whichever comes first.
    def send_endless_chunks(self, interval):
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        self.wfile.flush()
        self.close_connection = True
        end = time.monotonic() + 3600
        while time.monotonic() < end:
            self.wfile.write(b"10\r\n0123456789abcdef\r\n")
            self.wfile.flush()
            time.sleep(interval)

    def send_slow_headers(self, interval, data):
        head = ("HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(data)).encode("ascii")
        self.close_connection = True
        for i in range(len(head)):
            self.wfile.write(head[i:i + 1])
            self.wfile.flush()
            time.sleep(interval)
        self.wfile.write(data)
        self.wfile.flush()

    def serve_file(self, state, scenario):
        path = self.path.split("?", 1)[0]
        spec = (scenario.get("downloads") or {}).get(path) or {}
        name = spec.get("file") or path.lstrip("/")
        full = os.path.normpath(os.path.join(state.path("files"), name))
        if not full.startswith(os.path.normpath(state.path("files")) + os.sep) or not os.path.isfile(full):
            return self.send_body(404, b"not found", {}, False)
        with open(full, "rb") as f:
            data = f.read()
        self.send_body(200, data, {"Content-Type": "application/octet-stream"},
                       bool(spec.get("no_content_length")), spec.get("claim_length"), spec.get("trickle"))

    def send_body(self, status, data, headers, no_length, claim_length=None, trickle=None):
        self.send_response(status)
        for k, v in headers.items():
            self.send_header(k, v)
        if no_length or claim_length is not None:
            # The end of the body is the end of the connection.
            self.send_header("Connection", "close")
            self.close_connection = True
        if not no_length:
            self.send_header("Content-Length", str(len(data) if claim_length is None else int(claim_length)))
        self.end_headers()
        if self.command == "HEAD":
            return self.wfile.flush()
        chunk = int((trickle or {}).get("chunk") or 0) or len(data) or 1
        for start in range(0, len(data), chunk):
            if start and trickle:
                time.sleep(float(trickle.get("pause", 0)))
            try:
                self.wfile.write(data[start:start + chunk])
                self.wfile.flush()
            except OSError:
                # The client went away (a cancelled download).
                self.close_connection = True
                return
        self.wfile.flush()

    do_GET = do_POST = do_PUT = do_HEAD = do_DELETE = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, kind, state, tls_contexts=None):
        self.kind = kind
        self.state = state
        self.tls_contexts = tls_contexts
        super().__init__(address, Handler)

    def finish_request(self, request, client_address):
        # The handshake runs on the request's own thread, with the
        # certificate the current scenario asks for.
        if self.tls_contexts is not None:
            mode = self.state.scenario().get("tls", "trusted")
            context = self.tls_contexts.get(mode, self.tls_contexts["trusted"])
            request.settimeout(60)
            try:
                request = context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
            request.settimeout(None)
        try:
            super().finish_request(request, client_address)
        except (ssl.SSLError, OSError):
            pass


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: test_service.py STATE_DIR CERT_DIR PORT")
    folder, certs, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(os.path.join(folder, "files"), exist_ok=True)
    state = State(folder)
    contexts = {}
    for mode in ("trusted", "untrusted_ca", "wrong_host", "expired"):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(certs, mode + ".crt"), os.path.join(certs, mode + ".key"))
        contexts[mode] = context
    https = Server(("127.0.0.1", port), "https", state, contexts)
    plain = Server(("127.0.0.1", port + 1), "http", state)
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    with open(os.path.join(folder, "ready"), "w") as f:
        f.write(str(os.getpid()))
    https.serve_forever()


if __name__ == "__main__":
    main()
