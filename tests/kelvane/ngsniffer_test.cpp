// DOS-based Sniffer files: fixtures, time units, malformed files, and the writer's round trips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>

#include "test_files.h"

using namespace kvn_test;

namespace {

const char sniffer_magic[] = "TRSNIFF data    \x1a";

bytes sniffer_record(uint16_t type, const bytes &body, uint32_t length_field)
{
    bytes b;
    b.le16(type);
    b.le16(length_field);
    b.le16(0);
    b.raw(body);
    return b;
}

bytes sniffer_record(uint16_t type, const bytes &body)
{
    return sniffer_record(type, body, uint32_t(body.size()));
}

uint16_t dos_date(int year, int month, int day)
{
    return uint16_t((year - 1980) << 9 | month << 5 | day);
}

struct Version {
    int network = 1;
    int unit = 1;
    uint16_t date = dos_date(2001, 3, 15);
    int format = 1;
};

bytes sniffer_start(const Version &v)
{
    bytes b(sniffer_magic, sniffer_magic + 17);
    bytes body(18, 0);
    body.put_le16(0, 4);
    body.put_le16(6, v.date);
    body[8] = 4;
    body[9] = uint8_t(v.network);
    body[10] = uint8_t(v.format);
    body[11] = uint8_t(v.unit);
    b.raw(sniffer_record(1, body));
    return b;
}

bytes frame2(uint64_t ticks, const bytes &data, int size = -1, uint16_t true_size = 0, uint8_t status = 0)
{
    bytes body(14, 0);
    body.put_le16(0, uint32_t(ticks));
    body.put_le16(2, uint32_t(ticks >> 16));
    body.put_le16(4, uint32_t(ticks >> 32));
    body.put_le16(6, size < 0 ? uint32_t(data.size()) : uint32_t(size));
    body[8] = status;
    body.put_le16(10, true_size);
    body.raw(data);
    return sniffer_record(4, body);
}

bytes frame4(uint64_t ticks, const bytes &data)
{
    bytes body(48, 0);
    body.put_le16(0, uint32_t(ticks));
    body.put_le16(2, uint32_t(ticks >> 16));
    body[4] = uint8_t(ticks >> 32);
    body.put_le16(6, uint32_t(data.size()));
    body.raw(data);
    return sniffer_record(8, body);
}

const bytes eof_record = sniffer_record(3, {});

Version atm_version()
{
    Version v;
    v.network = 10;
    return v;
}

// ---- fixtures made by fixtures-gen/sniffer_fixtures.py ----

struct ExpectedRecord {
    int32_t seconds, microseconds;
    uint32_t captured, wire;
    int64_t data_offset;
    uint8_t lapb_flags;
};

struct FixtureCase {
    const char *file;
    int encapsulation;
    std::vector<ExpectedRecord> records;
};

TEST(NgsnifferFixtures, ReadExactTimesLengthsAndDirections)
{
    const FixtureCase cases[] = {
        // 0.838096 us ticks rounded to the nearest microsecond; the middle
        // record has a true size; the unknown record between is skipped.
        {"ngsniffer-ether.cap",
         KVN_ENCAP_ETHER,
         {{984614400, 999999, 60, 60, 61, 0x80},
          {984617999, 704767, 64, 1514, 152, 0x80},
          {984617999, 594901, 42, 42, 236, 0x80}}},
        // Network type 7, first frame not 0xFF: every frame is LAPB, even the
        // third that starts with 0xFF; frame status bit 7 clear = from the DCE.
        {"ngsniffer-lapb.cap",
         KVN_ENCAP_LAPB,
         {{946598405, 123, 2, 2, 61, 0x80}, {946684800, 1, 2, 2, 83, 0x00}, {946684800, 2, 4, 4, 105, 0x80}}},
        // First frame 0xFF: every frame is PPP; 0.1 us ticks truncate; no end record.
        {"ngsniffer-ppp.cap",
         KVN_ENCAP_PPP,
         {{1278201612, 345678, 6, 6, 61, 0x00}, {1278201612, 345679, 3, 3, 87, 0x80}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = fixture_path(c.file);
        ReadResult capture = read_all(path);
        ASSERT_TRUE(capture.opened) << kvn_error_text(capture.open_err);
        EXPECT_TRUE(capture.for_each_ok) << kvn_error_text(capture.read_err);
        EXPECT_EQ(capture.file_type, KVN_FILE_NGSNIFFER);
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
            EXPECT_EQ(kvn_pseudo_lapb_flags(&h.pseudo_header), want.lapb_flags) << i;
        }
        expect_rereads_match(path, capture.file_type, capture.records);
    }
    ReadResult ether = read_all(fixture_path("ngsniffer-ether.cap"));
    ASSERT_EQ(ether.records.size(), 3u);
    EXPECT_EQ(ether.records[1].data, pattern(64, 2));
}

TEST(NgsnifferFixtures, AtmFramesCarryTheirPseudoHeader)
{
    std::string path = fixture_path("ngsniffer-atm.cap");
    ReadResult capture = read_all(path);
    ASSERT_TRUE(capture.opened) << kvn_error_text(capture.open_err);
    EXPECT_TRUE(capture.for_each_ok);
    EXPECT_EQ(capture.encapsulation, KVN_ENCAP_ATM_SNIFFER);
    ASSERT_EQ(capture.records.size(), 2u);

    struct AtmWant {
        int32_t seconds, microseconds;
        uint32_t captured, wire;
        int64_t data_offset;
        kvn_atm_pseudo atm;
    };
    const AtmWant want[] = {
        {951821054, 803970, 48, 48, 95, {0x21, 0x03, 5, 0x1234, 1, 2, 0x0102, 0x0030, 0xDEADBEEF}},
        {951821054, 803971, 40, 53, 197, {0x50, 0, 0, 16, 0, 1, 0, 0, 0}},
    };
    for (size_t i = 0; i < 2; i++) {
        const kvn_packet_header &h = capture.records[i].header;
        const kvn_atm_pseudo &atm = h.pseudo_header.atm;
        EXPECT_EQ(h.seconds, want[i].seconds);
        EXPECT_EQ(h.microseconds, want[i].microseconds);
        EXPECT_EQ(h.captured_length, want[i].captured);
        EXPECT_EQ(h.wire_length, want[i].wire);
        EXPECT_EQ(h.encapsulation, KVN_ENCAP_ATM_SNIFFER);
        EXPECT_EQ(capture.records[i].data_offset, want[i].data_offset);
        EXPECT_EQ(atm.traffic, want[i].atm.traffic);
        EXPECT_EQ(atm.subtype, want[i].atm.subtype);
        EXPECT_EQ(atm.vpi, want[i].atm.vpi);
        EXPECT_EQ(atm.vci, want[i].atm.vci);
        EXPECT_EQ(atm.channel, want[i].atm.channel);
        EXPECT_EQ(atm.cells, want[i].atm.cells);
        EXPECT_EQ(atm.aal5_uu, want[i].atm.aal5_uu);
        EXPECT_EQ(atm.aal5_length, want[i].atm.aal5_length);
        EXPECT_EQ(atm.aal5_checksum, want[i].atm.aal5_checksum);
    }
    EXPECT_EQ(capture.records[0].data, pattern(48, 4));
    expect_rereads_match(path, capture.file_type, capture.records);
}

// ---- time units ----

TEST(NgsnifferTime, EveryUnitConvertsExactly)
{
    const int32_t midnight_1980 = 315532800;  // 1980-01-01 in UTC
    struct UnitCase {
        int unit;
        uint64_t ticks;
        int32_t seconds_after, microseconds;
    };
    const UnitCase cases[] = {
        {0, 66667, 1, 5},                                 // 15 us
        {0, uint64_t(1) << 40, 16492674, 416640},         // large tick counts stay exact
        {1, 1193180, 0, 999999},                          // 999,999.385 us
        {1, 1193181, 1, 0},                               // 1,000,000.223 us
        {1, 1193183, 1, 2},                               // 1,000,001.900 us rounds up
        {2, 66667, 1, 5},                                 // 15 us
        {3, 3, 0, 1},                                     // 0.5 us truncates
        {4, 500001, 1, 2},                                // 2 us
        {5, (uint64_t(1) << 48) - 1, 281474976, 710655},  // 1 us, every tick bit set
        {6, 9999999, 0, 999999},                          // 0.1 us truncates
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " ticks " << c.ticks);
        Version v;
        v.unit = c.unit;
        v.date = dos_date(1980, 1, 1);
        ReadResult capture = read_all(TempFile(join({sniffer_start(v), frame2(c.ticks, pattern(10, 1)), eof_record})));
        ASSERT_TRUE(capture.opened);
        ASSERT_EQ(capture.records.size(), 1u);
        EXPECT_EQ(capture.records[0].header.seconds, midnight_1980 + c.seconds_after);
        EXPECT_EQ(capture.records[0].header.microseconds, c.microseconds);
    }
}

// ---- malformed files ----

TEST(NgsnifferErrors, OpenRefusesBadStarts)
{
    bytes not_magic = sniffer_start({});
    not_magic[3] = 'X';
    bytes not_version = sniffer_start({});
    not_version.put_le16(17, 4);
    bytes short_version = sniffer_start({});
    short_version.put_le16(19, 12);
    auto with = [](int network, int unit, int format) {
        Version v;
        v.network = network;
        v.unit = unit;
        v.format = format;
        return sniffer_start(v);
    };
    struct OpenCase {
        const char *name;
        bytes file;
        int err;
    };
    const OpenCase cases[] = {
        {"empty", {}, KVN_ERR_UNKNOWN_FORMAT},
        {"other magic", not_magic, KVN_ERR_UNKNOWN_FORMAT},
        {"magic only", bytes(sniffer_magic, sniffer_magic + 17), KVN_ERR_UNKNOWN_FORMAT},
        {"cut in the version body", bytes(not_magic.begin(), not_magic.begin() + 30), KVN_ERR_UNKNOWN_FORMAT},
        {"first record not a version", not_version, KVN_ERR_INVALID_RECORD},
        {"version shorter than its fields", short_version, KVN_ERR_INVALID_RECORD},
        {"compressed", with(1, 1, 0), KVN_ERR_UNSUPPORTED_DATA},
        {"compressed level 2", with(1, 1, 2), KVN_ERR_UNSUPPORTED_DATA},
        {"network 3", with(3, 1, 1), KVN_ERR_NETWORK_TYPE},
        {"network 8", with(8, 1, 1), KVN_ERR_NETWORK_TYPE},
        {"network 11", with(11, 1, 1), KVN_ERR_NETWORK_TYPE},
        {"network 255", with(255, 1, 1), KVN_ERR_NETWORK_TYPE},
        {"time unit 7", with(1, 7, 1), KVN_ERR_UNSUPPORTED_DATA},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult capture = read_all(TempFile(c.file));
        EXPECT_FALSE(capture.opened);
        EXPECT_EQ(capture.open_err, c.err);
    }
}

TEST(NgsnifferErrors, BadRecordsEndTheReadAfterTheGoodOnes)
{
    const bytes start = sniffer_start({});
    const bytes good = frame2(100, pattern(20, 1));
    const bytes next = frame2(200, pattern(30, 2));
    bytes short_frame_body(10, 0);
    bytes atm_body(40, 0);
    struct ReadCase {
        const char *name;
        bytes file;
        size_t records;
        int err;  // 0: a clean end
    };
    const ReadCase cases[] = {
        {"ends right after a frame", join({start, good}), 1, 0},
        {"ends at the end record", join({start, good, eof_record, next}), 1, 0},
        {"ends inside the record type", join({start, good, bytes{4}}), 1, KVN_ERR_TRUNCATED},
        {"ends inside the record header",
         join({start, good, bytes(next.begin(), next.begin() + 4)}),
         1,
         KVN_ERR_TRUNCATED},
        {"ends inside the frame header",
         join({start, good, bytes(next.begin(), next.begin() + 12)}),
         1,
         KVN_ERR_TRUNCATED},
        {"ends inside the data", join({start, good, bytes(next.begin(), next.end() - 1)}), 1, KVN_ERR_TRUNCATED},
        {"ends inside a skipped record",
         join({start, good, sniffer_record(6, bytes(10, 0), 50)}),
         1,
         KVN_ERR_TRUNCATED},
        {"unknown records are skipped",
         join({start, sniffer_record(2, bytes(9, 1)), good, sniffer_record(1, {}), next}),
         2,
         0},
        {"REC_FRAME4 in an Ethernet file", join({start, good, frame4(300, pattern(5, 3))}), 1, KVN_ERR_INVALID_RECORD},
        {"REC_FRAME2 in an ATM file",
         join({sniffer_start(atm_version()), frame4(1, pattern(5, 3)), good}),
         1,
         KVN_ERR_INVALID_RECORD},
        {"record shorter than its frame header",
         join({start, good, sniffer_record(4, short_frame_body)}),
         1,
         KVN_ERR_INVALID_RECORD},
        {"ATM record shorter than its frame header",
         join({sniffer_start(atm_version()), sniffer_record(8, atm_body)}),
         0,
         KVN_ERR_INVALID_RECORD},
        {"size beyond the record", join({start, good, frame2(300, pattern(8, 3), 9)}), 1, KVN_ERR_INVALID_RECORD},
        {"size below the record", join({start, frame2(300, pattern(8, 3), 5), good}), 2, 0},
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
        for (const auto &record : capture.records)
            EXPECT_EQ(record.data.size(), record.header.captured_length);
    }
}

TEST(NgsnifferErrors, NetworkSevenWithoutFramesStaysUnknown)
{
    Version v;
    v.network = 7;
    ReadResult capture = read_all(TempFile(join({sniffer_start(v), eof_record})));
    ASSERT_TRUE(capture.opened);
    EXPECT_TRUE(capture.records.empty());
    EXPECT_EQ(capture.encapsulation, KVN_ENCAP_UNKNOWN);
}

// ---- the writer ----

TEST(NgsnifferWriter, OffersItsEncapsulationsOnly)
{
    EXPECT_TRUE(kvn_can_write_file_type(KVN_FILE_NGSNIFFER));
    const int writable[] = {
        KVN_ENCAP_ETHER, KVN_ENCAP_TR, KVN_ENCAP_PPP, KVN_ENCAP_FDDI_SWAPPED, KVN_ENCAP_ARCNET, KVN_ENCAP_LAPB};
    for (int encapsulation = -1; encapsulation <= KVN_NUM_ENCAP_TYPES; encapsulation++) {
        bool want = std::find(std::begin(writable), std::end(writable), encapsulation) != std::end(writable);
        EXPECT_EQ(kvn_can_write_encapsulation(KVN_FILE_NGSNIFFER, encapsulation) != 0, want) << encapsulation;
        int code = kvn_ngsniffer_can_write(KVN_FILE_NGSNIFFER, encapsulation);
        EXPECT_EQ(code,
                  want                  ? 0
                  : encapsulation == -1 ? KVN_ERR_PER_PACKET_ENCAP
                                        : KVN_ERR_NETWORK_TYPE)
            << encapsulation;
    }
    TempDir dir;
    std::string path = dir.file("ngsniffer-fddi");
    int err = 0;
    EXPECT_EQ(kvn_writer_open(path.c_str(), KVN_FILE_NGSNIFFER, KVN_ENCAP_FDDI, 0, &err), nullptr);
    EXPECT_EQ(err, KVN_ERR_NETWORK_TYPE);
}

TEST(NgsnifferWriter, WritesTheDesignedBytes)
{
    TempDir dir;
    std::string path = dir.file("ngsniffer-bytes");
    int err = 0;
    kvn_writer *writer = kvn_writer_open(path.c_str(), KVN_FILE_NGSNIFFER, KVN_ENCAP_LAPB, 0, &err);
    ASSERT_NE(writer, nullptr) << kvn_error_text(err);
    const bytes sabm = {0x01, 0x3F}, ua = {0x03, 0x73, 0x00};
    kvn_packet_header from_dce = make_header(984614401, 0, 2, 2);  // 2001-03-15 00:00:01 UTC
    kvn_pseudo_set_lapb_flags(&from_dce.pseudo_header, 0x80);
    kvn_packet_header from_dte = make_header(984614401, 1, 3, 7);
    kvn_pseudo_set_lapb_flags(&from_dte.pseudo_header, 0);
    ASSERT_TRUE(kvn_write_record(writer, &from_dce, sabm.data(), &err));
    ASSERT_TRUE(kvn_write_record(writer, &from_dte, ua.data(), &err));
    ASSERT_TRUE(kvn_writer_close(writer, &err));

    Version v;
    v.network = 7;
    // 1 s = 1,193,180.73 ticks, to the nearest 1,193,181; 1.000001 s = 1,193,181.93 ticks.
    bytes want = join(
        {sniffer_start(v), frame2(1193181, sabm, -1, 0, 0x00), frame2(1193182, ua, -1, 7, 0x80), eof_record});
    EXPECT_EQ(read_file(path), want);
}

TEST(NgsnifferWriter, EmptySaveReadsAsEmptyCapture)
{
    TempDir dir;
    std::string path = dir.file("ngsniffer-none");
    int err = 0;
    ASSERT_TRUE(write_capture(path, KVN_FILE_NGSNIFFER, KVN_ENCAP_TR, {}, &err)) << kvn_error_text(err);
    ReadResult capture = read_all(path);
    ASSERT_TRUE(capture.opened) << kvn_error_text(capture.open_err);
    EXPECT_TRUE(capture.for_each_ok);
    EXPECT_TRUE(capture.records.empty());
    EXPECT_EQ(capture.file_type, KVN_FILE_NGSNIFFER);
    EXPECT_EQ(capture.encapsulation, KVN_ENCAP_TR);
}

std::vector<ReadRecord> random_records(int encapsulation, int32_t first_seconds, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<ReadRecord> records;
    auto add = [&](int32_t seconds, int32_t microseconds, uint32_t captured, uint32_t wire) {
        ReadRecord r;
        r.header = make_header(seconds, microseconds, captured, wire);
        kvn_pseudo_set_lapb_flags(&r.header.pseudo_header, (rng() & 1) ? 0x80 : 0);
        r.data.resize(captured);
        for (auto &byte : r.data)
            byte = uint8_t(rng());
        // The reader tells PPP from LAPB by the first frame's first byte.
        if (captured > 0)
            r.data[0] = encapsulation == KVN_ENCAP_PPP ? 0xFF : encapsulation == KVN_ENCAP_LAPB ? 0x01 : r.data[0];
        records.push_back(r);
    };
    add(first_seconds, 0, 60, 60);
    add(first_seconds, 999999, 1, 1);
    add(first_seconds + 1, 1, 0, 64);
    add(first_seconds + 86400 * 365 * 7, 123457, 100, 1500);  // near the end of the 48-bit tick range
    add(first_seconds, 500000, 65535 - 14, 65535);
    for (int i = 0; i < 4000; i++) {
        int32_t seconds = first_seconds + int32_t(rng() % (86400 * 200));
        uint32_t captured = rng() % 200;
        add(seconds, int32_t(rng() % 1000000), captured, captured + (i % 3 ? 0 : rng() % 100));
    }
    return records;
}

void expect_round_trip(int encapsulation, int32_t first_seconds, unsigned seed)
{
    std::vector<ReadRecord> written = random_records(encapsulation, first_seconds, seed);
    TempDir dir;
    std::string path = dir.file("ngsniffer-trip");
    int err = 0;
    ASSERT_TRUE(write_capture(path, KVN_FILE_NGSNIFFER, encapsulation, written, &err)) << kvn_error_text(err);

    ReadResult capture = read_all(path);
    ASSERT_TRUE(capture.opened) << kvn_error_text(capture.open_err);
    EXPECT_TRUE(capture.for_each_ok) << kvn_error_text(capture.read_err);
    EXPECT_EQ(capture.encapsulation, encapsulation);
    ASSERT_EQ(capture.records.size(), written.size());
    int mismatches = 0;
    for (size_t i = 0; i < written.size() && mismatches < 10; i++) {
        const kvn_packet_header &want = written[i].header, &got = capture.records[i].header;
        bool same = got.seconds == want.seconds && got.microseconds == want.microseconds &&
                    got.captured_length == want.captured_length && got.wire_length == want.wire_length &&
                    got.encapsulation == encapsulation && capture.records[i].data == written[i].data;
        if (encapsulation == KVN_ENCAP_LAPB || encapsulation == KVN_ENCAP_PPP)
            same = same && kvn_pseudo_lapb_flags(&got.pseudo_header) == kvn_pseudo_lapb_flags(&want.pseudo_header);
        if (!same) {
            mismatches++;
            ADD_FAILURE() << "record " << i << ": wrote " << want.seconds << "." << want.microseconds << " len "
                          << want.captured_length << "/" << want.wire_length << ", read " << got.seconds << "."
                          << got.microseconds << " len " << got.captured_length << "/" << got.wire_length;
        }
    }
    expect_rereads_match(path, KVN_FILE_NGSNIFFER, capture.records);
}

class NgsnifferRoundTrip : public testing::TestWithParam<int> {};

TEST_P(NgsnifferRoundTrip, GivesBackEveryRecordAndTime)
{
    expect_round_trip(GetParam(), 984650000, 1);   // 2001-03-15 10:00 UTC
    expect_round_trip(GetParam(), 1600000000, 2);  // 2020-09-13
}

INSTANTIATE_TEST_SUITE_P(Encapsulations, NgsnifferRoundTrip,
                         testing::Values(KVN_ENCAP_ETHER, KVN_ENCAP_TR, KVN_ENCAP_PPP, KVN_ENCAP_FDDI_SWAPPED,
                                         KVN_ENCAP_ARCNET, KVN_ENCAP_LAPB));

// Local midnight of a day on which the clocks change is not "the time minus
// its hours, minutes and seconds"; the writer must agree with the reader.
TEST(NgsnifferWriter, RoundTripsAcrossDaylightSavingChanges)
{
    const char *saved = std::getenv("TZ");
    std::string saved_tz = saved ? saved : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    expect_round_trip(KVN_ENCAP_ETHER, 1616907600, 3);  // 2021-03-28 07:00 CEST, clocks went forward at 02:00
    expect_round_trip(KVN_ENCAP_ETHER, 1635663600, 4);  // 2021-10-31 08:00 CET, clocks went back at 03:00
    if (saved)
        setenv("TZ", saved_tz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(NgsnifferWriter, RefusesWhatTheFormatCannotHold)
{
    struct RefuseCase {
        const char *name;
        kvn_packet_header first, second;
    };
    const RefuseCase cases[] = {
        {"a date before 1980", make_header(283996800, 0, 10, 10), make_header(283996800, 0, 10, 10)},
        {"before the first record's midnight",
         make_header(984650000, 0, 10, 10),
         make_header(984614399, 999999, 10, 10)},
        {"past the 48-bit tick range",
         make_header(984650000, 0, 10, 10),
         make_header(984614400 + 86400 * 365 * 8, 0, 10, 10)},
        {"a frame too long for its record", make_header(984650000, 0, 10, 10), make_header(984650000, 0, 65522, 65522)},
        {"a wire length beyond 16 bits", make_header(984650000, 0, 10, 10), make_header(984650000, 0, 10, 70000)},
    };
    const bytes data(65535, 0x5A);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("ngsniffer-refuse");
        int err = 0;
        kvn_writer *writer = kvn_writer_open(path.c_str(), KVN_FILE_NGSNIFFER, KVN_ENCAP_ETHER, 0, &err);
        ASSERT_NE(writer, nullptr);
        bool first_ok = kvn_write_record(writer, &c.first, data.data(), &err) != 0;
        bool second_ok = first_ok && kvn_write_record(writer, &c.second, data.data(), &err) != 0;
        EXPECT_FALSE(second_ok);
        EXPECT_EQ(err, KVN_ERR_INVALID_RECORD);
        kvn_writer_close(writer, &err);
    }
}

}  // namespace
