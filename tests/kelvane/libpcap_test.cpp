// libpcap files: variants, byte orders, old length orders, bad headers and records, and the three writers.
#include <gtest/gtest.h>

#include "test_files.h"

using namespace kvn_test;

namespace {

std::vector<RawRecord> sample_records()
{
    return {
        {1000000000, 1, 60, 60, pattern(60, 1)},
        {1000000001, 999999, 42, 1514, pattern(42, 2)},
        {0xFFFFFFF0u, 500000, 0, 0, {}},
        {1000000003, 123456, 1500, 1500, pattern(1500, 3)},
    };
}

void expect_same_records(const ReadResult &got, const std::vector<RawRecord> &want, int encapsulation)
{
    ASSERT_TRUE(got.opened) << kvn_error_text(got.open_err);
    EXPECT_TRUE(got.for_each_ok) << kvn_error_text(got.read_err);
    ASSERT_EQ(got.records.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        const kvn_packet_header &h = got.records[i].header;
        EXPECT_EQ(static_cast<uint32_t>(h.seconds), want[i].seconds) << i;
        EXPECT_EQ(h.microseconds, static_cast<int32_t>(want[i].microseconds)) << i;
        EXPECT_EQ(h.captured_length, want[i].length_field_1) << i;
        EXPECT_EQ(h.wire_length, want[i].length_field_2) << i;
        EXPECT_EQ(h.encapsulation, encapsulation) << i;
        EXPECT_EQ(got.records[i].data, want[i].data) << i;
    }
}

TEST(Libpcap, ReadsEveryVariantInBothByteOrders)
{
    struct Case {
        const char *name;
        uint32_t magic;
        bool big_endian;
        size_t record_header_size;
        int want_type;
    };
    const Case cases[] = {
        {"standard, little-endian", 0xA1B2C3D4, false, 16, KVN_FILE_LIBPCAP},
        {"standard, big-endian", 0xA1B2C3D4, true, 16, KVN_FILE_LIBPCAP},
        {"modified, little-endian", 0xA1B2CD34, false, 24, KVN_FILE_MODLIBPCAP},
        {"modified, big-endian", 0xA1B2CD34, true, 24, KVN_FILE_MODLIBPCAP},
        {"Red Hat 6.1, little-endian", 0xA1B2C3D4, false, 24, KVN_FILE_RH6_1LIBPCAP},
        {"Red Hat 6.1, big-endian", 0xA1B2C3D4, true, 24, KVN_FILE_RH6_1LIBPCAP},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileSpec spec;
        spec.magic = c.magic;
        spec.big_endian = c.big_endian;
        spec.record_header_size = c.record_header_size;
        spec.snapshot_length = 1600;
        std::string path = dir.file("variant.pcap");
        write_file(path, pcap_bytes(spec, sample_records()));
        ReadResult got = read_all(path);
        EXPECT_EQ(got.file_type, c.want_type);
        EXPECT_EQ(got.snapshot_length, 1600);
        EXPECT_EQ(got.encapsulation, KVN_ENCAP_ETHER);
        expect_same_records(got, sample_records(), KVN_ENCAP_ETHER);
        // The first record's data follows the file header and its record header.
        ASSERT_FALSE(got.records.empty());
        EXPECT_EQ(got.records[0].data_offset, static_cast<int64_t>(24 + c.record_header_size));
    }
}

TEST(Libpcap, SingleRecordStandardFileIsNotRedHat)
{
    TempDir dir;
    std::vector<RawRecord> one = {{5, 6, 3, 3, {1, 2, 3}}};
    write_file(dir.file("one.pcap"), pcap_bytes(FileSpec{}, one));
    ReadResult got = read_all(dir.file("one.pcap"));
    EXPECT_EQ(got.file_type, KVN_FILE_LIBPCAP);
    expect_same_records(got, one, KVN_ENCAP_ETHER);
}

TEST(Libpcap, OldWritersLengthOrderIsUndone)
{
    // Fields are stored as (first, second); the reader must report
    // captured = the smaller where the version says they were exchanged.
    struct Case {
        uint16_t minor;
        uint32_t first, second;
        uint32_t want_captured, want_wire;
    };
    const Case cases[] = {
        {2, 100, 10, 10, 100},  // 2.2: always exchanged
        {2, 10, 100, 100, 10},  // 2.2: even when that makes captured the larger
        {3, 100, 10, 10, 100},  // 2.3: exchanged where captured would exceed wire
        {3, 10, 100, 10, 100},  // 2.3: kept otherwise
        {4, 10, 100, 10, 100},  // 2.4: never
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "2." << c.minor << " " << c.first << "/" << c.second);
        FileSpec spec;
        spec.minor = c.minor;
        uint32_t stored_data = c.want_captured;
        std::vector<RawRecord> records = {{1, 2, c.first, c.second, pattern(stored_data, 9)}};
        write_file(dir.file("old.pcap"), pcap_bytes(spec, records));
        ReadResult got = read_all(dir.file("old.pcap"));
        ASSERT_TRUE(got.opened);
        ASSERT_EQ(got.records.size(), 1u) << kvn_error_text(got.read_err);
        EXPECT_EQ(got.records[0].header.captured_length, c.want_captured);
        EXPECT_EQ(got.records[0].header.wire_length, c.want_wire);
        EXPECT_EQ(got.records[0].data, pattern(stored_data, 9));
    }
}

