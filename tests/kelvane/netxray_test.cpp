// NetXRay and Windows-based Sniffer files: fixtures, the ring, malformed files, and the 1.1 writer's round trips.
#include <gtest/gtest.h>

#include <random>

#include "test_files.h"

using namespace kvn_test;

namespace {

struct Header {
    bytes version = {'0', '0', '1', '.', '1', '0', '0', 0};
    uint32_t start_time = 1000000000;
    uint32_t first = 128;
    uint32_t end = 128;
    uint32_t network = 0;
    uint64_t start_ticks = 0;
};

bytes netxray_header(const Header &h)
{
    bytes b(128, 0);
    b[0] = 'X', b[1] = 'C', b[2] = 'P', b[3] = 0;
    std::copy(h.version.begin(), h.version.end(), b.begin() + 4);
    b.put_le32(12, h.start_time);
    b.put_le32(24, h.first);
    b.put_le32(28, h.end);
    b.put_le16(44, h.network);
    b.put_le32(52, uint32_t(h.start_ticks));
    b.put_le32(56, uint32_t(h.start_ticks >> 32));
    return b;
}

bytes netxray_record(uint64_t ticks, const bytes &data, int wire = -1, size_t header_size = 28)
{
    bytes b(header_size, 0xEE);
    b.put_le32(0, uint32_t(ticks));
    b.put_le32(4, uint32_t(ticks >> 32));
    b.put_le16(8, wire < 0 ? uint32_t(data.size()) : uint32_t(wire));
    b.put_le16(10, uint32_t(data.size()));
    b.raw(data);
    return b;
}

// A linear file of the given records; the end offset just past the last.
bytes linear_file(Header h, const bytes &records)
{
    h.first = 128;
    h.end = uint32_t(128 + records.size());
    bytes b = netxray_header(h);
    b.raw(records);
    return b;
}

// ---- fixtures made by fixtures-gen/sniffer_fixtures.py ----

struct ExpectedRecord {
    int32_t seconds, microseconds;
    uint32_t captured, wire;
    int64_t data_offset;
    unsigned seed;  // of the data pattern
};

struct FixtureCase {
    const char *file;
    int file_type, encapsulation;
    std::vector<ExpectedRecord> records;
};

TEST(NetxrayFixtures, ReadExactTimesLengthsAndOrder)
{
    const FixtureCase cases[] = {
        // Millisecond ticks after a 5 s start time-stamp; the high word in
        // use; the last two lie before the start time-stamp.
        {"netxray-1.0.cap",
         KVN_FILE_NETXRAY,
         KVN_ENCAP_ETHER,
         {{946684801, 234000, 60, 60, 156, 10},
          {950979762, 303000, 54, 1500, 244, 11},
          {946684799, 0, 20, 20, 326, 12},
          {946684799, 999000, 30, 30, 374, 13}}},
        // A ring: the first record at 262, the end offset at 245.
        {"ngwsniffer-1.1-ring.cap",
         KVN_FILE_NGWSNIFFER_1_1,
         KVN_ENCAP_TR,
         {{1000000001, 0, 32, 32, 290, 20},
          {1000000001, 1, 33, 33, 350, 21},
          {1000000001, 2, 30, 30, 156, 22},
          {1000000001, 3, 31, 31, 214, 23}}},
        // 40-byte record headers; network type 2.
        {"ngwsniffer-2.001.cap",
         KVN_FILE_NGWSNIFFER_2_001,
         KVN_ENCAP_FDDI_SWAPPED,
         {{1234567892, 0, 21, 21, 168, 30}, {1234567892, 499999, 22, 4000, 229, 31}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = fixture_path(c.file);
        ReadResult capture = read_all(path);
        ASSERT_TRUE(capture.opened) << kvn_error_text(capture.open_err);
        EXPECT_TRUE(capture.for_each_ok) << kvn_error_text(capture.read_err);
        EXPECT_EQ(capture.file_type, c.file_type);
        EXPECT_EQ(capture.snapshot_length, 16384);
        EXPECT_EQ(capture.encapsulation, c.encapsulation);
        ASSERT_EQ(capture.records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); i++) {
            const kvn_packet_header &h = capture.records[i].header;
            const ExpectedRecord &want = c.records[i];
            EXPECT_EQ(h.seconds, want.seconds) << i;
            EXPECT_EQ(h.microseconds, want.microseconds) << i;
            EXPECT_EQ(h.captured_length, want.captured) << i;
            EXPECT_EQ(h.wire_length, want.wire) << i;
            EXPECT_EQ(h.encapsulation, c.encapsulation) << i;
            EXPECT_EQ(capture.records[i].data_offset, want.data_offset) << i;
            EXPECT_EQ(capture.records[i].data, pattern(want.captured, want.seed)) << i;
        }
        expect_rereads_match(path, capture.file_type, capture.records);
    }
}

// ---- malformed files ----

TEST(NetxrayErrors, OpenRefusesBadHeaders)
{
    auto header_with = [](auto change) {
        Header h;
        change(h);
        return linear_file(h, netxray_record(1, pattern(10, 1)));
    };
    bytes other_magic = header_with([](Header &) {});
    other_magic[2] = 'Q';
    struct OpenCase {
        const char *name;
        bytes file;
        int err;
    };
    const OpenCase cases[] = {
        {"empty", {}, KVN_ERR_UNKNOWN_FORMAT},
        {"other magic", other_magic, KVN_ERR_UNKNOWN_FORMAT},
        {"magic only", bytes{'X', 'C', 'P', 0}, KVN_ERR_UNKNOWN_FORMAT},
        {"header cut before its time-stamp",
         bytes(other_magic.begin(), other_magic.begin() + 59),
         KVN_ERR_UNKNOWN_FORMAT},
        {"version 001.200",
         header_with([](Header &h) {
             h.version = {'0', '0', '1', '.', '2', '0', '0', 0};
         }),
         KVN_ERR_UNSUPPORTED_DATA},
        {"version without its NUL",
         header_with([](Header &h) {
             h.version = {'0', '0', '1', '.', '1', '0', '0', '0'};
         }),
         KVN_ERR_UNSUPPORTED_DATA},
        {"network 4", header_with([](Header &h) { h.network = 4; }), KVN_ERR_NETWORK_TYPE},
        {"network 10", header_with([](Header &h) { h.network = 10; }), KVN_ERR_NETWORK_TYPE},
        {"network 11", header_with([](Header &h) { h.network = 11; }), KVN_ERR_NETWORK_TYPE},
        {"network 65535", header_with([](Header &h) { h.network = 65535; }), KVN_ERR_NETWORK_TYPE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult capture = read_all(TempFile(c.file));
        EXPECT_FALSE(capture.opened);
        EXPECT_EQ(capture.open_err, c.err);
    }

    bytes first_in_header = linear_file({}, netxray_record(1, pattern(10, 1)));
    first_in_header.put_le32(24, 100);
    ReadResult capture = read_all(TempFile(first_in_header));
    EXPECT_FALSE(capture.opened);
    EXPECT_EQ(capture.open_err, KVN_ERR_INVALID_RECORD);

    Header network3;
    network3.network = 3;
    capture = read_all(TempFile(linear_file(network3, netxray_record(1, pattern(10, 1)))));
    ASSERT_TRUE(capture.opened);
    EXPECT_EQ(capture.encapsulation, KVN_ENCAP_ETHER);
}

TEST(NetxrayErrors, VersionInTheLogIsEscaped)
{
    Header h;
    h.version = {'0', '0', '1', 0x01, 0x7F, '"', '\n', 0};
    message_log log;
    ReadResult capture = read_all(TempFile(linear_file(h, {})));
    EXPECT_FALSE(capture.opened);
    EXPECT_EQ(capture.open_err, KVN_ERR_UNSUPPORTED_DATA);
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages().back(), "netxray: version \"001\\001\\177\\\"\\n\" unsupported");
}

TEST(NetxrayErrors, RecordAreaLimits)
{
    const bytes a = netxray_record(1000, pattern(20, 1));
    const bytes b = netxray_record(2000, pattern(25, 2));
    const bytes two = [&] {
        bytes r = a;
        r.raw(b);
        return r;
    }();
    auto file_with = [&](uint32_t first, uint32_t end, const bytes &area) {
        Header h;
        h.first = first;
        h.end = end;
        bytes f = netxray_header(h);
        f.raw(area);
        return f;
    };
    const uint32_t full_end = uint32_t(128 + two.size());
    bytes stale_then_two(40, 0xAB);
    stale_then_two.raw(two);
    struct AreaCase {
        const char *name;
        bytes file;
        size_t records;
        int err;  // 0: a clean end
    };
    const AreaCase cases[] = {
        {"first record offset equal to the end offset", file_with(128, 128, two), 0, 0},
        {"linear, ends at the end offset", file_with(128, full_end, two), 2, 0},
        {"linear, records after the end offset are not read", file_with(128, uint32_t(128 + a.size()), two), 1, 0},
        // A linear file never wraps: it is cut short, not a ring.
        {"linear, end offset beyond the file", file_with(128, full_end + 28, two), 2, KVN_ERR_TRUNCATED},
        {"cut inside a record header",
         file_with(128, full_end, bytes(two.begin(), two.begin() + a.size() + 10)),
         1,
         KVN_ERR_TRUNCATED},
        {"cut inside the data", file_with(128, full_end, bytes(two.begin(), two.end() - 1)), 1, KVN_ERR_TRUNCATED},
        {"ring whose second part is empty", file_with(168, 128, stale_then_two), 2, 0},
        {"ring ends at the end offset", file_with(uint32_t(128 + a.size()), uint32_t(128 + a.size()) - 1, two), 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult capture = read_all(TempFile(c.file));
        ASSERT_TRUE(capture.opened) << kvn_error_text(capture.open_err);
        EXPECT_EQ(capture.records.size(), c.records);
        EXPECT_EQ(capture.for_each_ok, c.err == 0);
        if (c.err != 0) {
            EXPECT_EQ(capture.read_err, c.err);
        }
    }
}

// ---- the Windows-based Sniffer 1.1 writer ----

TEST(NetxrayWriter, OffersOnlyTheOneOneTypeAndItsEncapsulations)
{
    EXPECT_FALSE(kvn_can_write_file_type(KVN_FILE_NETXRAY));
    EXPECT_TRUE(kvn_can_write_file_type(KVN_FILE_NGWSNIFFER_1_1));
    EXPECT_FALSE(kvn_can_write_file_type(KVN_FILE_NGWSNIFFER_2_001));
    const int writable[] = {KVN_ENCAP_ETHER, KVN_ENCAP_TR, KVN_ENCAP_FDDI, KVN_ENCAP_FDDI_SWAPPED};
    for (int encapsulation = -1; encapsulation <= KVN_NUM_ENCAP_TYPES; encapsulation++) {
        bool want = std::find(std::begin(writable), std::end(writable), encapsulation) != std::end(writable);
        EXPECT_EQ(kvn_can_write_encapsulation(KVN_FILE_NGWSNIFFER_1_1, encapsulation) != 0, want) << encapsulation;
        EXPECT_FALSE(kvn_can_write_encapsulation(KVN_FILE_NETXRAY, encapsulation));
        int code = kvn_netxray_can_write(KVN_FILE_NGWSNIFFER_1_1, encapsulation);
        EXPECT_EQ(code,
                  want                  ? 0
                  : encapsulation == -1 ? KVN_ERR_PER_PACKET_ENCAP
                                        : KVN_ERR_NETWORK_TYPE)
            << encapsulation;
    }
}

TEST(NetxrayWriter, WritesTheDesignedBytes)
{
    TempDir dir;
    std::string path = dir.file("netxray-bytes");
    int err = 0;
    kvn_writer *writer = kvn_writer_open(path.c_str(), KVN_FILE_NGWSNIFFER_1_1, KVN_ENCAP_TR, 0, &err);
    ASSERT_NE(writer, nullptr) << kvn_error_text(err);
    const bytes one = pattern(30, 1), two = pattern(40, 2);
    kvn_packet_header first = make_header(1000000000, 250000, 30, 30);
    kvn_packet_header second = make_header(1000000001, 750000, 40, 1500);  // 1.5 s later
    ASSERT_TRUE(kvn_write_record(writer, &first, one.data(), &err));
    ASSERT_TRUE(kvn_write_record(writer, &second, two.data(), &err));
    ASSERT_TRUE(kvn_writer_close(writer, &err)) << kvn_error_text(err);

    bytes records = netxray_record(250000, one);
    records.raw(netxray_record(1750000, two, 1500));
    for (size_t at : {size_t(12), size_t(28 + 30 + 12)})
        std::fill(records.begin() + long(at), records.begin() + long(at) + 16, 0);
    Header h;
    h.network = 1;
    bytes want = linear_file(h, records);
    want.put_le32(16, 2);  // frames
    EXPECT_EQ(read_file(path), want);

    ReadResult capture = read_all(path);
    ASSERT_EQ(capture.records.size(), 2u);
    EXPECT_EQ(capture.records[0].header.seconds, 1000000000);
    EXPECT_EQ(capture.records[0].header.microseconds, 250000);
    EXPECT_EQ(capture.records[1].header.seconds, 1000000001);
    EXPECT_EQ(capture.records[1].header.microseconds, 750000);
}

TEST(NetxrayWriter, EmptySaveReadsAsEmptyCapture)
{
    TempDir dir;
    std::string path = dir.file("netxray-none");
    int err = 0;
    ASSERT_TRUE(write_capture(path, KVN_FILE_NGWSNIFFER_1_1, KVN_ENCAP_ETHER, {}, &err)) << kvn_error_text(err);
    ReadResult capture = read_all(path);
    ASSERT_TRUE(capture.opened) << kvn_error_text(capture.open_err);
    EXPECT_TRUE(capture.for_each_ok);
    EXPECT_TRUE(capture.records.empty());
    EXPECT_EQ(capture.file_type, KVN_FILE_NGWSNIFFER_1_1);
    EXPECT_EQ(capture.encapsulation, KVN_ENCAP_ETHER);
}

class NetxrayRoundTrip : public testing::TestWithParam<int> {};

// Offsets from the first record's second run to 100 days, far past the
// 4,294.967295 s the low 32 bits of the time-stamp hold.
TEST_P(NetxrayRoundTrip, GivesBackEveryRecordAndTime)
{
    const int encapsulation = GetParam();
    std::mt19937 rng(7);
    std::vector<ReadRecord> written;
    auto add = [&](int32_t seconds, int32_t microseconds, uint32_t captured, uint32_t wire) {
        ReadRecord r;
        r.header = make_header(seconds, microseconds, captured, wire);
        r.data.resize(captured);
        for (auto &byte : r.data)
            byte = uint8_t(rng());
        written.push_back(r);
    };
    const int32_t start = 1100000000;
    add(start, 654321, 60, 60);
    add(start, 0, 0, 0);                // same second, before the first record
    add(start + 4294, 967295, 10, 10);  // the last stamp of the low word
    add(start + 4294, 967296, 10, 10);  // the first that carries
    add(start + 1, 999999, 65535, 65535);
    for (int i = 0; i < 4000; i++) {
        uint32_t captured = rng() % 200;
        add(start + int32_t(rng() % (86400 * 100)),
            int32_t(rng() % 1000000),
            captured,
            captured + (i % 4 ? 0 : rng() % 100));
    }

    TempDir dir;
    std::string path = dir.file("netxray-trip");
    int err = 0;
    ASSERT_TRUE(write_capture(path, KVN_FILE_NGWSNIFFER_1_1, encapsulation, written, &err)) << kvn_error_text(err);

    ReadResult capture = read_all(path);
    ASSERT_TRUE(capture.opened) << kvn_error_text(capture.open_err);
    EXPECT_TRUE(capture.for_each_ok);
    EXPECT_EQ(capture.file_type, KVN_FILE_NGWSNIFFER_1_1);
    const int read_encapsulation = encapsulation == KVN_ENCAP_FDDI ? KVN_ENCAP_FDDI_SWAPPED : encapsulation;
    EXPECT_EQ(capture.encapsulation, read_encapsulation);
    ASSERT_EQ(capture.records.size(), written.size());
    int mismatches = 0;
    for (size_t i = 0; i < written.size() && mismatches < 10; i++) {
        const kvn_packet_header &want = written[i].header, &got = capture.records[i].header;
        if (got.seconds != want.seconds || got.microseconds != want.microseconds ||
            got.captured_length != want.captured_length || got.wire_length != want.wire_length ||
            got.encapsulation != read_encapsulation || capture.records[i].data != written[i].data) {
            mismatches++;
            ADD_FAILURE() << "record " << i << ": wrote " << want.seconds << "." << want.microseconds << ", read "
                          << got.seconds << "." << got.microseconds;
        }
    }
    expect_rereads_match(path, capture.file_type, capture.records);
}

INSTANTIATE_TEST_SUITE_P(Encapsulations, NetxrayRoundTrip,
                         testing::Values(KVN_ENCAP_ETHER, KVN_ENCAP_TR, KVN_ENCAP_FDDI, KVN_ENCAP_FDDI_SWAPPED));

TEST(NetxrayWriter, RefusesWhatTheFormatCannotHold)
{
    struct RefuseCase {
        const char *name;
        kvn_packet_header second;
    };
    const RefuseCase cases[] = {
        {"before the first record's second", make_header(1099999999, 999999, 10, 10)},
        {"a wire length beyond 16 bits", make_header(1100000001, 0, 10, 65536)},
    };
    const bytes data(100, 0x5A);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("netxray-refuse");
        int err = 0;
        kvn_writer *writer = kvn_writer_open(path.c_str(), KVN_FILE_NGWSNIFFER_1_1, KVN_ENCAP_ETHER, 0, &err);
        ASSERT_NE(writer, nullptr);
        kvn_packet_header first = make_header(1100000000, 500000, 10, 10);
        ASSERT_TRUE(kvn_write_record(writer, &first, data.data(), &err));
        EXPECT_FALSE(kvn_write_record(writer, &c.second, data.data(), &err));
        EXPECT_EQ(err, KVN_ERR_INVALID_RECORD);
        ASSERT_TRUE(kvn_writer_close(writer, &err));
        ReadResult capture = read_all(path);
        EXPECT_EQ(capture.records.size(), 1u);  // the refused record left nothing behind
    }
}

}  // namespace
