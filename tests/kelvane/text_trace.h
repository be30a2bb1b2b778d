// Test helpers for the text trace formats: write a trace text to a file, read it, re-read its records.
#pragma once

#include <string>
#include <vector>

#include "kelvane.h"
#include "pcap_fixture.h"

namespace text_trace {

inline std::string fixture_path(const char *name)
{
    return std::string(ORVANDEL_SOURCE_DIR) + "/tests/fixtures/kelvane/" + name;
}

inline std::vector<uint8_t> bytes_of(const std::string &text) { return {text.begin(), text.end()}; }

inline std::vector<uint8_t> hex(const char *text)
{
    std::vector<uint8_t> out;
    std::string digits;
    for (const char *p = text; *p; p++)
        if (*p != ' ')
            digits.push_back(*p);
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Reads a trace given as text through kvn_reader_open.
inline pcap_fixture::ReadResult read_text(const std::string &text)
{
    pcap_fixture::TempDir dir;
    const std::string path = dir.file("trace.txt");
    pcap_fixture::write_file(path, bytes_of(text));
    return pcap_fixture::read_all(path);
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

} // namespace text_trace
