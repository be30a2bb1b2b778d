// Tests of the Toshiba ISDN router trace reader: banner search, records, ISDN direction, re-reads and bad records.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.h"

using namespace kvn_test;

namespace {

const char BANNER[] = "      T O S H I B A   I S D N   R O U T E R\n";

std::string ruler(const std::string &len_text)
{
    std::string line = "OFFSET 0001-0203-0405-0607-0809-0A0B-0C0D-0E0F";
    line.resize(64, ' ');
    return line + len_text + "\n";
}

std::string dump(const std::vector<uint8_t> &data)
{
    std::string out;
    char piece[32];
    for (size_t offset = 0; offset < data.size(); offset += 16) {
        std::snprintf(piece, sizeof piece, "%04zX   ", offset);
        out += piece;
        for (size_t i = offset; i < data.size() && i < offset + 16; i += 2) {
            std::snprintf(piece, sizeof piece, "%02X", data[i]);
            out += piece;
            if (i + 1 < data.size()) {
                std::snprintf(piece, sizeof piece, "%02X", data[i + 1]);
                out += piece;
            }
            out += " ";
        }
        out += "\n";
    }
    return out;
}

std::string record(int number, const char *header, const std::vector<uint8_t> &data)
{
    return "[No." + std::to_string(number) + "] " + header + "\n  status 00\n" +
           ruler("LEN=" + std::to_string(data.size())) + dump(data) + "\n";
}

std::string trace(const std::string &records)
{
    return std::string("snoop trace\n") + BANNER + records;
}

struct Expected {
    int32_t seconds;
    int32_t microseconds;
    int encapsulation;
    uint32_t from_network;
    std::vector<uint8_t> data;
};

// The records of tests/fixtures/kelvane/toshiba.txt (tests/kelvane/gen_text_fixtures.py).
const std::vector<Expected> &fixture_records()
{
    static const std::vector<Expected> records = {
        {45296, 780000, KVN_ENCAP_PPP, 0, hex("FF030021450000140001000040017B00C0A80001")},
        {45297, 50000, KVN_ENCAP_LAPD, 1, hex("020101037F")},
        {45298, 0, KVN_ENCAP_LAPD, 0, pattern(16, 0x10)},
        {86399, 990000, KVN_ENCAP_ETHER, 0, pattern(60, 0x42)},
    };
    return records;
}

TEST(Toshiba, ReadsFixtureWithTimesLengthsAndDirections)
{
    ReadResult r = read_all(fixture_path("toshiba.txt"));
    ASSERT_TRUE(r.opened) << kvn_error_text(r.open_err);
    EXPECT_EQ(r.file_type, KVN_FILE_TOSHIBA);
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_PER_PACKET);
    EXPECT_EQ(r.snapshot_length, 16384);
    ASSERT_TRUE(r.for_each_ok) << kvn_error_text(r.read_err);
    const auto &expected = fixture_records();
    ASSERT_EQ(r.records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        const kvn_packet_header &h = r.records[i].header;
        EXPECT_EQ(h.seconds, expected[i].seconds);
        EXPECT_EQ(h.microseconds, expected[i].microseconds);
        EXPECT_EQ(h.captured_length, expected[i].data.size());
        EXPECT_EQ(h.wire_length, expected[i].data.size());
        EXPECT_EQ(h.encapsulation, expected[i].encapsulation);
        EXPECT_EQ(kvn_pseudo_isdn_from_network(&h.pseudo_header), expected[i].from_network);
        EXPECT_EQ(r.records[i].data, expected[i].data);
        if (i > 0) {
            EXPECT_GT(r.records[i].data_offset, r.records[i - 1].data_offset);
        }
    }
}

