// Reading Novell LANalyzer trace files: header walk, time stamps, record checks.
#include "test_files.h"

using namespace kvn_test;

namespace {

bytes &lan_record(bytes &out, unsigned type, const bytes &body)
{
    return out.le16(type).le16(static_cast<unsigned>(body.size())).raw(body);
}

bytes summary_body(unsigned day, unsigned month, unsigned year, unsigned board, size_t size = 210)
{
    bytes body;
    body.zeros(size).put_u8(0, day).put_u8(1, month).put_le16(2, year).put_le16(30, 1514).put_le16(188, board);
    return body;
}

bytes packet_body(uint64_t ticks, unsigned true_size, size_t data_length)
{
    bytes body;
    body.zeros(32).put_le16(4, true_size);
    body.put_le16(8, ticks & 0xFFFF).put_le16(10, (ticks >> 16) & 0xFFFF).put_le16(12, (ticks >> 32) & 0xFFFF);
    return body.fill(data_length, 0x40);
}

// A regular header record and a summary of 2000-02-29 on Ethernet.
bytes ether_start()
{
    bytes out;
    lan_record(out, 0x1001, bytes().zeros(6));
    return lan_record(out, 0x1002, summary_body(29, 2, 2000, 0xE2));
}

constexpr int32_t FEB29_2000 = 951782400;

class Lanalyzer : public ::testing::Test {
protected:
    void SetUp() override { use_utc(); }
};

TEST_F(Lanalyzer, EthernetFixtureHasExactTimesAndLengths)
{
    const std::string path = fixture_path("lanalyzer-ether.tr1");
    const ReadResult r = read_all(path);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_EQ(r.file_type, KVN_FILE_LANALYZER);
    EXPECT_EQ(r.snapshot_length, 1514);
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_ETHER);
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    expect_records(r.records,
                   {
                       {FEB29_2000, 0, 60, 60, KVN_ENCAP_ETHER},
                       {FEB29_2000 + 1, 0, 64, 64, KVN_ENCAP_ETHER},             // 2,000,000 ticks
                       {FEB29_2000 + 6442, 614787, 100, 1514, KVN_ENCAP_ETHER},  // odd tick dropped
                       {FEB29_2000, 123457, 60, 60, KVN_ENCAP_ETHER},            // 246,914 ticks, exactly
                   });
    ASSERT_EQ(r.records.size(), 4u);
    EXPECT_EQ(r.records[0].data, pattern(60, 10));
    EXPECT_EQ(r.records[3].data, pattern(60, 13));
    expect_rereads_match(path, r.file_type, r.records);
}

TEST_F(Lanalyzer, TokenRingFixtureFromACyclicTrace)
{
    const std::string path = fixture_path("lanalyzer-tr.tr1");
    const ReadResult r = read_all(path);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_EQ(r.file_type, KVN_FILE_LANALYZER);
    EXPECT_EQ(r.snapshot_length, 4096);
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    // 1999-12-31 23:59:59.999999: the last microsecond of the summary's day.
    expect_records(r.records, {{946684799, 999999, 32, 32, KVN_ENCAP_TR}});
    expect_rereads_match(path, r.file_type, r.records);
}

TEST_F(Lanalyzer, ProbeDeclinesOtherFirstRecords)
{
    // Any first record type but the two header records, and files that
    // end inside the header records, belong to someone else.
    bytes summary_first;
    lan_record(summary_first, 0x1002, summary_body(1, 1, 2000, 0xE2));
    lan_record(summary_first, 0x1005, packet_body(0, 64, 10));
    bytes cut_in_walk = ether_start();
    cut_in_walk.resize(12);
    bytes only_header;
    lan_record(only_header, 0x1001, bytes().zeros(6));
    bytes cut_in_summary = ether_start();
    cut_in_summary.resize(cut_in_summary.size() - 10);
    for (const bytes *file : {&summary_first, &cut_in_walk, &only_header, &cut_in_summary}) {
        TempFile f(*file);
        expect_declined(run_probe(kvn_lanalyzer_probe, f.path()));
    }
}

TEST_F(Lanalyzer, LongerSummaryIsSkippedToItsEnd)
{
    bytes out;
    lan_record(out, 0x1007, bytes());
    lan_record(out, 0x1002, summary_body(1, 3, 2000, 0xE2, 300).put_le16(210, 0x1005).put_le16(212, 40));
    lan_record(out, 0x1005, packet_body(0, 20, 16));
    TempFile f(out);
    const ReadResult r = read_all(f);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    expect_records(r.records, {{951868800, 0, 16, 16, KVN_ENCAP_ETHER}});
}

