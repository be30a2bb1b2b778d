// Test helpers: libpcap files built byte by byte, temporary directories, and reading a file through Kelvane.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "kelvane.h"

namespace pcap_fixture {

// One record as it lies in the file: the two length fields are stored as
// given, so tests can build records whose fields disagree with the data.
struct RawRecord {
    uint32_t seconds;
    uint32_t microseconds;
    uint32_t length_field_1; // captured length in today's files
    uint32_t length_field_2; // wire length in today's files
    std::vector<uint8_t> data;
};

struct FileSpec {
    uint32_t magic = 0xA1B2C3D4;
    bool big_endian = false;
    uint16_t major = 2;
    uint16_t minor = 4;
    uint32_t snapshot_length = 65535;
    uint32_t link_type = 1;
    size_t record_header_size = 16;
};

inline void put(std::vector<uint8_t> &out, uint64_t value, int width, bool big_endian)
{
    for (int i = 0; i < width; i++) {
        int shift = big_endian ? (width - 1 - i) * 8 : i * 8;
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

inline std::vector<uint8_t> file_header(const FileSpec &spec)
{
    std::vector<uint8_t> out;
    put(out, spec.magic, 4, spec.big_endian);
    put(out, spec.major, 2, spec.big_endian);
    put(out, spec.minor, 2, spec.big_endian);
    put(out, 0, 4, spec.big_endian);
    put(out, 0, 4, spec.big_endian);
    put(out, spec.snapshot_length, 4, spec.big_endian);
    put(out, spec.link_type, 4, spec.big_endian);
    return out;
}

inline std::vector<uint8_t> pcap_bytes(const FileSpec &spec, const std::vector<RawRecord> &records)
{
    std::vector<uint8_t> out = file_header(spec);
    for (const RawRecord &r : records) {
        put(out, r.seconds, 4, spec.big_endian);
        put(out, r.microseconds, 4, spec.big_endian);
        put(out, r.length_field_1, 4, spec.big_endian);
        put(out, r.length_field_2, 4, spec.big_endian);
        out.resize(out.size() + (spec.record_header_size - 16), 0);
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

inline std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; i++)
        out[i] = static_cast<uint8_t>(seed + i * 7);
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

inline void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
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

struct ReadRecord {
    kvn_packet_header header;
    int64_t data_offset;
    std::vector<uint8_t> data;
};

struct ReadResult {
    int open_err = 0;          // set when the open failed
    bool opened = false;
    int file_type = 0;
    int encapsulation = 0;
    int snapshot_length = 0;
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
    result.for_each_ok = kvn_reader_for_each(reader, 0, collect_cb, &result.records, &result.read_err);
    result.encapsulation = kvn_reader_encapsulation(reader);
    kvn_reader_close(reader);
    return result;
}

} // namespace pcap_fixture
