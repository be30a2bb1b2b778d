// Test helpers for capture files: fixtures, temporary files, reading, re-reading and writing records, probes, logs.
#pragma once

#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "kelvane-int.h"
#include "test_bytes.h"

namespace kvn_test {

inline std::string fixture_path(const std::string &name)
{
    return std::string(ORVANDEL_SOURCE_DIR) + "/tests/fixtures/kelvane/" + name;
}

// Local time is UTC in every expected time stamp of the tests.
inline void use_utc()
{
    setenv("TZ", "UTC", 1);
    tzset();
}

inline void write_file(const std::string &path, const std::vector<uint8_t> &contents)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!contents.empty()) {
        EXPECT_EQ(std::fwrite(contents.data(), 1, contents.size(), f), contents.size()) << path;
    }
    std::fclose(f);
}

inline std::vector<uint8_t> read_file(const std::string &path)
{
    gchar *contents = nullptr;
    gsize length = 0;
    std::vector<uint8_t> out;
    if (g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        out.assign(contents, contents + length);
    g_free(contents);
    return out;
}

// A temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() : path_(g_dir_make_tmp("kelvane-test-XXXXXX", nullptr)) {}
    ~TempDir()
    {
        if (GDir *dir = g_dir_open(path_.c_str(), 0, nullptr)) {
            while (const char *name = g_dir_read_name(dir))
                g_remove(file(name).c_str());
            g_dir_close(dir);
        }
        g_rmdir(path_.c_str());
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// A file in the temporary directory, removed with the object.
class TempFile {
public:
    TempFile()
    {
        const char *dir = g_getenv("TMPDIR");
        path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/kvn-test-XXXXXX";
        const int fd = mkstemp(path_.data());
        EXPECT_GE(fd, 0);
        if (fd >= 0)
            close(fd);
    }
    explicit TempFile(const std::vector<uint8_t> &contents) : TempFile() { write_file(path_, contents); }
    ~TempFile() { unlink(path_.c_str()); }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    const char *path() const { return path_.c_str(); }
    std::vector<uint8_t> contents() const { return read_file(path_); }

private:
    std::string path_;
};

struct ReadRecord {
    kvn_packet_header header;
    int64_t data_offset = 0;
    std::vector<uint8_t> data;
};

// Everything one reading of a file gives.
struct ReadResult {
    int open_err = 0;  // set when the open failed
    bool opened = false;
    int file_type = KVN_FILE_UNKNOWN;
    int snapshot_length = 0;
    int encapsulation_at_open = KVN_ENCAP_UNKNOWN;
    int encapsulation = KVN_ENCAP_UNKNOWN;  // after the last record, as the file handling takes it
    bool for_each_ok = false;
    int read_err = 0;
    std::vector<ReadRecord> records;
};

inline void collect_cb(void *user_data, const kvn_packet_header *header, int64_t data_offset, const uint8_t *data)
{
    auto *records = static_cast<std::vector<ReadRecord> *>(user_data);
    records->push_back({*header, data_offset, std::vector<uint8_t>(data, data + header->captured_length)});
}

inline ReadResult read_all(const std::string &path)
{
    ReadResult result;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &result.open_err);
    if (reader == nullptr)
        return result;
    result.opened = true;
    result.file_type = kvn_reader_file_type(reader);
    result.snapshot_length = kvn_reader_snapshot_length(reader);
    result.encapsulation_at_open = kvn_reader_encapsulation(reader);
    result.for_each_ok = kvn_reader_for_each(reader, 0, collect_cb, &result.records, &result.read_err) != FALSE;
    result.encapsulation = kvn_reader_encapsulation(reader);
    kvn_reader_close(reader);
    return result;
}

inline ReadResult read_all(const TempFile &file)
{
    return read_all(std::string(file.path()));
}

// Reads a trace given as text.
inline ReadResult read_text(const std::string &text)
{
    return read_all(TempFile(bytes_of(text)));
}

// Re-reads every record through a fresh stream, last to first, every other
// one, and in a shuffled order, and checks that the bytes are those of the
// sequential read and that nothing past them was touched.
inline void expect_rereads_match(const std::string &path, int file_type, const std::vector<ReadRecord> &records)
{
    FILE *stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::vector<size_t> order;
    for (size_t i = records.size(); i-- > 0;)
        order.push_back(i);
    for (size_t i = 0; i < records.size(); i += 2)
        order.push_back(i);
    std::vector<size_t> shuffled(records.size());
    for (size_t i = 0; i < shuffled.size(); i++)
        shuffled[i] = i;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
    order.insert(order.end(), shuffled.begin(), shuffled.end());
    for (size_t i : order) {
        const ReadRecord &rec = records[i];
        std::vector<uint8_t> dest(rec.data.size() + 8, 0xA5);
        int err = 0;
        EXPECT_TRUE(
            kvn_reread_record(file_type, stream, rec.data_offset, dest.data(), static_cast<int>(rec.data.size()), &err))
            << "record " << i << ": " << kvn_error_text(err);
        EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + static_cast<long>(rec.data.size())), rec.data)
            << "record " << i << " at " << rec.data_offset;
        for (size_t k = rec.data.size(); k < dest.size(); k++)
            EXPECT_EQ(dest[k], 0xA5) << "record " << i;
    }
    std::fclose(stream);
}

