// Microsoft Network Monitor capture files: the 1.x and 2.x reader and the 1.x writer.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <glib.h>
#include <sys/stat.h>

#include "kelvane-int.h"

namespace {

constexpr size_t magic_size = 4;
constexpr size_t file_header_size = 64;
constexpr int64_t first_record_offset = 128; // where our writer puts the first record
constexpr size_t v1_record_header_size = 8;
constexpr size_t v2_record_header_size = 16;
constexpr int netmon_snapshot_length = 16384;
constexpr int64_t usecs_per_second = 1000000;

const char magic_rtss[magic_size] = {'R', 'T', 'S', 'S'};
const char magic_gmbu[magic_size] = {'G', 'M', 'B', 'U'};

// Network types of the file header; those not listed are not supported.
struct network_row {
    uint16_t network;
    int encapsulation;
};
const network_row networks[] = {
    {1, KVN_ENCAP_ETHER},
    {2, KVN_ENCAP_TR},
    {3, KVN_ENCAP_FDDI_SWAPPED},
};

int encapsulation_of_network(uint16_t network)
{
    for (const network_row &row : networks)
        if (row.network == network)
            return row.encapsulation;
    return KVN_ENCAP_UNKNOWN;
}

int network_of_encapsulation(int encapsulation)
{
    switch (encapsulation) {
    case KVN_ENCAP_ETHER:
        return 1;
    case KVN_ENCAP_TR:
        return 2;
    case KVN_ENCAP_FDDI:
    case KVN_ENCAP_FDDI_SWAPPED:
        return 3;
    default:
        return 0;
    }
}

// Both states are GLib allocations (the core may release them with g_free).
struct netmon_state {
    int64_t start_seconds;
    uint64_t start_usecs;
    unsigned version_major;
    uint32_t *frame_table; // null once every entry has been read
    uint32_t entries;
    uint32_t next_entry;
};

struct netmon_writer_state {
    bool got_first_record;
    int64_t start_usecs; // first record's time, cut to whole milliseconds, in microseconds since 1970
    int64_t offset;
    uint32_t *frame_table;
    uint32_t entries;
    uint32_t capacity;
};

uint16_t le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_le16(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_le32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// A probe's read: 1 read, 0 too short to be ours, -1 the stream failed.
int probe_read(FILE *stream, void *dest, size_t size, int *err)
{
    if (kvn_read_exact(stream, dest, size, err, false))
        return 1;
    if (*err == KVN_ERR_TRUNCATED || *err == 0) {
        *err = 0;
        return 0;
    }
    return -1;
}

bool seek_to(FILE *stream, int64_t offset, int *err)
{
    errno = 0;
    if (fseeko(stream, off_t(offset), SEEK_SET) == 0)
        return true;
    *err = errno != 0 ? errno : KVN_ERR_READ_FAILED;
    return false;
}

int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t netmon_read(kvn_reader *reader, int *err)
{
    auto *state = static_cast<netmon_state *>(reader->priv);
    if (state->next_entry >= state->entries) {
        g_free(state->frame_table);
        state->frame_table = nullptr;
        return 0;
    }
    int64_t record_offset = state->frame_table[state->next_entry++];
    if (record_offset != reader->data_offset) {
        if (!seek_to(reader->stream, record_offset, err))
            return -1;
        reader->data_offset = record_offset;
    }

    // The frame table promises this record, so a file ending here is cut short.
    uint8_t record[v2_record_header_size];
    size_t header_size = state->version_major == 1 ? v1_record_header_size : v2_record_header_size;
    if (!kvn_read_exact(reader->stream, record, header_size, err, false))
        return -1;
    reader->data_offset += int64_t(header_size);

    uint64_t delta_usecs;
    uint32_t wire_length, captured_length;
    if (state->version_major == 1) {
        delta_usecs = uint64_t(le32(record)) * 1000;
        wire_length = le16(record + 4);
        captured_length = le16(record + 6);
    } else {
        delta_usecs = uint64_t(le32(record)) | uint64_t(le32(record + 4)) << 32;
        wire_length = le32(record + 8);
        captured_length = le32(record + 12);
    }
    if (captured_length > KVN_MAX_PACKET_SIZE) {
        g_message("netmon: File has %u-byte packet, bigger than maximum of %u", captured_length,
                  unsigned(KVN_MAX_PACKET_SIZE));
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }

    int64_t data_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, captured_length, err))
        return -1;
    reader->data_offset += captured_length;