TEST(Toshiba, RereadsRecordsInAnyOrderIntoExactBuffers)
{
    const std::string path = fixture_path("toshiba.txt");
    ReadResult r = read_all(path);
    ASSERT_EQ(r.records.size(), fixture_records().size());
    FILE *stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    for (size_t i = r.records.size(); i-- > 0;) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        const auto &rec = r.records[i];
        auto again = reread(KVN_FILE_TOSHIBA, stream, rec.data_offset, static_cast<int>(rec.header.captured_length));
        ASSERT_TRUE(again.ok) << kvn_error_text(again.err);
        EXPECT_EQ(again.data, rec.data);
    }
    // The re-read offset points just past "[No.", a position plus 1.
    char mark[4];
    ASSERT_EQ(fseeko(stream, r.records[0].data_offset - 5, SEEK_SET), 0);
    ASSERT_EQ(std::fread(mark, 1, 4, stream), 4u);
    EXPECT_EQ(std::string(mark, 4), "[No.");

    // A length other than the record's is refused, not filled halfway.
    auto wrong = reread(KVN_FILE_TOSHIBA, stream, r.records[1].data_offset, 6);
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.err, KVN_ERR_INVALID_RECORD);
    std::fclose(stream);
}

TEST(Toshiba, BannerIsSearchedOnTheFirst200Lines)
{
    const std::string one_record = record(1, "00:00:01.00 B1 Transmit", hex("FF03"));
    struct Case {
        const char *name;
        std::string text;
        bool recognised;
    } cases[] = {
        {"banner on line 3", "a\nb\n" + std::string(BANNER) + one_record, true},
        {"banner on line 200", std::string(199, '\n') + BANNER + one_record, true},
        {"banner on line 201", std::string(200, '\n') + BANNER + one_record, false},
        {"a doubled T resets the match", "TT O S H I B A\n" + one_record, false},
        {"text before the banner", "router: T O S H I B A\n" + one_record, true},
        {"banner cut short", "T O S H I B\n" + one_record, false},
        {"banner on the last line without a newline", "x\nT O S H I B A", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = read_text(c.text);
        EXPECT_EQ(r.opened, c.recognised);
        if (c.recognised) {
            EXPECT_EQ(r.file_type, KVN_FILE_TOSHIBA);
        } else {
            EXPECT_EQ(r.open_err, KVN_ERR_UNKNOWN_FORMAT);
        }
    }
}

TEST(Toshiba, ShortDumpLinePadsWithZerosAndStoresOnlyTheRecord)
{
    // Line 1 is all ones, so a pad taken from the previous line would show.
    const std::string text = trace("[No.1] 01:02:03.04 B1 Transmit\n" + ruler("LEN=20") +
                                   "0000   FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF\n"
                                   "0010   1234\n"
                                   "[No.2] 01:02:03.05 B1 Receive\n" +
                                   ruler("LEN=3") + "0000   ABCD EF\n");
    ReadResult r = read_text(text);
    ASSERT_TRUE(r.for_each_ok) << kvn_error_text(r.read_err);
    ASSERT_EQ(r.records.size(), 2u);
    std::vector<uint8_t> first(20, 0xFF);
    first[16] = 0x12;
    first[17] = 0x34;
    first[18] = first[19] = 0x00;
    EXPECT_EQ(r.records[0].data, first);
    EXPECT_EQ(r.records[1].data, hex("ABCDEF"));

    TempDir dir;
    const std::string path = dir.file("short.txt");
    write_file(path, bytes_of(text));
    FILE *stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    // A caller's buffer larger than the record keeps its bytes past the record.
    std::vector<uint8_t> dest(32, 0xAA);
    int err = 0;
    ASSERT_TRUE(kvn_reread_record(KVN_FILE_TOSHIBA, stream, r.records[1].data_offset, dest.data(), 3, &err));
    EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + 3), hex("ABCDEF"));
    for (size_t i = 3; i < dest.size(); i++)
        ASSERT_EQ(dest[i], 0xAA) << "byte " << i << " past the record was written";
    std::fclose(stream);
}

TEST(Toshiba, LargestRecordFitsAndAnEmptyOneReads)
{
    ReadResult r = read_text(trace(record(1, "00:00:00.00 LAN Transmit", pattern(16384, 3)) +
                                   "[No.2] 00:00:00.01 LAN Receive\n" + ruler("LEN=0")));
    ASSERT_TRUE(r.for_each_ok) << kvn_error_text(r.read_err);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].data, pattern(16384, 3));
    EXPECT_EQ(r.records[1].header.captured_length, 0u);
}

