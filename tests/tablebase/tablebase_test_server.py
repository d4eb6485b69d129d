#!/usr/bin/env python3
"""A stand-in for the online tablebase service, on 127.0.0.1 only, for the tablebase tests.

  tablebase_test_server.py --start PORT_FILE PID_FILE   serve in the background; the port is written to PORT_FILE
  tablebase_test_server.py --stop PID_FILE              end the server started with that PID_FILE

GET /standard?fen=KEY answers in the service's compact JSON (no blank after a colon): the positions of ANSWERS as written there, any other position
a draw without moves. GET /control?mode=NAME makes every later answer misbehave (see MODES); mode=normal ends
that. Mode "hold" keeps every answer back until GET /control?release=1 (at most HOLD_SECONDS) and then fails it
with status 500. GET /count gives the number of /standard requests since the last GET /control?reset=1, GET /last the last
fen asked. The server ends by itself after IDLE_SECONDS without a request, and after LIFETIME_SECONDS in any case.
"""
import json
import os
import signal
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# The tests of a stage share one server, and on a busy machine (Wine, sanitizers) a stage can go half an hour
# between two tests that ask it; the fixture's stop test ends it as soon as the stage is done.
IDLE_SECONDS = 1800
LIFETIME_SECONDS = 3600
HOLD_SECONDS = 120


def encode(answer):
    """The answer as the service writes it: compact, with no blank after a colon."""
    return json.dumps(answer, separators=(",", ":")).encode()


def move(uci, category, dtm, dtz):
    return {"uci": uci, "san": uci, "category": category, "dtm": dtm, "dtz": dtz, "zeroing": False}


# Answers by FEN placement and side to move.
ANSWERS = {
    # White: Kd1, Pe2; Black: Ke8.
    "4k3/8/8/8/8/8/4P3/3K4 w": {
        "category": "win", "dtz": 1, "dtm": 37, "checkmate": False, "stalemate": False,
        "moves": [move("e2e4", "loss", -36, -1), move("d1c2", "loss", -38, -2), move("e2e3", "draw", None, 0),
                  move("d1e1", "blessed-loss", None, -101)],
    },
    # Seven men: White Kb1, Qd1, Rh1, Pa2; Black Kg8, Rf7, Pg7.
    "6k1/5rp1/8/8/8/8/P7/1K1Q3R w": {
        "category": "win", "dtz": 3, "dtm": 21,
        "moves": [move("d1d8", "loss", -20, -2), move("h1h8", "draw", 0, 0), move("a2a4", "loss", -24, -1),
                  move("b1c1", "unknown", None, None)],
    },
    # The same with the rook on g1.
    "6k1/5rp1/8/8/8/8/P7/1K1Q2R1 w": {
        "category": "win", "dtz": 1, "dtm": 19,
        "moves": [move("g1g7", "loss", -18, -1), move("d1d5", "draw", 0, 0), move("a2a3", "loss", -30, -5)],
    },
    # White: Ke1, Rh1 with the right to castle short; Black: Ke8. The service never lists castling.
    "4k3/8/8/8/8/8/8/4K2R w": {
        "category": "win", "dtz": 1, "dtm": 13,
        "moves": [move("h1h7", "loss", -12, -1), move("h1h8", "draw", 0, 0), move("e1d1", "draw", 0, 0)],
    },
    # Black to move in the same material.
    "6k1/5rp1/8/8/8/8/P7/1K1Q3R b": {
        "category": "loss", "dtz": -4, "dtm": -22,
        "moves": [move("f7f1", "win", 21, 1), move("g8h7", "win", 19, 3)],
    },
}

DEFAULT_ANSWER = {"category": "draw", "dtz": 0, "dtm": None, "moves": []}

state = {"mode": "normal", "count": 0, "last": "", "touched": time.time()}
state_lock = threading.Lock()
released = threading.Event()


def answer_for(fen):
    parts = fen.replace("_", " ").split(" ")
    return ANSWERS.get(" ".join(parts[:2]), DEFAULT_ANSWER)


def many_moves_answer():
    moves = [move("a%d" % (1 + i % 8) + "b%d" % (1 + (i + 1) % 8), "draw", None, 0) for i in range(300)]
    return {"category": "draw", "dtz": 0, "dtm": None, "moves": moves}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/json", length=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        with state_lock:
            state["touched"] = time.time()
        if url.path == "/control":
            with state_lock:
                if "mode" in query:
                    state["mode"] = query["mode"][0]
                    released.clear()
                if "release" in query:
                    released.set()
                if "reset" in query:
                    state["count"] = 0
                    state["last"] = ""
            return self.send_body(200, b"ok", "text/plain")
        if url.path == "/count":
            with state_lock:
                return self.send_body(200, str(state["count"]).encode(), "text/plain")
        if url.path == "/last":
            with state_lock:
                return self.send_body(200, state["last"].encode(), "text/plain")
        if url.path != "/standard":
            return self.send_body(404, b"not found", "text/plain")
        fen = query.get("fen", [""])[0]
        with state_lock:
            state["count"] += 1
            state["last"] = fen
            mode = state["mode"]
        self.answer(mode, fen)

    def answer(self, mode, fen):
        body = encode(answer_for(fen))
        if mode == "slow":
            time.sleep(8)
            return self.send_body(200, body)
        if mode == "hold":
            released.wait(HOLD_SECONDS)
            return self.send_body(500, body)
        if mode == "stall":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:10])
            self.wfile.flush()
            time.sleep(4)
            self.close_connection = True
            return
        if mode == "truncated":
            self.send_body(200, body[: len(body) // 2], length=len(body))
            self.close_connection = True
            return
        if mode == "huge":
            filler = b" " * (3 * 1024 * 1024)
            return self.send_body(200, body[:-1] + filler + b"}")
        if mode == "status500":
            return self.send_body(500, body)
        if mode == "garbage":
            return self.send_body(200, bytes(range(256)) * 8, "application/octet-stream")
        if mode == "badnumber":
            return self.send_body(200, body.replace(b'"dtm":37', b'"dtm":70000').replace(b'"dtm":21', b'"dtm":99999'))
        if mode == "manymoves":
            return self.send_body(200, encode(many_moves_answer()))
        if mode == "deep":
            return self.send_body(200, b"[" * 100000 + b"]" * 100000)
        return self.send_body(200, body)


def watchdog(server, started):
    while True:
        time.sleep(1)
        with state_lock:
            idle = time.time() - state["touched"]
        if idle > IDLE_SECONDS or time.time() - started > LIFETIME_SECONDS:
            server.shutdown()
            return


def write_atomically(path, text):
    temp = path + ".tmp"
    with open(temp, "w") as out:
        out.write(text)
    os.replace(temp, path)


def start(port_file, pid_file):
    for path in (port_file, pid_file):
        if os.path.exists(path):
            os.remove(path)
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if os.fork() > 0:
        # The parent returns once the child has published its port, so that the tests find it.
        for _ in range(200):
            if os.path.exists(port_file):
                return 0
            time.sleep(0.05)
        return 1
    os.setsid()
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    write_atomically(pid_file, str(os.getpid()))
    write_atomically(port_file, str(server.server_address[1]))
    threading.Thread(target=watchdog, args=(server, time.time()), daemon=True).start()
    server.serve_forever()
    os._exit(0)


def stop(pid_file):
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.remove(pid_file)
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--start":
        sys.exit(start(sys.argv[2], sys.argv[3]))
    if len(sys.argv) == 3 and sys.argv[1] == "--stop":
        sys.exit(stop(sys.argv[2]))
    print(__doc__)
    sys.exit(2)
