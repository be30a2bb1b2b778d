// Tests of the snoop reader (with ATM snoop) and writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "test_files.h"

using namespace kvn_test;

namespace {

bytes snoop_header(uint32_t datalink, uint32_t version = 2)
{
    bytes b;
    b.raw(std::string("snoop\0\0\0", 8)).be32(version).be32(datalink);
    return b;
}

// One record; record_length 0 means the padded length a writer would give.
// Returns the offset of the record header.
size_t snoop_record(bytes &b, uint32_t wire_length, const std::vector<uint8_t> &data, uint32_t seconds,
                    uint32_t microseconds, uint32_t record_length = 0)
{
    size_t at = b.size();
    uint32_t included = uint32_t(data.size());
    if (record_length == 0)
        record_length = (24 + included + 3) & ~3u;
    b.be32(wire_length).be32(included).be32(record_length).be32(0).be32(seconds).be32(microseconds);
    b.raw(data);
    if (record_length > 24 + included)
        b.zeros(record_length - 24 - included);
    return at;
}

std::vector<uint8_t> atm_data(uint8_t flags, uint8_t vpi, uint16_t vci, const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> d(4 + payload.size());
    d[0] = flags;
    d[1] = vpi;
    d[2] = uint8_t(vci >> 8);
    d[3] = uint8_t(vci);
    std::copy(payload.begin(), payload.end(), d.begin() + 4);
    return d;
}

TEST(SnoopRead, EthernetRecordsWithTheirPadding)
{
    struct Case {
        uint32_t wire_length;
        size_t included;
        uint32_t seconds, microseconds;
        uint32_t record_length;  // 0: padded to 4
        int32_t want_seconds, want_microseconds;
    } cases[] = {
        {61, 61, 1000000000, 1, 0, 1000000000, 1},
        {60, 60, 1000000001, 999999, 0, 1000000001, 999999},
        {1600, 1514, 1000000002, 0, 0, 1000000002, 0},
        {0, 0, 1000000003, 5, 0, 1000000003, 5},
        {64, 60, 1000000004, 5, 24 + 60 + 12, 1000000004, 5},  // longer padding than needed
        {10, 10, 1000000005, 2500000, 0, 1000000007, 500000},  // whole seconds in the microseconds carry
    };
    bytes b = snoop_header(4);
    std::vector<int64_t> offsets;
    for (size_t i = 0; i < std::size(cases); i++) {
        offsets.push_back(int64_t(b.size()) + 24);
        snoop_record(b,
                     cases[i].wire_length,
                     pattern(cases[i].included, unsigned(i)),
                     cases[i].seconds,
                     cases[i].microseconds,
                     cases[i].record_length);
    }
    // 61 bytes take 3 padding bytes (record length 88), 60 none (84).
    EXPECT_EQ(offsets[1] - offsets[0], 88);
    EXPECT_EQ(offsets[2] - offsets[1], 84);

    TempFile file(b);
    ReadResult c = read_all(file.path());
    ASSERT_TRUE(c.opened) << c.open_err;
    EXPECT_EQ(c.file_type, KVN_FILE_SNOOP);
    EXPECT_EQ(c.encapsulation, KVN_ENCAP_ETHER);
    EXPECT_EQ(c.snapshot_length, 16384);
    ASSERT_TRUE(c.for_each_ok) << c.read_err;
    ASSERT_EQ(c.records.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        const kvn_packet_header &h = c.records[i].header;
        EXPECT_EQ(c.records[i].data_offset, offsets[i]) << i;
        EXPECT_EQ(h.seconds, cases[i].want_seconds) << i;
        EXPECT_EQ(h.microseconds, cases[i].want_microseconds) << i;
        EXPECT_EQ(h.wire_length, cases[i].wire_length) << i;
        EXPECT_EQ(h.captured_length, cases[i].included) << i;
        EXPECT_EQ(h.encapsulation, KVN_ENCAP_ETHER) << i;
        EXPECT_EQ(c.records[i].data, pattern(cases[i].included, unsigned(i))) << i;
    }
    expect_rereads_match(file.path(), c.file_type, c.records);
}

// Written by python3-dpkt's snoop writer (tests/kelvane/make_netmon_snoop_fixtures.py).
TEST(SnoopRead, FileWrittenByDpkt)
{
    const std::string path = fixture_path("snoop-dpkt-ether.snoop");
    ReadResult c = read_all(path);
    ASSERT_TRUE(c.opened) << c.open_err;
    EXPECT_EQ(c.file_type, KVN_FILE_SNOOP);
    EXPECT_EQ(c.encapsulation, KVN_ENCAP_ETHER);
    ASSERT_TRUE(c.for_each_ok) << c.read_err;
    struct Expected {
        int64_t offset;
        int32_t seconds, microseconds;
        uint32_t length;
        const char *payload;
    } expected[] = {
        {40, 1000000000, 250000, 47, "hello"},
        // dpkt rounds 0.9999996 s up to 1000000 microseconds
        {112, 1000000001, 0, 60, "xxxxxxxxxxxxxxxxxx"},
        {196, 1234567890, 500000, 48, "snoop!"},
    };
    ASSERT_EQ(c.records.size(), std::size(expected));
    const std::vector<uint8_t> ether_start = {0x02, 0, 0, 0, 0, 0x02, 0x02, 0, 0, 0, 0, 0x01, 0x08, 0x00};
    for (size_t i = 0; i < std::size(expected); i++) {
        const ReadRecord &r = c.records[i];
        EXPECT_EQ(r.data_offset, expected[i].offset) << i;
        EXPECT_EQ(r.header.seconds, expected[i].seconds) << i;
        EXPECT_EQ(r.header.microseconds, expected[i].microseconds) << i;
        EXPECT_EQ(r.header.captured_length, expected[i].length) << i;
        EXPECT_EQ(r.header.wire_length, expected[i].length) << i;
        ASSERT_EQ(r.data.size(), expected[i].length) << i;
        EXPECT_EQ(std::vector<uint8_t>(r.data.begin(), r.data.begin() + 14), ether_start) << i;
        std::string payload(expected[i].payload);
        EXPECT_EQ(std::string(r.data.end() - long(payload.size()), r.data.end()), payload) << i;
    }
    expect_rereads_match(path, c.file_type, c.records);
}

TEST(SnoopRead, AtmSnoopFillsTheAtmPseudoHeader)
{
    struct Case {
        uint8_t flags, vpi;
        uint16_t vci;
        size_t payload;
        uint16_t channel;
    } cases[] = {
        {0x80, 0xC8, 0x0020, 44, 1},
        {0x7F, 0xFF, 0xFFFF, 0, 0},
        {0x00, 0x00, 0x0005, 21, 0},
    };
    bytes b = snoop_header(18);
    std::vector<int64_t> offsets;
    for (size_t i = 0; i < std::size(cases); i++) {
        offsets.push_back(int64_t(b.size()) + 24 + 4);
        std::vector<uint8_t> d = atm_data(cases[i].flags, cases[i].vpi, cases[i].vci, pattern(cases[i].payload, 3));
        snoop_record(b, uint32_t(d.size()) + 100, d, 1100000000, uint32_t(i));
    }
    TempFile file(b);
    ReadResult c = read_all(file.path());
    ASSERT_TRUE(c.opened) << c.open_err;
    EXPECT_EQ(c.encapsulation, KVN_ENCAP_ATM_SNIFFER);
    ASSERT_TRUE(c.for_each_ok) << c.read_err;
    ASSERT_EQ(c.records.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        const kvn_packet_header &h = c.records[i].header;
        const kvn_atm_pseudo &atm = h.pseudo_header.atm;
        SCOPED_TRACE(i);
        EXPECT_EQ(c.records[i].data_offset, offsets[i]);
        EXPECT_EQ(h.encapsulation, KVN_ENCAP_ATM_SNIFFER);
        EXPECT_EQ(h.captured_length, cases[i].payload);
        EXPECT_EQ(h.wire_length, cases[i].payload + 100);
        EXPECT_EQ(c.records[i].data, pattern(cases[i].payload, 3));
        EXPECT_EQ(atm.channel, cases[i].channel);
        EXPECT_EQ(atm.vpi, cases[i].vpi);
        EXPECT_EQ(atm.vci, cases[i].vci);
        EXPECT_EQ(atm.traffic, 3);
        EXPECT_EQ(atm.subtype, 0);
        EXPECT_EQ(atm.cells, 0);
        EXPECT_EQ(atm.aal5_uu, 0);
        EXPECT_EQ(atm.aal5_length, 0);
        EXPECT_EQ(atm.aal5_checksum, 0u);
    }
    expect_rereads_match(file.path(), c.file_type, c.records);

    const std::string fixture = fixture_path("snoop-atm.snoop");
    ReadResult f = read_all(fixture);
    ASSERT_TRUE(f.for_each_ok) << f.open_err << " " << f.read_err;
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[0].header.pseudo_header.atm.channel, 1);
    EXPECT_EQ(f.records[0].header.pseudo_header.atm.vpi, 200);
    EXPECT_EQ(f.records[0].header.pseudo_header.atm.vci, 32);
    EXPECT_EQ(f.records[0].header.captured_length, 44u);
    EXPECT_EQ(f.records[1].header.pseudo_header.atm.channel, 0);
    EXPECT_EQ(f.records[1].header.pseudo_header.atm.vci, 5);
    EXPECT_EQ(f.records[1].header.seconds, 1100000001);
    EXPECT_EQ(f.records[1].header.microseconds, 999999);
    EXPECT_EQ(f.records[1].header.captured_length, 21u);
}