    kvn_packet_header *header = &reader->current_header;
    uint64_t t = state->start_usecs + delta_usecs;
    header->seconds = int32_t(state->start_seconds + int64_t(t / usecs_per_second));
    header->microseconds = int32_t(t % usecs_per_second);
    header->captured_length = captured_length;
    header->wire_length = wire_length;
    header->encapsulation = reader->encapsulation;
    return data_offset;
}

void netmon_close(kvn_reader *reader)
{
    auto *state = static_cast<netmon_state *>(reader->priv);
    g_free(state->frame_table);
    g_free(state);
    reader->priv = nullptr;
}

int netmon_write(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err)
{
    auto *state = static_cast<netmon_writer_state *>(writer->priv);
    // The frame table holds 32-bit offsets.
    if (state->offset > int64_t(UINT32_MAX)) {
        *err = EFBIG;
        return FALSE;
    }

    int64_t usecs = int64_t(header->seconds) * usecs_per_second + header->microseconds;
    if (!state->got_first_record) {
        state->got_first_record = true;
        state->start_usecs = floor_div(usecs, 1000) * 1000;
    }
    // Milliseconds from the header's start time, rounded, so every record
    // reads back at its own time to the nearest millisecond. A record
    // earlier than the first cannot be stored and is put at the start.
    int64_t delta = usecs - state->start_usecs;
    int64_t milliseconds = delta <= 0 ? 0 : (delta + 500) / 1000;
    if (milliseconds > int64_t(UINT32_MAX))
        milliseconds = UINT32_MAX;

    // The core passes no record above 65,535 bytes; a longer frame on the
    // wire is stored as the longest length the 16-bit field holds.
    uint32_t captured_length = header->captured_length;
    uint32_t wire_length = header->wire_length > 0xFFFF ? 0xFFFF : header->wire_length;

    uint8_t record[v1_record_header_size];
    put_le32(record, uint32_t(milliseconds));
    put_le16(record + 4, wire_length);
    put_le16(record + 6, captured_length);
    if (!kvn_write_exact(writer->stream, record, sizeof record, err) ||
        !kvn_write_exact(writer->stream, data, captured_length, err))
        return FALSE;

    if (state->entries == state->capacity) {
        state->capacity = state->capacity == 0 ? 1024 : state->capacity * 2;
        state->frame_table = g_renew(uint32_t, state->frame_table, state->capacity);
    }
    state->frame_table[state->entries++] = uint32_t(state->offset);
    state->offset += int64_t(sizeof record) + captured_length;
    return TRUE;
}

int netmon_writer_close(kvn_writer *writer, int *err)
{
    auto *state = static_cast<netmon_writer_state *>(writer->priv);
    int result = FALSE;

    size_t table_length = size_t(state->entries) * 4;
    auto *table = static_cast<uint8_t *>(g_malloc(table_length));
    for (uint32_t i = 0; i < state->entries; i++)
        put_le32(table + size_t(i) * 4, state->frame_table[i]);
    g_free(state->frame_table);
    state->frame_table = nullptr;

    // The whole reserved block, so that even a file without records is as
    // long as the place of its (empty) frame table says.
    uint8_t file_header[first_record_offset] = {};
    std::memcpy(file_header, magic_rtss, magic_size);
    file_header[4] = 1; // version 1.1
    file_header[5] = 1;
    put_le16(file_header + 6, uint32_t(network_of_encapsulation(writer->encapsulation)));
    if (state->got_first_record) {
        time_t seconds = time_t(floor_div(state->start_usecs, usecs_per_second));
        struct tm tm = {};
        if (localtime_r(&seconds, &tm) != nullptr) {
            put_le16(file_header + 8, uint32_t(tm.tm_year + 1900));
            put_le16(file_header + 10, uint32_t(tm.tm_mon + 1));
            put_le16(file_header + 12, uint32_t(tm.tm_wday));
            put_le16(file_header + 14, uint32_t(tm.tm_mday));
            put_le16(file_header + 16, uint32_t(tm.tm_hour));
            put_le16(file_header + 18, uint32_t(tm.tm_min));
            put_le16(file_header + 20, uint32_t(tm.tm_sec));
        }
        int64_t usecs = state->start_usecs - int64_t(seconds) * usecs_per_second;
        put_le16(file_header + 22, uint32_t(usecs / 1000));
    }
    put_le32(file_header + 24, uint32_t(state->offset));
    put_le32(file_header + 28, uint32_t(table_length));

    if (state->offset > int64_t(UINT32_MAX))
        *err = EFBIG;
    else if (kvn_write_exact(writer->stream, table, table_length, err) && seek_to(writer->stream, 0, err) &&
             kvn_write_exact(writer->stream, file_header, sizeof file_header, err))
        result = TRUE;
    g_free(table);
    return result;
}

} // namespace

