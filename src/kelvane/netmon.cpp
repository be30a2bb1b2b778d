// Microsoft Network Monitor capture files: the 1.x and 2.x reader and the 1.x writer.
#include <ctime>
#include <sys/stat.h>

#include "record-read.h"

namespace {

constexpr size_t magic_size = 4;
constexpr size_t file_header_size = 64;
constexpr int64_t first_record_offset = 128;  // where our writer puts the first record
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
    uint32_t *frame_table;  // null once every entry has been read
    uint32_t entries;
    uint32_t next_entry;
};

struct netmon_writer_state {
    bool got_first_record;
    int64_t start_usecs;  // first record's time, cut to whole milliseconds, in microseconds since 1970
    int64_t offset;
    uint32_t *frame_table;
    uint32_t entries;
    uint32_t capacity;
};

int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t kvn_netmon_read(kvn_reader *reader, int *err)
{
    auto *state = static_cast<netmon_state *>(reader->priv);
    if (state->next_entry >= state->entries) {
        g_free(state->frame_table);
        state->frame_table = nullptr;
        return 0;
    }
    int64_t record_offset = state->frame_table[state->next_entry++];
    if (record_offset != reader->data_offset) {
        if (!kvn_seek(reader->stream, record_offset, SEEK_SET, err))
            return -1;
        reader->data_offset = record_offset;
    }

    // The frame table promises this record, so a file ending here is cut short.
    std::array<uint8_t, v2_record_header_size> record;
    size_t header_size = state->version_major == 1 ? v1_record_header_size : v2_record_header_size;
    if (!kvn_read_exact(reader->stream, record.data(), header_size, err, false))
        return -1;
    reader->data_offset += int64_t(header_size);

    uint64_t delta_usecs;
    uint32_t wire_length, captured_length;
    if (state->version_major == 1) {
        delta_usecs = uint64_t(kvn_hdr_le32<0>(record)) * 1000;
        wire_length = kvn_hdr_le16<4>(record);
        captured_length = kvn_hdr_le16<6>(record);
    } else {
        delta_usecs = uint64_t(kvn_hdr_le32<0>(record)) | uint64_t(kvn_hdr_le32<4>(record)) << 32;
        wire_length = kvn_hdr_le32<8>(record);
        captured_length = kvn_hdr_le32<12>(record);
    }
    if (captured_length > KVN_MAX_PACKET_SIZE) {
        g_message("netmon: File has %u-byte packet, bigger than maximum of %u",
                  captured_length,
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

void kvn_netmon_close(kvn_reader *reader)
{
    auto *state = static_cast<netmon_state *>(reader->priv);
    g_free(state->frame_table);
    g_free(state);
    reader->priv = nullptr;
}

int kvn_netmon_write(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err)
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

    std::array<uint8_t, v1_record_header_size> record;
    kvn_hdr_set_le32<0>(record, uint32_t(milliseconds));
    kvn_hdr_set_le16<4>(record, wire_length);
    kvn_hdr_set_le16<6>(record, captured_length);
    if (!kvn_write_exact(writer->stream, record.data(), record.size(), err) ||
        !kvn_write_exact(writer->stream, data, captured_length, err))
        return FALSE;

    if (state->entries == state->capacity) {
        state->capacity = state->capacity == 0 ? 1024 : state->capacity * 2;
        state->frame_table = g_renew(uint32_t, state->frame_table, state->capacity);
    }
    state->frame_table[state->entries++] = uint32_t(state->offset);
    state->offset += int64_t(record.size()) + captured_length;
    return TRUE;
}

int kvn_netmon_writer_close(kvn_writer *writer, int *err)
{
    auto *state = static_cast<netmon_writer_state *>(writer->priv);
    int result = FALSE;

    size_t table_length = size_t(state->entries) * 4;
    auto *table = static_cast<uint8_t *>(g_malloc(table_length));
    for (uint32_t i = 0; i < state->entries; i++)
        kvn_put_le32(table + size_t(i) * 4, state->frame_table[i]);
    g_free(state->frame_table);
    state->frame_table = nullptr;

    // The whole reserved block, so that even a file without records is as
    // long as the place of its (empty) frame table says.
    std::array<uint8_t, first_record_offset> file_header = {};
    std::memcpy(file_header.data(), magic_rtss, magic_size);
    kvn_hdr_set_u8<4>(file_header, 1);  // version 1.1
    kvn_hdr_set_u8<5>(file_header, 1);
    kvn_hdr_set_le16<6>(file_header, uint32_t(network_of_encapsulation(writer->encapsulation)));
    if (state->got_first_record) {
        time_t seconds = time_t(floor_div(state->start_usecs, usecs_per_second));
        struct tm tm = {};
        if (localtime_r(&seconds, &tm) != nullptr) {
            kvn_hdr_set_le16<8>(file_header, uint32_t(tm.tm_year + 1900));
            kvn_hdr_set_le16<10>(file_header, uint32_t(tm.tm_mon + 1));
            kvn_hdr_set_le16<12>(file_header, uint32_t(tm.tm_wday));
            kvn_hdr_set_le16<14>(file_header, uint32_t(tm.tm_mday));
            kvn_hdr_set_le16<16>(file_header, uint32_t(tm.tm_hour));
            kvn_hdr_set_le16<18>(file_header, uint32_t(tm.tm_min));
            kvn_hdr_set_le16<20>(file_header, uint32_t(tm.tm_sec));
        }
        int64_t usecs = state->start_usecs - int64_t(seconds) * usecs_per_second;
        kvn_hdr_set_le16<22>(file_header, uint32_t(usecs / 1000));
    }
    kvn_hdr_set_le32<24>(file_header, uint32_t(state->offset));
    kvn_hdr_set_le32<28>(file_header, uint32_t(table_length));

    if (state->offset > int64_t(UINT32_MAX))
        *err = EFBIG;
    else if (kvn_write_exact(writer->stream, table, table_length, err) && kvn_seek(writer->stream, 0, SEEK_SET, err) &&
             kvn_write_exact(writer->stream, file_header.data(), file_header.size(), err))
        result = TRUE;
    g_free(table);
    return result;
}

}  // namespace

int kvn_netmon_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    char magic[magic_size];
    int got = kvn_probe_read(reader->stream, magic, sizeof magic, err);
    if (got <= 0)
        return got;
    if (std::memcmp(magic, magic_rtss, magic_size) != 0 && std::memcmp(magic, magic_gmbu, magic_size) != 0)
        return 0;

    // The rest of the file header, offsets 4..63, kept at its file offsets.
    std::array<uint8_t, file_header_size> h;
    got = kvn_probe_read(reader->stream, h.data() + magic_size, file_header_size - magic_size, err);
    if (got <= 0)
        return got;

    unsigned major = kvn_hdr_u8<5>(h);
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

    uint16_t network = kvn_hdr_le16<6>(h);
    int encapsulation = encapsulation_of_network(network);
    if (encapsulation == KVN_ENCAP_UNKNOWN) {
        g_message("netmon: network type %u unknown or unsupported", unsigned(network));
        *err = KVN_ERR_NETWORK_TYPE;
        return -1;
    }

    uint32_t table_offset = kvn_hdr_le32<24>(h);
    uint32_t table_length = kvn_hdr_le32<28>(h);
    if (table_length % 4 != 0) {
        g_message("netmon: frame table length is %u, which is not a multiple of the size of an entry", table_length);
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    // Check the table against the file before allocating room for it.
    struct stat st;
    errno = 0;
    if (fstat(fileno(reader->stream), &st) != 0) {
        *err = kvn_errno_or(KVN_ERR_READ_FAILED);
        return -1;
    }
    if (int64_t(table_offset) + table_length > int64_t(st.st_size)) {
        g_message("netmon: frame table of %u bytes at offset %u runs past the end of the %lld-byte file",
                  table_length,
                  table_offset,
                  static_cast<long long>(st.st_size));
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }

    uint32_t entries = table_length / 4;
    uint32_t *frame_table = nullptr;
    if (entries > 0) {
        auto *table = static_cast<uint8_t *>(g_malloc(table_length));
        got = -1;
        if (kvn_seek(reader->stream, table_offset, SEEK_SET, err))
            got = kvn_probe_read(reader->stream, table, table_length, err);
        if (got <= 0) {
            g_free(table);
            return got;
        }
        frame_table = g_new(uint32_t, entries);
        for (uint32_t i = 0; i < entries; i++)
            frame_table[i] = kvn_get_le32(table + size_t(i) * 4);
        g_free(table);
    }

    auto *state = g_new0(netmon_state, 1);
    state->version_major = major;
    state->frame_table = frame_table;
    state->entries = entries;

    struct tm tm = {};
    tm.tm_year = int(kvn_hdr_le16<8>(h)) - 1900;
    tm.tm_mon = int(kvn_hdr_le16<10>(h)) - 1;
    tm.tm_mday = kvn_hdr_le16<14>(h);
    tm.tm_hour = kvn_hdr_le16<16>(h);
    tm.tm_min = kvn_hdr_le16<18>(h);
    tm.tm_sec = kvn_hdr_le16<20>(h);
    tm.tm_isdst = -1;
    state->start_seconds = int64_t(mktime(&tm));
    state->start_usecs = uint64_t(kvn_hdr_le16<22>(h)) * 1000;

    reader->file_type = file_type;
    reader->read = kvn_netmon_read;
    reader->close = kvn_netmon_close;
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
    if (!kvn_seek(writer->stream, first_record_offset, SEEK_SET, err))
        return FALSE;
    auto *state = g_new0(netmon_writer_state, 1);
    state->offset = first_record_offset;
    writer->priv = state;
    writer->write = kvn_netmon_write;
    writer->close = kvn_netmon_writer_close;
    return TRUE;
}
