#!/usr/bin/env python3
"""Writes the small LANalyzer, iptrace, nettl, RADCOM and I4B fixtures, byte by byte from their layouts.

Run from anywhere: the files go to tests/fixtures/kelvane/ and, as seeds, to
fuzz/kelvane/corpus/. The expected values in the tests are written out by
hand from the comments here, not computed from this script.
"""
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUTPUTS = [ROOT / "tests" / "fixtures" / "kelvane", ROOT / "fuzz" / "kelvane" / "corpus"]


def payload(seed, length):
    return bytes((seed + i * 7) & 0xFF for i in range(length))


def put(buf, offset, data):
    buf[offset:offset + len(data)] = data


# --- Novell LANalyzer: little-endian typed records ---------------------------

def lan_record(rtype, body):
    return struct.pack("<HH", rtype, len(body)) + body


def lan_summary(day, month, year, snaplen, board, size=210):
    body = bytearray(size)
    body[0] = day
    body[1] = month
    put(body, 2, struct.pack("<H", year))
    put(body, 30, struct.pack("<H", snaplen))
    put(body, 188, struct.pack("<H", board))
    return lan_record(0x1002, bytes(body))


def lan_packet(ticks, true_size, data):
    desc = bytearray(32)
    put(desc, 4, struct.pack("<H", true_size))
    put(desc, 8, struct.pack("<HHH", ticks & 0xFFFF, (ticks >> 16) & 0xFFFF, (ticks >> 32) & 0xFFFF))
    return lan_record(0x1005, bytes(desc) + data)


def lanalyzer_ether():
    # 2000-02-29, Ethernet; a summary 14 bytes longer than 210, skipped to its end.
    out = lan_record(0x1001, payload(1, 20))
    out += lan_record(0x1008, payload(2, 6))  # some other header record
    out += lan_summary(29, 2, 2000, 1514, 0xE2, size=224)
    out += lan_packet(0, 64, payload(10, 60))  # +0 s; wire 60
    out += lan_packet(2_000_000, 68, payload(11, 64))  # +1 s
    out += lan_packet(3 << 32 | 5 << 16 | 7, 1518, payload(12, 100))  # +6442.614787 s (odd tick dropped)
    out += lan_packet(246_914, 64, payload(13, 60))  # +0.123457 s exactly
    return out


def lanalyzer_tr():
    # 1999-12-31, Token Ring, a cyclic header and a summary of exactly 210 bytes.
    out = lan_record(0x1007, payload(3, 4))
    out += lan_summary(31, 12, 1999, 4096, 0xE3)
    out += lan_packet(86_399 * 2_000_000 + 2 * 999_999, 36, payload(20, 32))  # 23:59:59.999999
    return out


# --- AIX iptrace: big-endian, interface type per record ----------------------

def ipt1_record(seconds, if_name, if_type, data, channel=0):
    h = bytearray(30)
    put(h, 0, struct.pack(">I", 22 + len(data)))
    put(h, 4, struct.pack(">I", seconds))
    put(h, 20, if_name.ljust(8, b"\0"))
    h[28] = if_type
    h[29] = channel
    return bytes(h) + data


def ipt2_record(seconds, nanoseconds, if_name, if_type, data, channel=0):
    h = bytearray(40)
    put(h, 0, struct.pack(">I", 32 + len(data)))
    put(h, 20, if_name.ljust(8, b"\0"))
    h[28] = if_type
    h[29] = channel
    put(h, 32, struct.pack(">II", seconds, nanoseconds))
    return bytes(h) + data


def iptrace_1_0():
    out = b"iptrace 1.0"
    out += ipt1_record(900_000_000, b"en0", 0x06, payload(30, 60))
    out += ipt1_record(900_000_001, b"lo0", 0x18, payload(31, 40))
    return out


def iptrace_2_0():
    out = b"iptrace 2.0"
    out += ipt2_record(1_000_000_000, 1_500_000, b"en0", 0x06, payload(40, 64))
    out += ipt2_record(1_000_000_001, 999_999_999, b"tr0", 0x09, payload(41, 50))
    out += ipt2_record(1_000_000_002, 0, b"0.32", 0x25, payload(42, 48), channel=1)
    out += ipt2_record(1_000_000_003, 250_000, b"at0", 0x25, payload(43, 52))
    out += ipt2_record(1_000_000_004, 0, b"fddi0", 0x0F, payload(44, 36))
    return out


def iptrace_2_0_ether():
    out = b"iptrace 2.0"
    out += ipt2_record(1_100_000_000, 0, b"en0", 0x06, payload(45, 60))
    out += ipt2_record(1_100_000_000, 1_000, b"en0", 0x06, payload(46, 70))
    return out


# --- HP-UX nettl: big-endian, IP and LAPB records ----------------------------

def nettl_header(magic, release):
    h = bytearray(128)
    put(h, 0, magic)
    put(h, 99, release)
    return bytes(h)


def nettl_ip(length_field, seconds, micros, data, hpux11):
    h = bytearray(64)
    h[3] = 0x09
    put(h, 32, struct.pack(">I", length_field))
    put(h, 40, struct.pack(">II", seconds, micros))
    return bytes(h) + (b"\xEE" * 4 if hpux11 else b"") + data


