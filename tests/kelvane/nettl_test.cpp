// Reading HP-UX nettl trace files: IP and LAPB records, HP-UX 11 headers, the LAPB direction.
#include "test_files.h"

using namespace kvn_test;

namespace {

const std::vector<uint8_t> magic_a = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0xD0, 0x00};
const std::vector<uint8_t> magic_b = {0x54, 0x52, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};

bytes file_header(const std::vector<uint8_t> &magic, const std::string &release)
{
    bytes out;
    out.raw(magic).pad_to(128).put_raw(99, release);
    return out;
}

bytes &ip_record(bytes &out, uint32_t length_field, uint32_t seconds, uint32_t micros, size_t data, bool hpux11)
{
    const size_t at = out.size();
    out.zeros(64).put_u8(at + 3, 0x09).put_be32(at + 32, length_field);
    out.put_be32(at + 40, seconds).put_be32(at + 44, micros);
    if (hpux11)
        out.zeros(4);
    return out.fill(data, 0x10);
}

bytes &lapb_record(bytes &out, unsigned flags, uint32_t seconds, uint32_t micros, size_t data, bool hpux11)
{
    const size_t at = out.size();
    out.zeros(88).put_u8(at + 3, 0x22).put_u8(at + 12, flags).put_be16(at + 68, static_cast<unsigned>(data));
    out.put_be32(at + 76, seconds).put_be32(at + 80, micros);
    if (hpux11)
        out.zeros(4);
    return out.fill(data, 0x20);
}

struct Fixture {
    const char *name;
    int64_t first_data_offset;
};

class NettlFixture : public ::testing::TestWithParam<Fixture> {};

// The same four records, in a plain file and in an HP-UX 11 one.
TEST_P(NettlFixture, MixedRecordsKeepTheirOwnEncapsulation)
{
    const std::string path = fixture_path(GetParam().name);
    const ReadResult r = read_all(path);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_EQ(r.file_type, KVN_FILE_NETTL);
    EXPECT_EQ(r.snapshot_length, 16384);
    EXPECT_EQ(r.encapsulation_at_open, KVN_ENCAP_PER_PACKET);
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_PER_PACKET);
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    expect_records(r.records,
                   {
                       {950000000, 10, 40, 40, KVN_ENCAP_RAWIP},  // length field 0x00FF0028
                       {950000001, 20, 12, 12, KVN_ENCAP_LAPB},
                       {950000002, 30, 9, 9, KVN_ENCAP_LAPB},
                       {950000003, 999999, 28, 28, KVN_ENCAP_RAWIP},
                   });
    ASSERT_EQ(r.records.size(), 4u);
    EXPECT_EQ(r.records[0].data_offset, GetParam().first_data_offset);
    EXPECT_EQ(r.records[0].data, pattern(40, 50));
    EXPECT_EQ(r.records[3].data, pattern(28, 53));
    EXPECT_EQ(kvn_pseudo_lapb_flags(&r.records[1].header.pseudo_header), 0x80);  // flags 0x20: from the DCE
    EXPECT_EQ(kvn_pseudo_lapb_flags(&r.records[2].header.pseudo_header), 0x00);
    expect_rereads_match(path, r.file_type, r.records);
}

INSTANTIATE_TEST_SUITE_P(Files, NettlFixture,
                         ::testing::Values(Fixture{"nettl.trc", 128 + 64}, Fixture{"nettl-hpux11.trc", 128 + 68}),
                         [](const ::testing::TestParamInfo<Fixture> &info) {
                             return info.index == 0 ? std::string("Plain") : std::string("HpUx11");
                         });

TEST(Nettl, OnlyTheDirectionBitSetsTheLapbFlag)
{
    bytes out = file_header(magic_b, "10");
    lapb_record(out, 0xDF, 1, 0, 3, false);  // every bit but 0x20
    lapb_record(out, 0x20, 1, 0, 3, false);
    lapb_record(out, 0xFF, 1, 0, 3, false);
    TempFile f(out);
    const ReadResult r = read_all(f);
    ASSERT_TRUE(r.opened);
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_EQ(kvn_pseudo_lapb_flags(&r.records[0].header.pseudo_header), 0x00);
    EXPECT_EQ(kvn_pseudo_lapb_flags(&r.records[1].header.pseudo_header), 0x80);
    EXPECT_EQ(kvn_pseudo_lapb_flags(&r.records[2].header.pseudo_header), 0x80);
}

