#!/usr/bin/env python3
"""Writes the libpcap seed files of the capture-file fuzz target into corpus/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def pcap(records, magic=0xA1B2C3D4, order="<", major=2, minor=4, snaplen=65535, link=1, long_headers=False):
    out = struct.pack(order + "IHHiIII", magic, major, minor, 0, 0, snaplen, link)
    for sec, usec, caplen, wirelen, data in records:
        out += struct.pack(order + "IIII", sec, usec, caplen, wirelen)
        if long_headers:
            out += bytes(8)
        out += data
    return out


def frame(n, seed):
    return bytes((seed + i * 7) & 0xFF for i in range(n))


RECORDS = [
    (1000000000, 1, 60, 60, frame(60, 1)),
    (1000000001, 999999, 42, 1514, frame(42, 2)),
    (1000000002, 5, 0, 0, b""),
    (1000000003, 7, 20, 20, frame(20, 3)),
]

FILES = {
    "libpcap-le": pcap(RECORDS),
    "libpcap-be": pcap(RECORDS, order=">"),
    "libpcap-modified-le": pcap(RECORDS, magic=0xA1B2CD34, long_headers=True),
    "libpcap-modified-be": pcap(RECORDS, magic=0xA1B2CD34, order=">", long_headers=True),
    "libpcap-redhat": pcap(RECORDS, long_headers=True),
    "libpcap-single": pcap(RECORDS[:1]),
    "libpcap-v2.2": pcap([(1, 2, 100, 10, frame(10, 4))], minor=2),
    "libpcap-v2.3": pcap([(1, 2, 100, 10, frame(10, 5)), (3, 4, 10, 100, frame(100, 6))], minor=3),
    "libpcap-rawip-101": pcap([(1, 2, 20, 20, frame(20, 0x45))], link=101),
    "libpcap-cooked-113": pcap(RECORDS[:1], link=113),
    "libpcap-version1": pcap(RECORDS[:1], major=1),
    "libpcap-oversize": pcap([(1, 2, 65536, 65536, b"")]),
    "libpcap-truncated-header": pcap(RECORDS[:1])[:-60 - 8],
    "libpcap-truncated-data": pcap(RECORDS[:2])[:-5],
    "libpcap-header-only": pcap([]),
}

os.makedirs(CORPUS, exist_ok=True)
for name, data in FILES.items():
    with open(os.path.join(CORPUS, name), "wb") as f:
        f.write(data)
