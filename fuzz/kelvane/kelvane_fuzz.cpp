// Fuzz target: opens arbitrary bytes as a capture file, reads every record and re-reads each one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <glib.h>

#include "kelvane.h"

namespace {

struct Record {
    int64_t data_offset;
    std::vector<uint8_t> data;
};

// Far more than any corpus file holds; keeps a looping reader from running forever.
constexpr int MAX_RECORDS = 100000;

void collect_cb(void *user_data, const kvn_packet_header *header, int64_t data_offset, const uint8_t *data)
{
    auto *records = static_cast<std::vector<Record> *>(user_data);
    if (header->captured_length > KVN_MAX_PACKET_SIZE)
        std::abort();  // the core must never hand on such a record
    records->push_back({data_offset, std::vector<uint8_t>(data, data + header->captured_length)});
}

// One scratch file for every input, rewritten each time.
// The name is never destroyed: a static string's destructor, registered once the string is made,
// would run before the exit handler registered while it was being made, which needs the name.
const std::string &scratch_file()
{
    static const std::string *path = [] {
        auto *p = new std::string(std::string(g_get_tmp_dir()) + "/kelvane-fuzz-XXXXXX");
        int fd = mkstemp(p->data());
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { unlink(scratch_file().c_str()); });
        return p;
    }();
    return *path;
}

bool write_input(const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(scratch_file().c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The readers' detailed messages would drown the fuzzer's output.
    static const unsigned quiet = g_log_set_handler(
        nullptr, G_LOG_LEVEL_MESSAGE, [](const char *, GLogLevelFlags, const char *, void *) {}, nullptr);
    (void)quiet;
    if (!write_input(data, size))
        return 0;

    int err = 0;
    kvn_reader *reader = kvn_reader_open(scratch_file().c_str(), &err);
    if (reader == nullptr) {
        if (kvn_error_text(err) == nullptr)
            std::abort();
        return 0;
    }
    int file_type = kvn_reader_file_type(reader);
    std::vector<Record> records;
    if (!kvn_reader_for_each(reader, MAX_RECORDS, collect_cb, &records, &err) && kvn_error_text(err) == nullptr)
        std::abort();
    kvn_reader_close(reader);

    // A re-read must give exactly the bytes the sequential read gave.
    FILE *stream = std::fopen(scratch_file().c_str(), "rb");
    if (stream == nullptr)
        return 0;
    for (const Record &r : records) {
        std::vector<uint8_t> again(r.data.size() + 1, 0xA5);
        if (!kvn_reread_record(file_type, stream, r.data_offset, again.data(), static_cast<int>(r.data.size()), &err))
            std::abort();
        if (again.back() != 0xA5 || (!r.data.empty() && std::memcmp(again.data(), r.data.data(), r.data.size()) != 0))
            std::abort();
    }
    std::fclose(stream);
    return 0;
}
