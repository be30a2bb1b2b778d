// Reading I4B ISDN traces: both byte orders, channel encapsulations, the V.120 guess, the ISDN direction.
#include "test_files.h"

using namespace kvn_test;

namespace {

struct Header {
    uint32_t length, unit, type, direction, truncation, count, seconds, microseconds;
};

bytes &i4b_record(bytes &out, bool big_endian, const Header &h, const std::vector<uint8_t> &data)
{
    for (uint32_t w : {h.length, h.unit, h.type, h.direction, h.truncation, h.count, h.seconds, h.microseconds})
        big_endian ? out.be32(w) : out.le32(w);
    return out.raw(data);
}

bytes &i4b_record(bytes &out, uint32_t type, uint32_t direction, const std::vector<uint8_t> &data,
                  bool big_endian = false)
{
    return i4b_record(out, big_endian, {static_cast<uint32_t>(32 + data.size()), 0, type, direction, 0, 0, 7, 8}, data);
}

class I4bFixture : public ::testing::TestWithParam<const char *> {};

// The little-endian trace and its big-endian twin read alike.
TEST_P(I4bFixture, ChannelsDirectionsAndTimes)
{
    const std::string path = fixture_path(GetParam());
    const ReadResult r = read_all(path);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_EQ(r.file_type, KVN_FILE_I4B);
    EXPECT_EQ(r.snapshot_length, 2048);
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_PER_PACKET);
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    expect_records(r.records,
                   {
                       {960000000, 1, 12, 12, KVN_ENCAP_LAPD},
                       {960000000, 2, 10, 10, KVN_ENCAP_V120},  // B1 starts 08 01 7F
                       {960000001, 3, 8, 8, KVN_ENCAP_NULL},    // B2 decided by its own first record
                       {960000001, 4, 8, 8, KVN_ENCAP_NULL},
                       {960000002, 5, 9, 9, KVN_ENCAP_V120},
                       {960000003, 6, 6, 6, KVN_ENCAP_LAPD},
                       {960000004, 7, 3, 3, KVN_ENCAP_NULL},
                       {960000005, 999999, 2, 2, KVN_ENCAP_NULL},
                   });
    ASSERT_EQ(r.records.size(), 8u);
    const uint32_t from_network[] = {0, 0, 0x80, 0x80, 0x80, 0x80, 0, 0};
    for (size_t i = 0; i < 8; i++) {
        const kvn_pseudo_header &ph = r.records[i].header.pseudo_header;
        EXPECT_EQ(kvn_pseudo_isdn_from_network(&ph), from_network[i]) << i;
        // The V.120 decoder reads the same direction as bit 7 of one byte.
        EXPECT_EQ(kvn_pseudo_lapb_flags(&ph), from_network[i] != 0 ? 0x80 : 0) << i;
    }
    EXPECT_EQ(r.records[1].data[0], 0x08);
    EXPECT_EQ(r.records[1].data[2], 0x7F);
    EXPECT_EQ(r.records[0].data_offset, 32);
    expect_rereads_match(path, r.file_type, r.records);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, I4bFixture, ::testing::Values("i4b-le.trc", "i4b-be.trc"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return info.index == 0 ? std::string("LittleEndian") : std::string("BigEndian");
                         });

TEST(I4b, ProbeWantsAPlausibleFirstHeader)
{
    const Header implausible[] = {
        {40, 0, 7, 0, 0, 0, 0, 0},     // channel type 7
        {40, 5, 1, 0, 0, 0, 0, 0},     // unit 5
        {40, 0, 1, 3, 0, 0, 0, 0},     // direction 3
        {40, 0, 1, 0, 2049, 0, 0, 0},  // truncation past 2,048
        {2, 0, 1, 0, 0, 0, 0, 0},      // length below 3
    };
    for (const Header &h : implausible)
        for (bool big : {false, true}) {
            bytes out;
            i4b_record(out, big, h, std::vector<uint8_t>(8, 0));
            TempFile f(out);
            expect_declined(run_probe(kvn_i4b_probe, f.path()));
        }
    TempFile short_file(bytes().le32(40).zeros(20));
    expect_declined(run_probe(kvn_i4b_probe, short_file.path()));

    const Header limits = {3, 4, 4, 2, 2048, 0, 0, 0};
    for (bool big : {false, true}) {
        bytes out;
        i4b_record(out, big, limits, {});
        TempFile f(out);
        const probe_run run = run_probe(kvn_i4b_probe, f.path());
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.reader.file_type, KVN_FILE_I4B);
        EXPECT_EQ(run.reader.data_offset, 0);
    }
}

TEST(I4b, ShortRecordsAndLengthLimits)
{
    // A record whose length is exactly its header ends the trace.
    {
        bytes out;
        i4b_record(out, 1, 0, {1, 2, 3});
        i4b_record(out, 1, 0, {});
        i4b_record(out, 1, 0, {4, 5});
        TempFile f(out);
        const ReadResult r = read_all(f);
        EXPECT_TRUE(r.for_each_ok);
        EXPECT_EQ(r.records.size(), 1u);
    }
    // Lengths below the header, or past any frame, are not records.
    for (uint32_t length : {31u, 3u, 32u + 65536u, 0xFFFFFFFFu}) {
        bytes out;
        i4b_record(out, 1, 0, {1, 2, 3});
        i4b_record(out, false, {length, 0, 1, 0, 0, 0, 0, 0}, std::vector<uint8_t>(40, 0));
        TempFile f(out);
        const ReadResult r = read_all(f);
        EXPECT_FALSE(r.for_each_ok) << length;
        EXPECT_EQ(r.read_err, KVN_ERR_INVALID_RECORD) << length;
        EXPECT_EQ(r.records.size(), 1u);
    }
    // Cut inside a header and inside the data.
    bytes cut_header;
    i4b_record(cut_header, 1, 0, {1, 2, 3}).zeros(31);
    bytes cut_data;
    i4b_record(cut_data, 1, 0, {1, 2, 3}).pop_back();
    for (const bytes *b : {&cut_header, &cut_data}) {
        TempFile f(*b);
        const ReadResult r = read_all(f);
        ASSERT_TRUE(r.opened);
        EXPECT_FALSE(r.for_each_ok);
        EXPECT_EQ(r.read_err, KVN_ERR_TRUNCATED);
    }
}

TEST(I4b, V120GuessReadsOnlyTheBytesARecordHas)
{
    // A first B1 record of two bytes cannot show the V.120 start: not V.120,
    // and the decision holds for the records after it.
    bytes out;
    i4b_record(out, 2, 0, {0x08, 0x01});
    i4b_record(out, 2, 0, {0x08, 0x01, 0x7F});
    i4b_record(out, 3, 1, {0x08, 0x01, 0x7F});
    i4b_record(out, 3, 1, {0x01});
    TempFile f(out);
    const ReadResult r = read_all(f);
    EXPECT_TRUE(r.for_each_ok);
    expect_records(r.records,
                   {
                       {7, 8, 2, 2, KVN_ENCAP_NULL},
                       {7, 8, 3, 3, KVN_ENCAP_NULL},
                       {7, 8, 3, 3, KVN_ENCAP_V120},
                       {7, 8, 1, 1, KVN_ENCAP_V120},
                   });
}

}  // namespace
