// Saving the open capture: plain copies, writer round trips, displayed-only saves and failures.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>

#include "file-fixture.h"
#include "file-ops.h"
#include "test-files.h"
#include "ui-record.h"

namespace {

struct read_back_record {
    int32_t secs, usecs;
    uint32_t captured_length, wire_length;
    int encapsulation;
    std::vector<uint8_t> bytes;
    kvn_pseudo_header pseudo_header;
};

struct read_back {
    int err = 0;
    int file_type = 0;
    std::vector<read_back_record> records;
};

void collect_cb(void *user_data, const kvn_packet_header *h, int64_t, const uint8_t *data)
{
    auto *out = static_cast<read_back *>(user_data);
    out->records.push_back({h->seconds,
                            h->microseconds,
                            h->captured_length,
                            h->wire_length,
                            h->encapsulation,
                            std::vector<uint8_t>(data, data + h->captured_length),
                            h->pseudo_header});
}

read_back read_with_library(const std::string &path)
{
    read_back out;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &out.err);
    if (!reader)
        return out;
    out.file_type = kvn_reader_file_type(reader);
    kvn_reader_for_each(reader, 0, collect_cb, &out, &out.err);
    kvn_reader_close(reader);
    return out;
}

void write_text(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class SaveTest : public FileTest {
protected:
    // A file of five frames (60, 100, 200, 60, 100 bytes) opened and read.
    std::string open_five()
    {
        std::string path = capture("five.pcap", spaced_records(5, {60, 100, 200}));
        EXPECT_EQ(open_and_read(path), 0);
        return path;
    }
    std::vector<std::string> messages() const { return ui_record_messages(); }
};

TEST_F(SaveTest, FullSaveInOwnFormatCopiesTheBytesAndOpensTheCopy)
{
    std::string source = open_five();
    std::string target = tmp_.path("copy.pcap");
    ui_record_reset();
    ASSERT_EQ(file_save_as(target.c_str(), &cf, FALSE, KVN_FILE_LIBPCAP), 0);

    EXPECT_EQ(read_text_file(target), read_text_file(source));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(called("status_bar_push file  Saving: copy.pcap..."));
    EXPECT_EQ(cf.file_name, target);
    EXPECT_TRUE(cf.user_saved);
    EXPECT_FALSE(cf.is_temporary);
    EXPECT_EQ(cf.count, 5u);
    EXPECT_EQ(ui_record_title(), "copy.pcap - Orvandel");
    EXPECT_EQ(ui_record_calls().back(), "menus_set_file_unsaved 0");
}

TEST_F(SaveTest, SavingATemporaryCaptureRemovesItAndRetitles)
{
    std::string temp = capture("orvandelXXXXXX", spaced_records(3, {60}));
    ASSERT_EQ(file_open(temp.c_str(), TRUE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    EXPECT_FALSE(cf.user_saved);
    std::string target = tmp_.path("kept.pcap");
    ASSERT_EQ(file_save_as(target.c_str(), &cf, FALSE, KVN_FILE_LIBPCAP), 0);
    EXPECT_FALSE(g_file_test(temp.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(read_with_library(target).records.size(), 3u);
    EXPECT_EQ(ui_record_title(), "kept.pcap - Orvandel");
    EXPECT_TRUE(cf.user_saved);
    EXPECT_FALSE(cf.is_temporary);
}

// Every writable type that takes Ethernet: the frames come back with their times, lengths,
// encapsulation and bytes.
TEST_F(SaveTest, WriterRoundTripsInEveryWritableFormat)
{
    std::vector<test_record> records = spaced_records(4, {60, 100, 1514});
    records[1].wire_length = 400;  // cut short by the snapshot length
    for (auto &r : records)
        r.secs += 1000000000;  // real time stamps: the Red Hat variant is told apart by them
    std::string source = capture("source.pcap", records);
    for (int type = 0; type < 20; type++) {
        if (type == KVN_FILE_LIBPCAP || !kvn_can_write_encapsulation(type, KVN_ENCAP_ETHER))
            continue;
        SCOPED_TRACE(kvn_file_type_name(type));
        ASSERT_EQ(open_and_read(source), 0);
        std::string target = tmp_.path(std::string("out-") + std::to_string(type));
        ui_record_reset();
        ASSERT_EQ(file_save_as(target.c_str(), &cf, FALSE, type), 0);
        EXPECT_TRUE(messages().empty());
        // The saved file is the open one now, in its new format.
        EXPECT_EQ(cf.file_name, target);
        EXPECT_EQ(cf.file_type, type);
        EXPECT_EQ(cf.count, 4u);

        read_back back = read_with_library(target);
        EXPECT_EQ(back.err, 0);
        EXPECT_EQ(back.file_type, type);
        ASSERT_EQ(back.records.size(), records.size());
        for (size_t i = 0; i < records.size(); i++) {
            const auto &r = back.records[i];
            EXPECT_EQ(static_cast<uint32_t>(r.secs), records[i].secs) << i;
            EXPECT_EQ(static_cast<uint32_t>(r.usecs), records[i].usecs) << i;
            EXPECT_EQ(r.captured_length, records[i].bytes.size()) << i;
            EXPECT_EQ(r.wire_length, records[i].wire_length ? records[i].wire_length : records[i].bytes.size()) << i;
            EXPECT_EQ(r.encapsulation, KVN_ENCAP_ETHER) << i;
            EXPECT_EQ(r.bytes, records[i].bytes) << i;
        }
    }
}

TEST_F(SaveTest, DisplayedOnlyWritesThePassingFramesAndKeepsTheOpenFile)
{
    std::string source = open_five();
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("frame.pkt_len > 60")));
    std::string target = tmp_.path("shown.pcap");
    ASSERT_EQ(file_save_as(target.c_str(), &cf, TRUE, KVN_FILE_LIBPCAP), 0);

    read_back back = read_with_library(target);
    std::vector<uint32_t> lengths;
    for (const auto &r : back.records)
        lengths.push_back(r.captured_length);
    EXPECT_EQ(lengths, (std::vector<uint32_t>{100, 200, 100}));
    EXPECT_EQ(back.records[1].bytes[0], 2);  // the third frame's own bytes
    EXPECT_EQ(cf.file_name, source);
    EXPECT_EQ(cf.count, 5u);
}

TEST_F(SaveTest, DisplayedOnlyWithNothingDisplayedWritesJustTheHeader)
{
    open_five();
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("frame.pkt_len > 5000")));
    std::string target = tmp_.path("empty.pcap");
    ASSERT_EQ(file_save_as(target.c_str(), &cf, TRUE, KVN_FILE_SNOOP), 0);
    read_back back = read_with_library(target);
    EXPECT_EQ(back.err, 0);
    EXPECT_EQ(back.file_type, KVN_FILE_SNOOP);
    EXPECT_TRUE(back.records.empty());
}

// A type without a writer is refused before anything is created or truncated.
TEST_F(SaveTest, RefusedFormatLeavesAnExistingFileUntouched)
{
    open_five();
    std::string target = tmp_.path("precious");
    write_text(target, "keep me");
    for (int type :
         {static_cast<int>(KVN_FILE_UNKNOWN), static_cast<int>(KVN_FILE_NETXRAY), static_cast<int>(KVN_FILE_I4B)}) {
        ui_record_reset();
        EXPECT_EQ(file_save_as(target.c_str(), &cf, FALSE, type), KVN_ERR_CANT_SAVE_FORMAT);
        EXPECT_EQ(messages(),
                  (std::vector<std::string>{"Orvandel does not support writing capture files in that format."}));
        EXPECT_TRUE(called("status_bar_pop file"));
        EXPECT_EQ(ui_record_status(STATUS_CONTEXT_FILE), "");
    }
    EXPECT_EQ(read_text_file(target), "keep me");
    EXPECT_EQ(cf.count, 5u);
}

struct failure_case {
    const char *name;
    int displayed_only;
    int file_type;
};

// Both the copy and the writer report the same failures with the target's name.
TEST_F(SaveTest, FailuresOfTheTargetAreReportedOnce)
{
    std::string source = open_five();
    const failure_case cases[] = {
        {"copy", FALSE, KVN_FILE_LIBPCAP},
        {"writer", FALSE, KVN_FILE_SNOOP},
        {"displayed", TRUE, KVN_FILE_LIBPCAP},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui_record_reset();
        EXPECT_EQ(file_save_as("/dev/full", &cf, c.displayed_only, c.file_type), ENOSPC);
        EXPECT_EQ(messages(),
                  (std::vector<std::string>{"The file \"/dev/full\" could not be saved because there "
                                            "is no space left on the file system."}));

        // A file even root may not write: sysfs refuses it.
        const char unwritable[] = "/sys/kernel/uevent_seqnum";
        if (g_file_test(unwritable, G_FILE_TEST_EXISTS)) {
            ui_record_reset();
            EXPECT_EQ(file_save_as(unwritable, &cf, c.displayed_only, c.file_type), EACCES);
            EXPECT_EQ(messages(),
                      (std::vector<std::string>{"You do not have permission to create or write to the "
                                                "file \"/sys/kernel/uevent_seqnum\"."}));
        }

        std::string missing = tmp_.path("no-such-dir/x.pcap");
        ui_record_reset();
        EXPECT_EQ(file_save_as(missing.c_str(), &cf, c.displayed_only, c.file_type), ENOENT);
        EXPECT_EQ(messages(), (std::vector<std::string>{"The path to the file \"" + missing + "\" does not exist."}));
        EXPECT_FALSE(called("menus_set_file_unsaved 0"));
        EXPECT_EQ(ui_record_status(STATUS_CONTEXT_FILE), "");
        EXPECT_EQ(cf.file_name, source);
        EXPECT_EQ(cf.count, 5u);
    }
}

// Files may grow only so far while it lives, as on a disk that fills up.
struct file_size_limit {
    rlimit saved{};
    void (*saved_handler)(int) = nullptr;

    explicit file_size_limit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        saved_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, saved_handler);
    }
};

