// DOS-based Sniffer capture files: the reader and the writer.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <glib.h>

#include "kelvane-int.h"

namespace {

const char ngsniffer_magic[] = "TRSNIFF data    \x1a";
constexpr size_t magic_size = 17;

enum : uint16_t { REC_VERS = 1, REC_EOF = 3, REC_FRAME2 = 4, REC_FRAME4 = 8 };

constexpr size_t record_header_size = 6;
constexpr size_t version_size = 18;
constexpr size_t frame2_header_size = 14;
constexpr size_t frame4_header_size = 48;
constexpr uint64_t max_ticks = (uint64_t(1) << 48) - 1;
constexpr uint64_t usecs_per_second = 1000000;

// Microseconds per tick as an exact fraction. Ticks of 0.838096 us round to
// the nearest microsecond (and the writer rounds to the nearest tick): both
// steps then stay within half a unit, so a written stamp reads back exactly.
struct time_unit {
    uint64_t numerator, denominator;
    bool rounded;
};
const time_unit time_units[] = {
    {15, 1, false}, {52381, 62500, true}, {15, 1, false}, {1, 2, false},
    {2, 1, false},  {1, 1, false},        {1, 10, false},
};
constexpr unsigned written_time_unit = 1;

constexpr int network_decided_by_first_frame = 7;

struct network_row {
    int network;
    int encapsulation;
};
// Read side; network type 7 carries PPP or LAPB, decided by the first frame.
const network_row networks_read[] = {
    {0, KVN_ENCAP_TR},   {1, KVN_ENCAP_ETHER},         {2, KVN_ENCAP_ARCNET},
    {7, KVN_ENCAP_UNKNOWN}, {9, KVN_ENCAP_FDDI_SWAPPED}, {10, KVN_ENCAP_ATM_SNIFFER},
};
const network_row networks_written[] = {
    {1, KVN_ENCAP_ETHER}, {0, KVN_ENCAP_TR},     {7, KVN_ENCAP_PPP},
    {9, KVN_ENCAP_FDDI_SWAPPED}, {2, KVN_ENCAP_ARCNET}, {7, KVN_ENCAP_LAPB},
};

struct ngsniffer_state {
    time_unit unit;
    int64_t start_time; // local midnight of the capture date
    bool atm;
};

struct ngsniffer_writer_state {
    bool first_record;
    int64_t start_time;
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

// Seconds since 1970 of local midnight of an MS-DOS date.
int64_t dos_date_midnight(uint16_t date)
{
    struct tm tm = {};
    tm.tm_year = (date >> 9) + 1980 - 1900;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_isdst = -1;
    return int64_t(mktime(&tm));
}

int read_failure(int *err)
{
    return *err == 0 ? 0 : -1;
}

// Reads over a record body we have no use for, so that a body cut short is
// noticed as a truncated file.
bool skip_body(FILE *stream, uint32_t length, int *err)
{
    uint8_t scratch[4096];
    while (length > 0) {
        size_t chunk = length < sizeof scratch ? length : sizeof scratch;
        if (!kvn_read_exact(stream, scratch, chunk, err, false))
            return false;
        length -= uint32_t(chunk);
    }
    return true;
}

int64_t ngsniffer_read(kvn_reader *reader, int *err)
{
    auto *state = static_cast<ngsniffer_state *>(reader->priv);
    uint8_t record[record_header_size];
    uint16_t type, length;
    for (;;) {
        *err = 0;
        if (!kvn_read_exact(reader->stream, record, 2, err, true))
            return read_failure(err);
        if (!kvn_read_exact(reader->stream, record + 2, record_header_size - 2, err, false))
            return -1;
        reader->data_offset += record_header_size;
        type = le16(record);
        length = le16(record + 2);
        if (type == REC_EOF)
            return 0;
        if (type == REC_FRAME2 || type == REC_FRAME4)
            break;
        if (!skip_body(reader->stream, length, err))
            return -1;
        reader->data_offset += length;
    }

    kvn_packet_header *header = &reader->current_header;
    uint8_t frame[frame4_header_size];
    size_t frame_header_size;
    if (type == REC_FRAME2) {
        if (state->atm) {
            g_message("ngsniffer: REC_FRAME2 record in an ATM Sniffer file");
            *err = KVN_ERR_INVALID_RECORD;
            return -1;
        }
        frame_header_size = frame2_header_size;
    } else {
        if (!state->atm) {
            g_message("ngsniffer: REC_FRAME4 record in a non-ATM Sniffer file");
            *err = KVN_ERR_INVALID_RECORD;
            return -1;
        }
        frame_header_size = frame4_header_size;
    }
    if (length < frame_header_size) {
        g_message("ngsniffer: record length %u is shorter than its %zu-byte frame header", length,
                  frame_header_size);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    if (!kvn_read_exact(reader->stream, frame, frame_header_size, err, false))
        return -1;
    reader->data_offset += frame_header_size;

    uint64_t ticks = uint64_t(le16(frame)) | uint64_t(le16(frame + 2)) << 16;
    if (type == REC_FRAME2) {
        ticks |= uint64_t(le16(frame + 4)) << 32;
        kvn_pseudo_set_lapb_flags(&header->pseudo_header, (frame[8] & 0x80) ? 0 : 0x80);
    } else {
        ticks |= uint64_t(frame[4]) << 32;
        kvn_atm_pseudo *atm = &header->pseudo_header.atm;
        atm->aal5_uu = le16(frame + 20);
        atm->aal5_length = le16(frame + 22);
        atm->aal5_checksum = le32(frame + 24);
        atm->traffic = frame[28];
        atm->subtype = frame[29];
        atm->vpi = le16(frame + 32);
        atm->vci = le16(frame + 34);
        atm->channel = le16(frame + 36);
        atm->cells = le16(frame + 38);
    }

    uint32_t data_length = length - uint32_t(frame_header_size);
    uint16_t size = le16(frame + 6);
    uint16_t true_size = le16(frame + 10);
    if (size > data_length) {
        g_message("ngsniffer: frame size %u is larger than the %u data bytes of its record", size, data_length);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }

    int64_t data_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, data_length, err))
        return -1;
    reader->data_offset += data_length;
    const uint8_t *data = buffer_start_ptr(&reader->frame_buffer);

