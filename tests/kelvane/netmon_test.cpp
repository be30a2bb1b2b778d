// Tests of the Network Monitor reader (1.x and 2.x) and the 1.x writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"

using namespace kvn_test;

namespace {

// 2001-06-15 10:00:00 UTC; the tests run with TZ=UTC.
constexpr int32_t start_seconds = 992599200;

struct NetmonRecord {
    uint64_t delta;  // milliseconds (1.x) or microseconds (2.x) since the start
    uint32_t wire_length;
    std::vector<uint8_t> data;
};

struct NetmonFile {
    bytes image;
    std::vector<uint32_t> record_offsets;
};

// A file with the start time 2001-06-15 10:00:00.500, the records from offset
// 128, and a frame table listing them in the given order.
NetmonFile netmon_file(unsigned major, uint16_t network, const std::vector<NetmonRecord> &records,
                       const std::vector<size_t> &table_order, const std::string &magic = "RTSS")
{
    NetmonFile f;
    f.image.raw(magic).u8(0).u8(major).le16(network);
    f.image.le16(2001).le16(6).le16(5).le16(15).le16(10).le16(0).le16(0).le16(500);
    f.image.le32(0).le32(0).zeros(128 - 32);
    for (const NetmonRecord &r : records) {
        f.record_offsets.push_back(uint32_t(f.image.size()));
        if (major == 1)
            f.image.le32(uint32_t(r.delta)).le16(r.wire_length).le16(uint32_t(r.data.size()));
        else
            f.image.le64(r.delta).le32(r.wire_length).le32(uint32_t(r.data.size()));
        f.image.raw(r.data);
    }
    f.image.put_le32(24, uint32_t(f.image.size()));
    f.image.put_le32(28, uint32_t(table_order.size() * 4));
    for (size_t i : table_order)
        f.image.le32(f.record_offsets.at(i));
    return f;
}

TEST(NetmonRead, Version1DeliversRecordsInFrameTableOrder)
{
    std::vector<NetmonRecord> records = {
        {0, 64, pattern(60, 1)},
        {1234, 1514, pattern(100, 2)},
        {65000, 42, pattern(42, 3)},
    };
    NetmonFile f = netmon_file(1, 1, records, {2, 0, 1});
    TempFile file(f.image);
    ReadResult c = read_all(file.path());
    ASSERT_TRUE(c.opened) << c.open_err;
    EXPECT_EQ(c.file_type, KVN_FILE_NETMON1);
    EXPECT_EQ(c.encapsulation, KVN_ENCAP_ETHER);
    EXPECT_EQ(c.snapshot_length, 16384);
    ASSERT_TRUE(c.for_each_ok) << c.read_err;
    ASSERT_EQ(c.records.size(), 3u);

    struct Expected {
        size_t index;
        int32_t seconds, microseconds;
    } expected[] = {
        {2, start_seconds + 65, 500000},
        {0, start_seconds, 500000},
        {1, start_seconds + 1, 734000},
    };
    for (size_t i = 0; i < 3; i++) {
        const ReadRecord &r = c.records[i];
        const NetmonRecord &want = records[expected[i].index];
        EXPECT_EQ(r.data_offset, f.record_offsets[expected[i].index] + 8) << i;
        EXPECT_EQ(r.header.seconds, expected[i].seconds) << i;
        EXPECT_EQ(r.header.microseconds, expected[i].microseconds) << i;
        EXPECT_EQ(r.header.wire_length, want.wire_length) << i;
        EXPECT_EQ(r.header.captured_length, want.data.size()) << i;
        EXPECT_EQ(r.header.encapsulation, KVN_ENCAP_ETHER) << i;
        EXPECT_EQ(r.data, want.data) << i;
    }
    expect_rereads_match(file.path(), c.file_type, c.records);
}

TEST(NetmonRead, Version2TakesSixtyFourBitMicrosecondsAndLongLengths)
{
    std::vector<NetmonRecord> records = {
        {499999, 30, pattern(30, 4)},
        {(uint64_t(1) << 32) + 5, 70000, pattern(1500, 5)},
    };
    NetmonFile f = netmon_file(2, 2, records, {0, 1}, "GMBU");
    TempFile file(f.image);
    ReadResult c = read_all(file.path());
    ASSERT_TRUE(c.opened) << c.open_err;
    EXPECT_EQ(c.file_type, KVN_FILE_NETMON2);
    EXPECT_EQ(c.encapsulation, KVN_ENCAP_TR);
    ASSERT_TRUE(c.for_each_ok) << c.read_err;
    ASSERT_EQ(c.records.size(), 2u);
    EXPECT_EQ(c.records[0].header.seconds, start_seconds);
    EXPECT_EQ(c.records[0].header.microseconds, 999999);
    // 2^32 + 5 us = 4294.967301 s, after the start's 0.5 s.
    EXPECT_EQ(c.records[1].header.seconds, start_seconds + 4295);
    EXPECT_EQ(c.records[1].header.microseconds, 467301);
    EXPECT_EQ(c.records[1].header.wire_length, 70000u);
    EXPECT_EQ(c.records[1].header.captured_length, 1500u);
    EXPECT_EQ(c.records[1].data_offset, f.record_offsets[1] + 16);
    EXPECT_EQ(c.records[1].data, records[1].data);
    expect_rereads_match(file.path(), c.file_type, c.records);
}

TEST(NetmonRead, CommittedFixturesRead)
{
    // 2002-03-04 05:06:07.890 UTC
    const int32_t start = 1015218367;
    ReadResult v1 = read_all(fixture_path("netmon1-ether.cap"));
    ASSERT_TRUE(v1.opened) << v1.open_err;
    ASSERT_TRUE(v1.for_each_ok) << v1.read_err;
    EXPECT_EQ(v1.file_type, KVN_FILE_NETMON1);
    ASSERT_EQ(v1.records.size(), 3u);
    EXPECT_EQ(v1.records[0].header.seconds, start + 65);  // the table lists the last record first
    EXPECT_EQ(v1.records[0].header.microseconds, 890000);
    EXPECT_EQ(v1.records[1].header.seconds, start + 2);
    EXPECT_EQ(v1.records[1].header.microseconds, 124000);
    EXPECT_EQ(v1.records[1].header.wire_length, 1514u);
    EXPECT_EQ(v1.records[2].header.captured_length, 60u);

    ReadResult v2 = read_all(fixture_path("netmon2-tr.cap"));
    ASSERT_TRUE(v2.opened) << v2.open_err;
    ASSERT_TRUE(v2.for_each_ok) << v2.read_err;
    EXPECT_EQ(v2.file_type, KVN_FILE_NETMON2);
    EXPECT_EQ(v2.encapsulation, KVN_ENCAP_TR);
    ASSERT_EQ(v2.records.size(), 2u);
    EXPECT_EQ(v2.records[0].header.seconds, start + 4295);
    EXPECT_EQ(v2.records[0].header.microseconds, 857301);
    EXPECT_EQ(v2.records[0].header.wire_length, 70000u);
    EXPECT_EQ(v2.records[1].header.microseconds, 890001);
    expect_rereads_match(fixture_path("netmon2-tr.cap"), v2.file_type, v2.records);
}

TEST(NetmonRead, NetworkTypesAndVersions)
{
    struct Case {
        unsigned major;
        uint16_t network;
        int open_err;  // 0: opens
        int encapsulation;
    } cases[] = {
        {1, 1, 0, KVN_ENCAP_ETHER},
        {1, 2, 0, KVN_ENCAP_TR},
        {1, 3, 0, KVN_ENCAP_FDDI_SWAPPED},
        {2, 3, 0, KVN_ENCAP_FDDI_SWAPPED},
        {1, 0, KVN_ERR_NETWORK_TYPE, 0},
        {1, 4, KVN_ERR_NETWORK_TYPE, 0},
        {1, 11, KVN_ERR_NETWORK_TYPE, 0},
        {1, 12, KVN_ERR_NETWORK_TYPE, 0},
        {2, 0xFFFF, KVN_ERR_NETWORK_TYPE, 0},
        {0, 1, KVN_ERR_UNSUPPORTED_DATA, 0},
        {3, 1, KVN_ERR_UNSUPPORTED_DATA, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE("major " + std::to_string(k.major) + " network " + std::to_string(k.network));
        NetmonFile f = netmon_file(k.major, k.network, {{7, 20, pattern(20, 9)}}, {0});
        TempFile file(f.image);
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
        EXPECT_EQ(c.records[0].header.encapsulation, k.encapsulation);
    }
}

TEST(NetmonRead, DamagedFiles)
{
    const std::vector<NetmonRecord> two = {{1, 60, pattern(60, 1)}, {2, 70, pattern(70, 2)}};
    struct Case {
        const char *name;
        unsigned major;
        void (*damage)(NetmonFile &f);
        int open_err;         // 0: the file opens
        size_t records_read;  // records delivered before reading stopped
        int read_err;         // 0: reading ends cleanly
    } cases[] = {
        {"frame table length not a multiple of 4",
         1,
         [](NetmonFile &f) { f.image.put_le32(28, 6); },
         KVN_ERR_UNSUPPORTED_DATA,
         0,
         0},
        {"frame table past the end of the file",
         1,
         [](NetmonFile &f) { f.image.put_le32(24, uint32_t(f.image.size()) - 4); },
         KVN_ERR_INVALID_RECORD,
         0,
         0},
        {"frame table larger than the file",
         1,
         [](NetmonFile &f) { f.image.put_le32(28, 0xFFFFFFFC); },
         KVN_ERR_INVALID_RECORD,
         0,
         0},
        {"frame table offset near 4 GB",
         2,
         [](NetmonFile &f) { f.image.put_le32(24, 0xFFFFFFF8); },
         KVN_ERR_INVALID_RECORD,
         0,
         0},
        {"file header cut short", 1, [](NetmonFile &f) { f.image.resize(40); }, KVN_ERR_UNKNOWN_FORMAT, 0, 0},
        {"unknown magic", 1, [](NetmonFile &f) { f.image[3] = 'X'; }, KVN_ERR_UNKNOWN_FORMAT, 0, 0},
        {"empty frame table", 1, [](NetmonFile &f) { f.image.put_le32(28, 0); }, 0, 0, 0},
        {"entry past the end of the file",
         1,
         [](NetmonFile &f) { f.image.put_le32(f.image.size() - 4, uint32_t(f.image.size()) + 100); },
         0,
         1,
         KVN_ERR_TRUNCATED},
        {"entry cutting the record header short",
         1,
         [](NetmonFile &f) { f.image.put_le32(f.image.size() - 4, uint32_t(f.image.size()) - 4); },
         0,
         1,
         KVN_ERR_TRUNCATED},
        {"captured length past the table and the file",
         1,
         [](NetmonFile &f) {
             f.image[f.record_offsets[1] + 6] = 0xFF;
             f.image[f.record_offsets[1] + 7] = 0xFF;
         },
         0,
         1,
         KVN_ERR_TRUNCATED},
        {"2.x captured length of 65536",
         2,
         [](NetmonFile &f) { f.image.put_le32(f.record_offsets[1] + 12, 65536); },
         0,
         1,
         KVN_ERR_INVALID_RECORD},
        {"2.x captured length of 4 GB",
         2,
         [](NetmonFile &f) { f.image.put_le32(f.record_offsets[0] + 12, 0xFFFFFFFF); },
         0,
         0,
         KVN_ERR_INVALID_RECORD},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        NetmonFile f = netmon_file(k.major, 1, two, {0, 1});
        k.damage(f);
        TempFile file(f.image);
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
        for (size_t i = 0; i < c.records.size(); i++)
            EXPECT_EQ(c.records[i].data, two[i].data);
    }
}

// Stamps on whole milliseconds, across second boundaries and long gaps.
std::vector<ReadRecord> millisecond_records(size_t n)
{
    std::vector<ReadRecord> records;
    std::mt19937 rng(7);
    int64_t t = int64_t(1300000000) * 1000000 + 999000;
    for (size_t i = 0; i < n; i++) {
        t += int64_t(rng() % 3000) * 1000 + (i % 97 == 0 ? int64_t(86400) * 1000000 : 0);
        size_t length = rng() % 1515;
        uint32_t wire = uint32_t(length + rng() % 3 * 100);
        records.push_back(make_record(int32_t(t / 1000000), int32_t(t % 1000000), pattern(length, unsigned(i)), wire));
    }
    return records;
}

TEST(NetmonWrite, RoundTripsRecordsAndTimes)
{
    struct Case {
        int encapsulation, read_back, network;
    } cases[] = {
        {KVN_ENCAP_ETHER, KVN_ENCAP_ETHER, 1},
        {KVN_ENCAP_TR, KVN_ENCAP_TR, 2},
        {KVN_ENCAP_FDDI, KVN_ENCAP_FDDI_SWAPPED, 3},
        {KVN_ENCAP_FDDI_SWAPPED, KVN_ENCAP_FDDI_SWAPPED, 3},
    };
    std::vector<ReadRecord> records = millisecond_records(1025);
    for (const Case &k : cases) {
        SCOPED_TRACE("encapsulation " + std::to_string(k.encapsulation));
        TempFile file;
        int err = 0;
        ASSERT_TRUE(write_capture(file.path(), KVN_FILE_NETMON1, k.encapsulation, records, &err)) << err;

        std::vector<uint8_t> image = file.contents();
        ASSERT_GE(image.size(), 128u);
        EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RTSS");
        EXPECT_EQ(image[4], 1);
        EXPECT_EQ(image[5], 1);
        EXPECT_EQ(image[6] | image[7] << 8, k.network);
        uint32_t table_offset = image[24] | image[25] << 8 | image[26] << 16 | uint32_t(image[27]) << 24;
        uint32_t table_length = image[28] | image[29] << 8 | image[30] << 16 | uint32_t(image[31]) << 24;
        EXPECT_EQ(table_length, 4100u);
        EXPECT_EQ(table_offset + table_length, image.size());
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + 64, image.begin() + 128), std::vector<uint8_t>(64, 0));

        ReadResult c = read_all(file.path());
        ASSERT_TRUE(c.opened) << c.open_err;
        EXPECT_EQ(c.file_type, KVN_FILE_NETMON1);
        EXPECT_EQ(c.encapsulation, k.read_back);
        ASSERT_TRUE(c.for_each_ok) << c.read_err;
        ASSERT_EQ(c.records.size(), records.size());
        for (size_t i = 0; i < records.size(); i++) {
            const kvn_packet_header &got = c.records[i].header;
            ASSERT_EQ(got.seconds, records[i].header.seconds) << i;
            ASSERT_EQ(got.microseconds, records[i].header.microseconds) << i;
            ASSERT_EQ(got.wire_length, records[i].header.wire_length) << i;
            ASSERT_EQ(c.records[i].data, records[i].data) << i;
        }
        expect_rereads_match(file.path(), c.file_type, c.records);
    }
}

