"""A scripted mail server peer for the mailbox tests, and a recording relay.

    mail_peer.py script <script.json> <port file> <transcript file>
    mail_peer.py relay <target port> <port file> <transcript file>

The peer listens on a free loopback port, writes the port to <port file>
and serves connections one after another. Every line a client sends is
appended to <transcript file>, a CR shown as <CR> (for the relay: every
byte from the client).

A script is a JSON object:
  "greeting": lines sent on connect (each sent with CR LF)
  "replies":  [[prefix, lines], ...]: a command that begins with prefix (in
              any case) is answered with those lines; the first match wins
  "default":  lines for any other command (["-ERR"] when absent)
  "silent":   true: accept, then answer nothing (not even a greeting)
  "data":     "smtp": after a 354 reply, read the mail up to its dot line
              (recorded as one transcript line "<DATA n bytes>") before the
              next command
A line "<close>" in a reply ends the connection at that point, and "<raw>x"
sends x without a line end.
"""
import json
import socket
import sys
import threading


def serve_script(script, listener, transcript):
    while True:
        conn, _ = listener.accept()
        with conn:
            handle(conn, script, transcript)


def send_lines(conn, lines):
    for line in lines:
        if line == "<close>":
            return False
        if line.startswith("<raw>"):
            conn.sendall(line[5:].encode())
        else:
            conn.sendall(line.encode() + b"\r\n")
    return True


def handle(conn, script, transcript):
    if script.get("silent"):
        try:
            while conn.recv(4096):
                pass
        except OSError:
            pass
        return
    reader = conn.makefile("rb")
    if not send_lines(conn, script.get("greeting", [])):
        return
    in_data = False
    while True:
        line = reader.readline()
        if not line:
            return
        if in_data:
            body = [line]
            while line not in (b".\r\n", b".\n"):
                line = reader.readline()
                if not line:
                    return
                body.append(line)
            record(transcript, "<DATA %d bytes>" % sum(len(b) for b in body))
            with open(transcript + ".data", "ab") as f:
                f.write(b"".join(body))
            in_data = False
            reply = script.get("after_data", ["250 accepted"])
            if not send_lines(conn, reply):
                return
            continue
        raw = line.decode("latin-1")
        command = raw.rstrip("\r\n")
        record(transcript, raw.rstrip("\n").replace("\r", "<CR>"))
        reply = script.get("default", ["-ERR"])
        for prefix, lines in script.get("replies", []):
            if command.upper().startswith(prefix.upper()):
                reply = lines
                break
        if not send_lines(conn, reply):
            return
        if script.get("data") == "smtp" and reply and reply[-1].startswith("354"):
            in_data = True


def record(transcript, text):
    with open(transcript, "a", encoding="latin-1") as f:
        f.write(text + "\n")


def serve_relay(target_port, listener, transcript):
    while True:
        client, _ = listener.accept()
        server = socket.create_connection(("127.0.0.1", target_port))

        def pump(source, sink, log):
            try:
                while True:
                    chunk = source.recv(65536)
                    if not chunk:
                        break
                    if log:
                        with open(transcript, "ab") as f:
                            f.write(chunk)
                    sink.sendall(chunk)
            except OSError:
                pass
            for s in (source, sink):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

        threading.Thread(target=pump, args=(server, client, False), daemon=True).start()
        pump(client, server, True)


def main():
    mode, argument, port_file, transcript = sys.argv[1:5]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(listener.getsockname()[1]))
    import os
    os.rename(port_file + ".tmp", port_file)
    if mode == "relay":
        serve_relay(int(argument), listener, transcript)
    else:
        with open(argument) as f:
            serve_script(json.load(f), listener, transcript)


if __name__ == "__main__":
    main()
