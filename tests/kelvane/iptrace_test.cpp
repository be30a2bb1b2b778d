// Reading AIX iptrace 1.0 and 2.0 files: per-record link types, ATM fields, record checks.
#include "test_files.h"

using namespace kvn_test;

namespace {

bytes &ipt1(bytes &out, uint32_t seconds, unsigned if_type, size_t data_length, const std::string &if_name = "en0")
{
    const size_t at = out.size();
    out.be32(static_cast<uint32_t>(22 + data_length)).be32(seconds).zeros(22);
    out.put_raw(at + 20, if_name).put_u8(at + 28, if_type);
    return out.fill(data_length, 0x30);
}

bytes &ipt2(bytes &out, uint32_t seconds, uint32_t nanoseconds, unsigned if_type, size_t data_length,
            const std::string &if_name = "en0", unsigned channel = 0, uint32_t length_adjust = 0)
{
    const size_t at = out.size();
    out.be32(static_cast<uint32_t>(32 + data_length + length_adjust)).zeros(28).be32(seconds).be32(nanoseconds);
    out.put_raw(at + 20, if_name).put_u8(at + 28, if_type).put_u8(at + 29, channel);
    return out.fill(data_length, 0x50);
}

bytes v1()
{
    return bytes().raw("iptrace 1.0");
}
bytes v2()
{
    return bytes().raw("iptrace 2.0");
}

TEST(Iptrace, Version1FixtureSettlesPerPacketEncapsulation)
{
    const std::string path = fixture_path("iptrace-1.0.trc");
    const ReadResult r = read_all(path);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_EQ(r.file_type, KVN_FILE_IPTRACE_1_0);
    EXPECT_EQ(r.snapshot_length, 0);
    EXPECT_EQ(r.encapsulation_at_open, KVN_ENCAP_UNKNOWN);
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    expect_records(r.records,
                   {
                       {900000000, 0, 60, 60, KVN_ENCAP_ETHER},
                       {900000001, 0, 40, 40, KVN_ENCAP_RAWIP},
                   });
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_PER_PACKET);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].data_offset, 11 + 30);
    EXPECT_EQ(r.records[1].data, pattern(40, 31));
    expect_rereads_match(path, r.file_type, r.records);
}

TEST(Iptrace, Version2FixtureWithAtmRecords)
{
    const std::string path = fixture_path("iptrace-2.0.trc");
    const ReadResult r = read_all(path);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_EQ(r.file_type, KVN_FILE_IPTRACE_2_0);
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    expect_records(r.records,
                   {
                       {1000000000, 1500, 64, 64, KVN_ENCAP_ETHER},  // 1,500,000 ns
                       {1000000001, 999999, 50, 50, KVN_ENCAP_TR},
                       {1000000002, 0, 48, 48, KVN_ENCAP_ATM_SNIFFER},
                       {1000000003, 250, 52, 52, KVN_ENCAP_ATM_SNIFFER},
                       {1000000004, 0, 36, 36, KVN_ENCAP_FDDI_SWAPPED},
                   });
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_PER_PACKET);
    ASSERT_EQ(r.records.size(), 5u);

    // "0.32": VPI 0, VCI 32, on channel 1.
    const kvn_atm_pseudo &atm = r.records[2].header.pseudo_header.atm;
    EXPECT_EQ(atm.vpi, 0);
    EXPECT_EQ(atm.vci, 32);
    EXPECT_EQ(atm.channel, 1);
    EXPECT_EQ(atm.traffic, 3);
    EXPECT_EQ(atm.subtype, 0);
    EXPECT_EQ(atm.cells, 0);
    EXPECT_EQ(atm.aal5_uu, 0);
    EXPECT_EQ(atm.aal5_length, 0);
    EXPECT_EQ(atm.aal5_checksum, 0u);
    // "at0" has no dot.
    const kvn_atm_pseudo &nodot = r.records[3].header.pseudo_header.atm;
    EXPECT_EQ(nodot.vpi, 0);
    EXPECT_EQ(nodot.vci, 0);
    EXPECT_EQ(nodot.channel, 0);
    EXPECT_EQ(nodot.traffic, 3);
    expect_rereads_match(path, r.file_type, r.records);
}

TEST(Iptrace, AllEthernetKeepsEthernetFileWide)
{
    const std::string path = fixture_path("iptrace-2.0-ether.trc");
    const ReadResult r = read_all(path);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    expect_records(r.records,
                   {
                       {1100000000, 0, 60, 60, KVN_ENCAP_ETHER},
                       {1100000000, 1, 70, 70, KVN_ENCAP_ETHER},
                   });
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_ETHER);
}