TEST(Libpcap, LinkTypesMapToEncapsulations)
{
    struct Case {
        int link_type;
        int encapsulation;
    };
    const Case cases[] = {
        {0, KVN_ENCAP_NULL},
        {1, KVN_ENCAP_ETHER},
        {2, KVN_ENCAP_UNKNOWN},
        {6, KVN_ENCAP_TR},
        {7, KVN_ENCAP_ARCNET},
        {8, KVN_ENCAP_SLIP},
        {9, KVN_ENCAP_PPP},
        {10, KVN_ENCAP_FDDI},
        {11, KVN_ENCAP_ATM_RFC1483},
        {12, KVN_ENCAP_RAWIP},
        {19, KVN_ENCAP_LINUX_ATM_CLIP},
        {20, KVN_ENCAP_UNKNOWN},
        {100, KVN_ENCAP_ATM_RFC1483},
        {101, KVN_ENCAP_RAWIP},
        {106, KVN_ENCAP_LINUX_ATM_CLIP},
        {113, KVN_ENCAP_UNKNOWN},
        {-1, KVN_ENCAP_UNKNOWN},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link_type);
        EXPECT_EQ(kvn_encapsulation_from_link_type(c.link_type), c.encapsulation);
        FileSpec spec;
        spec.link_type = static_cast<uint32_t>(c.link_type);
        write_file(dir.file("link.pcap"), pcap_bytes(spec, {{1, 0, 4, 4, {0x45, 0, 0, 4}}}));
        ReadResult got = read_all(dir.file("link.pcap"));
        if (c.encapsulation == KVN_ENCAP_UNKNOWN) {
            EXPECT_FALSE(got.opened);
            EXPECT_EQ(got.open_err, KVN_ERR_NETWORK_TYPE);
        } else {
            ASSERT_TRUE(got.opened) << kvn_error_text(got.open_err);
            EXPECT_EQ(got.encapsulation, c.encapsulation);
            ASSERT_EQ(got.records.size(), 1u);
            EXPECT_EQ(got.records[0].header.encapsulation, c.encapsulation);
        }
    }
    // The Linux "any" device's cooked captures stay refused, with their text.
    EXPECT_STREQ(kvn_error_text(KVN_ERR_NETWORK_TYPE), "Files from that network type can't be saved in that format");
}

TEST(Libpcap, BadFilesGiveTheirCodes)
{
    FileSpec good;
    std::vector<uint8_t> header = pcap_file_header(good);
    auto with_header = [&](FileSpec spec) { return pcap_file_header(spec); };
    FileSpec v1;
    v1.major = 1;
    FileSpec v1_swapped = v1;
    v1_swapped.big_endian = true;
    FileSpec nanosecond;
    nanosecond.magic = 0xA1B23C4D;

    std::vector<uint8_t> record_header_cut = header;
    for (int i = 0; i < 8; i++)
        record_header_cut.push_back(static_cast<uint8_t>(i));
    std::vector<uint8_t> data_cut = pcap_bytes(good, {{1, 2, 100, 100, pattern(100, 0)}});
    data_cut.resize(data_cut.size() - 1);
    std::vector<uint8_t> oversize = pcap_bytes(good, {{1, 2, 65536, 65536, {}}});

    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool opens;
        int err;
    };
    const Case cases[] = {
        {"empty", {}, false, KVN_ERR_UNKNOWN_FORMAT},
        {"magic only", {0xD4, 0xC3, 0xB2, 0xA1}, false, KVN_ERR_UNKNOWN_FORMAT},
        {"header cut short", std::vector<uint8_t>(header.begin(), header.begin() + 20), false, KVN_ERR_UNKNOWN_FORMAT},
        {"bad magic",
         {'n', 'o', 't', ' ', 'a', ' ', 'c', 'a', 'p', 't', 'u', 'r', 'e',
          ' ', 'f', 'i', 'l', 'e', ' ', 'a', 't', ' ', 'a', 'l', 'l'},
         false,
         KVN_ERR_UNKNOWN_FORMAT},
        {"nanosecond magic", with_header(nanosecond), false, KVN_ERR_UNKNOWN_FORMAT},
        {"version 1", with_header(v1), false, KVN_ERR_UNSUPPORTED_DATA},
        {"version 1, swapped", with_header(v1_swapped), false, KVN_ERR_UNSUPPORTED_DATA},
        {"record header cut after 8 bytes", record_header_cut, true, KVN_ERR_TRUNCATED},
        {"record data cut short", data_cut, true, KVN_ERR_TRUNCATED},
        {"record longer than the maximum", oversize, true, KVN_ERR_INVALID_RECORD},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir.file("bad.pcap"), c.bytes);
        ReadResult got = read_all(dir.file("bad.pcap"));
        EXPECT_EQ(got.opened, c.opens);
        if (c.opens) {
            EXPECT_FALSE(got.for_each_ok);
            EXPECT_EQ(got.read_err, c.err) << kvn_error_text(got.read_err);
        } else {
            EXPECT_EQ(got.open_err, c.err) << kvn_error_text(got.open_err);
        }
    }
}