int kvn_netmon_probe(kvn_reader *reader, int *err)
{
    if (!seek_to(reader->stream, 0, err))
        return -1;
    char magic[magic_size];
    int got = probe_read(reader->stream, magic, sizeof magic, err);
    if (got <= 0)
        return got;
    if (std::memcmp(magic, magic_rtss, magic_size) != 0 && std::memcmp(magic, magic_gmbu, magic_size) != 0)
        return 0;

    // The rest of the file header, offsets 4..63, kept at its file offsets.
    uint8_t h[file_header_size];
    got = probe_read(reader->stream, h + magic_size, file_header_size - magic_size, err);
    if (got <= 0)
        return got;

    unsigned major = h[5];
    int file_type;
    if (major == 1) {
        file_type = KVN_FILE_NETMON1;
    } else if (major == 2) {
        file_type = KVN_FILE_NETMON2;
    } else {
        g_message("netmon: major version %u unsupported", major);
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }

    uint16_t network = le16(h + 6);
    int encapsulation = encapsulation_of_network(network);
    if (encapsulation == KVN_ENCAP_UNKNOWN) {
        g_message("netmon: network type %u unknown or unsupported", unsigned(network));
        *err = KVN_ERR_NETWORK_TYPE;
        return -1;
    }

    uint32_t table_offset = le32(h + 24);
    uint32_t table_length = le32(h + 28);
    if (table_length % 4 != 0) {
        g_message("netmon: frame table length is %u, which is not a multiple of the size of an entry",
                  table_length);
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    // Check the table against the file before allocating room for it.
    struct stat st;
    errno = 0;
    if (fstat(fileno(reader->stream), &st) != 0) {
        *err = errno != 0 ? errno : KVN_ERR_READ_FAILED;
        return -1;
    }
    if (int64_t(table_offset) + table_length > int64_t(st.st_size)) {
        g_message("netmon: frame table of %u bytes at offset %u runs past the end of the %lld-byte file",
                  table_length, table_offset, static_cast<long long>(st.st_size));
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }

    uint32_t entries = table_length / 4;
    uint32_t *frame_table = nullptr;
    if (entries > 0) {
        auto *table = static_cast<uint8_t *>(g_malloc(table_length));
        got = seek_to(reader->stream, table_offset, err) ? probe_read(reader->stream, table, table_length, err) : -1;
        if (got <= 0) {
            g_free(table);
            return got;
        }
        frame_table = g_new(uint32_t, entries);
        for (uint32_t i = 0; i < entries; i++)
            frame_table[i] = le32(table + size_t(i) * 4);
        g_free(table);
    }

    auto *state = g_new0(netmon_state, 1);
    state->version_major = major;
    state->frame_table = frame_table;
    state->entries = entries;

    struct tm tm = {};
    tm.tm_year = int(le16(h + 8)) - 1900;
    tm.tm_mon = int(le16(h + 10)) - 1;
    tm.tm_mday = le16(h + 14);
    tm.tm_hour = le16(h + 16);
    tm.tm_min = le16(h + 18);
    tm.tm_sec = le16(h + 20);
    tm.tm_isdst = -1;
    state->start_seconds = int64_t(mktime(&tm));
    state->start_usecs = uint64_t(le16(h + 22)) * 1000;

    reader->file_type = file_type;
    reader->read = netmon_read;
    reader->close = netmon_close;
    reader->encapsulation = encapsulation;
    reader->snapshot_length = netmon_snapshot_length;
    reader->priv = state;
    reader->data_offset = table_length > 0 ? int64_t(table_offset) + table_length : int64_t(file_header_size);
    return 1;
}

int kvn_netmon_can_write(int, int encapsulation)
{
    if (encapsulation == KVN_ENCAP_PER_PACKET)
        return KVN_ERR_PER_PACKET_ENCAP;
    if (network_of_encapsulation(encapsulation) == 0)
        return KVN_ERR_NETWORK_TYPE;
    return 0;
}

int kvn_netmon_writer_open(kvn_writer *writer, int *err)
{
    // The file header is written at close, once the frame table's place is known.
    if (!seek_to(writer->stream, first_record_offset, err))
        return FALSE;
    auto *state = g_new0(netmon_writer_state, 1);
    state->offset = first_record_offset;
    writer->priv = state;
    writer->write = netmon_write;
    writer->close = netmon_writer_close;
    return TRUE;
}