def nettl_lapb(flags, seconds, micros, data, hpux11):
    h = bytearray(88)
    h[3] = 0x22
    h[12] = flags
    put(h, 68, struct.pack(">H", len(data)))
    put(h, 76, struct.pack(">II", seconds, micros))
    return bytes(h) + (b"\xEE" * 4 if hpux11 else b"") + data


NETTL_MAGIC_A = bytes.fromhex("00000001000000000007D000")
NETTL_MAGIC_B = bytes.fromhex("5452006400000000000000 80".replace(" ", ""))


def nettl(magic, release, hpux11):
    out = nettl_header(magic, release)
    out += nettl_ip(0x00FF0000 | 40, 950_000_000, 10, payload(50, 40), hpux11)  # high bits ignored
    out += nettl_lapb(0x20, 950_000_001, 20, payload(51, 12), hpux11)  # sent by the DCE
    out += nettl_lapb(0x00, 950_000_002, 30, payload(52, 9), hpux11)
    out += nettl_ip(28, 950_000_003, 999_999, payload(53, 28), hpux11)
    return out


# --- RADCOM: little-endian, variable file header -----------------------------

def radcom_header(link_type):
    out = bytearray(139)
    put(out, 0, bytes.fromhex("42D2003412662288"))
    out += b"RADCOM test\0"  # non-zero run ended by a zero byte
    out += b"\x01"  # one byte
    out += payload(60, 12)  # date record (not used)
    out += b"\0" * 12
    out += b"TCP BC junk"  # near misses before the marker
    out += bytes.fromhex("54435000424309")
    out += b"\0" * 12
    out += link_type
    out += b"\0" * (297 if link_type == b"LAPB" else 294)
    return bytes(out)


def radcom_record(length, year, month, day, since_midnight, micros, flags):
    h = bytearray(39)
    put(h, 4, struct.pack("<H", length))
    put(h, 11, struct.pack("<HBB", year, month, day))
    put(h, 15, struct.pack("<II", since_midnight, micros))
    h[29] = flags
    return bytes(h)


def radcom_ether():
    out = radcom_header(b"Ethe")
    out += radcom_record(60, 2001, 3, 4, 5 * 3600 + 6 * 60 + 7, 8, 0x01) + payload(70, 60)
    out += radcom_record(70, 2001, 3, 4, 86_399, 999_999, 0x00) + payload(71, 70)
    out += radcom_record(0, 0, 0, 0, 0, 0, 0) + b"trailing bytes after the end mark"
    return out


def radcom_lapb():
    out = radcom_header(b"LAPB")
    out += radcom_record(22, 2001, 3, 4, 3600, 500, 0x00) + payload(80, 20) + b"\xF1\xF2"  # from the DCE
    out += radcom_record(7, 2001, 3, 5, 0, 0, 0x01) + payload(81, 5) + b"\xF3\xF4"  # from the DTE
    return out


# --- I4B: 32-byte headers in the writer's byte order -------------------------

I4B_RECORDS = [
    # unit, channel type, direction, seconds, microseconds, data
    (0, 1, 0, 960_000_000, 1, bytes.fromhex("0201") + payload(90, 10)),  # D channel, from the user
    (0, 2, 0, 960_000_000, 2, bytes.fromhex("08017F") + payload(91, 7)),  # B1: V.120 from here on
    (0, 3, 1, 960_000_001, 3, bytes.fromhex("FF03") + payload(92, 6)),  # B2: not V.120
    (0, 3, 1, 960_000_001, 4, bytes.fromhex("08017F") + payload(93, 5)),  # B2 stays null
    (0, 2, 2, 960_000_002, 5, payload(94, 9)),  # B1 stays V.120
    (1, 1, 1, 960_000_003, 6, bytes.fromhex("0003") + payload(95, 4)),  # D channel, from the network
    (1, 0, 0, 960_000_004, 7, payload(96, 3)),  # other trace
    (1, 4, 0, 960_000_005, 999_999, payload(97, 2)),  # other trace
]


def i4b(order):
    out = b""
    for count, (unit, ctype, direction, seconds, micros, data) in enumerate(I4B_RECORDS):
        out += struct.pack(order + "8I", 32 + len(data), unit, ctype, direction, 0, count, seconds, micros)
        out += data
    return out


FIXTURES = {
    "lanalyzer-ether.tr1": lanalyzer_ether(),
    "lanalyzer-tr.tr1": lanalyzer_tr(),
    "iptrace-1.0.trc": iptrace_1_0(),
    "iptrace-2.0.trc": iptrace_2_0(),
    "iptrace-2.0-ether.trc": iptrace_2_0_ether(),
    "nettl.trc": nettl(NETTL_MAGIC_B, b"10", False),
    "nettl-hpux11.trc": nettl(NETTL_MAGIC_A, b"11", True),
    "radcom-ether.rc": radcom_ether(),
    "radcom-lapb.rc": radcom_lapb(),
    "i4b-le.trc": i4b("<"),
    "i4b-be.trc": i4b(">"),
}


def main():
    for folder in OUTPUTS:
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in FIXTURES.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
