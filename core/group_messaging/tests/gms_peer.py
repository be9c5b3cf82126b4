#!/usr/bin/env python3
"""A group member written apart from the library, from the datagram's layout
alone: it builds, proves and reads datagrams, and probes the echo.

  gms_peer.py sum MASK TYPE [PAYLOAD_HEX]
  gms_peer.py send KEYFILE HOST PORT OWNPORT MASK TYPE PAYLOAD_HEX [options]
      --bad-sum --no-digest --age SECONDS --repeat N --from HOST --also-from HOST
  gms_peer.py recv KEYFILE HOST PORT TIMEOUT [--group ADDRESS --interface ADDRESS]
      prints "mask type ownport payload_hex" of the first datagram that is
      summed and proven
  gms_peer.py echo HOST PORT [PROBE]   prints the answer in hex
"""
import hashlib
import hmac
import socket
import struct
import sys
import time


def datagram_sum(data):
    return sum(b for i, b in enumerate(data) if i < 8 or i >= 16) & 0xFFFF


def build(key, mask, dtype, own_port, payload, bad_sum=False, digest=True, age=0.0):
    header = struct.pack(">II8x", mask, dtype)
    total = datagram_sum(header + payload)
    if bad_sum:
        total = (total + 1) & 0xFFFF
    body = struct.pack(">IIHHI", mask, dtype, own_port, total, 0) + payload
    if not digest:
        return body
    sent = int((time.time() - age) * 1000)
    signed = body + struct.pack(">Q", sent)
    return signed + hmac.new(key, signed, hashlib.sha256).digest()[:16]


def main(argv):
    cmd = argv[1]
    if cmd == "sum":
        payload = bytes.fromhex(argv[4]) if len(argv) > 4 else b""
        print(datagram_sum(struct.pack(">II8x", int(argv[2], 0), int(argv[3], 0)) + payload))
        return 0
    if cmd == "send":
        key = open(argv[2], "rb").read()
        host, port, own, mask, dtype = argv[3], int(argv[4]), int(argv[5]), int(argv[6], 0), int(argv[7], 0)
        payload = bytes.fromhex(argv[8])
        opts = argv[9:]
        repeat, age, source = 1, 0.0, None
        if "--repeat" in opts:
            repeat = int(opts[opts.index("--repeat") + 1])
        if "--age" in opts:
            age = float(opts[opts.index("--age") + 1])
        if "--from" in opts:
            source = opts[opts.index("--from") + 1]
        data = build(key, mask, dtype, own, payload, "--bad-sum" in opts, "--no-digest" not in opts, age)
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        if source:
            s.bind((source, 0))
            s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(source))
        for _ in range(repeat):
            s.sendto(data, (host, port))
        if "--also-from" in opts:
            other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            other.bind((opts[opts.index("--also-from") + 1], 0))
            other.sendto(data, (host, port))
        return 0
    if cmd == "recv":
        key = open(argv[2], "rb").read()
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((argv[3], int(argv[4])))
        opts = argv[6:]
        if "--group" in opts:
            group = opts[opts.index("--group") + 1]
            iface = opts[opts.index("--interface") + 1]
            s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton(group) + socket.inet_aton(iface))
        print("ready", flush=True)
        s.settimeout(float(argv[5]))
        while True:
            data, _ = s.recvfrom(2048)
            if len(data) < 40:
                continue
            body, signed, digest = data[:-24], data[:-16], data[-16:]
            mask, dtype, own, total, _ = struct.unpack(">IIHHI", body[:16])
            if total != datagram_sum(body):
                continue
            if not hmac.compare_digest(hmac.new(key, signed, hashlib.sha256).digest()[:16], digest):
                continue
            print(f"{mask} {dtype} {own} {body[16:].hex()}", flush=True)
            return 0
    if cmd == "echo":
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.settimeout(1.5)
        s.sendto((argv[4] if len(argv) > 4 else "BAS_ECHO").encode(), (argv[2], int(argv[3])))
        try:
            print(s.recvfrom(64)[0].hex())
        except socket.timeout:
            print("none")
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