struct Reread {
    bool ok;
    int err;
    std::vector<uint8_t> data;
};

// Re-reads one record into a buffer of exactly length bytes, so the
// sanitizer catches a re-read that writes past the record.
inline Reread reread(int file_type, FILE *stream, int64_t data_offset, int length)
{
    Reread r{false, 0, std::vector<uint8_t>(static_cast<size_t>(length))};
    r.ok = kvn_reread_record(file_type, stream, data_offset, r.data.data(), length, &r.err) == TRUE;
    return r;
}

inline kvn_packet_header make_header(int32_t seconds, int32_t microseconds, uint32_t captured, uint32_t wire)
{
    kvn_packet_header h = {};
    h.seconds = seconds;
    h.microseconds = microseconds;
    h.captured_length = captured;
    h.wire_length = wire;
    return h;
}

// A record to write: its data and a header that matches it.
inline ReadRecord make_record(int32_t seconds, int32_t microseconds, std::vector<uint8_t> data, uint32_t wire_length)
{
    ReadRecord r{make_header(seconds, microseconds, static_cast<uint32_t>(data.size()), wire_length), 0, {}};
    r.data = std::move(data);
    return r;
}

// Writes the records; the result of the close, or false when a step failed.
inline bool write_capture(const std::string &path, int file_type, int encapsulation,
                          const std::vector<ReadRecord> &records, int *err)
{
    kvn_writer *writer = kvn_writer_open(path.c_str(), file_type, encapsulation, 65535, err);
    if (writer == nullptr)
        return false;
    for (const ReadRecord &r : records)
        if (!kvn_write_record(writer, &r.header, r.data.data(), err)) {
            int ignored;
            kvn_writer_close(writer, &ignored);
            return false;
        }
    return kvn_writer_close(writer, err) != FALSE;
}

// What a test expects of one record read.
struct RecordSummary {
    int32_t seconds;
    int32_t microseconds;
    uint32_t captured_length;
    uint32_t wire_length;
    int encapsulation;
};

inline void expect_records(const std::vector<ReadRecord> &got, const std::vector<RecordSummary> &expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        const kvn_packet_header &h = got[i].header;
        EXPECT_EQ(h.seconds, expected[i].seconds) << "record " << i;
        EXPECT_EQ(h.microseconds, expected[i].microseconds) << "record " << i;
        EXPECT_EQ(h.captured_length, expected[i].captured_length) << "record " << i;
        EXPECT_EQ(h.wire_length, expected[i].wire_length) << "record " << i;
        EXPECT_EQ(h.encapsulation, expected[i].encapsulation) << "record " << i;
    }
}

// A file image made by adding to a start, for case tables.
template <typename Add>
bytes with(bytes start, Add add)
{
    add(start);
    return start;
}

// The messages readers log at GLib's message level while it lives.
class message_log {
public:
    message_log() { previous_ = g_log_set_default_handler(handler, this); }
    ~message_log() { g_log_set_default_handler(previous_, nullptr); }
    message_log(const message_log &) = delete;
    message_log &operator=(const message_log &) = delete;
    const std::vector<std::string> &messages() const { return messages_; }
    bool has(const std::string &text) const
    {
        return std::find(messages_.begin(), messages_.end(), text) != messages_.end();
    }

private:
    static void handler(const gchar *, GLogLevelFlags level, const gchar *message, gpointer self)
    {
        if ((level & G_LOG_LEVEL_MESSAGE) != 0)
            static_cast<message_log *>(self)->messages_.emplace_back(message);
    }
    GLogFunc previous_;
    std::vector<std::string> messages_;
};

// One probe run by itself on a file, as kvn_reader_open would run it.
struct probe_run {
    int result = 0;
    int err = 0;
    kvn_reader reader{};
};

inline probe_run run_probe(kvn_probe_fn probe, const char *path)
{
    probe_run run;
    run.reader.stream = std::fopen(path, "rb");
    EXPECT_NE(run.reader.stream, nullptr);
    if (run.reader.stream == nullptr)
        return run;
    run.reader.encapsulation = KVN_ENCAP_UNKNOWN;
    run.result = probe(&run.reader, &run.err);
    if (run.result == 1 && run.reader.close != nullptr)
        run.reader.close(&run.reader);
    std::fclose(run.reader.stream);
    run.reader.stream = nullptr;
    return run;
}

// A declining probe leaves nothing of its own in the handle.
inline void expect_declined(const probe_run &run)
{
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.reader.file_type, KVN_FILE_UNKNOWN);
    EXPECT_EQ(run.reader.read, nullptr);
    EXPECT_EQ(run.reader.close, nullptr);
    EXPECT_EQ(run.reader.priv, nullptr);
    EXPECT_EQ(run.reader.snapshot_length, 0);
    EXPECT_EQ(run.reader.encapsulation, KVN_ENCAP_UNKNOWN);
}

}  // namespace kvn_test
