// Tests of the Lucent/Ascend trace reader and record parser: session data, one time axis, re-reads, bad records.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.h"

using namespace kvn_test;

namespace {

std::string dump(const std::vector<uint8_t> &data, size_t per_line = 16)
{
    std::string out;
    char piece[32];
    for (size_t offset = 0; offset < data.size(); offset += per_line) {
        std::snprintf(piece, sizeof piece, "  [%04zX]:", offset);
        out += piece;
        for (size_t i = offset; i < data.size() && i < offset + per_line; i++) {
            std::snprintf(piece, sizeof piece, " %02X", data[i]);
            out += piece;
        }
        out += "\n";
    }
    return out;
}

// An XMIT/RECV header; time and length are given as text so tests can bend them.
std::string xmit_header(const char *direction, const std::string &user, const char *session, const char *time,
                        const std::string &length)
{
    return std::string(direction) + user + ":" + session + ":(task: 40a1f0, time: " + time + ") " + length +
           " octets @ 2f1c48\n";
}

std::string xmit(const char *time, const std::vector<uint8_t> &data)
{
    return xmit_header("XMIT-", "iguana", "241", time, std::to_string(data.size())) + dump(data);
}

std::string dialout_header(const char *date, const char *time, size_t length)
{
    return std::string("Date: ") + date +
           "   Time: 14:03:11\n  Cause an attempt to place call to 5551212\n"
           "WD_DIALOUT_DISP: chunk 2b4c1e type IP.\n  (task: 40b220, time: " +
           time + ") " + std::to_string(length) + " octets @ 2f2000\n";
}

struct Expected {
    int32_t seconds;
    int32_t microseconds;
    uint32_t wire_length;
    uint16_t type;
    const char *user;
    uint32_t session;
    const char *called_number;
    uint32_t chunk;
    uint32_t task;
    std::vector<uint8_t> data;
};

void expect_record(const ReadRecord &rec, const Expected &e)
{
    const kvn_packet_header &h = rec.header;
    EXPECT_EQ(h.seconds, e.seconds);
    EXPECT_EQ(h.microseconds, e.microseconds);
    EXPECT_EQ(h.captured_length, e.data.size());
    EXPECT_EQ(h.wire_length, e.wire_length);
    EXPECT_EQ(h.encapsulation, KVN_ENCAP_ASCEND);
    const kvn_ascend_pseudo &a = h.pseudo_header.ascend;
    EXPECT_EQ(a.type, e.type);
    EXPECT_STREQ(a.user, e.user);
    EXPECT_EQ(a.session, e.session);
    EXPECT_STREQ(a.called_number, e.called_number);
    EXPECT_EQ(a.chunk, e.chunk);
    EXPECT_EQ(a.task, e.task);
    EXPECT_EQ(rec.data, e.data);
}

// The records of tests/fixtures/kelvane/ascend.txt (tests/kelvane/gen_text_fixtures.py). The dial-out
// record's date lies in 2001, but its seconds come from the same clock as the others'.
const std::vector<Expected> &fixture_records()
{
    static const std::vector<Expected> records = {
        {0, 250000, 14, 1, "iguana", 241, "", 0, 0x40a1f0, hex("FF03C021010100 0A 0506 12345678")},
        {1, 500000, 10, 2, "iguana", 241, "", 0, 0x40a1f0, hex("FF03C02102010008 0506")},
        {2, 750000, 12, 3, "", 0, "5551212", 0x2b4c1e, 0x40b220, hex("004005123456 00A024ABCDEF")},
        {3, 1, 200, 1, "marmot", 7, "", 0, 0x1c, pattern(128, 0x21)},
    };
    return records;
}

TEST(Ascend, ReadsFixtureWithSessionDataOnOneTimeAxis)
{
    ReadResult r = read_all(fixture_path("ascend.txt"));
    ASSERT_TRUE(r.opened) << kvn_error_text(r.open_err);
    EXPECT_EQ(r.file_type, KVN_FILE_ASCEND);
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_ASCEND);
    EXPECT_EQ(r.snapshot_length, 128);
    ASSERT_TRUE(r.for_each_ok) << kvn_error_text(r.read_err);
    const auto &expected = fixture_records();
    ASSERT_EQ(r.records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        expect_record(r.records[i], expected[i]);
    }
}

TEST(Ascend, RereadsRecordsInAnyOrderIntoExactBuffers)
{
    const std::string path = fixture_path("ascend.txt");
    ReadResult r = read_all(path);
    ASSERT_EQ(r.records.size(), fixture_records().size());
    FILE *stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    for (size_t i : {3u, 0u, 2u, 1u, 3u}) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        const auto &rec = r.records[i];
        auto again = reread(KVN_FILE_ASCEND, stream, rec.data_offset, static_cast<int>(rec.header.captured_length));
        ASSERT_TRUE(again.ok) << kvn_error_text(again.err);
        EXPECT_EQ(again.data, rec.data);
    }
    // More bytes than the record holds: no success with a partly filled buffer.
    auto longer = reread(KVN_FILE_ASCEND, stream, r.records[1].data_offset, 11);
    EXPECT_FALSE(longer.ok);
    EXPECT_EQ(longer.err, KVN_ERR_INVALID_RECORD);
    // Past the last record there is no record at all.
    auto beyond = reread(KVN_FILE_ASCEND, stream, 100000, 4);
    EXPECT_FALSE(beyond.ok);
    EXPECT_EQ(beyond.err, KVN_ERR_TRUNCATED);
    std::fclose(stream);
}