// A microsecond stamp reads back at its own time rounded to the nearest
// millisecond, however the first record falls: the millisecond count comes
// from the whole microsecond difference, never from the fields one by one.
TEST(NetmonWrite, MicrosecondStampsReadBackRoundedToTheMillisecond)
{
    std::vector<int64_t> stamps = {100999800, 101000200, 101000499, 101000500, 101999500, 102000000, 102000001};
    std::mt19937 rng(11);
    int64_t t = 102000001;
    for (int i = 0; i < 500; i++)
        stamps.push_back(t += rng() % 2500000);
    std::vector<ReadRecord> records;
    for (int64_t s : stamps)
        records.push_back(make_record(int32_t(s / 1000000), int32_t(s % 1000000), pattern(10, 1), 10));

    TempFile file;
    int err = 0;
    ASSERT_TRUE(write_capture(file.path(), KVN_FILE_NETMON1, KVN_ENCAP_ETHER, records, &err)) << err;
    ReadResult c = read_all(file.path());
    ASSERT_TRUE(c.for_each_ok) << c.open_err << " " << c.read_err;
    ASSERT_EQ(c.records.size(), stamps.size());
    for (size_t i = 0; i < stamps.size(); i++) {
        int64_t want = (stamps[i] + 500) / 1000 * 1000;
        int64_t got = int64_t(c.records[i].header.seconds) * 1000000 + c.records[i].header.microseconds;
        ASSERT_EQ(got, want) << "stamp " << stamps[i];
    }
    // 100.999800 and 101.000200 are 0.4 ms apart: both read back as 101.000.
    EXPECT_EQ(c.records[0].header.seconds, c.records[1].header.seconds);
    EXPECT_EQ(c.records[0].header.microseconds, c.records[1].header.microseconds);
}