TEST(SnoopRead, DatalinkTypesAndVersions)
{
    struct Case {
        uint32_t version, datalink;
        int open_err;  // 0: opens
        int encapsulation;
    } cases[] = {
        {2, 0, 0, KVN_ENCAP_ETHER},
        {2, 4, 0, KVN_ENCAP_ETHER},
        {2, 2, 0, KVN_ENCAP_TR},
        {2, 8, 0, KVN_ENCAP_FDDI_SWAPPED},
        {2, 18, 0, KVN_ENCAP_ATM_SNIFFER},
        {2, 1, KVN_ERR_NETWORK_TYPE, 0},
        {2, 3, KVN_ERR_NETWORK_TYPE, 0},
        {2, 25, KVN_ERR_NETWORK_TYPE, 0},
        {2, 26, KVN_ERR_NETWORK_TYPE, 0},
        {2, 0xFFFFFFFF, KVN_ERR_NETWORK_TYPE, 0},
        {1, 4, KVN_ERR_UNSUPPORTED_DATA, 0},
        {3, 4, KVN_ERR_UNSUPPORTED_DATA, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE("version " + std::to_string(k.version) + " datalink " + std::to_string(k.datalink));
        bytes b = snoop_header(k.datalink, k.version);
        snoop_record(b, 8, atm_data(0, 1, 2, pattern(4, 1)), 1, 2);
        TempFile file(b);
        ReadResult c = read_all(file.path());
        if (k.open_err != 0) {
            EXPECT_FALSE(c.opened);
            EXPECT_EQ(c.open_err, k.open_err);
            continue;
        }
        ASSERT_TRUE(c.opened) << c.open_err;
        EXPECT_EQ(c.encapsulation, k.encapsulation);
        ASSERT_TRUE(c.for_each_ok);
        ASSERT_EQ(c.records.size(), 1u);
        EXPECT_EQ(c.records[0].header.captured_length, k.encapsulation == KVN_ENCAP_ATM_SNIFFER ? 4u : 8u);
    }
}

TEST(SnoopRead, DamagedFiles)
{
    struct Case {
        const char *name;
        uint32_t datalink;
        void (*second)(bytes &b);  // appends the second record, after a good one
        int open_err;
        size_t records_read;
        int read_err;
    } cases[] = {
        {"only the file header", 4, nullptr, 0, 0, 0},
        {"included length of 65536",
         4,
         [](bytes &b) { snoop_record(b, 70000, pattern(65536, 1), 1, 2); },
         0,
         1,
         KVN_ERR_INVALID_RECORD},
        {"record length one short of header and data",
         4,
         [](bytes &b) { snoop_record(b, 60, pattern(60, 1), 1, 2, 24 + 60 - 1); },
         0,
         1,
         KVN_ERR_INVALID_RECORD},
        {"record length 0",
         4,
         [](bytes &b) { b.put_be32(snoop_record(b, 60, pattern(60, 1), 1, 2) + 8, 0); },
         0,
         1,
         KVN_ERR_INVALID_RECORD},
        {"ATM record of 3 bytes",
         18,
         [](bytes &b) { snoop_record(b, 3, pattern(3, 1), 1, 2); },
         0,
         1,
         KVN_ERR_INVALID_RECORD},
        {"ATM record of 2 bytes on the wire",
         18,
         [](bytes &b) { snoop_record(b, 2, atm_data(0, 1, 2, pattern(8, 1)), 1, 2); },
         0,
         1,
         KVN_ERR_INVALID_RECORD},
        {"record header cut short", 4, [](bytes &b) { b.zeros(10); }, 0, 1, KVN_ERR_TRUNCATED},
        {"data cut short",
         4,
         [](bytes &b) {
             snoop_record(b, 60, pattern(60, 1), 1, 2);
             b.resize(b.size() - 30);
         },
         0,
         1,
         KVN_ERR_TRUNCATED},
        {"ATM header cut short",
         18,
         [](bytes &b) {
             snoop_record(b, 60, atm_data(0, 1, 2, pattern(56, 1)), 1, 2);
             b.resize(b.size() - 58);
         },
         0,
         1,
         KVN_ERR_TRUNCATED},
        {"padding cut short",
         4,
         [](bytes &b) {
             snoop_record(b, 60, pattern(60, 1), 1, 2, 24 + 60 + 8);
             b.resize(b.size() - 4);
         },
         0,
         1,
         KVN_ERR_TRUNCATED},
        {"record length of 4 GB",
         4,
         [](bytes &b) { b.put_be32(snoop_record(b, 60, pattern(60, 1), 1, 2) + 8, 0xFFFFFFFC); },
         0,
         1,
         KVN_ERR_TRUNCATED},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        bytes b = snoop_header(k.datalink);
        std::vector<uint8_t> first = k.datalink == 18 ? atm_data(0, 1, 2, pattern(20, 9)) : pattern(20, 9);
        if (k.second != nullptr) {
            snoop_record(b, 20, first, 1, 2);
            k.second(b);
        }
        TempFile file(b);
        ReadResult c = read_all(file.path());
        if (k.open_err != 0) {
            EXPECT_FALSE(c.opened);
            EXPECT_EQ(c.open_err, k.open_err);
            continue;
        }
        ASSERT_TRUE(c.opened) << c.open_err;
        EXPECT_EQ(c.records.size(), k.records_read);
        EXPECT_EQ(c.for_each_ok, k.read_err == 0);
        EXPECT_EQ(c.read_err, k.read_err);
        if (!c.records.empty()) {
            EXPECT_EQ(c.records[0].data, pattern(20, 9));
        }
    }
}

TEST(SnoopRead, NotSnoop)
{
    std::vector<uint8_t> header_cut_short = snoop_header(4);
    header_cut_short.resize(12);
    const std::vector<std::vector<uint8_t>> files = {
        header_cut_short,
        bytes().raw(std::string("snoop\0\0\1", 8)).be32(2).be32(4),
        bytes().raw("SNOOP").zeros(11),
    };
    for (const auto &image : files) {
        TempFile file(image);
        ReadResult c = read_all(file.path());
        EXPECT_FALSE(c.opened);
        EXPECT_EQ(c.open_err, KVN_ERR_UNKNOWN_FORMAT);
    }
}

std::vector<ReadRecord> microsecond_records(size_t n)
{
    std::vector<ReadRecord> records;
    std::mt19937 rng(3);
    int64_t t = int64_t(1500000000) * 1000000;
    for (size_t i = 0; i < n; i++) {
        t += rng() % 5000000;
        size_t length = i == 5 ? KVN_MAX_PACKET_SIZE : rng() % 1600;
        records.push_back(make_record(int32_t(t / 1000000),
                                      int32_t(t % 1000000),
                                      pattern(length, unsigned(i)),
                                      uint32_t(length + rng() % 2 * 1000)));
    }
    return records;
}

TEST(SnoopWrite, RoundTripsRecordsAndTimes)
{
    struct Case {
        int encapsulation, read_back;
        uint8_t datalink;
    } cases[] = {
        {KVN_ENCAP_ETHER, KVN_ENCAP_ETHER, 4},
        {KVN_ENCAP_TR, KVN_ENCAP_TR, 2},
        {KVN_ENCAP_FDDI, KVN_ENCAP_FDDI_SWAPPED, 8},
        {KVN_ENCAP_FDDI_SWAPPED, KVN_ENCAP_FDDI_SWAPPED, 8},
    };
    std::vector<ReadRecord> records = microsecond_records(300);
    for (const Case &k : cases) {
        SCOPED_TRACE("encapsulation " + std::to_string(k.encapsulation));
        TempFile file;
        int err = 0;
        ASSERT_TRUE(write_capture(file.path(), KVN_FILE_SNOOP, k.encapsulation, records, &err)) << err;
        std::vector<uint8_t> image = file.contents();
        ASSERT_GE(image.size(), 16u);
        EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 16), snoop_header(k.datalink));

        ReadResult c = read_all(file.path());
        ASSERT_TRUE(c.opened) << c.open_err;
        EXPECT_EQ(c.file_type, KVN_FILE_SNOOP);
        EXPECT_EQ(c.encapsulation, k.read_back);
        ASSERT_TRUE(c.for_each_ok) << c.read_err;
        ASSERT_EQ(c.records.size(), records.size());
        int64_t offset = 16;
        for (size_t i = 0; i < records.size(); i++) {
            const kvn_packet_header &got = c.records[i].header;
            ASSERT_EQ(c.records[i].data_offset, offset + 24) << i;
            ASSERT_EQ(got.seconds, records[i].header.seconds) << i;
            ASSERT_EQ(got.microseconds, records[i].header.microseconds) << i;
            ASSERT_EQ(got.wire_length, records[i].header.wire_length) << i;
            ASSERT_EQ(c.records[i].data, records[i].data) << i;
            offset += (24 + int64_t(records[i].data.size()) + 3) / 4 * 4;
        }
        EXPECT_EQ(offset, int64_t(image.size()));
        expect_rereads_match(file.path(), c.file_type, c.records);
    }
}