TEST(Ascend, RecordAtTheFileStartHasDataOffsetOne)
{
    TempDir dir;
    const std::string path = dir.file("start.txt");
    write_file(path, bytes_of(xmit("5.5", hex("0102")) + xmit("6.5", hex("0304"))));
    ReadResult r = read_all(path);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].data_offset, 1);
    EXPECT_EQ(r.records[1].header.seconds, 1);
    FILE *stream = std::fopen(path.c_str(), "rb");
    auto again = reread(KVN_FILE_ASCEND, stream, 1, 2);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.data, hex("0102"));
    std::fclose(stream);
}

TEST(Ascend, ThreeRecordsKeepTheirDistanceFromTheFirst)
{
    ReadResult r = read_text(xmit("100.25", hex("01")) + xmit("101.50", hex("02")) + xmit("103.75", hex("03")));
    ASSERT_EQ(r.records.size(), 3u);
    const int32_t want[3][2] = {{0, 250000}, {1, 500000}, {3, 750000}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(r.records[i].header.seconds, want[i][0]);
        EXPECT_EQ(r.records[i].header.microseconds, want[i][1]);
    }
}

TEST(Ascend, DialoutRecordStartsAtItsDateLine)
{
    const std::string dialout = dialout_header("02/16/2001", "7.0", 2) + dump(hex("AABB"));
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::vector<uint8_t>> records;
        std::vector<uint16_t> types;
    } cases[] = {
        {"date line followed by the marker", "log\n" + dialout, {hex("AABB")}, {3}},
        {"date line without a marker is skipped", "Date: 01/01/2001\n" + xmit("7.0", hex("01")), {hex("01")}, {1}},
        {"marker without a date line is ignored",
         "WD_DIALOUT_DISP: chunk 1 type IP.\n" + xmit("7.0", hex("01")) + dialout,
         {hex("01"), hex("AABB")},
         {1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = read_text(c.text);
        ASSERT_TRUE(r.opened);
        ASSERT_TRUE(r.for_each_ok) << kvn_error_text(r.read_err);
        ASSERT_EQ(r.records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); i++) {
            EXPECT_EQ(r.records[i].data, c.records[i]);
            EXPECT_EQ(r.records[i].header.pseudo_header.ascend.type, c.types[i]);
        }
    }
}

TEST(Ascend, DialoutAndXmitRecordsShareOneClock)
{
    // An XMIT record at 500 s of uptime, then a dial-out at 501.5 s whose
    // calendar date lies decades later: it still follows 1.5 s after.
    ReadResult r = read_text(xmit("500.0", hex("01")) + dialout_header("12/31/2030", "501.5", 1) + dump(hex("02")));
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[1].header.seconds, 1);
    EXPECT_EQ(r.records[1].header.microseconds, 500000);
}

TEST(Ascend, ProbeLooksAt100000CharactersOnly)
{
    for (size_t filler : {99990u, 100000u}) {
        SCOPED_TRACE(filler);
        ReadResult r = read_text(std::string(filler, '.') + xmit("1.0", hex("01")));
        EXPECT_EQ(r.opened, filler < 100000);
        if (!r.opened) {
            EXPECT_EQ(r.open_err, KVN_ERR_UNKNOWN_FORMAT);
        }
    }
}

TEST(Ascend, LongTextBetweenRecordsDoesNotEndTheFile)
{
    ReadResult r = read_text(xmit("1.0", hex("01")) + std::string(250000, '.') + "\n" + xmit("2.0", hex("02")));
    ASSERT_TRUE(r.for_each_ok) << kvn_error_text(r.read_err);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[1].data, hex("02"));
}

TEST(Ascend, MarkersInsideARecordsTextAreNotRecords)
{
    // The session rule skips the repeated "XMIT-u:" text, so the first
    // record spans every later marker; none of them starts a record again.
    std::string text = "XMIT-u:";
    for (int i = 0; i < 3; i++)
        text += "XMIT-u:";
    text += "1:(task: 1, time: 1.0) 1 octets 1\n  [0000]: 01\n" + xmit("2.0", hex("02"));
    ReadResult r = read_text(text);
    ASSERT_TRUE(r.for_each_ok) << kvn_error_text(r.read_err);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].data, hex("01"));
    EXPECT_EQ(r.records[1].data, hex("02"));
}

TEST(Ascend, RecordCutShortByTheFileEndIsTruncated)
{
    const std::string first = xmit("1.0", hex("01"));
    const std::string second = xmit_header("RECV-", "iguana", "241", "2.0", "20") + dump(pattern(20, 1));
    for (const std::string &cut : {second.substr(0, second.find("[0010]")), second.substr(0, 29)}) {
        ReadResult r = read_text(first + cut);
        EXPECT_FALSE(r.for_each_ok);
        EXPECT_EQ(r.read_err, KVN_ERR_TRUNCATED);
        ASSERT_EQ(r.records.size(), 1u);
        EXPECT_EQ(r.records[0].data, hex("01"));
    }
}