TEST(Toshiba, BadRecordsEndTheReadingWithTheirCode)
{
    const std::string good = record(1, "00:00:01.00 B1 Transmit", hex("FF03"));
    const std::string header = "[No.2] 00:00:02.00 D Receive\n";
    struct Case {
        const char *name;
        std::string second;
        int err;
    } cases[] = {
        {"length above the reserved space", header + ruler("LEN=16385") + "0000   FF03\n", KVN_ERR_INVALID_RECORD},
        {"negative length", header + ruler("LEN=-1"), KVN_ERR_INVALID_RECORD},
        {"length too large for a number", header + ruler("LEN=99999999999") + "0000   FF03\n", KVN_ERR_INVALID_RECORD},
        {"ruler without a length", header + ruler("SIZE=2") + "0000   FF03\n", KVN_ERR_INVALID_RECORD},
        {"ruler line too short for a length", header + "OFFSET 0001-0203\n0000   FF03\n", KVN_ERR_INVALID_RECORD},
        {"dump offset out of step",
         header + ruler("LEN=20") +
             "0000   0102 0304 0506 0708 090A 0B0C 0D0E 0F10\n"
             "0020   1112 1314\n",
         KVN_ERR_INVALID_RECORD},
        {"dump line without an offset", header + ruler("LEN=2") + "xxxx   FF03\n", KVN_ERR_INVALID_RECORD},
        {"no hex digit in the dump", header + ruler("LEN=2") + "0000   FZ03\n", KVN_ERR_INVALID_RECORD},
        {"header with six items", "[No.2] 00:00:02.00 D\n" + ruler("LEN=2") + "0000   FF03\n", KVN_ERR_INVALID_RECORD},
        {"header without its bracket",
         "[No.2 00:00:02.00 D Receive\n" + ruler("LEN=2") + "0000   FF03\n",
         KVN_ERR_INVALID_RECORD},
        {"hundredths above 99",
         "[No.2] 00:00:02.100 D Receive\n" + ruler("LEN=2") + "0000   FF03\n",
         KVN_ERR_INVALID_RECORD},
        {"hours past any time stamp",
         "[No.2] 999999:00:02.00 D Receive\n" + ruler("LEN=2") + "0000   FF03\n",
         KVN_ERR_INVALID_RECORD},
        {"file ends inside the dump",
         header + ruler("LEN=20") + "0000   0102 0304 0506 0708 090A 0B0C 0D0E 0F10\n",
         KVN_ERR_TRUNCATED},
        {"file ends before the ruler", header + "  status 00\n", KVN_ERR_TRUNCATED},
        {"file ends right after the mark", "[No.", KVN_ERR_TRUNCATED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = read_text(trace(good + c.second));
        ASSERT_TRUE(r.opened);
        EXPECT_FALSE(r.for_each_ok);
        EXPECT_EQ(r.read_err, c.err) << kvn_error_text(r.read_err);
        ASSERT_EQ(r.records.size(), 1u) << "the good record before the bad one is delivered";
        EXPECT_EQ(r.records[0].data, hex("FF03"));
    }
}

TEST(Toshiba, HeaderWordsAreCutAtNineCharacters)
{
    // The channel word takes nine characters; the rest of it becomes the
    // direction, whose 'R' makes a D-channel frame come from the network.
    ReadResult r = read_text(trace(record(1, "00:00:01.00 DchannelXRx Transmit", hex("0201"))));
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].header.encapsulation, KVN_ENCAP_LAPD);
    EXPECT_EQ(kvn_pseudo_isdn_from_network(&r.records[0].header.pseudo_header), 1u);
}

TEST(Toshiba, TraceSavedWithCrLfLineEndsReadsTheSame)
{
    const std::vector<uint8_t> lf = read_file(fixture_path("toshiba.txt"));
    ReadResult r = read_text(with_crlf(lf));
    ASSERT_TRUE(r.for_each_ok) << kvn_error_text(r.read_err);
    const auto &expected = fixture_records();
    ASSERT_EQ(r.records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(r.records[i].data, expected[i].data) << "record " << i + 1;
}

}  // namespace
