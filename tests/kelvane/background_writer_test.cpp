// The writer whose file a thread of its own writes: the same bytes as the plain writer, and every
// failed write reported, by a later write, the flush or the close.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "test_files.h"

using namespace kvn_test;

namespace {

kvn_packet_header header_of(size_t i, uint32_t length)
{
    kvn_packet_header h{};
    h.seconds = static_cast<int32_t>(1000 + i);
    h.microseconds = static_cast<int32_t>(i % 1000000);
    h.captured_length = length;
    h.wire_length = length + static_cast<uint32_t>(i % 3);
    return h;
}

// Sizes from a bare Ethernet header to the largest record, so that records straddle every
// buffer's end.
uint32_t length_of(size_t i)
{
    return i % 97 == 0 ? KVN_MAX_PACKET_SIZE : static_cast<uint32_t>(14 + (i * 7919) % 1500);
}

// Writes count records, flushing at every flush_every-th (0: never): FALSE at the first refused one.
bool write_records(kvn_writer *writer, size_t count, size_t flush_every, int *err)
{
    std::vector<uint8_t> data = pattern(KVN_MAX_PACKET_SIZE + 64, 3);
    for (size_t i = 0; i < count; i++) {
        kvn_packet_header h = header_of(i, length_of(i));
        if (!kvn_write_record(writer, &h, data.data() + i % 64, err))
            return false;
        if (flush_every != 0 && i % flush_every == flush_every - 1 && !kvn_writer_flush(writer, err))
            return false;
    }
    return true;
}

TEST(KelvaneBackgroundWriter, WritesTheSameBytesAsThePlainWriter)
{
    TempDir dir;
    // Some 40 MiB: more than the thread's queue holds, so that the writer also waits for it.
    constexpr size_t count = 40000;
    std::string plain = dir.file("plain.pcap");
    int err = 0;
    kvn_writer *writer = kvn_writer_open(plain.c_str(), KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(write_records(writer, count, 0, &err));
    ASSERT_TRUE(kvn_writer_close(writer, &err));
    const std::vector<uint8_t> expected = read_file(plain);

    for (size_t flush_every : {size_t{0}, size_t{1}, size_t{333}}) {
        SCOPED_TRACE(flush_every);
        std::string path = dir.file("background.pcap");
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        writer = kvn_writer_open_fd_background(fd, KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
        ASSERT_NE(writer, nullptr);
        EXPECT_TRUE(write_records(writer, flush_every == 1 ? 500 : count, flush_every, &err)) << kvn_error_text(err);
        EXPECT_TRUE(kvn_writer_close(writer, &err)) << kvn_error_text(err);
        std::vector<uint8_t> got = read_file(path);
        if (flush_every == 1) {
            // The first 500 records of the same file.
            ASSERT_LE(got.size(), expected.size());
            EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin()));
            EXPECT_EQ(read_all(path).records.size(), 500u);
        } else {
            EXPECT_EQ(got.size(), expected.size());
            EXPECT_TRUE(got == expected);
        }
    }
}

// As on the plain writer, a descriptor the stream cannot write to is refused at the open, and stays
// the caller's.
TEST(KelvaneBackgroundWriter, RefusesADescriptorItCannotWriteTo)
{
    TempDir dir;
    std::string path = dir.file("read-only.pcap");
    write_file(path, {});
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int err = 0;
    EXPECT_EQ(kvn_writer_open_fd_background(fd, KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 0, &err), nullptr);
    EXPECT_EQ(err, EINVAL);
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    close(fd);
    EXPECT_EQ(kvn_writer_open_fd_background(fd, KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 0, &err), nullptr);
    EXPECT_EQ(err, EBADF);
}

// /dev/full takes nothing: the failure shows at the flush, the close, or a write soon after.
TEST(KelvaneBackgroundWriter, AFullDiskIsReported)
{
    if (!g_file_test("/dev/full", G_FILE_TEST_EXISTS))
        GTEST_SKIP() << "no /dev/full on this system";
    enum class Ending {
        flush,
        close,
        writes
    };
    for (Ending ending : {Ending::flush, Ending::close, Ending::writes}) {
        SCOPED_TRACE(static_cast<int>(ending));
        int fd = open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0);
        int err = 0;
        kvn_writer *writer = kvn_writer_open_fd_background(fd, KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
        ASSERT_NE(writer, nullptr);
        switch (ending) {
        case Ending::flush:
            // The header alone.
            EXPECT_FALSE(kvn_writer_flush(writer, &err));
            EXPECT_EQ(err, ENOSPC) << kvn_error_text(err);
            // Once failed, always failed: no later record may land after a hole.
            EXPECT_FALSE(write_records(writer, 1000, 0, &err));
            EXPECT_EQ(err, ENOSPC) << kvn_error_text(err);
            break;
        case Ending::close:
            EXPECT_TRUE(write_records(writer, 3, 0, &err));
            break;
        case Ending::writes:
            // Within the thread's queue and two buffers (some 17 MiB) of the failure.
            EXPECT_FALSE(write_records(writer, 30000, 0, &err));
            EXPECT_EQ(err, ENOSPC) << kvn_error_text(err);
            break;
        }
        EXPECT_FALSE(kvn_writer_close(writer, &err));
        EXPECT_EQ(err, ENOSPC) << kvn_error_text(err);
        EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the close closes the descriptor";
    }
}

}  // namespace