TEST(Nettl, ZeroDataLengthEndsTheTrace)
{
    for (bool lapb : {false, true}) {
        bytes out = file_header(magic_a, "10");
        ip_record(out, 8, 1, 0, 8, false);
        if (lapb)
            lapb_record(out, 0, 2, 0, 0, false);
        else
            ip_record(out, 0x00010000, 2, 0, 0, false);  // low 16 bits are 0
        ip_record(out, 8, 3, 0, 8, false);
        TempFile f(out);
        const ReadResult r = read_all(f);
        ASSERT_TRUE(r.opened);
        EXPECT_TRUE(r.for_each_ok);
        EXPECT_EQ(r.records.size(), 1u) << lapb;
    }
}

TEST(Nettl, ProbeWantsOneOfTheMagicNumbers)
{
    std::vector<uint8_t> near = magic_a;
    near[11] = 0x01;
    TempFile other(file_header(near, "11"));
    expect_declined(run_probe(kvn_nettl_probe, other.path()));
    TempFile short_magic(bytes().raw(std::vector<uint8_t>(magic_b.begin(), magic_b.begin() + 11)));
    expect_declined(run_probe(kvn_nettl_probe, short_magic.path()));
    // The magic but no release field: not a whole file header.
    TempFile no_release(bytes().raw(magic_b).zeros(80));
    expect_declined(run_probe(kvn_nettl_probe, no_release.path()));
}

struct BadFile {
    const char *what;
    bytes file;
    int err;
    size_t records;
    const char *message;
};

TEST(Nettl, TruncatedAndUnknownRecordsFail)
{
    const BadFile cases[] = {
        {"unknown record kind",
         with(file_header(magic_b, "10"),
              [](bytes &b) {
                  ip_record(b, 4, 1, 0, 4, false);
                  b.zeros(64).put_u8(b.size() - 61, 0x10);
              }),
         KVN_ERR_NETWORK_TYPE,
         1,
         "nettl: network type 16 unknown or unsupported"},
        // A preamble promises a record: ending right after it is a cut, not an end.
        {"ends right after a preamble",
         with(file_header(magic_b, "10"),
              [](bytes &b) {
                  ip_record(b, 4, 1, 0, 4, false);
                  b.u8(0).u8(0).u8(0).u8(0x09);
              }),
         KVN_ERR_TRUNCATED,
         1,
         nullptr},
        {"ends right after a LAPB preamble",
         with(file_header(magic_b, "10"), [](bytes &b) { b.u8(0).u8(0).u8(0).u8(0x22); }),
         KVN_ERR_TRUNCATED,
         0,
         nullptr},
        {"ends inside a preamble",
         with(file_header(magic_b, "10"),
              [](bytes &b) {
                  ip_record(b, 4, 1, 0, 4, false);
                  b.u8(0).u8(0);
              }),
         KVN_ERR_TRUNCATED,
         1,
         nullptr},
        {"ends inside a header",
         with(file_header(magic_b, "10"),
              [](bytes &b) {
                  ip_record(b, 4, 1, 0, 4, false);
                  b.resize(b.size() - 30);
              }),
         KVN_ERR_TRUNCATED,
         0,
         nullptr},
        {"ends inside the HP-UX 11 extra bytes",
         with(file_header(magic_a, "11"), [](bytes &b) { lapb_record(b, 0, 1, 0, 0, false).zeros(2); }),
         KVN_ERR_TRUNCATED,
         0,
         nullptr},
        {"ends inside the data",
         with(file_header(magic_a, "11"),
              [](bytes &b) {
                  lapb_record(b, 0, 1, 0, 6, true);
                  b.pop_back();
              }),
         KVN_ERR_TRUNCATED,
         0,
         nullptr},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.what);
        TempFile f(c.file);
        message_log log;
        const ReadResult r = read_all(f);
        ASSERT_TRUE(r.opened);
        EXPECT_FALSE(r.for_each_ok);
        EXPECT_EQ(r.read_err, c.err);
        EXPECT_EQ(r.records.size(), c.records);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.has(c.message));
        }
    }
}

TEST(Nettl, MicrosecondsPastASecondCarryOver)
{
    bytes out = file_header(magic_b, "10");
    ip_record(out, 4, 100, 2500000, 4, false);
    TempFile f(out);
    const ReadResult r = read_all(f);
    expect_records(r.records, {{102, 500000, 4, 4, KVN_ENCAP_RAWIP}});
}

}  // namespace