TEST(Libpcap, LargestRecordIsReadAndFileEndsCleanly)
{
    TempDir dir;
    std::vector<RawRecord> records = {{7, 8, 65535, 70000, pattern(65535, 4)}, {9, 10, 1, 1, {0xAB}}};
    write_file(dir.file("max.pcap"), pcap_bytes(FileSpec{}, records));
    ReadResult got = read_all(dir.file("max.pcap"));
    expect_same_records(got, records, KVN_ENCAP_ETHER);
    // A frame buffer that grew for the big record still holds the small one exactly.
    EXPECT_EQ(got.read_err, 0);
}

TEST(Libpcap, MicrosecondsAboveOneSecondCarryIntoSeconds)
{
    TempDir dir;
    write_file(dir.file("carry.pcap"), pcap_bytes(FileSpec{}, {{100, 2500000, 1, 1, {0}}}));
    ReadResult got = read_all(dir.file("carry.pcap"));
    ASSERT_EQ(got.records.size(), 1u);
    EXPECT_EQ(got.records[0].header.seconds, 102);
    EXPECT_EQ(got.records[0].header.microseconds, 500000);
}

kvn_packet_header header_of(const RawRecord &r)
{
    kvn_packet_header h{};
    h.seconds = static_cast<int32_t>(r.seconds);
    h.microseconds = static_cast<int32_t>(r.microseconds);
    h.captured_length = r.length_field_1;
    h.wire_length = r.length_field_2;
    h.encapsulation = KVN_ENCAP_ETHER;
    return h;
}

void write_records(const std::string &path, int file_type, int encapsulation, const std::vector<RawRecord> &records)
{
    int err = 0;
    kvn_writer *writer = kvn_writer_open(path.c_str(), file_type, encapsulation, 1600, &err);
    ASSERT_NE(writer, nullptr) << kvn_error_text(err);
    for (const RawRecord &r : records) {
        kvn_packet_header h = header_of(r);
        ASSERT_TRUE(kvn_write_record(writer, &h, r.data.data(), &err)) << kvn_error_text(err);
    }
    ASSERT_TRUE(kvn_writer_close(writer, &err)) << kvn_error_text(err);
}

TEST(Libpcap, WritersRoundTripThroughTheReader)
{
    struct Case {
        int file_type;
        size_t record_header_size;
        uint32_t magic;
    };
    const Case cases[] = {
        {KVN_FILE_LIBPCAP, 16, 0xA1B2C3D4},
        {KVN_FILE_MODLIBPCAP, 24, 0xA1B2CD34},
        {KVN_FILE_RH6_1LIBPCAP, 24, 0xA1B2C3D4},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(kvn_file_type_name(c.file_type));
        std::string path = dir.file("written.pcap");
        write_records(path, c.file_type, KVN_ENCAP_ETHER, sample_records());

        // The bytes are exactly the layout, header fields in our byte order.
        FileSpec spec;
        spec.magic = c.magic;
        spec.snapshot_length = 1600;
        spec.record_header_size = c.record_header_size;
        EXPECT_EQ(read_file(path), pcap_bytes(spec, sample_records()));

        ReadResult got = read_all(path);
        EXPECT_EQ(got.file_type, c.file_type);
        expect_same_records(got, sample_records(), KVN_ENCAP_ETHER);
    }
}

