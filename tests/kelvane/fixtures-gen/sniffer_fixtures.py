#!/usr/bin/env python3
"""Builds the DOS Sniffer and NetXRay/Windows Sniffer test captures byte by byte.

Writes them to tests/fixtures/kelvane/ and, as seeds, to fuzz/kelvane/corpus/.
ngsniffer_test.cpp and netxray_test.cpp check the values chosen here.
"""
import os
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
OUT_DIRS = [os.path.join(ROOT, "tests", "fixtures", "kelvane"), os.path.join(ROOT, "fuzz", "kelvane", "corpus")]


def frame_bytes(length, seed):
    return bytes((seed + 7 * i) & 0xFF for i in range(length))


# ---- DOS-based Sniffer -------------------------------------------------------

SNIFFER_MAGIC = b"TRSNIFF data    \x1a"


def dos_date(year, month, day):
    return (year - 1980) << 9 | month << 5 | day


def sniffer_record(rtype, body):
    return struct.pack("<HHH", rtype, len(body), 0) + body


def sniffer_version(network, unit, date, fmt=1):
    body = struct.pack("<HHHHBBBBBB4x", 4, 0, 0, date, 4, network, fmt, unit, 0, 0)
    return sniffer_record(1, body)


def frame2(ticks, data, size=None, true_size=0, status=0):
    size = len(data) if size is None else size
    header = struct.pack("<HHHHBBHH", ticks & 0xFFFF, ticks >> 16 & 0xFFFF, ticks >> 32 & 0xFFFF,
                         size, status, 0, true_size, 0)
    return sniffer_record(4, header + data)


def frame4(ticks, data, atm, true_size=0):
    header = bytearray(b"\xee" * 48)  # bytes the reader must not use
    struct.pack_into("<HHB", header, 0, ticks & 0xFFFF, ticks >> 16 & 0xFFFF, ticks >> 32 & 0xFF)
    struct.pack_into("<HH", header, 6, len(data), 0)
    struct.pack_into("<H", header, 10, true_size)
    struct.pack_into("<HHI", header, 20, atm["aal5_uu"], atm["aal5_length"], atm["aal5_checksum"])
    struct.pack_into("<BB", header, 28, atm["traffic"], atm["subtype"])
    struct.pack_into("<HHHH", header, 32, atm["vpi"], atm["vci"], atm["channel"], atm["cells"])
    return sniffer_record(8, bytes(header) + data)


SNIFFER_EOF = sniffer_record(3, b"")


def ngsniffer_ether():
    # Time unit 0.838096 us, 2001-03-15; an unknown record between frames;
    # bytes after the end-of-file record are not read.
    return (SNIFFER_MAGIC + sniffer_version(1, 1, dos_date(2001, 3, 15))
            + frame2(1193180, frame_bytes(60, 1))
            + sniffer_record(6, b"skip!")
            + frame2(0x000100020006, frame_bytes(64, 2), true_size=1514)
            + frame2(0x0000FFFFFFF4, frame_bytes(42, 3))
            + SNIFFER_EOF + b"zzz")


def ngsniffer_lapb():
    # Network type 7 whose first frame does not start with 0xFF; 1 us unit.
    return (SNIFFER_MAGIC + sniffer_version(7, 5, dos_date(1999, 12, 31))
            + frame2(5000123, b"\x01\x3f", status=0x00)
            + frame2(86400000001, b"\x03\x73", status=0x80)
            + frame2(86400000002, b"\xff\x03\x00\x21", status=0x00)
            + SNIFFER_EOF)


def ngsniffer_ppp():
    # Network type 7 whose first frame starts with 0xFF; 0.1 us unit; no end record.
    return (SNIFFER_MAGIC + sniffer_version(7, 6, dos_date(2010, 7, 4))
            + frame2(123456789, b"\xff\x03\x00\x21\x45\x00", status=0x80)
            + frame2(123456799, b"\x01\x02\x03", status=0x00))


ATM_A = dict(aal5_uu=0x0102, aal5_length=0x0030, aal5_checksum=0xDEADBEEF, traffic=0x21, subtype=0x03,
             vpi=5, vci=0x1234, channel=1, cells=2)
ATM_B = dict(aal5_uu=0, aal5_length=0, aal5_checksum=0, traffic=0x50, subtype=0, vpi=0, vci=16, channel=0, cells=1)