TEST(SnoopWrite, RecordLengthsArePadded)
{
    std::vector<ReadRecord> records = {make_record(7, 8, pattern(61, 1), 61), make_record(9, 10, pattern(60, 2), 60)};
    TempFile file;
    int err = 0;
    ASSERT_TRUE(write_capture(file.path(), KVN_FILE_SNOOP, KVN_ENCAP_ETHER, records, &err)) << err;
    bytes want = snoop_header(4);
    want.be32(61).be32(61).be32(88).be32(0).be32(7).be32(8).raw(pattern(61, 1)).zeros(3);
    want.be32(60).be32(60).be32(84).be32(0).be32(9).be32(10).raw(pattern(60, 2));
    EXPECT_EQ(file.contents(), want);
}

// dpkt's reader takes only Ethernet snoop files; it must read ours.
TEST(SnoopWrite, DpktReadsOurFile)
{
    if (std::system("/usr/bin/python3 -c 'import dpkt.snoop' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-dpkt is not installed";
    std::vector<ReadRecord> records = microsecond_records(20);
    TempFile file;
    int err = 0;
    ASSERT_TRUE(write_capture(file.path(), KVN_FILE_SNOOP, KVN_ENCAP_ETHER, records, &err)) << err;

    std::string command = "/usr/bin/python3 -c 'import sys, dpkt.snoop\n"
                          "for ts, pkt in dpkt.snoop.Reader(open(sys.argv[1], \"rb\")):\n"
                          "    print(\"%.6f %s\" % (ts, pkt.hex()))' " +
                          std::string(file.path());
    FILE *out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, out)) > 0)
        text.append(chunk, got);
    EXPECT_EQ(pclose(out), 0);

    std::string want;
    for (const ReadRecord &r : records) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%d.%06d ", r.header.seconds, r.header.microseconds);
        want += stamp;
        for (uint8_t byte : r.data) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", byte);
            want += hex;
        }
        want += "\n";
    }
    EXPECT_EQ(text, want);
}