    if (reader->encapsulation == KVN_ENCAP_UNKNOWN)
        reader->encapsulation = (size > 0 && data[0] == 0xFF) ? KVN_ENCAP_PPP : KVN_ENCAP_LAPB;

    const time_unit &unit = state->unit;
    uint64_t usecs = (ticks * unit.numerator + (unit.rounded ? unit.denominator / 2 : 0)) / unit.denominator;
    header->seconds = int32_t(state->start_time + int64_t(usecs / usecs_per_second));
    header->microseconds = int32_t(usecs % usecs_per_second);
    header->captured_length = size;
    header->wire_length = true_size ? true_size : size;
    header->encapsulation = reader->encapsulation;
    return data_offset;
}

void ngsniffer_close(kvn_reader *reader)
{
    g_free(reader->priv);
    reader->priv = nullptr;
}

int written_network_type(int encapsulation)
{
    for (const auto &row : networks_written)
        if (row.encapsulation == encapsulation)
            return row.network;
    return -1;
}

bool write_version(kvn_writer *writer, uint16_t date, int *err)
{
    uint8_t body[version_size] = {};
    put_le16(body, 4);
    put_le16(body + 2, 0);
    put_le16(body + 6, date);
    body[8] = 4; // record type, as the Sniffer writes it
    body[9] = uint8_t(written_network_type(writer->encapsulation));
    body[10] = 1;
    body[11] = written_time_unit;
    return kvn_write_exact(writer->stream, body, sizeof body, err);
}

// Date of the first record and its local midnight, computed as the reader
// will, so the two agree on the start even on a daylight-saving change day.
bool first_record_start(int32_t seconds, uint16_t *date, int64_t *start_time)
{
    time_t t = seconds;
    struct tm tm;
    if (!localtime_r(&t, &tm))
        return false;
    int year = tm.tm_year + 1900;
    if (year < 1980 || year > 1980 + 127)
        return false;
    *date = uint16_t((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    *start_time = dos_date_midnight(*date);
    return true;
}

int ngsniffer_write(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err)
{
    auto *state = static_cast<ngsniffer_writer_state *>(writer->priv);
    uint32_t captured = header->captured_length;
    if (captured > 0xFFFF - frame2_header_size || header->wire_length > 0xFFFF) {
        g_message("ngsniffer: a frame of %u bytes (%u on the wire) doesn't fit a Sniffer record", captured,
                  header->wire_length);
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }
    if (state->first_record) {
        uint16_t date;
        if (!first_record_start(header->seconds, &date, &state->start_time)) {
            g_message("ngsniffer: time %d lies outside the dates a Sniffer file can hold", header->seconds);
            *err = KVN_ERR_INVALID_RECORD;
            return FALSE;
        }
        if (!write_version(writer, date, err))
            return FALSE;
        state->first_record = false;
    }

    int64_t usecs = (int64_t(header->seconds) - state->start_time) * int64_t(usecs_per_second) + header->microseconds;
    // Nearest tick of 0.838096 us = 52381/62500 us; ticks of 48 bits cover
    // about 7.5 years, within which usecs * 62500 fits 64 bits.
    uint64_t ticks = max_ticks + 1;
    if (usecs >= 0 && uint64_t(usecs) <= max_ticks)
        ticks = (uint64_t(usecs) * 62500 + 52381 / 2) / 52381;
    if (ticks > max_ticks) {
        g_message("ngsniffer: time %d.%06d lies outside the capture's time range", header->seconds,
                  header->microseconds);
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }

    uint8_t record[record_header_size + frame2_header_size] = {};
    put_le16(record, REC_FRAME2);
    put_le16(record + 2, captured + frame2_header_size);
    uint8_t *frame = record + record_header_size;
    put_le16(frame, uint32_t(ticks));
    put_le16(frame + 2, uint32_t(ticks >> 16));
    put_le16(frame + 4, uint32_t(ticks >> 32));
    put_le16(frame + 6, captured);
    if (writer->encapsulation == KVN_ENCAP_LAPB || writer->encapsulation == KVN_ENCAP_PPP)
        frame[8] = (kvn_pseudo_lapb_flags(&header->pseudo_header) & 0x80) ? 0 : 0x80;
    put_le16(frame + 10, header->wire_length == captured ? 0 : header->wire_length);
    return kvn_write_exact(writer->stream, record, sizeof record, err) &&
           kvn_write_exact(writer->stream, data, captured, err);
}

int ngsniffer_writer_close(kvn_writer *writer, int *err)
{
    auto *state = static_cast<ngsniffer_writer_state *>(writer->priv);
    // Without a record there is no date to take; 1980-01-01 keeps the file readable.
    if (state->first_record) {
        const uint16_t first_dos_date = 1 << 5 | 1;
        if (!write_version(writer, first_dos_date, err))
            return FALSE;
        state->first_record = false;
    }
    uint8_t record[record_header_size] = {};
    put_le16(record, REC_EOF);
    return kvn_write_exact(writer->stream, record, sizeof record, err);
}

} // namespace

int kvn_ngsniffer_probe(kvn_reader *reader, int *err)
{
    if (std::fseek(reader->stream, 0, SEEK_SET) != 0) {
        *err = errno;
        return -1;
    }
    char magic[magic_size];
    int got = probe_read(reader->stream, magic, magic_size, err);
    if (got <= 0)
        return got;
    if (std::memcmp(magic, ngsniffer_magic, magic_size) != 0)
        return 0;

    uint8_t record[record_header_size];
    if ((got = probe_read(reader->stream, record, sizeof record, err)) <= 0)
        return got;
    if (le16(record) != REC_VERS) {
        g_message("ngsniffer: Sniffer file doesn't start with a version record");
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    uint8_t version[version_size];
    if ((got = probe_read(reader->stream, version, sizeof version, err)) <= 0)
        return got;
    // The version body may be longer than the fields we know.
    uint16_t version_length = le16(record + 2);
    if (version_length < version_size) {
        g_message("ngsniffer: version record of %u bytes is shorter than %zu", version_length, version_size);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    if (version[10] != 1) {
        g_message("ngsniffer: Compressed Sniffer files are not supported");
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    unsigned network = version[9];
    const network_row *row = nullptr;
    for (const auto &candidate : networks_read)
        if (candidate.network == int(network))
            row = &candidate;
    if (!row) {
        g_message("ngsniffer: network type %u unknown or unsupported", network);
        *err = KVN_ERR_NETWORK_TYPE;
        return -1;
    }
    unsigned unit = version[11];
    if (unit >= G_N_ELEMENTS(time_units)) {
        g_message("ngsniffer: Unknown timeunit %u", unit);
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    if (!skip_body(reader->stream, version_length - uint32_t(version_size), err)) {
        if (*err != KVN_ERR_TRUNCATED)
            return -1;
        *err = 0;
        return 0;
    }

    auto *state = g_new0(ngsniffer_state, 1);
    state->unit = time_units[unit];
    state->start_time = dos_date_midnight(le16(version + 6));
    state->atm = row->encapsulation == KVN_ENCAP_ATM_SNIFFER;
    reader->priv = state;
    reader->file_type = KVN_FILE_NGSNIFFER;
    reader->snapshot_length = 16384;
    reader->read = ngsniffer_read;
    reader->close = ngsniffer_close;
    reader->encapsulation = row->network == network_decided_by_first_frame ? KVN_ENCAP_UNKNOWN
                                                                           : row->encapsulation;
    reader->data_offset = int64_t(magic_size + record_header_size + version_length);
    return 1;
}

int kvn_ngsniffer_can_write(int /*file_type*/, int encapsulation)
{
    if (encapsulation == KVN_ENCAP_PER_PACKET)
        return KVN_ERR_PER_PACKET_ENCAP;
    if (encapsulation < 0 || encapsulation > KVN_ENCAP_NULL || written_network_type(encapsulation) < 0)
        return KVN_ERR_NETWORK_TYPE;
    return 0;
}

int kvn_ngsniffer_writer_open(kvn_writer *writer, int *err)
{
    uint8_t start[magic_size + record_header_size] = {};
    std::memcpy(start, ngsniffer_magic, magic_size);
    put_le16(start + magic_size, REC_VERS);
    put_le16(start + magic_size + 2, version_size);
    if (!kvn_write_exact(writer->stream, start, sizeof start, err))
        return FALSE;
    // The core releases the writer's state with g_free after the close hook.
    auto *state = g_new0(ngsniffer_writer_state, 1);
    state->first_record = true;
    writer->priv = state;
    writer->write = ngsniffer_write;
    writer->close = ngsniffer_writer_close;
    return TRUE;
}