TEST(Ascend, RecordParserResults)
{
    struct Case {
        const char *name;
        std::string text;
        int err;  // 0: the record reads
        int32_t microseconds = 0;
        uint32_t captured_length = 0;
        uint32_t wire_length = 0;
        const char *user = "";
    } cases[] = {
        {"length 0 ends at the first byte",
         xmit_header("XMIT-", "u", "1", "9.0", "0") + dump(hex("01")),
         0,
         0,
         0,
         0,
         "u"},
        {"two fraction digits", xmit_header("XMIT-", "u", "1", "9.05", "1") + dump(hex("01")), 0, 50000, 1, 1, "u"},
        {"one fraction digit", xmit_header("XMIT-", "u", "1", "9.5", "1") + dump(hex("01")), 0, 500000, 1, 1, "u"},
        {"seven fraction digits keep six",
         xmit_header("XMIT-", "u", "1", "9.1234567", "1") + dump(hex("01")),
         0,
         123456,
         1,
         1,
         "u"},
        {"user name cut to 63",
         xmit_header("XMIT-", std::string(70, 'n'), "1", "9.0", "1") + dump(hex("01")),
         0,
         0,
         1,
         1,
         "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
        {"dump goes on past the length",
         xmit_header("XMIT-", "u", "1", "9.0", "2") + dump(hex("010203")),
         0,
         0,
         2,
         2,
         "u"},
        {"seventeen bytes on a line",
         xmit_header("XMIT-", "u", "1", "9.0", "20") + dump(pattern(20, 0), 17),
         KVN_ERR_INVALID_RECORD},
        {"nine dump lines",
         xmit_header("XMIT-", "u", "1", "9.0", "20") + dump(pattern(20, 0), 2),
         KVN_ERR_INVALID_RECORD},
        {"a new record before the dump is complete",
         xmit_header("XMIT-", "u", "1", "9.0", "4") + dump(hex("0102")) + xmit("9.0", hex("03")),
         KVN_ERR_INVALID_RECORD},
        {"three digits in a byte",
         xmit_header("XMIT-", "u", "1", "9.0", "2") + "  [0000]: 010 02\n",
         KVN_ERR_INVALID_RECORD},
        {"three-digit date number", dialout_header("021/16/2001", "7.0", 1) + dump(hex("01")), KVN_ERR_INVALID_RECORD},
        {"session beyond 32 bits",
         xmit_header("XMIT-", "u", "4294967296", "9.0", "1") + dump(hex("01")),
         KVN_ERR_INVALID_RECORD},
        {"length beyond 32 bits",
         xmit_header("XMIT-", "u", "1", "9.0", "4294967297") + dump(hex("01")),
         KVN_ERR_INVALID_RECORD},
        {"seconds beyond a time stamp",
         xmit_header("XMIT-", "u", "1", "2147483648.0", "1") + dump(hex("01")),
         KVN_ERR_INVALID_RECORD},
        {"user name longer than any token",
         xmit_header("XMIT-", std::string(5000, 'n'), "1", "9.0", "1") + dump(hex("01")),
         KVN_ERR_INVALID_RECORD},
        {"hex word where the session belongs",
         xmit_header("XMIT-", "u", "1a", "9.0", "1") + dump(hex("01")),
         KVN_ERR_INVALID_RECORD},
        {"header cut by the file end", "XMIT-u:1:(task: 1, time:", KVN_ERR_TRUNCATED},
        {"no dump line after the header", xmit_header("XMIT-", "u", "1", "9.0", "1"), KVN_ERR_TRUNCATED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = read_text(c.text);
        ASSERT_TRUE(r.opened) << kvn_error_text(r.open_err);
        if (c.err != 0) {
            EXPECT_FALSE(r.for_each_ok);
            EXPECT_EQ(r.read_err, c.err) << kvn_error_text(r.read_err);
            EXPECT_TRUE(r.records.empty());
            continue;
        }
        ASSERT_TRUE(r.for_each_ok) << kvn_error_text(r.read_err);
        ASSERT_GE(r.records.size(), 1u);
        const kvn_packet_header &h = r.records[0].header;
        EXPECT_EQ(h.microseconds, c.microseconds);
        EXPECT_EQ(h.captured_length, c.captured_length);
        EXPECT_EQ(h.wire_length, c.wire_length);
        EXPECT_STREQ(h.pseudo_header.ascend.user, c.user);
    }
}

TEST(Ascend, TraceSavedWithCrLfLineEndsReadsTheSame)
{
    const std::vector<uint8_t> lf = read_file(fixture_path("ascend.txt"));
    ReadResult r = read_text(with_crlf(lf));
    ASSERT_TRUE(r.for_each_ok) << kvn_error_text(r.read_err);
    const auto &expected = fixture_records();
    ASSERT_EQ(r.records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(r.records[i].data, expected[i].data) << "record " << i + 1;
}

}  // namespace