TEST(SnoopWrite, EmptySaveReadsBackAsAnEmptyCapture)
{
    TempFile file;
    int err = 0;
    ASSERT_TRUE(write_capture(file.path(), KVN_FILE_SNOOP, KVN_ENCAP_TR, {}, &err)) << err;
    EXPECT_EQ(file.contents(), snoop_header(2));
    ReadResult c = read_all(file.path());
    ASSERT_TRUE(c.opened) << c.open_err;
    EXPECT_EQ(c.encapsulation, KVN_ENCAP_TR);
    EXPECT_TRUE(c.for_each_ok);
    EXPECT_TRUE(c.records.empty());
}

// Null/loopback would be written as datalink 0 and read back as Ethernet.
TEST(SnoopWrite, OfferedOnlyForEncapsulationsThatReadBack)
{
    for (int encapsulation = KVN_ENCAP_PER_PACKET; encapsulation < KVN_NUM_ENCAP_TYPES; encapsulation++) {
        SCOPED_TRACE("encapsulation " + std::to_string(encapsulation));
        bool writable = encapsulation == KVN_ENCAP_ETHER || encapsulation == KVN_ENCAP_TR ||
                        encapsulation == KVN_ENCAP_FDDI || encapsulation == KVN_ENCAP_FDDI_SWAPPED;
        int want = writable                                ? 0
                   : encapsulation == KVN_ENCAP_PER_PACKET ? KVN_ERR_PER_PACKET_ENCAP
                                                           : KVN_ERR_NETWORK_TYPE;
        EXPECT_EQ(kvn_snoop_can_write(KVN_FILE_SNOOP, encapsulation), want);
        EXPECT_EQ(kvn_can_write_encapsulation(KVN_FILE_SNOOP, encapsulation), writable ? TRUE : FALSE);
        if (!writable) {
            TempFile file;
            int err = 0;
            EXPECT_EQ(kvn_writer_open(file.path(), KVN_FILE_SNOOP, encapsulation, 0, &err), nullptr);
            EXPECT_EQ(err, want);
        }
    }
    EXPECT_TRUE(kvn_can_write_file_type(KVN_FILE_SNOOP));
    EXPECT_EQ(kvn_file_type_from_short_name("snoop"), KVN_FILE_SNOOP);
}

}  // namespace
