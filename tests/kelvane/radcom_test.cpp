// Reading RADCOM WAN/LAN analyzer files: the header search, local-date times, the LAPB direction and checksum.
#include "test_files.h"

using namespace kvn_test;

namespace {

const std::vector<uint8_t> magic = {0x42, 0xD2, 0x00, 0x34, 0x12, 0x66, 0x22, 0x88};
const std::vector<uint8_t> marker = {0x54, 0x43, 0x50, 0x00, 0x42, 0x43, 0x09};

bytes file_header(const std::string &link_type, size_t junk_before_marker = 3)
{
    bytes out;
    out.raw(magic).pad_to(139).raw("R1").u8(0).u8(0xAA).zeros(12).zeros(12).fill(junk_before_marker, 0x60);
    out.raw(marker).zeros(12).raw(link_type).zeros(link_type == "LAPB" ? 297 : 294);
    return out;
}

bytes &record(bytes &out, unsigned length, unsigned flags, uint32_t since_midnight = 0, uint32_t micros = 0,
              unsigned year = 2002, unsigned month = 7, unsigned day = 14)
{
    const size_t at = out.size();
    out.zeros(39).put_le16(at + 4, length).put_le16(at + 11, year).put_u8(at + 13, month).put_u8(at + 14, day);
    out.put_le32(at + 15, since_midnight).put_le32(at + 19, micros).put_u8(at + 29, flags);
    return out;
}

constexpr int32_t JUL14_2002 = 1026604800;

class Radcom : public ::testing::Test {
protected:
    void SetUp() override { use_utc(); }
};

TEST_F(Radcom, EthernetFixtureStopsAtTheEndMark)
{
    const std::string path = fixture_path("radcom-ether.rc");
    const ReadResult r = read_all(path);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_EQ(r.file_type, KVN_FILE_RADCOM);
    EXPECT_EQ(r.snapshot_length, 16384);
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_ETHER);
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    expect_records(r.records,
                   {
                       {983682367, 8, 60, 60, KVN_ENCAP_ETHER},       // 2001-03-04 05:06:07
                       {983750399, 999999, 70, 70, KVN_ENCAP_ETHER},  // 23:59:59.999999
                   });
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].data, pattern(60, 70));
    // The direction byte is filled for Ethernet records too.
    EXPECT_EQ(kvn_pseudo_lapb_flags(&r.records[0].header.pseudo_header), 0x00);
    EXPECT_EQ(kvn_pseudo_lapb_flags(&r.records[1].header.pseudo_header), 0x80);
    expect_rereads_match(path, r.file_type, r.records);
}

TEST_F(Radcom, LapbFixtureDropsTheChecksum)
{
    const std::string path = fixture_path("radcom-lapb.rc");
    const ReadResult r = read_all(path);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_EQ(r.encapsulation, KVN_ENCAP_LAPB);
    EXPECT_TRUE(r.for_each_ok) << r.read_err;
    expect_records(r.records,
                   {
                       {983667600, 500, 20, 20, KVN_ENCAP_LAPB},  // length 22
                       {983750400, 0, 5, 5, KVN_ENCAP_LAPB},      // length 7
                   });
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].data, pattern(20, 80));
    EXPECT_EQ(r.records[1].data, pattern(5, 81));
    EXPECT_EQ(kvn_pseudo_lapb_flags(&r.records[0].header.pseudo_header), 0x80);  // flags bit 0 clear: the DCE
    EXPECT_EQ(kvn_pseudo_lapb_flags(&r.records[1].header.pseudo_header), 0x00);
    // The next header follows the two dropped bytes directly.
    EXPECT_EQ(r.records[1].data_offset, r.records[0].data_offset + 20 + 2 + 39);
    expect_rereads_match(path, r.file_type, r.records);
}

TEST_F(Radcom, TimeOfDayIsSplitFromTheSecondsField)
{
    bytes out = file_header("Ethe", 0);
    record(out, 1, 1, 0, 0).u8(1);
    record(out, 1, 1, 13 * 3600 + 14 * 60 + 15, 16).u8(2);
    record(out, 1, 1, 86400 + 1, 0).u8(3);  // past one day rolls into the next
    record(out, 1, 1, 0, 1000001).u8(4);    // microseconds past a second carry over
    TempFile f(out);
    const ReadResult r = read_all(f);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_TRUE(r.for_each_ok);
    expect_records(r.records,
                   {
                       {JUL14_2002, 0, 1, 1, KVN_ENCAP_ETHER},
                       {JUL14_2002 + 13 * 3600 + 14 * 60 + 15, 16, 1, 1, KVN_ENCAP_ETHER},
                       {JUL14_2002 + 86401, 0, 1, 1, KVN_ENCAP_ETHER},
                       {JUL14_2002 + 1, 1, 1, 1, KVN_ENCAP_ETHER},
                   });
}