def ngsniffer_atm():
    # 0.5 us unit, 2000-02-29, the 8-bit high time byte in use.
    return (SNIFFER_MAGIC + sniffer_version(10, 3, dos_date(2000, 2, 29))
            + frame4(0x1200030005, frame_bytes(48, 4), ATM_A)
            + frame4(0x1200030006, frame_bytes(40, 5), ATM_B, true_size=53)
            + SNIFFER_EOF)


# ---- NetXRay and Windows-based Sniffer ----------------------------------------

def netxray_header(version, start_time, first, end, network, start_ticks, frames=0):
    header = bytearray(128)
    header[0:4] = b"XCP\0"
    header[4:12] = version.ljust(8, b"\0")
    struct.pack_into("<III", header, 12, start_time, frames, 0)
    struct.pack_into("<II", header, 24, first, end)
    struct.pack_into("<H", header, 44, network)
    struct.pack_into("<II", header, 52, start_ticks & 0xFFFFFFFF, start_ticks >> 32)
    return bytes(header)


def netxray_record(ticks, data, wire=None, header_size=28):
    wire = len(data) if wire is None else wire
    header = bytearray(b"\xee" * header_size)  # bytes the reader must not use
    struct.pack_into("<IIHH", header, 0, ticks & 0xFFFFFFFF, ticks >> 32, wire, len(data))
    return bytes(header) + data


def netxray_1_0():
    # Millisecond ticks, a start time-stamp of 5 s, records before it too.
    records = (netxray_record(5000 + 1234, frame_bytes(60, 10))
               + netxray_record((1 << 32) + 7, frame_bytes(54, 11), wire=1500)
               + netxray_record(4000, frame_bytes(20, 12))
               + netxray_record(4999, frame_bytes(30, 13)))
    return netxray_header(b"001.000", 946684800, 128, 128 + len(records), 0, 5000, 4) + records


def ngwsniffer_1_1_ring():
    # A ring: the first record sits after stale bytes, the last two follow
    # the header, and the end offset lies before the first record.
    tail = netxray_record(3000002, frame_bytes(30, 22)) + netxray_record(3000003, frame_bytes(31, 23))
    stale = b"\xab" * 17
    first = 128 + len(tail) + len(stale)
    head = netxray_record(3000000, frame_bytes(32, 20)) + netxray_record(3000001, frame_bytes(33, 21))
    return netxray_header(b"001.100", 1000000000, first, 128 + len(tail), 1, 2000000, 4) + tail + stale + head


def ngwsniffer_2_001():
    # 40-byte record headers, FDDI.
    records = (netxray_record(2500000, frame_bytes(21, 30), header_size=40)
               + netxray_record(2999999, frame_bytes(22, 31), wire=4000, header_size=40))
    return netxray_header(b"002.001", 1234567890, 128, 128 + len(records), 2, 500000, 2) + records


FIXTURES = {
    "ngsniffer-ether.cap": ngsniffer_ether,
    "ngsniffer-lapb.cap": ngsniffer_lapb,
    "ngsniffer-ppp.cap": ngsniffer_ppp,
    "ngsniffer-atm.cap": ngsniffer_atm,
    "netxray-1.0.cap": netxray_1_0,
    "ngwsniffer-1.1-ring.cap": ngwsniffer_1_1_ring,
    "ngwsniffer-2.001.cap": ngwsniffer_2_001,
}


# Malformed files, for the fuzz corpus only.
SEEDS = {
    "ngsniffer-cut-in-frame.cap": lambda: ngsniffer_ether()[:100],
    "ngsniffer-size-beyond-record.cap": lambda: (SNIFFER_MAGIC + sniffer_version(1, 1, dos_date(2001, 3, 15))
                                                 + frame2(1, frame_bytes(8, 1), size=200) + SNIFFER_EOF),
    "netxray-linear-cut.cap": lambda: netxray_1_0()[:300],
    "ngwsniffer-ring-empty-tail.cap": lambda: (netxray_header(b"001.100", 1, 150, 128, 0, 0)
                                               + b"\0" * 22 + netxray_record(5, frame_bytes(9, 1))),
}


def write_all(directory, files):
    os.makedirs(directory, exist_ok=True)
    for name, make in files.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(make())


def main():
    for out in OUT_DIRS:
        write_all(out, FIXTURES)
    write_all(OUT_DIRS[1], SEEDS)


if __name__ == "__main__":
    main()
