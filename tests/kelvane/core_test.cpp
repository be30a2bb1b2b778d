// The reader/writer core: opening, the read loop and its per-record checks, re-reads, writers, names and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_files.h"

using namespace kvn_test;

namespace {

// Ten records of different sizes, written by our own libpcap writer.
std::string write_ten(const TempDir &dir)
{
    std::string path = dir.file("ten.pcap");
    int err = 0;
    kvn_writer *writer = kvn_writer_open(path.c_str(), KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
    EXPECT_NE(writer, nullptr);
    for (int i = 0; i < 10; i++) {
        std::vector<uint8_t> data = pattern(static_cast<size_t>(14 + i * 97), static_cast<uint8_t>(i));
        kvn_packet_header h{};
        h.seconds = 1000 + i;
        h.microseconds = i * 1000;
        h.captured_length = static_cast<uint32_t>(data.size());
        h.wire_length = h.captured_length + 4;
        EXPECT_TRUE(kvn_write_record(writer, &h, data.data(), &err));
    }
    EXPECT_TRUE(kvn_writer_close(writer, &err));
    return path;
}

TEST(KelvaneCore, ErrorTexts)
{
    struct Case {
        int code;
        const char *text;
    };
    const Case cases[] = {
        {KVN_ERR_NOT_PLAIN_FILE, "The file isn't a plain file"},
        {KVN_ERR_UNKNOWN_FORMAT, "The file isn't a capture file in a known format"},
        {KVN_ERR_UNSUPPORTED_DATA, "File contains record data we don't support"},
        {KVN_ERR_OPEN_FAILED, "Unknown reason"},
        {KVN_ERR_CANT_SAVE_FORMAT, "Files can't be saved in that format"},
        {KVN_ERR_NETWORK_TYPE, "Files from that network type can't be saved in that format"},
        {KVN_ERR_PER_PACKET_ENCAP, "That format doesn't support per-packet encapsulations"},
        {KVN_ERR_CLOSE_FAILED, "Unknown reason"},
        {KVN_ERR_READ_FAILED, "Unknown reason"},
        {KVN_ERR_TRUNCATED, "Less data was read than was expected"},
        {KVN_ERR_INVALID_RECORD, "File contains a record that's not valid"},
        {KVN_ERR_WRITE_INCOMPLETE, "Less data was written than was requested"},
        {-13, "Error -13"},
        {-2147483647 - 1, "Error -2147483648"},
        {ENOENT, g_strerror(ENOENT)},
        {ENOSPC, g_strerror(ENOSPC)},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(kvn_error_text(c.code), c.text) << c.code;
}

TEST(KelvaneCore, FileTypeAndEncapsulationNames)
{
    EXPECT_EQ(kvn_file_type_name(KVN_FILE_UNKNOWN), nullptr);
    EXPECT_STREQ(kvn_file_type_name(KVN_FILE_KELVANE), "Kelvane (Orvandel)");
    EXPECT_STREQ(kvn_file_type_name(KVN_FILE_LIBPCAP), "libpcap (tcpdump, Orvandel, etc.)");
    EXPECT_STREQ(kvn_file_type_name(KVN_FILE_I4B), "I4B ISDN trace");
    EXPECT_EQ(kvn_file_type_short_name(KVN_FILE_KELVANE), nullptr);
    EXPECT_EQ(kvn_file_type_short_name(-1), nullptr);
    EXPECT_EQ(kvn_file_type_short_name(KVN_NUM_FILE_TYPES), nullptr);
    EXPECT_EQ(kvn_file_type_from_short_name("snoop"), KVN_FILE_SNOOP);
    EXPECT_EQ(kvn_file_type_from_short_name("rh6_1libpcap"), KVN_FILE_RH6_1LIBPCAP);
    EXPECT_EQ(kvn_file_type_from_short_name("pcapng"), -1);
    // Every short name leads back to its own type.
    for (int type = 0; type < KVN_NUM_FILE_TYPES; type++) {
        const char *name = kvn_file_type_short_name(type);
        if (name != nullptr) {
            EXPECT_EQ(kvn_file_type_from_short_name(name), type) << name;
        }
    }

    EXPECT_STREQ(kvn_encapsulation_name(KVN_ENCAP_UNKNOWN), "Unknown");
    EXPECT_STREQ(kvn_encapsulation_name(KVN_ENCAP_FDDI_SWAPPED), "FDDI with bit-swapped MAC addresses");
    EXPECT_STREQ(kvn_encapsulation_name(KVN_ENCAP_V120), "V.120");
    EXPECT_EQ(kvn_encapsulation_name(KVN_NUM_ENCAP_TYPES), nullptr);
    EXPECT_EQ(kvn_encapsulation_name(KVN_ENCAP_PER_PACKET), nullptr);
    EXPECT_EQ(kvn_encapsulation_short_name(KVN_ENCAP_UNKNOWN), nullptr);
    EXPECT_EQ(kvn_encapsulation_from_short_name("lapd"), KVN_ENCAP_LAPD);
    EXPECT_EQ(kvn_encapsulation_from_short_name("linux-atm-clip"), KVN_ENCAP_LINUX_ATM_CLIP);
    EXPECT_EQ(kvn_encapsulation_from_short_name("Ethernet"), -1);
}

TEST(KelvaneCoreDeathTest, FileTypeNameOutsideTheTableIsFatal)
{
    EXPECT_DEATH(kvn_file_type_name(KVN_NUM_FILE_TYPES), "Unknown capture file type 20");
    EXPECT_DEATH(kvn_file_type_name(-1), "Unknown capture file type -1");
}

TEST(KelvaneCore, WritabilityOfTypes)
{
    EXPECT_FALSE(kvn_can_write_file_type(KVN_FILE_UNKNOWN));
    EXPECT_FALSE(kvn_can_write_file_type(KVN_FILE_KELVANE));
    EXPECT_FALSE(kvn_can_write_file_type(KVN_FILE_LANALYZER));
    EXPECT_FALSE(kvn_can_write_file_type(KVN_FILE_NETMON2));
    EXPECT_FALSE(kvn_can_write_file_type(-1));
    EXPECT_FALSE(kvn_can_write_file_type(KVN_NUM_FILE_TYPES));
    EXPECT_TRUE(kvn_can_write_file_type(KVN_FILE_LIBPCAP));
    EXPECT_FALSE(kvn_can_write_encapsulation(KVN_FILE_LIBPCAP, KVN_ENCAP_PER_PACKET));
    EXPECT_FALSE(kvn_can_write_encapsulation(KVN_NUM_FILE_TYPES, KVN_ENCAP_ETHER));
    EXPECT_FALSE(kvn_can_write_encapsulation(KVN_FILE_LANALYZER, KVN_ENCAP_ETHER));
}

TEST(KelvaneCore, OpenRefusesWhatIsNotACaptureFile)
{
    TempDir dir;
    write_file(dir.file("empty"), {});
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(g_mkdir(dir.file("subdir").c_str(), 0700), 0);
    struct Case {
        std::string path;
        int err;
    };
    const Case cases[] = {
        {dir.file("missing"), ENOENT},
        {dir.file("empty"), KVN_ERR_UNKNOWN_FORMAT},
        // Neither may block or be handed to the probes.
        {dir.file("fifo"), KVN_ERR_NOT_PLAIN_FILE},
        {dir.file("subdir"), KVN_ERR_NOT_PLAIN_FILE},
        {"/dev/null", KVN_ERR_NOT_PLAIN_FILE},
    };
    for (const Case &c : cases) {
        int err = 12345;
        EXPECT_EQ(kvn_reader_open(c.path.c_str(), &err), nullptr) << c.path;
        EXPECT_EQ(err, c.err) << c.path << ": " << kvn_error_text(err);
    }
}

TEST(KelvaneCore, OpenGivesTheHandlesFields)
{
    TempDir dir;
    std::string path = write_ten(dir);
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
    ASSERT_NE(reader, nullptr) << kvn_error_text(err);
    EXPECT_EQ(kvn_reader_file_type(reader), KVN_FILE_LIBPCAP);
    EXPECT_EQ(kvn_reader_snapshot_length(reader), 65535);
    EXPECT_EQ(kvn_reader_encapsulation(reader), KVN_ENCAP_ETHER);
    EXPECT_EQ(fileno(kvn_reader_stream(reader)), kvn_reader_descriptor(reader));
    struct stat status;
    ASSERT_EQ(fstat(kvn_reader_descriptor(reader), &status), 0);
    EXPECT_EQ(status.st_size, static_cast<off_t>(read_file(path).size()));
    // The descriptor blocks as usual once the file is open.
    EXPECT_EQ(fcntl(kvn_reader_descriptor(reader), F_GETFL) & O_NONBLOCK, 0);
    kvn_reader_close(reader);
}

void count_cb(void *user_data, const kvn_packet_header *, int64_t, const uint8_t *)
{
    ++*static_cast<int *>(user_data);
}

TEST(KelvaneCore, ForEachStopsAfterCount)
{
    TempDir dir;
    std::string path = write_ten(dir);
    struct Case {
        int count;
        int want;
    };
    for (Case c : {Case{3, 3}, Case{0, 10}, Case{-1, 10}, Case{10, 10}, Case{11, 10}}) {
        int err = 0;
        kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
        ASSERT_NE(reader, nullptr);
        int calls = 0;
        EXPECT_TRUE(kvn_reader_for_each(reader, c.count, count_cb, &calls, &err));
        EXPECT_EQ(calls, c.want) << c.count;
        EXPECT_EQ(err, 0);
        kvn_reader_close(reader);
    }
}

TEST(KelvaneCore, NextReadsOneRecordAtATime)
{
    TempDir dir;
    std::string path = write_ten(dir);
    ReadResult all = read_all(path);
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
    ASSERT_NE(reader, nullptr);
    for (const ReadRecord &want : all.records) {
        EXPECT_EQ(kvn_reader_next(reader, &err), want.data_offset);
        const kvn_packet_header *h = kvn_reader_header(reader);
        EXPECT_EQ(h->seconds, want.header.seconds);
        EXPECT_EQ(std::vector<uint8_t>(kvn_reader_data(reader), kvn_reader_data(reader) + h->captured_length),
                  want.data);
    }
    EXPECT_EQ(kvn_reader_next(reader, &err), 0);
    EXPECT_EQ(err, 0);
    kvn_reader_close(reader);
}

// Read hooks that misbehave, put in place of a real reader's, to check what
// the core lets through.
uint32_t fake_captured, fake_marked;
bool fake_saw_clean_header;

int64_t fake_read(kvn_reader *reader, int *)
{
    kvn_packet_header zero{};
    fake_saw_clean_header = std::memcmp(&reader->current_header, &zero, sizeof zero) == 0 &&
                            buffer_length(&reader->frame_buffer) == 0;
    std::vector<uint8_t> bytes(fake_marked, 0x5A);
    buffer_append(&reader->frame_buffer, bytes.data(), fake_marked);
    reader->current_header.captured_length = fake_captured;
    reader->current_header.wire_length = fake_captured;
    // Leave stale bytes behind for the next record.
    std::memset(&reader->current_header.pseudo_header, 0xEE, sizeof reader->current_header.pseudo_header);
    return 100;
}

TEST(KelvaneCore, RecordsAreCheckedAgainstTheBytesRead)
{
    struct Case {
        uint32_t marked, captured;
        int64_t want;
        int err;
    };
    const Case cases[] = {
        {60, 60, 100, 0},
        {0, 0, 100, 0},
        {60, 61, -1, KVN_ERR_INVALID_RECORD},   // claims more than it read
        {0, 1500, -1, KVN_ERR_INVALID_RECORD},  // read nothing at all
        {65535, 65535, 100, 0},
        {65536, 65536, -1, KVN_ERR_INVALID_RECORD},  // above the maximum
    };
    TempDir dir;
    std::string path = write_ten(dir);
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
    ASSERT_NE(reader, nullptr);
    reader->read = fake_read;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.marked << " read, " << c.captured << " claimed");
        fake_marked = c.marked;
        fake_captured = c.captured;
        err = 0;
        EXPECT_EQ(kvn_reader_next(reader, &err), c.want);
        EXPECT_EQ(err, c.err);
        // Nothing of the previous record is left in the header or the buffer.
        EXPECT_TRUE(fake_saw_clean_header);
    }
    kvn_reader_close(reader);
}

// Records of every size up to the largest, over several megabytes: many lie across the edge of what the
// reader's stream holds at a time, and each still reads as written, whether its bytes are read in place
// or copied; a file cut inside its last record ends in an error after the whole ones.
TEST(KelvaneCore, RecordsAcrossTheStreamsBufferReadAsWritten)
{
    TempDir dir;
    std::string path = dir.file("many.pcap");
    int err = 0;
    kvn_writer *writer = kvn_writer_open(path.c_str(), KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
    ASSERT_NE(writer, nullptr);
    std::vector<std::vector<uint8_t>> written;
    for (size_t length = 1; length <= 65535; length = length * 3 / 2 + 1)
        for (unsigned seed = 0; seed < 40; seed++)
            written.push_back(pattern(length + seed, seed));
    for (const auto &data : written) {
        kvn_packet_header h{};
        h.captured_length = h.wire_length = static_cast<uint32_t>(std::min<size_t>(data.size(), 65535));
        ASSERT_TRUE(kvn_write_record(writer, &h, data.data(), &err));
    }
    ASSERT_TRUE(kvn_writer_close(writer, &err));
    std::vector<uint8_t> file = read_file(path);
    ASSERT_GT(file.size(), size_t{4} << 20);

    ReadResult all = read_all(path);
    ASSERT_TRUE(all.for_each_ok) << kvn_error_text(all.read_err);
    ASSERT_EQ(all.records.size(), written.size());
    for (size_t i = 0; i < written.size(); i++) {
        size_t length = std::min<size_t>(written[i].size(), 65535);
        ASSERT_EQ(all.records[i].data, std::vector<uint8_t>(written[i].begin(), written[i].begin() + length)) << i;
    }

    std::string cut = dir.file("cut.pcap");
    write_file(cut, std::vector<uint8_t>(file.begin(), file.end() - 10));
    ReadResult shorter = read_all(cut);
    EXPECT_FALSE(shorter.for_each_ok);
    EXPECT_EQ(shorter.read_err, KVN_ERR_TRUNCATED);
    EXPECT_EQ(shorter.records.size(), written.size() - 1);
}

TEST(KelvaneCore, RereadsMatchTheSequentialRead)
{
    TempDir dir;
    std::string path = write_ten(dir);
    ReadResult all = read_all(path);
    ASSERT_EQ(all.records.size(), 10u);
    FILE *stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::vector<size_t> order = {7, 0, 9, 3, 3, 1, 8, 2, 6, 4, 5};
    for (size_t i : order) {
        const ReadRecord &r = all.records[i];
        std::vector<uint8_t> got(r.data.size());
        int err = 0;
        ASSERT_TRUE(
            kvn_reread_record(KVN_FILE_LIBPCAP, stream, r.data_offset, got.data(), static_cast<int>(got.size()), &err))
            << kvn_error_text(err);
        EXPECT_EQ(got, r.data) << i;
    }

    // A re-read past the end or of an impossible length fails with its code.
    int64_t file_size = static_cast<int64_t>(read_file(path).size());
    struct Case {
        int64_t offset;
        int length;
        int err;
    };
    const Case bad[] = {
        {file_size - 10, 20, KVN_ERR_TRUNCATED},
        {file_size + 100, 1, KVN_ERR_TRUNCATED},
        {24, -1, KVN_ERR_INVALID_RECORD},
        {24, KVN_MAX_PACKET_SIZE + 1, KVN_ERR_INVALID_RECORD},
        {-5, 1, KVN_ERR_INVALID_RECORD},
    };
    for (const Case &c : bad) {
        std::vector<uint8_t> got(static_cast<size_t>(std::max(c.length, 0)) + 1);
        int err = 0;
        EXPECT_FALSE(kvn_reread_record(KVN_FILE_LIBPCAP, stream, c.offset, got.data(), c.length, &err));
        EXPECT_EQ(err, c.err) << c.offset << "+" << c.length;
    }
    // A failed re-read does not spoil the next one.
    const ReadRecord &r = all.records[2];
    std::vector<uint8_t> got(r.data.size());
    int err = 0;
    EXPECT_TRUE(kvn_reread_plain(stream, r.data_offset, got.data(), static_cast<int>(got.size()), &err));
    EXPECT_EQ(got, r.data);
    std::fclose(stream);
}

TEST(KelvaneCore, PseudoHeaderAccessorsShareTheFirstBytes)
{
    kvn_pseudo_header ph{};
    kvn_pseudo_set_isdn_from_network(&ph, 0x80);
    EXPECT_NE(kvn_pseudo_isdn_from_network(&ph), 0u);
    EXPECT_EQ(kvn_pseudo_lapb_flags(&ph) & 0x80, 0x80);  // both views agree on an ISDN record
    kvn_pseudo_set_isdn_from_network(&ph, 0);
    EXPECT_EQ(kvn_pseudo_lapb_flags(&ph), 0);
    kvn_pseudo_set_lapb_flags(&ph, 0x80);
    EXPECT_EQ(kvn_pseudo_isdn_from_network(&ph), 0x80u);
}

TEST(KelvaneCore, RefusedSaveLeavesAnExistingFileAlone)
{
    TempDir dir;
    std::string path = dir.file("precious.pcap");
    const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};
    struct Case {
        int file_type;
        int encapsulation;
        int err;
    };
    const Case cases[] = {
        {KVN_FILE_LANALYZER, KVN_ENCAP_ETHER, KVN_ERR_CANT_SAVE_FORMAT},
        {KVN_FILE_UNKNOWN, KVN_ENCAP_ETHER, KVN_ERR_CANT_SAVE_FORMAT},
        {KVN_NUM_FILE_TYPES, KVN_ENCAP_ETHER, KVN_ERR_CANT_SAVE_FORMAT},
        {-1, KVN_ENCAP_ETHER, KVN_ERR_CANT_SAVE_FORMAT},
        {KVN_FILE_LIBPCAP, KVN_ENCAP_LAPB, KVN_ERR_NETWORK_TYPE},
        {KVN_FILE_LIBPCAP, KVN_ENCAP_PER_PACKET, KVN_ERR_PER_PACKET_ENCAP},
    };
    for (const Case &c : cases) {
        write_file(path, precious);
        int err = 0;
        EXPECT_EQ(kvn_writer_open(path.c_str(), c.file_type, c.encapsulation, 0, &err), nullptr);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(read_file(path), precious) << c.file_type << "/" << c.encapsulation;

        // On a descriptor, a refusal leaves it open and the caller's.
        for (auto open_fd : {kvn_writer_open_fd, kvn_writer_open_fd_background}) {
            int fd = open(path.c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(open_fd(fd, c.file_type, c.encapsulation, 0, &err), nullptr);
            EXPECT_EQ(err, c.err);
            EXPECT_NE(fcntl(fd, F_GETFD), -1);
            close(fd);
            EXPECT_EQ(read_file(path), precious);
        }
    }
}

TEST(KelvaneCore, WriterOnADescriptor)
{
    TempDir dir;
    std::string path = dir.file("fd.pcap");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    int err = 0;
    kvn_writer *writer = kvn_writer_open_fd(fd, KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 96, &err);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(fileno(kvn_writer_stream(writer)), fd);
    std::vector<uint8_t> data = pattern(96, 5);
    kvn_packet_header h{};
    h.seconds = 77;
    h.captured_length = 96;
    h.wire_length = 1514;
    EXPECT_TRUE(kvn_write_record(writer, &h, data.data(), &err));
    EXPECT_TRUE(kvn_writer_close(writer, &err));
    ReadResult got = read_all(path);
    ASSERT_EQ(got.records.size(), 1u);
    EXPECT_EQ(got.snapshot_length, 96);
    EXPECT_EQ(got.records[0].header.wire_length, 1514u);
    EXPECT_EQ(got.records[0].data, data);
}

TEST(KelvaneCore, WriteRefusesRecordsAboveTheMaximum)
{
    TempDir dir;
    int err = 0;
    kvn_writer *writer = kvn_writer_open(dir.file("big.pcap").c_str(), KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 0, &err);
    ASSERT_NE(writer, nullptr);
    std::vector<uint8_t> data(KVN_MAX_PACKET_SIZE + 1);
    kvn_packet_header h{};
    h.captured_length = h.wire_length = KVN_MAX_PACKET_SIZE + 1;
    EXPECT_FALSE(kvn_write_record(writer, &h, data.data(), &err));
    EXPECT_EQ(err, KVN_ERR_INVALID_RECORD);
    EXPECT_TRUE(kvn_writer_close(writer, &err));
    ReadResult got = read_all(dir.file("big.pcap"));
    EXPECT_TRUE(got.opened);
    EXPECT_TRUE(got.records.empty());
}

int failing_close(kvn_writer *, int *err)
{
    *err = KVN_ERR_WRITE_INCOMPLETE;
    return FALSE;
}

// /dev/full accepts the buffered writes and fails the flush, as a full disk does.
TEST(KelvaneCore, FullDiskIsReportedAtClose)
{
    if (!g_file_test("/dev/full", G_FILE_TEST_EXISTS))
        GTEST_SKIP() << "no /dev/full on this system";
    for (bool hook_fails : {false, true}) {
        int err = 0;
        kvn_writer *writer = kvn_writer_open("/dev/full", KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 0, &err);
        ASSERT_NE(writer, nullptr) << kvn_error_text(err);
        std::vector<uint8_t> data = pattern(100, 1);
        kvn_packet_header h{};
        h.captured_length = h.wire_length = 100;
        EXPECT_TRUE(kvn_write_record(writer, &h, data.data(), &err));
        if (hook_fails)
            writer->close = failing_close;
        EXPECT_FALSE(kvn_writer_close(writer, &err));
        // The first failure is the one reported.
        EXPECT_EQ(err, hook_fails ? KVN_ERR_WRITE_INCOMPLETE : ENOSPC) << kvn_error_text(err);
    }
}

// Writes that overflow the stream's buffer fail at once, with the error number.
TEST(KelvaneCore, FullDiskIsReportedByTheWrite)
{
    if (!g_file_test("/dev/full", G_FILE_TEST_EXISTS))
        GTEST_SKIP() << "no /dev/full on this system";
    int err = 0;
    kvn_writer *writer = kvn_writer_open("/dev/full", KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 0, &err);
    ASSERT_NE(writer, nullptr);
    std::vector<uint8_t> data = pattern(65535, 1);
    kvn_packet_header h{};
    h.captured_length = h.wire_length = 65535;
    EXPECT_FALSE(kvn_write_record(writer, &h, data.data(), &err));
    EXPECT_EQ(err, ENOSPC) << kvn_error_text(err);
    EXPECT_FALSE(kvn_writer_close(writer, &err));
}

// Every writer's file reads back as written, however few records it holds. A file without records
// cannot tell Red Hat's layout from the standard one, and reads as the standard one.
TEST(KelvaneCore, EveryWriterRoundTripsNoneOneAndTwoRecords)
{
    TempDir dir;
    for (int type = 0; type < KVN_NUM_FILE_TYPES; type++) {
        if (!kvn_can_write_file_type(type))
            continue;
        for (size_t n : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << kvn_file_type_name(type) << ", " << n << " records");
            std::string path = dir.file("round.trip");
            int err = 0;
            kvn_writer *writer = kvn_writer_open(path.c_str(), type, KVN_ENCAP_ETHER, 65535, &err);
            ASSERT_NE(writer, nullptr) << kvn_error_text(err);
            std::vector<std::vector<uint8_t>> frames;
            for (size_t i = 0; i < n; i++) {
                frames.push_back(pattern(60 + 40 * i, static_cast<uint8_t>(i + 1)));
                kvn_packet_header h{};
                h.seconds = static_cast<int32_t>(1000000000 + i);
                h.microseconds = static_cast<int32_t>(250000 * (i + 1));
                h.captured_length = static_cast<uint32_t>(frames.back().size());
                h.wire_length = h.captured_length;
                h.encapsulation = KVN_ENCAP_ETHER;
                ASSERT_TRUE(kvn_write_record(writer, &h, frames.back().data(), &err)) << kvn_error_text(err);
            }
            ASSERT_TRUE(kvn_writer_close(writer, &err)) << kvn_error_text(err);

            ReadResult got = read_all(path);
            ASSERT_TRUE(got.opened) << kvn_error_text(got.open_err);
            EXPECT_TRUE(got.for_each_ok) << kvn_error_text(got.read_err);
            EXPECT_EQ(got.file_type, n == 0 && type == KVN_FILE_RH6_1LIBPCAP ? KVN_FILE_LIBPCAP : type);
            ASSERT_EQ(got.records.size(), n);
            for (size_t i = 0; i < n; i++) {
                EXPECT_EQ(got.records[i].header.seconds, static_cast<int32_t>(1000000000 + i));
                EXPECT_EQ(got.records[i].header.captured_length, frames[i].size());
                EXPECT_EQ(got.records[i].header.encapsulation, KVN_ENCAP_ETHER);
                EXPECT_EQ(got.records[i].data, frames[i]);
            }
        }
    }
}

}  // namespace