TEST(NetmonWrite, StoredMillisecondsAndStartTime)
{
    // 2001-06-15 10:00:00.250000, then 0.0004 s and 0.0005 s later.
    std::vector<ReadRecord> records = {
        make_record(start_seconds, 250000, pattern(4, 1), 4),
        make_record(start_seconds, 250400, pattern(4, 2), 4),
        make_record(start_seconds, 250500, pattern(4, 3), 4),
        make_record(start_seconds + 1, 0, pattern(4, 4), 4),
    };
    TempFile file;
    int err = 0;
    ASSERT_TRUE(write_capture(file.path(), KVN_FILE_NETMON1, KVN_ENCAP_ETHER, records, &err)) << err;
    std::vector<uint8_t> b = file.contents();
    auto le16 = [&](size_t at) { return unsigned(b.at(at) | b.at(at + 1) << 8); };
    // year, month, day of the week (a Friday), day, hour, minute, second, milliseconds
    const unsigned date[] = {2001, 6, 5, 15, 10, 0, 0, 250};
    for (size_t i = 0; i < 8; i++)
        EXPECT_EQ(le16(8 + 2 * i), date[i]) << "date field " << i;
    const unsigned stored[] = {0, 0, 1, 750};
    size_t at = 128;
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(le16(at) | le16(at + 2) << 16, stored[i]) << "record " << i;
        at += 8 + 4;
    }
}

