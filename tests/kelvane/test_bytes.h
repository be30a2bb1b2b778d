// Test helpers that build file images: a byte builder, counted data, hex and text bytes, libpcap files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvn_test {

// A file image built field by field; it is the byte vector it builds.
struct bytes : std::vector<uint8_t> {
    using std::vector<uint8_t>::vector;
    bytes() = default;
    bytes(const std::vector<uint8_t> &v) : std::vector<uint8_t>(v) {}

    bytes &u8(unsigned v)
    {
        push_back(static_cast<uint8_t>(v));
        return *this;
    }
    bytes &le16(unsigned v) { return u8(v).u8(v >> 8); }
    bytes &le32(uint32_t v) { return le16(v & 0xFFFF).le16(v >> 16); }
    bytes &le64(uint64_t v) { return le32(static_cast<uint32_t>(v)).le32(static_cast<uint32_t>(v >> 32)); }
    bytes &be16(unsigned v) { return u8(v >> 8).u8(v); }
    bytes &be32(uint32_t v) { return be16(v >> 16).be16(v & 0xFFFF); }
    // Byte by byte: GCC 12 at -O2 takes a range insert here for an access out of bounds.
    bytes &raw(const std::string &s)
    {
        for (char c : s)
            push_back(static_cast<uint8_t>(c));
        return *this;
    }
    bytes &raw(const std::vector<uint8_t> &v)
    {
        for (uint8_t b : v)
            push_back(b);
        return *this;
    }
    bytes &zeros(size_t n)
    {
        insert(end(), n, 0);
        return *this;
    }
    // Counted bytes seed, seed + 1, seed + 2, ...
    bytes &fill(size_t n, unsigned seed = 0)
    {
        for (size_t i = 0; i < n; i++)
            u8(seed + i);
        return *this;
    }
    bytes &pad_to(size_t n)
    {
        if (size() < n)
            resize(n, 0);
        return *this;
    }
    // Fields written over bytes already there.
    bytes &put_u8(size_t off, unsigned v)
    {
        at(off) = static_cast<uint8_t>(v);
        return *this;
    }
    bytes &put_le16(size_t off, unsigned v) { return put_u8(off, v).put_u8(off + 1, v >> 8); }
    bytes &put_le32(size_t off, uint32_t v) { return put_le16(off, v & 0xFFFF).put_le16(off + 2, v >> 16); }
    bytes &put_be16(size_t off, unsigned v) { return put_u8(off, v >> 8).put_u8(off + 1, v); }
    bytes &put_be32(size_t off, uint32_t v) { return put_be16(off, v >> 16).put_be16(off + 2, v & 0xFFFF); }
    bytes &put_raw(size_t off, const std::string &s)
    {
        for (size_t i = 0; i < s.size(); i++)
            put_u8(off + i, static_cast<uint8_t>(s[i]));
        return *this;
    }
};

// The pieces one after the other.
inline bytes join(std::initializer_list<std::vector<uint8_t>> parts)
{
    bytes b;
    for (const auto &p : parts)
        b.raw(p);
    return b;
}

// The record data of the tests and of the fixture generators: seed, seed + 7, seed + 14, ...
inline std::vector<uint8_t> pattern(size_t n, unsigned seed)
{
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; i++)
        out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

// The bytes of hex digits; spaces between them are ignored.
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

inline std::vector<uint8_t> bytes_of(const std::string &text)
{
    return {text.begin(), text.end()};
}

// A text file as a system with CR LF line ends saves it.
inline std::string with_crlf(const std::vector<uint8_t> &text)
{
    std::string crlf;
    for (uint8_t c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += static_cast<char>(c);
    }
    return crlf;
}

// One libpcap record as it lies in the file: the two length fields are
// stored as given, so tests can build records whose fields disagree with
// the data.
struct RawRecord {
    uint32_t seconds;
    uint32_t microseconds;
    uint32_t length_field_1;  // captured length in today's files
    uint32_t length_field_2;  // wire length in today's files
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

inline bytes &pcap_put16(bytes &out, unsigned v, bool big_endian)
{
    return big_endian ? out.be16(v) : out.le16(v);
}
inline bytes &pcap_put32(bytes &out, uint32_t v, bool big_endian)
{
    return big_endian ? out.be32(v) : out.le32(v);
}

inline bytes pcap_file_header(const FileSpec &spec)
{
    bytes out;
    pcap_put32(out, spec.magic, spec.big_endian);
    pcap_put16(out, spec.major, spec.big_endian);
    pcap_put16(out, spec.minor, spec.big_endian);
    pcap_put32(out, 0, spec.big_endian);
    pcap_put32(out, 0, spec.big_endian);
    pcap_put32(out, spec.snapshot_length, spec.big_endian);
    pcap_put32(out, spec.link_type, spec.big_endian);
    return out;
}

inline bytes pcap_bytes(const FileSpec &spec, const std::vector<RawRecord> &records)
{
    bytes out = pcap_file_header(spec);
    for (const RawRecord &r : records) {
        pcap_put32(out, r.seconds, spec.big_endian);
        pcap_put32(out, r.microseconds, spec.big_endian);
        pcap_put32(out, r.length_field_1, spec.big_endian);
        pcap_put32(out, r.length_field_2, spec.big_endian);
        out.zeros(spec.record_header_size - 16).raw(r.data);
    }
    return out;
}

}  // namespace kvn_test
