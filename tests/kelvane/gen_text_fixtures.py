#!/usr/bin/env python3
"""Writes the Toshiba and Lucent/Ascend trace fixtures and their fuzz seeds.

Run from the top of the tree: tests/kelvane/gen_text_fixtures.py
The records' times, lengths and bytes are the ones toshiba_test.cpp and
ascend_test.cpp expect.
"""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIXTURES = ROOT / "tests" / "fixtures" / "kelvane"
CORPUS = ROOT / "fuzz" / "kelvane" / "corpus"


def pattern(length, seed):
    return bytes((seed + 7 * i) & 0xFF for i in range(length))


# Toshiba: (time, channel, direction, bytes)
TOSHIBA_RECORDS = [
    ("12:34:56.78", "B1", "Transmit", bytes.fromhex("FF030021450000140001000040017B00C0A80001")),
    ("12:34:57.05", "D", "Receive", bytes.fromhex("020101037F")),
    ("12:34:58.00", "D", "Transmit", pattern(16, 0x10)),
    ("23:59:59.99", "LAN", "Receive", pattern(60, 0x42)),
]


def toshiba_dump(data):
    lines = []
    for offset in range(0, len(data), 16):
        chunk = data[offset:offset + 16]
        groups = [chunk[i:i + 2].hex().upper() for i in range(0, len(chunk), 2)]
        text = "%04X   %s" % (offset, " ".join(groups))
        ascii_column = "".join(chr(b) if 0x30 <= b < 0x5A and b != 0x4E else "." for b in chunk)
        lines.append(text.ljust(48) + ascii_column)
    return lines


def toshiba_trace():
    out = [
        "Compact Router snoop trace, saved by the console",
        "",
        "      T O S H I B A   I S D N   R O U T E R",
        "snoop start",
        "",
    ]
    for number, (time, channel, direction, data) in enumerate(TOSHIBA_RECORDS, 1):
        out.append("[No.%d] %s %s %s" % (number, time, channel, direction))
        out.append("  status 00 frame captured")
        ruler = "OFFSET 0001-0203-0405-0607-0809-0A0B-0C0D-0E0F"
        out.append(ruler.ljust(64) + "LEN=%d" % len(data))
        out.extend(toshiba_dump(data))
        out.append("")
    out.append("snoop end")
    return "\n".join(out) + "\n"


def ascend_dump(data):
    lines = []
    for offset in range(0, len(data), 16):
        chunk = data[offset:offset + 16]
        lines.append("  [%04X]: %s" % (offset, " ".join("%02X" % b for b in chunk)))
    return lines


ASCEND_XMIT = bytes.fromhex("FF03C021010100 0A 0506 12345678".replace(" ", ""))
ASCEND_RECV = bytes.fromhex("FF03C02102010008 0506".replace(" ", ""))
ASCEND_DIALOUT = bytes.fromhex("004005123456 00A024ABCDEF".replace(" ", ""))
ASCEND_LONG = pattern(200, 0x21)


def ascend_trace():
    out = [
        "Ascend debug output captured from the console",
        "MAX TNT> set debug on",
        "",
        "XMIT-iguana:241:(task: 40a1f0, time: 100.25) %d octets @ 2f1c48" % len(ASCEND_XMIT),
    ]
    out.extend(ascend_dump(ASCEND_XMIT))
    out.append("")
    out.append("RECV-iguana:241:(task: 40a1f0, time: 101.5) %d octets @ 2f1d00" % len(ASCEND_RECV))
    out.extend(ascend_dump(ASCEND_RECV))
    out.append("")
    out.append("Date: 02/16/2001   Time: 14:03:11")
    out.append("  Cause an attempt to place call to 5551212")
    out.append("WD_DIALOUT_DISP: chunk 2b4c1e type IP.")
    out.append("  (task: 40b220, time: 102.750) %d octets @ 2f2000" % len(ASCEND_DIALOUT))
    out.extend(ascend_dump(ASCEND_DIALOUT))
    out.append("")
    out.append("XMIT-marmot:7:(task: 1c, time: 103.000001) %d octets @ 2f3000" % len(ASCEND_LONG))
    out.extend(ascend_dump(ASCEND_LONG))
    out.append("")
    out.append("MAX TNT> set debug off")
    return "\n".join(out) + "\n"


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(text.encode("ascii"))


def main():
    toshiba = toshiba_trace()
    ascend = ascend_trace()
    write(FIXTURES / "toshiba.txt", toshiba)
    write(FIXTURES / "ascend.txt", ascend)
    write(CORPUS / "toshiba.txt", toshiba)
    write(CORPUS / "ascend.txt", ascend)
    # Seeds cut inside a record, so the fuzzer starts from the truncation paths too.
    write(CORPUS / "toshiba-cut.txt", toshiba[: toshiba.index("0010   ")])
    write(CORPUS / "ascend-cut.txt", ascend[: ascend.index("[0010]")])


if __name__ == "__main__":
    main()