TEST(NetmonWrite, LengthsAndStampsThatDoNotFit)
{
    std::vector<ReadRecord> records = {
        make_record(start_seconds + 10, 0, pattern(100, 1), 100000),  // wire length above 16 bits
        make_record(start_seconds, 0, pattern(20, 2), 20),            // earlier than the first
    };
    TempFile file;
    int err = 0;
    ASSERT_TRUE(write_capture(file.path(), KVN_FILE_NETMON1, KVN_ENCAP_ETHER, records, &err)) << err;
    ReadResult c = read_all(file.path());
    ASSERT_TRUE(c.for_each_ok);
    ASSERT_EQ(c.records.size(), 2u);
    EXPECT_EQ(c.records[0].header.wire_length, 65535u);
    EXPECT_EQ(c.records[0].data, records[0].data);
    EXPECT_EQ(c.records[1].header.seconds, start_seconds + 10);
    EXPECT_EQ(c.records[1].data, records[1].data);
}

TEST(NetmonWrite, EmptySaveReadsBackAsAnEmptyCapture)
{
    TempFile file;
    int err = 0;
    ASSERT_TRUE(write_capture(file.path(), KVN_FILE_NETMON1, KVN_ENCAP_TR, {}, &err)) << err;
    EXPECT_EQ(file.contents().size(), 128u);
    ReadResult c = read_all(file.path());
    ASSERT_TRUE(c.opened) << c.open_err;
    EXPECT_EQ(c.file_type, KVN_FILE_NETMON1);
    EXPECT_EQ(c.encapsulation, KVN_ENCAP_TR);
    EXPECT_TRUE(c.for_each_ok);
    EXPECT_TRUE(c.records.empty());
}