TEST_F(Radcom, ProbeSearchesTheHeader)
{
    // Without the magic, or when the file ends during the walk or the
    // marker search, the file is someone else's.
    std::vector<bytes> declined;
    declined.push_back(bytes().raw(std::vector<uint8_t>(magic.begin(), magic.begin() + 7)));
    bytes wrong = file_header("Ethe");
    wrong.put_u8(7, 0x89);
    declined.push_back(wrong);
    declined.push_back(bytes().raw(magic).pad_to(139).raw("name without its end"));
    declined.push_back(bytes().raw(magic).pad_to(139).raw("R1").u8(0).u8(0).zeros(30).raw("TCP").u8(0).raw("BC"));
    bytes no_link = file_header("Ethe");
    no_link.resize(no_link.size() - 296);
    declined.push_back(no_link);
    for (const bytes &b : declined) {
        TempFile f(b);
        expect_declined(run_probe(kvn_radcom_probe, f.path()));
    }

    // A long stretch before the marker is searched through.
    bytes far = file_header("LAPB", 5000);
    record(far, 3, 0).u8(9).u8(0).u8(0);
    TempFile f(far);
    const ReadResult r = read_all(f);
    ASSERT_TRUE(r.opened) << r.open_err;
    EXPECT_EQ(r.records.size(), 1u);
}

TEST_F(Radcom, UnknownLinkTypeIsRefused)
{
    const struct {
        std::string link_type;
        const char *logged;
    } cases[] = {
        {"Toke", "radcom: network type \"Toke\" unknown"},
        // File bytes quoted in the log are escaped.
        {std::string("T\x01\"\n", 4), "radcom: network type \"T\\001\\\"\\n\" unknown"},
        {std::string("E\0th", 4), "radcom: network type \"E\" unknown"},
    };
    for (const auto &c : cases) {
        TempFile f(file_header(c.link_type));
        message_log log;
        const ReadResult r = read_all(f);
        EXPECT_FALSE(r.opened);
        EXPECT_EQ(r.open_err, KVN_ERR_NETWORK_TYPE);
        EXPECT_TRUE(log.has(c.logged)) << c.logged;
    }
}

struct BadFile {
    const char *what;
    bytes file;
    int err;
    size_t records;
};

TEST_F(Radcom, BadRecordsFail)
{
    const BadFile cases[] = {
        {"LAPB length below its checksum",
         with(file_header("LAPB"),
              [](bytes &b) {
                  record(b, 4, 0).zeros(4);
                  record(b, 1, 0).zeros(4);
              }),
         KVN_ERR_INVALID_RECORD,
         1},
        {"header cut short",
         with(file_header("Ethe"),
              [](bytes &b) {
                  record(b, 2, 0).zeros(2);
                  b.zeros(38);
              }),
         KVN_ERR_TRUNCATED,
         1},
        {"data cut short",
         with(file_header("Ethe"), [](bytes &b) { record(b, 10, 0).zeros(9); }),
         KVN_ERR_TRUNCATED,
         0},
        {"checksum cut short",
         with(file_header("LAPB"), [](bytes &b) { record(b, 10, 0).zeros(9); }),
         KVN_ERR_TRUNCATED,
         0},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.what);
        TempFile f(c.file);
        const ReadResult r = read_all(f);
        ASSERT_TRUE(r.opened) << r.open_err;
        EXPECT_FALSE(r.for_each_ok);
        EXPECT_EQ(r.read_err, c.err);
        EXPECT_EQ(r.records.size(), c.records);
    }

    // A LAPB length of exactly 2 is an empty frame.
    bytes out = file_header("LAPB");
    record(out, 2, 1).zeros(2);
    TempFile f(out);
    const ReadResult r = read_all(f);
    EXPECT_TRUE(r.for_each_ok);
    expect_records(r.records, {{JUL14_2002, 0, 0, 0, KVN_ENCAP_LAPB}});
}

}  // namespace
