#!/usr/bin/python3
"""Makes the Network Monitor and snoop fixtures of the Kelvane tests and fuzz seeds.

The snoop file with Ethernet frames is written by python3-dpkt's snoop writer,
so our reader is checked against a writer that is not ours; the others are
built byte by byte from the layouts. Run from anywhere; the files land in
tests/fixtures/kelvane/ and fuzz/kelvane/corpus/.
"""
import os
import shutil
import struct

import dpkt
import dpkt.snoop

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "kelvane")
CORPUS = os.path.join(ROOT, "fuzz", "kelvane", "corpus")


def udp_frame(payload, sport, dport):
    udp = dpkt.udp.UDP(sport=sport, dport=dport, data=payload)
    udp.ulen = len(udp)
    ip = dpkt.ip.IP(src=bytes([192, 0, 2, 1]), dst=bytes([192, 0, 2, 2]), p=dpkt.ip.IP_PROTO_UDP, data=udp)
    ip.len = len(ip)
    eth = dpkt.ethernet.Ethernet(src=b"\x02\x00\x00\x00\x00\x01", dst=b"\x02\x00\x00\x00\x00\x02",
                                 type=dpkt.ethernet.ETH_TYPE_IP, data=ip)
    return bytes(eth)


def snoop_dpkt_ether(path):
    # 1000000000.9999996 makes dpkt write 1000000 microseconds.
    records = [
        (1000000000.25, udp_frame(b"hello", 1024, 53)),
        (1000000000.9999996, udp_frame(b"x" * 18, 1025, 53)),
        (1234567890.5, udp_frame(b"snoop!", 1026, 69)),
    ]
    with open(path, "wb") as f:
        writer = dpkt.snoop.Writer(f, linktype=dpkt.snoop.SDL_ETHER)
        for ts, frame in records:
            writer.writepkt(frame, ts)


def snoop_atm(path):
    out = bytearray(b"snoop\0\0\0" + struct.pack(">II", 2, 18))
    for flags, vpi, vci, seconds, usecs, payload in [
        (0x80, 200, 32, 1100000000, 1, bytes(range(44))),
        (0x00, 0, 5, 1100000001, 999999, b"\xaa\xaa\x03\x00\x00\x00\x08\x00" + bytes(13)),
    ]:
        data = struct.pack(">BBH", flags, vpi, vci) + payload
        record_length = (24 + len(data) + 3) & ~3
        out += struct.pack(">IIIIII", len(data), len(data), record_length, 0, seconds, usecs)
        out += data + bytes(record_length - 24 - len(data))
    with open(path, "wb") as f:
        f.write(out)


def netmon(path, major, network, records):
    """records: (time since the start, wire length, data); the frame table lists them last to first."""
    body = bytearray()
    offsets = []
    for delta, wire, data in records:
        offsets.append(128 + len(body))
        if major == 1:
            body += struct.pack("<IHH", delta, wire, len(data))
        else:
            body += struct.pack("<QII", delta, wire, len(data))
        body += data
    table = b"".join(struct.pack("<I", o) for o in reversed(offsets))
    header = b"RTSS" + struct.pack("<BBH", 0, major, network)
    # 2002-03-04 05:06:07.890, a Monday
    header += struct.pack("<8H", 2002, 3, 1, 4, 5, 6, 7, 890)
    header += struct.pack("<II", 128 + len(body), len(table)) + bytes(96)
    with open(path, "wb") as f:
        f.write(header + body + table)


def main():
    os.makedirs(FIXTURES, exist_ok=True)
    os.makedirs(CORPUS, exist_ok=True)
    made = {
        "snoop-dpkt-ether.snoop": snoop_dpkt_ether,
        "snoop-atm.snoop": snoop_atm,
        "netmon1-ether.cap": lambda p: netmon(p, 1, 1, [
            (0, 64, bytes(range(60))), (1234, 1514, bytes(range(100))), (65000, 42, bytes(42))]),
        "netmon2-tr.cap": lambda p: netmon(p, 2, 2, [
            (1, 30, bytes(range(30))), ((1 << 32) + 5, 70000, bytes(range(255, 155, -1)))]),
    }
    for name, make in made.items():
        path = os.path.join(FIXTURES, name)
        make(path)
        shutil.copyfile(path, os.path.join(CORPUS, name))


if __name__ == "__main__":
    main()