TEST(Libpcap, WritersRefuseWhatTheyCannotStore)
{
    struct Case {
        int encapsulation;
        int err;
    };
    const Case cases[] = {
        {KVN_ENCAP_PER_PACKET, KVN_ERR_PER_PACKET_ENCAP},
        {KVN_ENCAP_UNKNOWN, KVN_ERR_NETWORK_TYPE},
        {KVN_ENCAP_LAPB, KVN_ERR_NETWORK_TYPE},
        {KVN_ENCAP_ATM_SNIFFER, KVN_ERR_NETWORK_TYPE},
        {KVN_ENCAP_ASCEND, KVN_ERR_NETWORK_TYPE},
        {KVN_ENCAP_V120, KVN_ERR_NETWORK_TYPE},
        {KVN_NUM_ENCAP_TYPES, KVN_ERR_NETWORK_TYPE},
    };
    TempDir dir;
    for (int file_type : {KVN_FILE_LIBPCAP, KVN_FILE_MODLIBPCAP, KVN_FILE_RH6_1LIBPCAP}) {
        EXPECT_TRUE(kvn_can_write_file_type(file_type));
        EXPECT_TRUE(kvn_can_write_encapsulation(file_type, KVN_ENCAP_NULL));
        EXPECT_TRUE(kvn_can_write_encapsulation(file_type, KVN_ENCAP_FDDI));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.encapsulation);
            EXPECT_FALSE(kvn_can_write_encapsulation(file_type, c.encapsulation));
            int err = 0;
            std::string path = dir.file("refused.pcap");
            EXPECT_EQ(kvn_writer_open(path.c_str(), file_type, c.encapsulation, 0, &err), nullptr);
            EXPECT_EQ(err, c.err);
            EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) << "a refused save created the file";
        }
    }
}

TEST(Libpcap, EncapsulationsAreWrittenAsTheirLinkTypes)
{
    struct Case {
        int encapsulation;
        uint32_t link_type;
        int read_back;  // both FDDI kinds come back as the canonical kind link type 10 means
    };
    const Case cases[] = {
        {KVN_ENCAP_ETHER, 1, KVN_ENCAP_ETHER},
        {KVN_ENCAP_TR, 6, KVN_ENCAP_TR},
        {KVN_ENCAP_SLIP, 8, KVN_ENCAP_SLIP},
        {KVN_ENCAP_PPP, 9, KVN_ENCAP_PPP},
        {KVN_ENCAP_FDDI, 10, KVN_ENCAP_FDDI},
        {KVN_ENCAP_FDDI_SWAPPED, 10, KVN_ENCAP_FDDI},
        {KVN_ENCAP_RAWIP, 12, KVN_ENCAP_RAWIP},
        {KVN_ENCAP_ARCNET, 7, KVN_ENCAP_ARCNET},
        {KVN_ENCAP_ATM_RFC1483, 11, KVN_ENCAP_ATM_RFC1483},
        {KVN_ENCAP_LINUX_ATM_CLIP, 19, KVN_ENCAP_LINUX_ATM_CLIP},
        {KVN_ENCAP_NULL, 0, KVN_ENCAP_NULL},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encapsulation);
        std::string path = dir.file("link.pcap");
        write_records(path, KVN_FILE_LIBPCAP, c.encapsulation, {});
        std::vector<uint8_t> bytes = read_file(path);
        ASSERT_EQ(bytes.size(), 24u);
        uint32_t link_type = bytes[20] | bytes[21] << 8 | bytes[22] << 16 | static_cast<uint32_t>(bytes[23]) << 24;
        EXPECT_EQ(link_type, c.link_type);
        ReadResult got = read_all(path);
        EXPECT_TRUE(got.opened);
        EXPECT_EQ(got.encapsulation, c.read_back);
    }
}

// libpcap files hold FDDI addresses in canonical order: a plain FDDI frame is stored as it is, a
// bit-swapped one with its two addresses turned round, so that both read back with the same
// addresses as before; the rest of the frame is never touched.
TEST(Libpcap, FddiAddressesAreStoredInCanonicalOrder)
{
    std::vector<uint8_t> frame = {
        0x50, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0xAA, 0x01, 0x80};
    std::vector<uint8_t> canonical = {
        0x50, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0xAA, 0x01, 0x80};
    std::vector<uint8_t> short_frame = {0x50, 0x01, 0x02};
    std::vector<uint8_t> short_canonical = {0x50, 0x80, 0x40};
    struct Case {
        int encapsulation;
        std::vector<uint8_t> written, stored;
    };
    const Case cases[] = {
        {KVN_ENCAP_FDDI, frame, frame},
        {KVN_ENCAP_FDDI_SWAPPED, frame, canonical},
        {KVN_ENCAP_FDDI_SWAPPED, short_frame, short_canonical},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encapsulation);
        std::string path = dir.file("fddi.pcap");
        RawRecord r = {
            1, 2, static_cast<uint32_t>(c.written.size()), static_cast<uint32_t>(c.written.size()), c.written};
        write_records(path, KVN_FILE_LIBPCAP, c.encapsulation, {r});
        ReadResult got = read_all(path);
        ASSERT_TRUE(got.opened);
        EXPECT_EQ(got.encapsulation, KVN_ENCAP_FDDI);
        ASSERT_EQ(got.records.size(), 1u);
        EXPECT_EQ(got.records[0].data, c.stored);
    }
}

}  // namespace