TEST(NetmonWrite, OfferedOnlyForItsNetworkTypes)
{
    for (int encapsulation = KVN_ENCAP_PER_PACKET; encapsulation < KVN_NUM_ENCAP_TYPES; encapsulation++) {
        SCOPED_TRACE("encapsulation " + std::to_string(encapsulation));
        bool writable = encapsulation == KVN_ENCAP_ETHER || encapsulation == KVN_ENCAP_TR ||
                        encapsulation == KVN_ENCAP_FDDI || encapsulation == KVN_ENCAP_FDDI_SWAPPED;
        int want = writable                                ? 0
                   : encapsulation == KVN_ENCAP_PER_PACKET ? KVN_ERR_PER_PACKET_ENCAP
                                                           : KVN_ERR_NETWORK_TYPE;
        EXPECT_EQ(kvn_netmon_can_write(KVN_FILE_NETMON1, encapsulation), want);
        EXPECT_EQ(kvn_can_write_encapsulation(KVN_FILE_NETMON1, encapsulation), writable ? TRUE : FALSE);
        EXPECT_FALSE(kvn_can_write_encapsulation(KVN_FILE_NETMON2, encapsulation));
        if (!writable) {
            TempFile file;
            int err = 0;
            EXPECT_EQ(kvn_writer_open(file.path(), KVN_FILE_NETMON1, encapsulation, 0, &err), nullptr);
            EXPECT_EQ(err, want);
        }
    }
    EXPECT_TRUE(kvn_can_write_file_type(KVN_FILE_NETMON1));
    EXPECT_FALSE(kvn_can_write_file_type(KVN_FILE_NETMON2));
    TempFile file;
    int err = 0;
    EXPECT_EQ(kvn_writer_open(file.path(), KVN_FILE_NETMON2, KVN_ENCAP_ETHER, 0, &err), nullptr);
    EXPECT_EQ(err, KVN_ERR_CANT_SAVE_FORMAT);
}

}  // namespace