TEST(Iptrace, InterfaceTypesAndTheirEncapsulations)
{
    const struct {
        unsigned type;
        int encapsulation;
    } known[] = {
        {0x04, KVN_ENCAP_RAWIP},
        {0x06, KVN_ENCAP_ETHER},
        {0x09, KVN_ENCAP_TR},
        {0x0C, KVN_ENCAP_RAWIP},
        {0x0F, KVN_ENCAP_FDDI_SWAPPED},
        {0x10, KVN_ENCAP_LAPB},
        {0x18, KVN_ENCAP_RAWIP},
        {0x25, KVN_ENCAP_ATM_SNIFFER},
    };
    for (const auto &k : known) {
        bytes out = v1();
        ipt1(out, 5, k.type, 4);
        TempFile f(out);
        const ReadResult r = read_all(f);
        ASSERT_TRUE(r.opened);
        EXPECT_TRUE(r.for_each_ok) << k.type;
        expect_records(r.records, {{5, 0, 4, 4, k.encapsulation}});
        EXPECT_EQ(r.encapsulation, k.encapsulation);
    }
    for (unsigned type : {0x00u, 0x07u, 0x26u, 0xFFu}) {
        bytes out = v2();
        ipt2(out, 5, 0, 0x06, 4);
        ipt2(out, 6, 0, type, 4);
        TempFile f(out);
        message_log log;
        const ReadResult r = read_all(f);
        ASSERT_TRUE(r.opened);
        EXPECT_FALSE(r.for_each_ok);
        EXPECT_EQ(r.read_err, KVN_ERR_NETWORK_TYPE);
        EXPECT_EQ(r.records.size(), 1u);
        char text[80];
        g_snprintf(text, sizeof text, "iptrace: interface type IFT=0x%02x unknown or unsupported", type);
        EXPECT_TRUE(log.has(text)) << text;
    }
}

TEST(Iptrace, AtmAddressTextsAndWholeSecondsOfNanoseconds)
{
    bytes out = v2();
    ipt2(out, 7, 0, 0x25, 8, "255.6553", 1);  // all eight bytes used, no NUL
    ipt2(out, 7, 0, 0x25, 8, "12.x", 0);
    ipt2(out, 7, 2500000000u, 0x06, 8);
    TempFile f(out);
    const ReadResult r = read_all(f);
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_EQ(r.records[0].header.pseudo_header.atm.vpi, 255);
    EXPECT_EQ(r.records[0].header.pseudo_header.atm.vci, 6553);
    EXPECT_EQ(r.records[1].header.pseudo_header.atm.vpi, 12);
    EXPECT_EQ(r.records[1].header.pseudo_header.atm.vci, 0);
    // Nanoseconds past a second carry into the seconds.
    EXPECT_EQ(r.records[2].header.seconds, 9);
    EXPECT_EQ(r.records[2].header.microseconds, 500000);
}

TEST(Iptrace, ProbeWantsOneOfTheTwoMagicTexts)
{
    for (const char *start : {"iptrace 3.0xxxxxxxxxxxxxxxxx", "iptrace", "IPTRACE 1.0xxxxxxxxxxxxxxxx", ""}) {
        TempFile f(bytes().raw(start));
        expect_declined(run_probe(kvn_iptrace_probe, f.path()));
    }
    // A magic text and nothing after it is a file without records.
    TempFile empty(v2());
    const ReadResult r = read_all(empty);
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.for_each_ok);
    EXPECT_TRUE(r.records.empty());
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_UNKNOWN);
}

struct BadRecord {
    const char *what;
    bytes file;
    int err;
    size_t records;
};

TEST(Iptrace, BadRecordLengthsAndTruncation)
{
    const BadRecord cases[] = {
        {"1.0 length below its header",
         with(v1(),
              [](bytes &b) {
                  ipt1(b, 1, 6, 4);
                  b.be32(21).zeros(26);
              }),
         KVN_ERR_INVALID_RECORD,
         1},
        {"2.0 length below its header",
         with(v2(), [](bytes &b) { ipt2(b, 1, 0, 6, 0, "en0", 0, static_cast<uint32_t>(-1)); }),
         KVN_ERR_INVALID_RECORD,
         0},
        {"2.0 length past any frame",
         with(v2(),
              [](bytes &b) {
                  ipt2(b, 1, 0, 6, 4);
                  ipt2(b, 1, 0, 6, 4, "en0", 0, 70000);
              }),
         KVN_ERR_INVALID_RECORD,
         1},
        {"2.0 length of 0xFFFFFFFF",
         with(v2(), [](bytes &b) { b.be32(0xFFFFFFFFu).zeros(36); }),
         KVN_ERR_INVALID_RECORD,
         0},
        {"header cut short",
         with(v2(),
              [](bytes &b) {
                  ipt2(b, 1, 0, 6, 4);
                  b.zeros(39);
              }),
         KVN_ERR_TRUNCATED,
         1},
        {"data cut short",
         with(v1(),
              [](bytes &b) {
                  ipt1(b, 1, 6, 4);
                  b.pop_back();
              }),
         KVN_ERR_TRUNCATED,
         0},
    };
    for (const BadRecord &c : cases) {
        SCOPED_TRACE(c.what);
        TempFile f(c.file);
        const ReadResult r = read_all(f);
        ASSERT_TRUE(r.opened);
        EXPECT_FALSE(r.for_each_ok);
        EXPECT_EQ(r.read_err, c.err);
        EXPECT_EQ(r.records.size(), c.records);
    }
}

TEST(Iptrace, RecordOfOnlyAHeaderHasNoData)
{
    bytes out = v1();
    ipt1(out, 3, 6, 0);
    ipt1(out, 4, 6, 2);
    TempFile f(out);
    const ReadResult r = read_all(f);
    EXPECT_TRUE(r.for_each_ok);
    expect_records(r.records, {{3, 0, 0, 0, KVN_ENCAP_ETHER}, {4, 0, 2, 2, KVN_ENCAP_ETHER}});
}

}  // namespace