std::vector<std::string> directory_entries(const std::string &dir)
{
    std::vector<std::string> names;
    GDir *d = g_dir_open(dir.c_str(), 0, nullptr);
    while (const char *name = d ? g_dir_read_name(d) : nullptr)
        names.push_back(name);
    if (d)
        g_dir_close(d);
    std::sort(names.begin(), names.end());
    return names;
}

// A save that fails part way (the disk full) leaves the file it was to replace whole, and no part
// of the new one, whichever way it writes.
TEST_F(SaveTest, FailedSaveKeepsTheOldFileAndLeavesNoPartOfTheNew)
{
    std::string source = capture("big.pcap", spaced_records(100, {1000}));
    ASSERT_EQ(open_and_read(source), 0);
    std::string precious = tmp_.path("precious.pcap");
    std::string fresh = tmp_.path("fresh.pcap");
    for (const auto &c : {failure_case{"copy", FALSE, KVN_FILE_LIBPCAP},
                          failure_case{"writer", FALSE, KVN_FILE_SNOOP},
                          failure_case{"displayed", TRUE, KVN_FILE_LIBPCAP}}) {
        SCOPED_TRACE(c.name);
        write_text(precious, "keep me");
        for (const std::string &target : {precious, fresh}) {
            ui_record_reset();
            {
                file_size_limit limit(20000);
                EXPECT_EQ(file_save_as(target.c_str(), &cf, c.displayed_only, c.file_type), EFBIG);
            }
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_NE(messages()[0].find("\"" + target + "\""), std::string::npos) << messages()[0];
        }
        EXPECT_EQ(read_text_file(precious), "keep me");
        EXPECT_EQ(directory_entries(tmp_.dir), (std::vector<std::string>{"big.pcap", "precious.pcap"}));
        EXPECT_EQ(cf.file_name, source);
        EXPECT_EQ(cf.count, 100u);
    }
    // Without the limit the same saves replace the old file, keeping its permissions.
    ASSERT_EQ(chmod(precious.c_str(), 0600), 0);
    ASSERT_EQ(file_save_as(precious.c_str(), &cf, TRUE, KVN_FILE_SNOOP), 0);
    EXPECT_EQ(read_with_library(precious).records.size(), 100u);
    struct stat st;
    ASSERT_EQ(stat(precious.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Frames that can no longer be read whole are not written as whatever the buffer held.
TEST_F(SaveTest, SourceCutShortIsAReadErrorNotGarbage)
{
    // Big enough that the re-reads cannot come from the stream's buffer.
    std::string source = capture("big.pcap", spaced_records(100, {1000}));
    ASSERT_EQ(open_and_read(source), 0);
    ASSERT_EQ(truncate(source.c_str(), 24 + 50 * (16 + 1000) + 500), 0);
    std::string target = tmp_.path("out.snoop");
    ui_record_reset();
    EXPECT_NE(file_save_as(target.c_str(), &cf, FALSE, KVN_FILE_SNOOP), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("An error occurred while reading from the file \"" + source + "\": ", 0), 0u)
        << messages()[0];
    EXPECT_EQ(cf.file_name, source);
}

// Saving onto the open file itself must not truncate the frames before they are read.
TEST_F(SaveTest, SavingOverTheOpenFileKeepsItsFrames)
{
    std::string source = open_five();
    std::string before = read_text_file(source);
    ASSERT_EQ(file_save_as(source.c_str(), &cf, FALSE, KVN_FILE_LIBPCAP), 0);
    EXPECT_EQ(read_text_file(source), before);
    EXPECT_EQ(cf.count, 5u);

    ASSERT_EQ(chmod(source.c_str(), 0640), 0);
    ASSERT_EQ(file_save_as(source.c_str(), &cf, FALSE, KVN_FILE_SNOOP), 0);
    struct stat st;
    ASSERT_EQ(stat(source.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    read_back back = read_with_library(source);
    EXPECT_EQ(back.file_type, KVN_FILE_SNOOP);
    EXPECT_EQ(back.records.size(), 5u);
    EXPECT_EQ(cf.count, 5u);

    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("frame.pkt_len == 200")));
    ASSERT_EQ(file_save_as(source.c_str(), &cf, TRUE, KVN_FILE_SNOOP), 0);
    back = read_with_library(source);
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].captured_length, 200u);
    // No stray file is left beside it.
    GDir *dir = g_dir_open(tmp_.dir.c_str(), 0, nullptr);
    int entries = 0;
    while (g_dir_read_name(dir))
        entries++;
    g_dir_close(dir);
    EXPECT_EQ(entries, 1);
}

// The open file reached under another name (a hard link) is the open file all the same; and a
// temporary capture saved under its own name stays, as the saved file.
TEST_F(SaveTest, SavingOverAnotherNameOfTheOpenFileKeepsItsFrames)
{
    std::string source = open_five();
    std::string before = read_text_file(source);
    std::string link = tmp_.path("link.pcap");
    ASSERT_EQ(::link(source.c_str(), link.c_str()), 0);
    ASSERT_EQ(file_save_as(link.c_str(), &cf, FALSE, KVN_FILE_LIBPCAP), 0);
    EXPECT_EQ(read_text_file(link), before);
    EXPECT_EQ(cf.count, 5u);
    ASSERT_EQ(file_save_as(source.c_str(), &cf, FALSE, KVN_FILE_SNOOP), 0);
    EXPECT_EQ(read_with_library(source).records.size(), 5u);
    EXPECT_EQ(cf.count, 5u);

    std::string temp = capture("orvanTEMP01", spaced_records(3, {60}));
    ASSERT_EQ(file_open(temp.c_str(), TRUE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    for (int type : {static_cast<int>(KVN_FILE_LIBPCAP), static_cast<int>(KVN_FILE_SNOOP)}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(file_save_as(temp.c_str(), &cf, FALSE, type), 0);
        EXPECT_EQ(read_with_library(temp).records.size(), 3u);
        EXPECT_FALSE(cf.is_temporary);
        EXPECT_TRUE(cf.user_saved);
        EXPECT_EQ(cf.count, 3u);
        EXPECT_EQ(ui_record_title(), "orvanTEMP01 - Orvandel");
    }
    file_close(&cf);
    EXPECT_TRUE(g_file_test(temp.c_str(), G_FILE_TEST_EXISTS));
}

// With a read filter in force, the saved file holds the frames that were read, not the file's bytes.
TEST_F(SaveTest, SavingWithAReadFilterKeepsOnlyTheFramesRead)
{
    std::string source = capture("five.pcap", spaced_records(5, {60, 100, 200}));
    ASSERT_EQ(open_and_read(source, "frame.pkt_len > 60"), 0);
    ASSERT_EQ(cf.count, 3u);
    std::string target = tmp_.path("read.pcap");
    ASSERT_EQ(file_save_as(target.c_str(), &cf, FALSE, KVN_FILE_LIBPCAP), 0);
    read_back back = read_with_library(target);
    EXPECT_EQ(back.file_type, KVN_FILE_LIBPCAP);
    std::vector<uint32_t> lengths;
    for (const auto &r : back.records)
        lengths.push_back(r.captured_length);
    EXPECT_EQ(lengths, (std::vector<uint32_t>{100, 200, 100}));
    EXPECT_EQ(cf.file_name, target);
    EXPECT_EQ(cf.count, 3u);
    EXPECT_EQ(cf.read_filter, nullptr);
}

// The writer path keeps each record's pseudo-header: here the direction of LAPB frames.
TEST_F(SaveTest, PseudoHeadersSurviveTheWriter)
{
    std::string source = tmp_.path("lapb.sniffer");
    int err = 0;
    kvn_writer *w = kvn_writer_open(source.c_str(), KVN_FILE_NGSNIFFER, KVN_ENCAP_LAPB, 65535, &err);
    ASSERT_NE(w, nullptr) << err;
    const uint8_t flags[] = {0x00, 0x80, 0x80, 0x00};
    for (size_t i = 0; i < sizeof flags; i++) {
        std::vector<uint8_t> frame = {0x01, 0x3f, static_cast<uint8_t>(i)};
        kvn_packet_header h{};
        h.seconds = static_cast<int32_t>(1000000000 + i);
        h.captured_length = h.wire_length = static_cast<uint32_t>(frame.size());
        h.encapsulation = KVN_ENCAP_LAPB;
        kvn_pseudo_set_lapb_flags(&h.pseudo_header, flags[i]);
        ASSERT_TRUE(kvn_write_record(w, &h, frame.data(), &err));
    }
    ASSERT_TRUE(kvn_writer_close(w, &err));
    ASSERT_EQ(open_and_read(source), 0);
    ASSERT_EQ(cf.count, 4u);

    std::string target = tmp_.path("out.sniffer");
    ASSERT_EQ(file_save_as(target.c_str(), &cf, TRUE, KVN_FILE_NGSNIFFER), 0);
    read_back back = read_with_library(target);
    ASSERT_EQ(back.records.size(), sizeof flags);
    for (size_t i = 0; i < sizeof flags; i++) {
        EXPECT_EQ(back.records[i].encapsulation, KVN_ENCAP_LAPB) << i;
        EXPECT_EQ(kvn_pseudo_lapb_flags(&back.records[i].pseudo_header), flags[i]) << i;
        EXPECT_EQ(back.records[i].bytes[2], i) << i;
    }
}

}  // namespace