struct BadFile {
    const char *what;
    bytes file;
    bool opens;
    int err;  // the open's code when it fails, else the read's
    size_t records;
    const char *message;  // logged before the failure, or null
};

TEST_F(Lanalyzer, MalformedFilesFailWithTheirCodes)
{
    const BadFile cases[] = {
        {"summary shorter than 210 bytes",
         with(bytes(),
              [](bytes &b) {
                  lan_record(b, 0x1001, bytes());
                  lan_record(b, 0x1002, summary_body(1, 1, 2000, 0xE2, 200));
                  lan_record(b, 0x1005, packet_body(0, 64, 10));
              }),
         false,
         KVN_ERR_INVALID_RECORD,
         0,
         nullptr},
        {"unknown board type",
         with(bytes(),
              [](bytes &b) {
                  lan_record(b, 0x1001, bytes());
                  lan_record(b, 0x1002, summary_body(1, 1, 2000, 7));
                  lan_record(b, 0x1005, packet_body(0, 64, 10));
              }),
         false,
         KVN_ERR_UNSUPPORTED_DATA,
         0,
         "lanalyzer: board type 7 unknown"},
        {"packet before any summary",
         with(bytes(),
              [](bytes &b) {
                  lan_record(b, 0x1001, bytes());
                  lan_record(b, 0x1005, packet_body(0, 64, 10));
              }),
         false,
         KVN_ERR_INVALID_RECORD,
         0,
         nullptr},
        {"summary after the first packet",
         with(ether_start(),
              [](bytes &b) {
                  lan_record(b, 0x1005, packet_body(0, 64, 10));
                  lan_record(b, 0x1002, summary_body(1, 1, 2000, 0xE2));
              }),
         true,
         KVN_ERR_INVALID_RECORD,
         1,
         "lanalyzer: record type 4098 seen after trace summary record"},
        {"packet body shorter than its descriptor",
         with(ether_start(),
              [](bytes &b) {
                  lan_record(b, 0x1005, packet_body(0, 64, 10));
                  lan_record(b, 0x1005, bytes().zeros(31));
                  lan_record(b, 0x1005, packet_body(0, 64, 10));
              }),
         true,
         KVN_ERR_INVALID_RECORD,
         1,
         nullptr},
        {"file ends inside a record header",
         with(ether_start(),
              [](bytes &b) {
                  lan_record(b, 0x1005, packet_body(0, 64, 10));
                  b.u8(0x05);
              }),
         true,
         KVN_ERR_TRUNCATED,
         1,
         nullptr},
        {"file ends inside a descriptor",
         with(ether_start(),
              [](bytes &b) {
                  lan_record(b, 0x1005, packet_body(0, 64, 10));
                  b.resize(b.size() - 20);
              }),
         true,
         KVN_ERR_TRUNCATED,
         0,
         nullptr},
        {"file ends inside the data",
         with(ether_start(),
              [](bytes &b) {
                  lan_record(b, 0x1005, packet_body(0, 64, 10));
                  b.pop_back();
              }),
         true,
         KVN_ERR_TRUNCATED,
         0,
         nullptr},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.what);
        TempFile f(c.file);
        message_log log;
        const ReadResult r = read_all(f);
        ASSERT_EQ(r.opened, c.opens);
        if (!c.opens) {
            EXPECT_EQ(r.open_err, c.err);
        } else {
            EXPECT_FALSE(r.for_each_ok);
            EXPECT_EQ(r.read_err, c.err);
            EXPECT_EQ(r.records.size(), c.records);
        }
        if (c.message != nullptr) {
            EXPECT_TRUE(log.has(c.message));
        }
    }
}

TEST_F(Lanalyzer, TrueSizeBelowTheChecksumKeepsTheCapturedLength)
{
    bytes out = ether_start();
    lan_record(out, 0x1005, packet_body(4, 2, 12));
    TempFile f(out);
    const ReadResult r = read_all(f);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_TRUE(r.for_each_ok);
    expect_records(r.records, {{FEB29_2000, 2, 12, 12, KVN_ENCAP_ETHER}});
}

}  // namespace
